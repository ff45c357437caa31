// The program test of whole renders (wholerendertest.h) with the property strip at work: font
// sizes given through the strip's "大小" at 400 %, each compared with a whole render, with the
// pointer hovering notes afterwards, undone and redone, and followed by "文件 ▸ 导出 png" (which
// draws the drawing at 100 %); the strip after "视图 ▸ 当前点击位置"
// chosen twice with nothing selected, document properties changed through it and undone at 20 %.
// The strip's boxes are where it shows them in a window of the test's size.
#include "wholerendertest.h"

namespace {

// Where the property strip shows its first rows, in window coordinates: the check box of its
// first row, and the spin box "大小" (the third row, with nothing selected and with a note
// selected alike).
const QPoint StripCheckBox(30, 64);
const QPoint SizeSpinBox(322, 64);
// The property strip's first row (a check box: "组边界" of the document, "默认样式" of an element).
const QRect StripFirstRow(11, 50, 90, 28);
// The titles "视图" and "文件" on the menu bar, in window coordinates.
const QPoint ViewMenuTitle(105, 15);
const QPoint FileMenuTitle(22, 15);

} // namespace

class TestWholeRenderStripProgram : public WholeRenderTest {
    Q_OBJECT

    void keepScreen(const QString &name)
    {
        const QString keep = qEnvironmentVariable("PINWELL_KEEP_PICTURES");
        if (!keep.isEmpty())
            shot().save(QString("%1/%2-%3.png").arg(keep).arg(zoom).arg(name));
    }

    // Types a value into the strip's "大小", as a user does: a click into its box, all of it
    // selected, the digits and Return.
    bool typeSize(const QString &value)
    {
        return click(SizeSpinBox) && keys({"ctrl+a"}) && run->type(value) && keys({"Return"}) && idle();
    }
    // Whether the property strip's first row comes to show `row` (within the program's quiet
    // time after an edit in the strip, and a rebuild after it).
    bool stripShows(const QImage &row)
    {
        if (ProgramRun::waitUntil([&] { return idle() && shot().copy(StripFirstRow) == row; }, 15000))
            return true;
        keepScreen("strip-wanted");
        const QString keep = qEnvironmentVariable("PINWELL_KEEP_PICTURES");
        if (!keep.isEmpty())
            row.save(keep + "/strip-row-wanted.png");
        return false;
    }
    // "视图 ▸ 当前点击位置", through the menu bar and the keyboard.
    bool lastClickEntry()
    {
        return click(ViewMenuTitle) && keys({"Down"}) && keys({"Return"}) && pointTo(empty()) && idle();
    }
    // "文件 ▸ 导出 png" through the menu bar and the keyboard (the fourth entry from the menu's
    // end), its file dialog closed without a file: the picture is made before the dialog shows.
    bool exportPngCancelled()
    {
        if (!click(FileMenuTitle) || !keys({"Up"}) || !keys({"Up"}) || !keys({"Up"}) || !keys({"Up"}) || !keys({"Return"}))
            return false;
        const QString dialog = run->waitForWindow(QString::fromUtf8("选择文件"));
        return !dialog.isEmpty() && xdo({"windowfocus", "--sync", dialog}) && xdo({"key", "Escape"})
               && run->waitForNoWindow(QString::fromUtf8("选择文件")) && pointTo(empty())
               && xdo({"windowfocus", "--sync", window}) && idle();
    }
    // Whether the window's pixels inside `box` changed from `before`.
    bool changedIn(const QImage &before, const QRect &box)
    {
        return idle() && shot().copy(box) != before.copy(box);
    }

private slots:
    void initTestCase() { startTestCase(); }
    void init() { startRun(); }
    void cleanup() { endRun(); }

    // Font sizes given through "大小": typed for a selected note of its own style, and a step
    // with the box's arrow for the document with nothing selected. Then the canvas takes the
    // keyboard back with a click on empty canvas, as a user does, and the pointer hovers on
    // notes, each compared; then the change is undone and redone.
    void fontSizeAt400()
    {
        zoom = 160;
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        const QImage documentRows = shot().copy(StripFirstRow);
        const QRect note(in(d, "O", 0, 0), in(d, "O", 1, 1));
        const QRect canvas(QPoint(0, 120), WindowSize - QSize(0, 120));
        struct Change {
            QString note; // selected first, or none
            QString value; // typed, or empty for a step up with the arrow
        };
        for (const Change &c : {Change{"O", "24"}, Change{QString(), QString()}}) {
            const QString what = QString("the font size %1 given to %2")
                                     .arg(c.value.isEmpty() ? QString("one step up") : c.value)
                                     .arg(c.note.isEmpty() ? QString("the document") : "a note");
            QVERIFY(click(c.note.isEmpty() ? empty() : in(d, c.note, 0.5, 0.2)));
            QVERIFY(idle());
            const QImage before = shot();
            if (c.value.isEmpty())
                QVERIFY(click(SizeSpinBox + QPoint(24, -6)) && idle());
            else
                QVERIFY(typeSize(c.value));
            QVERIFY(click(empty()));
            QVERIFY2(changedIn(before, c.note.isEmpty() ? canvas : note),
                     "the canvas did not change: the strip's \"大小\" was not found");
            // the strip shows the document's rows again once the quiet time after the edit is over
            QVERIFY(stripShows(documentRows));
            QVERIFY(compare(what));
            for (const char *name : {"O", "M", "H", "A"}) {
                QVERIFY(pointTo(in(d, name, 0.3, 0.5)));
                QVERIFY(compare(what + ", hover on " + name));
            }
            QVERIFY(click(empty()));
            QVERIFY(keys({"ctrl+z"}));
            QVERIFY(compare(what + ", undone"));
            QVERIFY(keys({"ctrl+y"}));
            QVERIFY(compare(what + ", redone"));
        }
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // A font size that the view draws as outlines (at 400 %, 17 and above), given to a note
    // through "大小", then the drawing exported as a picture (which draws it at 100 %): the
    // note's glyphs as a whole render draws them, then hovered, undone.
    void fontSizeThenExportAt400_data()
    {
        QTest::addColumn<QString>("size");
        QTest::newRow("17") << "17";
        QTest::newRow("24") << "24";
    }
    void fontSizeThenExportAt400()
    {
        QFETCH(QString, size);
        zoom = 160;
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        const QImage documentRows = shot().copy(StripFirstRow);
        QVERIFY(click(in(d, "O", 0.5, 0.2)));
        QVERIFY(idle());
        const QImage before = shot();
        QVERIFY(typeSize(size));
        QVERIFY(click(empty()));
        QVERIFY2(changedIn(before, QRect(in(d, "O", 0, 0), in(d, "O", 1, 1))),
                 "the note did not change: the strip's \"大小\" was not found");
        QVERIFY(stripShows(documentRows));
        const QString what = "the font size " + size + " given to a note";
        QVERIFY(compare(what));
        QVERIFY(exportPngCancelled());
        QVERIFY(compare(what + ", the drawing exported"));
        QVERIFY(pointTo(in(d, "O", 0.3, 0.5)));
        QVERIFY(compare(what + ", the drawing exported, hover on O"));
        QVERIFY(click(empty()));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(compare(what + ", the drawing exported, undone"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }

    // With nothing selected, "当前点击位置" chosen twice, document properties changed through the
    // strip (its check box "组边界" and a step of "大小") and both undone with the keyboard back on
    // the canvas: the strip shows the document's rows, as after a whole render. Compared once the
    // strip shows them as at the start (within the quiet time after an edit it keeps the rows
    // under the user's hands).
    void stripAfterLastClickTwiceAt20()
    {
        zoom = 30;
        Drawing d(zoom);
        QVERIFY2(open(d), "the program showed no window for the document");
        const QImage documentRows = shot().copy(StripFirstRow);
        QVERIFY(lastClickEntry());
        QVERIFY(compare("当前点击位置 chosen"));
        QVERIFY(lastClickEntry());
        QVERIFY(compare("当前点击位置 chosen again"));
        const QImage before = shot();
        QVERIFY(click(StripCheckBox));
        QVERIFY(click(SizeSpinBox + QPoint(24, -6)));
        QVERIFY(click(empty()));
        QVERIFY2(changedIn(before, QRect(QPoint(0, 120), WindowSize - QSize(0, 120))),
                 "the canvas did not change: the strip was not found");
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(keys({"ctrl+z"}));
        QVERIFY(stripShows(documentRows));
        QVERIFY(compare("two property changes undone"));
        finish();
        QVERIFY2(differed.isEmpty(), qPrintable(differed.join("\n")));
    }
};

PW_XCB_TEST_MAIN(TestWholeRenderStripProgram)
#include "tst_wholerenderstrip_program.moc"
