// A large document in the real program, under Xvfb and driven by xdotool: a generated document of
// 3,000 notes opens, a click selects the first note and Right moves it; five seconds later the
// auto-save writes the text between the window's events and the file on another thread. Then a
// second Right is saved too: the file ends with the note two units to the right, all 3,000 notes
// in it, and the previous file kept as ".bak".
#include "canvas/canvastest.h"
#include "support/programrun.h"
#include "support/xsession.h"
#include "../../bench/draftgen.h"

#include <QDateTime>
#include <QFileInfo>
#include <QtTest>

using namespace canvastest;

namespace {

const int OriginX = 100;
const int OriginY = 200;
const int Notes = 3000;

struct Saved {
    int notes = -1;
    QString first;
};

// The note count of the saved document and the bound of its first note placement.
Saved saved(const QString &path)
{
    Saved s;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return s;
    SingleDoc *root = SingleDocUtil::currentDocument();
    s.notes = root->noteList()->count();
    if (root->noteRefList()->count() > 0)
        s.first = rectText(root->noteRefList()->at(0)->bound());
    return s;
}

} // namespace

class TestLargeDocumentProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void editsOfALargeDocumentAreAutoSaved()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("large.draft");
        {
            configtest::freshConfig();
            SingleDoc *root = draftgen::generate({Notes, 0, 0, 0, 50});
            root->props()->setCX(OriginX);
            root->props()->setCY(OriginY);
            root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }
        QCOMPARE(saved(path).first, QString("0,0,100,50"));

        run.start({path});
        const QString window = run.waitForWindow("large.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        // the first note spans document (0, 0) to (100, 50)
        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(OriginX + 50),
                     QString::number(OriginY + 25)}));
        QVERIFY(xdo({"click", "1"}));
        QVERIFY(run.keys(window, {"Right"}));
        // The auto-save comes five seconds after the change. A moved placement is fitted to its
        // text again, so only its place is compared. A document this large takes a while to
        // read (and takes that time from the program): it is read again only when the file
        // has changed.
        const auto place = [](const Saved &s) { return s.first.section(',', 0, 1); };
        QPair<QDateTime, qint64> stamp;
        Saved s;
        const auto savedAt = [&](const QString &where) {
            const QFileInfo info(path);
            const QPair<QDateTime, qint64> now(info.lastModified(), info.size());
            if (now != stamp) {
                stamp = now;
                s = saved(path);
            }
            return place(s) == where;
        };
        QVERIFY2(ProgramRun::waitUntil([&] { return savedAt("1,0"); }), qPrintable(s.first));
        QCOMPARE(s.notes, Notes);
        // the window goes on: the next change is made and saved as well
        QVERIFY(run.keys(window, {"Right"}));
        x.screenshot(run.path("large.png"));
        QVERIFY2(ProgramRun::waitUntil([&] { return savedAt("2,0"); }), qPrintable(s.first));
        QCOMPARE(s.notes, Notes);
        QVERIFY(QFile::exists(path + ".bak"));
        QCOMPARE(saved(path + ".bak").notes, Notes);
        run.stop();
    }
};

QTEST_MAIN(TestLargeDocumentProgram)
#include "tst_largedocument_program.moc"
