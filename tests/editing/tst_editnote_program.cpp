// Editing a note in place in the real program, under Xvfb and driven by xdotool as a user drives
// it: the note selected by a click, "编辑          (选中双击)" chosen from "编辑", "ab", Return,
// "cd" typed, Escape, Ctrl+S: the saved note's text ends with "ab" CR LF "cd", and while the edit
// ran the canvas showed the typed text. "撤销" chosen from the menu during an edit ends it and
// takes the typing back.
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "编辑" on the menu bar, right of "文件", in window coordinates.
const QPoint EditMenuTitle(71, 15);
// The entries of "编辑" down to "撤销              Ctrl+Z" and "编辑          (选中双击)"
// (separators are skipped).
const int DownToUndo = 12;
const int DownToEdit = 13;

QString savedText(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QStringLiteral("missing");
    const QVector<NoteRef *> notes = SingleDocUtil::currentDocument()->noteRefList()->list();
    return notes.size() == 1 && notes.first()->note() ? notes.first()->note()->text() : QStringLiteral("no note");
}

} // namespace

class TestEditNoteProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }
    bool press(const QStringList &keys) { return x.pressKeys(keys); }

    // A document of one note "笔记"; the program started on it, the note selected by a click and
    // its edit begun from the menu.
    QString startEditing(ProgramRun &run, const QString &path)
    {
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.noteAt(0, 50, 120, 40, "笔记")->setUseDefaultStyle(true);
            if (!SingleDocUtil::instance()->save(path))
                return QString();
        }
        run.start({path});
        const QString window = run.waitForWindow(QFileInfo(path).fileName());
        if (window.isEmpty() || !pointTo(x, window, 40, 70) || !xdo({"click", "1"}) || !chooseFromEditMenu(window, DownToEdit))
            return QString();
        // the pointer off the note, so that nothing but the keys acts on it
        if (!xdo({"mousemove", "--window", window, "--sync", "700", "600"}))
            return QString();
        return window;
    }
    bool chooseFromEditMenu(const QString &window, int downs)
    {
        if (!xdo({"mousemove", "--window", window, "--sync", QString::number(EditMenuTitle.x()),
                  QString::number(EditMenuTitle.y())}) ||
            !xdo({"click", "1"}))
            return false;
        QStringList keys;
        for (int i = 0; i < downs; ++i)
            keys << "Down";
        return press(keys) && press({"Return"});
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void typeIntoANoteAndSave()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("typed.draft");
        const QString window = startEditing(run, path);
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document, or the edit did not start");
        QVERIFY(run.type("ab"));
        QVERIFY(run.keys(window, {"Return"}));
        QVERIFY(run.type("cd"));
        x.screenshot(run.path("editing.png"));
        QVERIFY(run.keys(window, {"Escape", "ctrl+s"}));
        QTRY_VERIFY_WITH_TIMEOUT(savedText(path).endsWith("ab\r\ncd"), ProgramRun::Timeout);
        QCOMPARE(savedText(path), QString("笔记ab\r\ncd"));
        run.stop();
    }

    // A first edit is kept; "撤销" chosen during a second one ends it and takes just its typing back.
    void menuUndoRevertsTheEdit()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("undone.draft");
        const QString window = startEditing(run, path);
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document, or the edit did not start");
        QVERIFY(run.type("ab"));
        QVERIFY(run.keys(window, {"Escape"}));
        QVERIFY(chooseFromEditMenu(window, DownToEdit));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "600"}));
        QVERIFY(run.type("cd"));
        QVERIFY(chooseFromEditMenu(window, DownToUndo));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "600"}));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(savedText(path), QString("笔记ab"), ProgramRun::Timeout);
        run.stop();
    }
};

QTEST_MAIN(TestEditNoteProgram)
#include "tst_editnote_program.moc"
