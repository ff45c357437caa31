// A program killed at any moment while it saves leaves a document that loads, and from the second
// save on a ".bak" copy that loads too; a copy a stopped save left under a temporary name goes
// with the next save. The saving program is this test's own executable run as a child with
// "--save-run", which saves a growing document through the save action (as the question before
// quitting runs it, or as Ctrl+S does, without waiting), or with "--stop-after-copy".
#include "doctesting.h"
#include "docmodel/diagram/docsaving.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/types.h>
#include <unistd.h>

using namespace doctesting;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::ui::framework::OnSaveDocAction;

namespace {

constexpr int saves = 200;

const QString padding(400, QLatin1Char('x'));

// The child: saves 1..200, each a document of that many notes numbered in order, and reports
// each save on standard output once it is done.
int runSaves(const QString &path, bool withoutWaiting)
{
    ConfigUtil::setFilePath(path + ".config.json");
    registerDocumentModules();
    AppStart::fire();
    SingleDocUtil::instance()->newDocument();
    props()->modifyLastFile(path);
    for (int i = 1; i <= saves; ++i) {
        Note *n = SingleDocUtil::instance()->createNote();
        n->modifyText(QString::number(i) + padding);
        props()->setModified(true);
        if (withoutWaiting) {
            {
                const ui::SaveWithoutWaiting scope;
                OnSaveDocAction::fire(nullptr);
            }
            while (documentSaveUnderWay())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        } else {
            OnSaveDocAction::fire(nullptr);
        }
        std::printf("%d\n", i);
        std::fflush(stdout);
    }
    return 0;
}

// The child: saves a document of one note, then of two, and stops (as a kill would) in the
// third save, once its copy of the previous file is written and before it takes the ".bak"
// name.
int stopAfterCopy(const QString &path)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    for (int i = 1; i <= 3; ++i) {
        util->createNote()->modifyText(QString::number(i) + padding);
        if (i == 3)
            NewDeUtil::writeStepDone = [] { ::_exit(3); };
        if (!util->save(path))
            return 1;
    }
    return 0;
}

// The numbers of the notes of a saved document, or -1 when it does not load or is not whole.
int versionOf(const QString &path)
{
    if (!SingleDocUtil::instance()->load(path))
        return -1;
    const auto notes = SingleDocUtil::currentDocument()->noteList()->list();
    for (int i = 0; i < notes.size(); ++i)
        if (!notes.at(i)->text().startsWith(QString::number(i + 1) + QLatin1Char('x')))
            return -1;
    return notes.size();
}

} // namespace

class TestSaveKill : public QObject {
    Q_OBJECT
private slots:
    void killedWhileSaving_data()
    {
        QTest::addColumn<bool>("withoutWaiting");
        QTest::addColumn<int>("killAfter");
        QTest::addColumn<int>("delayMicroseconds");
        // A fixed starting value, so that a failure can be run again exactly.
        QRandomGenerator random(20240614);
        for (int run = 0; run < 12; ++run) {
            const int after = 1 + int(random.bounded(saves - 1));
            const int delay = int(random.bounded(3000));
            QTest::addRow("after save %d, +%dus", after, delay) << false << after << delay;
        }
        QRandomGenerator further(20250307);
        for (int run = 0; run < 8; ++run) {
            const int after = 1 + int(further.bounded(saves - 1));
            const int delay = int(further.bounded(3000));
            QTest::addRow("without waiting, after save %d, +%dus", after, delay) << true << after << delay;
        }
    }
    void killedWhileSaving()
    {
        QFETCH(bool, withoutWaiting);
        QFETCH(int, killAfter);
        QFETCH(int, delayMicroseconds);
        QTemporaryDir dir;
        const QString path = dir.filePath("growing.draft");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QStringList args{"--save-run", path};
        if (withoutWaiting)
            args << "--without-waiting";
        child.start(QCoreApplication::applicationFilePath(), args);
        QVERIFY(child.waitForStarted());
        int reported = 0;
        while (reported < killAfter && child.state() == QProcess::Running) {
            if (!child.canReadLine() && !child.waitForReadyRead(60000))
                break;
            while (child.canReadLine())
                reported = child.readLine().trimmed().toInt();
        }
        QVERIFY2(reported >= killAfter, "the child stopped reporting");
        QThread::usleep(delayMicroseconds);
        ::kill(pid_t(child.processId()), SIGKILL);
        QVERIFY(child.waitForFinished(60000));
        while (child.canReadLine())
            reported = std::max(reported, child.readLine().trimmed().toInt());

        const int version = versionOf(path);
        QVERIFY2(version > 0, "the document does not load whole");
        // Nothing reported as saved is lost, and nothing is ahead of what was started.
        QVERIFY(version >= reported && version <= reported + 1);
        // From the second save on there is always a copy: the new one replaces the old in one step.
        if (reported >= 2)
            QVERIFY2(QFile::exists(path + ".bak"), "no .bak copy");
        if (QFile::exists(path + ".bak")) {
            const int backup = versionOf(path + ".bak");
            QVERIFY2(backup > 0, "the .bak copy does not load whole");
            QVERIFY(backup <= version);
        }
    }

    // The copy a stopped save left beside the document goes with the next save of it, and
    // nothing else does: names of another pattern, copies of another document and a copy that
    // another save is writing at this moment stay.
    void leftoverCopyGoesWithTheNextSave()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("kept.draft");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--stop-after-copy", path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 3);
        const QStringList left = QDir(dir.path()).entryList({"kept.draft.bak.*"}, QDir::Files | QDir::Hidden);
        QCOMPARE(left.size(), 1);
        QVERIFY(QRegularExpression("^kept\\.draft\\.bak\\.[A-Za-z0-9]{6}$").match(left.first()).hasMatch());
        QCOMPARE(versionOf(path), 2);
        QCOMPARE(versionOf(path + ".bak"), 1);
        QCOMPARE(versionOf(dir.filePath(left.first())), 2);

        const QStringList others{"kept.draft.bak.abc",    "kept.draft.bak.abcdefg", "kept.draft.bak.abc-de",
                                 "other.draft.bak.abcdef", "kept.draft.abcdef",     "kept.draft.bak.Held01"};
        for (const QString &name : others) {
            QFile f(dir.filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone's");
        }
        // held as a save under way holds its copy
        const int held = ::open(QFile::encodeName(dir.filePath("kept.draft.bak.Held01")).constData(), O_RDONLY);
        QVERIFY(held >= 0);
        QCOMPARE(::flock(held, LOCK_EX), 0);

        QCOMPARE(versionOf(path), 2);
        QVERIFY(SingleDocUtil::instance()->save(path));
        ::close(held);
        QStringList expected = others;
        expected << "kept.draft" << "kept.draft.bak";
        expected.sort();
        QStringList listed = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        listed.sort();
        QCOMPARE(listed, expected);
        QCOMPARE(versionOf(path), 2);
        QCOMPARE(versionOf(path + ".bak"), 2);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--save-run") == 0) {
        QCoreApplication app(argc, argv);
        return runSaves(QString::fromLocal8Bit(argv[2]), argc == 4 && qstrcmp(argv[3], "--without-waiting") == 0);
    }
    if (argc == 3 && qstrcmp(argv[1], "--stop-after-copy") == 0) {
        QCoreApplication app(argc, argv);
        return stopAfterCopy(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestSaveKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savekill.moc"
