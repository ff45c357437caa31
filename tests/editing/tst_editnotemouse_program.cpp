// Editing a note with the mouse in the real program, under Xvfb and driven by xdotool as a user
// drives it: on "abcdef", edited through "编辑          (选中双击)", a click between "b" and "c",
// a Shift+click after "d", the selection dragged to the end, Escape and Ctrl+S save "abefcd"; then
// in a new edit a click after "ab" and Ctrl+B split it into "ab" and "efcd", the second 10 below
// the first with the same left edge. On "ab cd", a double click on "cd" and "剪切" from the menu
// of a right click save "ab ".
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QFontMetrics>
#include <QtTest>

#include "canvas/geometry/elementgeometry.h"

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "编辑" on the menu bar, right of "文件", in window coordinates.
const QPoint EditMenuTitle(71, 15);
// The entries of "编辑" down to "编辑          (选中双击)" (separators are skipped).
const int DownToEdit = 13;

// The saved notes' texts with their bounds, in the order of the document.
QList<QPair<QString, QRect>> savedNotes(const QString &path)
{
    QList<QPair<QString, QRect>> notes;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return notes;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list()) {
        const Rect *b = n->bound();
        notes.append({n->note() ? n->note()->text() : QString(), b ? QRect(b->left, b->top, b->width, b->height) : QRect()});
    }
    return notes;
}

QString textsOf(const QList<QPair<QString, QRect>> &notes)
{
    QStringList texts;
    for (const auto &n : notes)
        texts << n.first;
    return texts.join('|');
}

} // namespace

class TestEditNoteMouseProgram : public QObject {
    Q_OBJECT
    XSession x;
    // The document point before each character of "abcdef", halfway down the first line.
    QVector<QPoint> before;

    bool xdo(const QStringList &args) { return x.run(args); }
    // Saves a document of one note with the text at (0, 50), 200 x 40, and keeps where each
    // character starts.
    bool saveNote(const QString &path, const QString &text)
    {
        Canvas c;
        c.root->props()->setCX(OriginX);
        c.root->props()->setCY(OriginY);
        c.root->props()->setZm(100);
        NoteRef *n = c.noteAt(0, 50, 200, 40, text);
        n->setUseDefaultStyle(true);
        const QFontMetrics m(com::vorlen::utils::noteFont(n));
        const int edge = c.root->props()->edgeWidth();
        int px = edge;
        before.clear();
        for (int i = 0; i <= text.size(); ++i) {
            before.append(QPoint(px, 50 + edge + m.height() / 2));
            if (i < text.size())
                px += com::vorlen::utils::characterWidth(m, text.at(i));
        }
        return SingleDocUtil::instance()->save(path);
    }
    bool at(const QString &window, int i) { return pointTo(x, window, before[i].x(), before[i].y()); }
    bool startEditing(const QString &window)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", QString::number(EditMenuTitle.x()),
                  QString::number(EditMenuTitle.y())})
            || !xdo({"click", "1"}))
            return false;
        QStringList keys({"key", "--delay", "100"});
        for (int i = 0; i < DownToEdit; ++i)
            keys << "Down";
        return xdo(keys + QStringList({"Return"}));
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void moveTextAndBisect()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("mouse.draft");
        QVERIFY(saveNote(path, "abcdef"));
        run.start({path});
        const QString window = run.waitForWindow("mouse.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        // selected by a click, then edited from the menu: the caret after "f"
        QVERIFY(at(window, 1));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(startEditing(window));
        QVERIFY(at(window, 2));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keydown", "shift"}));
        QVERIFY(at(window, 4));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"keyup", "shift"}));
        x.screenshot(run.path("selected.png"));
        // "cd" dragged by its middle to the end of the text
        QVERIFY(at(window, 3));
        QVERIFY(xdo({"mousedown", "1"}));
        for (int i = 1; i <= 6; ++i)
            QVERIFY(pointTo(x, window, before[3].x() + i * (before[6].x() + 1 - before[3].x()) / 6, before[3].y()));
        QVERIFY(pointTo(x, window, before[6].x() + 1, before[6].y()));
        x.screenshot(run.path("dragging.png"));
        QVERIFY(xdo({"mouseup", "1"}));
        QVERIFY(run.keys(window, {"Escape", "ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(textsOf(savedNotes(path)), QString("abefcd"), ProgramRun::Timeout);

        // a new edit, the caret after "ab", Ctrl+B
        QVERIFY(startEditing(window));
        QVERIFY(at(window, 2));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(window, {"ctrl+b"}));
        x.screenshot(run.path("bisected.png"));
        QVERIFY(run.keys(window, {"Escape", "ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(textsOf(savedNotes(path)), QString("ab|efcd"), ProgramRun::Timeout);
        const auto notes = savedNotes(path);
        const QRect first = notes[0].second;
        const QRect second = notes[1].second;
        QCOMPARE(second.left(), first.left());
        QCOMPARE(second.top(), first.top() + first.height() + 10);
        run.stop();
    }

    void wordAndMenu()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("word.draft");
        QVERIFY(saveNote(path, "ab cd"));
        run.start({path});
        const QString window = run.waitForWindow("word.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        QVERIFY(at(window, 1));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(startEditing(window));
        QVERIFY(at(window, 4));
        QVERIFY(xdo({"click", "--repeat", "2", "--delay", "80", "1"}));
        const int windowsBefore = run.visibleWindows().size();
        QVERIFY(xdo({"click", "3"}));
        // the keys go to the menu only once it shows
        QTRY_VERIFY_WITH_TIMEOUT(run.visibleWindows().size() > windowsBefore, ProgramRun::Timeout);
        // the menu's third entry: "剪切              Ctrl+X"
        QVERIFY(xdo({"key", "--delay", "100", "Down", "Down", "Down"}));
        x.screenshot(run.path("menu.png"));
        QVERIFY(xdo({"key", "Return"}));
        QVERIFY(run.keys(window, {"Escape", "ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(textsOf(savedNotes(path)), QString("ab "), ProgramRun::Timeout);
        run.stop();
    }
};

QTEST_MAIN(TestEditNoteMouseProgram)
#include "tst_editnotemouse_program.moc"
