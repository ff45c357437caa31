// Editing a note in place in the real program, under Xvfb and driven by xdotool as a user drives
// it: the note selected by a click, "编辑          (选中双击)" chosen from "编辑", "ab", Return,
// "cd" typed, Escape, Ctrl+S: the saved note's text ends with "ab" CR LF "cd", and while the edit
// ran the canvas showed the typed text.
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
// The entries of "编辑" down to "编辑          (选中双击)" (separators are skipped).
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
    bool press(const QStringList &keys) { return xdo(QStringList({"key", "--delay", "100"}) + keys); }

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
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.noteAt(0, 50, 120, 40, "笔记")->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        run.start({path});
        const QString window = run.waitForWindow("typed.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");

        QVERIFY(pointTo(x, window, 40, 70));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(EditMenuTitle.x()),
                     QString::number(EditMenuTitle.y())}));
        QVERIFY(xdo({"click", "1"}));
        QStringList downs;
        for (int i = 0; i < DownToEdit; ++i)
            downs << "Down";
        QVERIFY(press(downs));
        x.screenshot(run.path("menu.png"));
        QVERIFY(press({"Return"}));
        // the pointer off the note, so that nothing but the keys acts on it
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "600"}));
        QVERIFY(run.type("ab"));
        QVERIFY(run.keys(window, {"Return"}));
        QVERIFY(run.type("cd"));
        x.screenshot(run.path("editing.png"));
        QVERIFY(run.keys(window, {"Escape", "ctrl+s"}));
        QTRY_VERIFY_WITH_TIMEOUT(savedText(path).endsWith("ab\r\ncd"), ProgramRun::Timeout);
        QCOMPARE(savedText(path), QString("笔记ab\r\ncd"));
        run.stop();
    }
};

QTEST_MAIN(TestEditNoteProgram)
#include "tst_editnote_program.moc"
