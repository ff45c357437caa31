// Clicks on a note's resize band in the real program, under Xvfb with a window manager and driven
// by xdotool: a document of a plain note and a markup note, both fitting their text, is opened and
// saved once with Ctrl+S. A press and release 3 pixels inside a note's left or right border (with
// or without Ctrl+Alt held) leaves the title without "*", and the next Ctrl+S writes the note as
// it was, still fitting its text. A drag in the band does change the note: the title gets its "*"
// and the saved note has the new width and no longer fits its text.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The saved document's notes by text: "left,top,width,height autofit" (autofit "fits" or
// "fixed"); empty when the file cannot be read.
QMap<QString, QString> savedNotes(const QString &path)
{
    QMap<QString, QString> notes;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return notes;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        notes[n->note() ? n->note()->text() : QString()] =
            rectText(n->bound()) + (n->autofit() ? QStringLiteral(" fits") : QStringLiteral(" fixed"));
    return notes;
}

// The plain note and the markup note, one above the other.
const QRect PlainPlace(0, 0, 80, 40);
const QRect MarkupPlace(0, 100, 112, 66);

} // namespace

class TestDragNoteEdgeProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

    QString title(const QString &window) { return x.output({"getwindowname", window}).trimmed(); }
    // The screen around a note's document bound (its selection frame included); null when no
    // screenshot can be had.
    QImage around(const ProgramRun &run, const QString &window, const QRect &bound)
    {
        const QString shot = run.path(QStringLiteral("shot.png"));
        const QRect w = x.windowRect(window);
        if (!w.isValid() || !x.screenshot(shot))
            return QImage();
        return QImage(shot).copy(bound.translated(w.topLeft() + QPoint(OriginX, OriginY)).adjusted(-8, -8, 8, 8));
    }
    // Ctrl+S, and the wait until the program wrote the file (its ".bak", removed before, is back)
    // and took the "*" from the title.
    bool save(ProgramRun &run, const QString &window, const QString &path)
    {
        const QString bak = path + QStringLiteral(".bak");
        if (QFile::exists(bak) && !QFile::remove(bak))
            return false;
        return run.keys(window, {"ctrl+s"}) && ProgramRun::waitUntil([&] {
                   return QFile::exists(bak) && title(window) == QFileInfo(path).fileName();
               });
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    // Each row: the note, the border pressed 3 pixels inside, the keys held, how far the pointer
    // then moves with the button held (a change only then).
    void clickInTheBand_data()
    {
        QTest::addColumn<QString>("note");
        QTest::addColumn<bool>("right");
        QTest::addColumn<bool>("ctrlAlt");
        QTest::addColumn<int>("move");
        QTest::newRow("plain note, left border") << "甲乙" << false << false << 0;
        QTest::newRow("plain note, right border, Ctrl+Alt") << "甲乙" << true << true << 0;
        QTest::newRow("markup note, left border, Ctrl+Alt") << "标记" << false << true << 0;
        QTest::newRow("markup note, right border") << "标记" << true << false << 0;
        QTest::newRow("markup note, right border dragged") << "标记" << true << false << 40;
    }
    void clickInTheBand()
    {
        QFETCH(QString, note);
        QFETCH(bool, right);
        QFETCH(bool, ctrlAlt);
        QFETCH(int, move);
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("band.draft");
        QVERIFY(saveMixedNotes(path, {PlainPlace, MarkupPlace}, {"甲乙", "标记"}, {false, true}));
        run.start({path});
        const QString window = run.waitForWindow("band.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        // the notes as the program has them, fitted to their text
        QVERIFY2(save(run, window, path), "the first save did not come");
        const QMap<QString, QString> before = savedNotes(path);
        QVERIFY2(before.value(note).endsWith(" fits"), qPrintable(before.value(note)));

        const QStringList bound = before.value(note).section(' ', 0, 0).split(',');
        QCOMPARE(bound.size(), 4);
        const int left = bound[0].toInt();
        const int width = bound[2].toInt();
        const int at = right ? left + width - 3 : left + 3;
        const int y = bound[1].toInt() + 10;
        const QRect place(left, bound[1].toInt(), width, bound[3].toInt());
        // the pointer comes to the band, as a user's does; the screen settles
        QVERIFY(pointTo(x, window, at - 20, y));
        QVERIFY(pointTo(x, window, at, y));
        QImage unselected = around(run, window, place);
        QVERIFY(ProgramRun::waitUntil([&] {
            QTest::qWait(300);
            const QImage now = around(run, window, place);
            const bool settled = !now.isNull() && now == unselected;
            unselected = now;
            return settled;
        }));
        if (ctrlAlt)
            QVERIFY(xdo({"keydown", "ctrl+alt"}));
        QVERIFY(xdo({"mousedown", "1"}));
        if (move > 0) {
            for (int step = 1; step <= 4; ++step)
                QVERIFY(pointTo(x, window, at + move * step / 4, y));
        }
        QVERIFY(xdo({"mouseup", "1"}));
        if (ctrlAlt)
            QVERIFY(xdo({"keyup", "ctrl+alt"}));

        // once the screen shows the note selected, the click has been handled: a drag marks the
        // document as changed, a click does not
        QVERIFY2(ProgramRun::waitUntil([&] { return around(run, window, place) != unselected; }),
                 "the click did not select the note");
        if (move > 0)
            QVERIFY(ProgramRun::waitUntil([&] { return title(window) == "band.draft*"; }));
        else
            QCOMPARE(title(window), QString("band.draft"));
        QVERIFY2(save(run, window, path), "the second save did not come");
        const QMap<QString, QString> after = savedNotes(path);
        if (move == 0) {
            QCOMPARE(after, before);
        } else {
            QCOMPARE(after.value(note).section(' ', 0, 0).section(',', 0, 2),
                     QString("%1,%2,%3").arg(left).arg(bound[1]).arg(width + move));
            QVERIFY2(after.value(note).endsWith(" fixed"), qPrintable(after.value(note)));
        }
        run.stop();
    }
};

QTEST_MAIN(TestDragNoteEdgeProgram)
#include "tst_dragnoteedge_program.moc"
