// A program killed at any moment while it saves leaves a document that loads, and from the second
// save on a ".bak" copy that loads too. The saving program is this test's own executable
// run as a child with "--save-run", which saves a growing document through the save action.
#include "doctesting.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <sys/types.h>

using namespace doctesting;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::ui::framework::OnSaveDocAction;

namespace {

constexpr int saves = 200;

// The child: saves 1..200, each a document of that many notes numbered in order, and reports
// each save on standard output once it is done.
int runSaves(const QString &path)
{
    ConfigUtil::setFilePath(path + ".config.json");
    registerDocumentModules();
    AppStart::fire();
    SingleDocUtil::instance()->newDocument();
    props()->modifyLastFile(path);
    const QString padding(400, QLatin1Char('x'));
    for (int i = 1; i <= saves; ++i) {
        Note *n = SingleDocUtil::instance()->createNote();
        n->modifyText(QString::number(i) + padding);
        props()->setModified(true);
        OnSaveDocAction::fire(nullptr);
        std::printf("%d\n", i);
        std::fflush(stdout);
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
        QTest::addColumn<int>("killAfter");
        QTest::addColumn<int>("delayMicroseconds");
        // A fixed starting value, so that a failure can be run again exactly.
        QRandomGenerator random(20240614);
        for (int run = 0; run < 12; ++run) {
            const int after = 1 + int(random.bounded(saves - 1));
            const int delay = int(random.bounded(3000));
            QTest::addRow("after save %d, +%dus", after, delay) << after << delay;
        }
    }
    void killedWhileSaving()
    {
        QFETCH(int, killAfter);
        QFETCH(int, delayMicroseconds);
        QTemporaryDir dir;
        const QString path = dir.filePath("growing.draft");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        child.start(QCoreApplication::applicationFilePath(), {"--save-run", path});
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
};

int main(int argc, char **argv)
{
    if (argc == 3 && qstrcmp(argv[1], "--save-run") == 0) {
        QCoreApplication app(argc, argv);
        return runSaves(QString::fromLocal8Bit(argv[2]));
    }
    QCoreApplication app(argc, argv);
    TestSaveKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savekill.moc"
