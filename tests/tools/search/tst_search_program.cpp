// Find and replace in the real program, under Xvfb and driven by xdotool:
// - a document of three notes is opened, Ctrl+F opens "查找", "ab" is typed, Tab moves to the
//   replacement, "xy" is typed and "全部替换" is clicked. The document auto-saves five seconds
//   after the change: the file then holds the replaced texts;
// - "下一个" shows a match in a plain note while the markup editor is open on another note; the
//   editor's typing and its Ctrl+S change only that other note, and "替换" then replaces the
//   match.
#include "editing/markupeditorprogram.h"
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// "全部替换" in the search window's coordinates: the centre of its button.
const QPoint ReplaceAllButton(370 + 46, 200 + 14);

} // namespace

class TestSearchProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void replaceAllFromTheWindow()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("three.draft");
        QVERIFY(saveNotes(path, {QRect(20, 50, 100, 40), QRect(20, 150, 100, 40), QRect(20, 250, 100, 40)},
                          {"ab 一", "无", "abab"}));
        run.start({path});
        const QString window = run.waitForWindow("three.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", "700", "600"}));
        QVERIFY(run.keys(window, {"ctrl+f"}));
        const QString search = run.waitForWindow(QStringLiteral("查找"), 30000);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        QVERIFY(xdo({"windowactivate", "--sync", search}));
        QVERIFY(run.type("ab"));
        QVERIFY(run.keys(search, {"Tab"}));
        QVERIFY(run.type("xy"));
        x.screenshot(run.path("search.png"));
        QVERIFY(xdo({"mousemove", "--window", search, "--sync", QString::number(ReplaceAllButton.x()),
                     QString::number(ReplaceAllButton.y())}));
        QVERIFY(xdo({"click", "1"}));
        const QStringList expected{"xy 一", "无", "xyxy"};
        QStringList saved;
        QTRY_VERIFY2_WITH_TIMEOUT(((saved = savedTexts(path)), saved == expected), qPrintable(saved.join('|')),
                                  60000);
        x.screenshot(run.path("replaced.png"));
        run.stop();
    }

    void replaceAfterTheMarkupEditorWroteItsTyping()
    {
        using namespace markupeditorprogram;
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("two.draft");
        const QString markup = QStringLiteral("{\\<.bold: true>标题}正文");
        // plain letters to find: xdotool types others by changing the key map under the program
        QVERIFY(saveMixedNotes(path, {QRect(0, 0, 200, 40), QRect(0, 100, 200, 40)}, {markup, "甲z"}, {true, false}));
        run.start({path});
        const QString window = run.waitForWindow("two.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString editor = openEditor(x, run, window, QPoint(25, 15));
        QVERIFY2(!editor.isEmpty(), "no window \"标记编辑器\" for the markup note");
        const QString search = openFindWindow(x, run, window);
        QVERIFY2(!search.isEmpty(), "Ctrl+F showed no find window");
        QVERIFY(fillFindWindow(x, run, search, "z", "Y"));
        // the plain note edited in place, "z" selected
        QVERIFY(x.clickAt(search, NextButton));
        x.screenshot(run.path("found.png"));

        QVERIFY(typeAtTheEnd(x, run, editor, "M"));
        QVERIFY(run.keys(editor, {"ctrl+s"}));
        QVERIFY(xdo({"windowactivate", "--sync", search}));
        QVERIFY(x.clickAt(search, ReplaceButton));
        x.screenshot(run.path("replaced.png"));
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QStringList saved;
        const bool written = waitForSavedTexts(path, {markup + "M", "甲Y"}, &saved, 30000);
        QVERIFY2(written, qPrintable("the file holds " + saved.join(" | ")));
        run.stop();
    }
};

QTEST_MAIN(TestSearchProgram)
#include "tst_search_program.moc"
