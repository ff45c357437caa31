// Clicks on a note's resize band in the real program, under Xvfb with a window manager and driven
// by xdotool: a document of a plain note and a markup note, both fitting their text, is opened and
// saved once with Ctrl+S. A press and release 3 pixels inside a note's left or right border (with
// or without Ctrl+Alt held) leaves the title without "*", and the next Ctrl+S writes both notes
// as they were, still fitting their text. A drag in the band does change the note: the title gets
// its "*" and the saved note has the new width and no longer fits its text.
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

// A saved note's bound.
QRect boundOf(const QString &saved)
{
    const QStringList b = saved.section(' ', 0, 0).split(',');
    return b.size() == 4 ? QRect(b[0].toInt(), b[1].toInt(), b[2].toInt(), b[3].toInt()) : QRect();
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

    // The screen over both notes (their selection frames included); null when no screenshot can
    // be had.
    QImage notesOnScreen(const ProgramRun &run, const QString &window)
    {
        const QString shot = run.path(QStringLiteral("shot.png"));
        const QRect w = x.windowRect(window);
        if (!w.isValid() || !x.screenshot(shot))
            return QImage();
        const QRect notes = PlainPlace.united(MarkupPlace).adjusted(-10, -10, 60, 10);
        return QImage(shot).copy(notes.translated(w.topLeft() + QPoint(OriginX, OriginY)));
    }
    // The screen over the notes once two pictures in a row agree.
    QImage settled(const ProgramRun &run, const QString &window)
    {
        QImage last = notesOnScreen(run, window);
        QImage now;
        ProgramRun::waitUntil([&] {
            QTest::qWait(300);
            now = notesOnScreen(run, window);
            const bool same = !now.isNull() && now == last;
            last = now;
            return same;
        });
        return now;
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

    // The program on the document of the two notes, saved once by it: its window, and the notes
    // as the program has them (fitted to their text).
    QString start(ProgramRun &run, const QString &path, QMap<QString, QString> *notes)
    {
        if (!run.install() || !saveMixedNotes(path, {PlainPlace, MarkupPlace}, {"甲乙", "标记"}, {false, true}))
            return QString();
        run.start({path});
        const QString window = run.waitForWindow(QFileInfo(path).fileName());
        if (window.isEmpty() || !save(run, window, path))
            return QString();
        *notes = savedNotes(path);
        return window;
    }

    // The window point 3 pixels inside a border of the saved note, the pointer brought there as
    // a user's comes; (-1, -1) when the pointer cannot be moved.
    QPoint toTheBand(const QString &window, const QString &saved, bool right)
    {
        const QRect b = boundOf(saved);
        const QPoint at(right ? b.left() + b.width() - 3 : b.left() + 3, b.top() + 10);
        if (!pointTo(x, window, at.x() - 20, at.y()) || !pointTo(x, window, at.x(), at.y()))
            return QPoint(-1, -1);
        return at;
    }
    // A press there, the pointer moved by `move` with the button held, and the release.
    bool pressAt(const QString &window, const QPoint &at, bool ctrlAlt, int move)
    {
        bool ok = at.x() >= 0;
        if (ctrlAlt)
            ok = ok && xdo({"keydown", "ctrl+alt"});
        ok = ok && xdo({"mousedown", "1"});
        for (int step = 1; step <= 4 && move > 0; ++step)
            ok = ok && pointTo(x, window, at.x() + move * step / 4, at.y());
        ok = ok && xdo({"mouseup", "1"});
        if (ctrlAlt)
            ok = ok && xdo({"keyup", "ctrl+alt"});
        return ok;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    // Each click on a band, after a click on empty canvas that selects nothing: once the screen
    // shows the click handled (the note selected), the title has no "*"; the next save writes
    // the notes as they were.
    void clicksInTheBandChangeNothing()
    {
        ProgramRun run(x);
        const QString path = run.path("band.draft");
        QMap<QString, QString> before;
        const QString window = start(run, path, &before);
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document, or did not save it");
        QVERIFY2(before.value("甲乙").endsWith(" fits") && before.value("标记").endsWith(" fits"),
                 qPrintable(before.values().join(" / ")));
        struct Click {
            const char *note;
            bool right;
            bool ctrlAlt;
        };
        const Click clicks[] = {{"甲乙", false, false}, {"甲乙", true, true}, {"标记", false, true}, {"标记", true, false}};
        for (const Click &click : clicks) {
            const QString what = QString("%1, %2 border%3")
                                     .arg(click.note, click.right ? "right" : "left", click.ctrlAlt ? ", Ctrl+Alt" : "");
            QVERIFY(pointTo(x, window, 400, 300) && xdo({"click", "1"}));
            const QPoint at = toTheBand(window, before.value(click.note), click.right);
            const QImage unselected = settled(run, window);
            QVERIFY2(!unselected.isNull(), qPrintable(what + ": the screen did not settle"));
            QVERIFY(pressAt(window, at, click.ctrlAlt, 0));
            QVERIFY2(ProgramRun::waitUntil([&] { return notesOnScreen(run, window) != unselected; }),
                     qPrintable(what + ": the click did not show"));
            QVERIFY2(title(window) == "band.draft", qPrintable(what + ": the document is marked as changed"));
            QVERIFY2(save(run, window, path), qPrintable(what + ": the save did not come"));
            const QMap<QString, QString> after = savedNotes(path);
            QVERIFY2(after == before, qPrintable(what + ": " + after.values().join(" / ")));
        }
        run.stop();
    }

    // A drag of the markup note's right border by 40: the title gets its "*", and the saved note
    // is 40 wider and no longer fits its text.
    void aDragInTheBandChangesTheWidth()
    {
        ProgramRun run(x);
        const QString path = run.path("band.draft");
        QMap<QString, QString> before;
        const QString window = start(run, path, &before);
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document, or did not save it");
        QVERIFY(pressAt(window, toTheBand(window, before.value("标记"), true), false, 40));
        QVERIFY(ProgramRun::waitUntil([&] { return title(window) == "band.draft*"; }));
        QVERIFY2(save(run, window, path), "the save did not come");
        const QString after = savedNotes(path).value("标记");
        const QRect was = boundOf(before.value("标记"));
        const QRect now = boundOf(after);
        QCOMPARE(now.topLeft(), was.topLeft());
        QCOMPARE(now.width(), was.width() + 40);
        QVERIFY2(after.endsWith(" fixed"), qPrintable(after));
        run.stop();
    }
};

QTEST_MAIN(TestDragNoteEdgeProgram)
#include "tst_dragnoteedge_program.moc"
