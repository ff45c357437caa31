// A program killed at any moment while it saves leaves a document that loads, and from the second
// save on a ".bak" copy that loads too; what a stopped save left under temporary names goes with
// the next save. The saving program is this test's own executable run as a child with
// "--save-run", which saves a growing document through the save action (as the question before
// quitting runs it, or as Ctrl+S does, without waiting), or with "--stop-in-third-save".
#include "doctesting.h"
#include "docmodel/diagram/docsaving.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <algorithm>

#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

using namespace doctesting;
using namespace com::vorlen::pinwell::doc;
using com::vorlen::pinwell::ui::framework::OnSaveDocAction;

namespace {

// Few saves of long notes: every save waits for the disk, which a busy machine makes slow, and
// the length of the text keeps each write long enough for a kill to land in it.
constexpr int saves = 30;

const QString padding(3000, QLatin1Char('x'));

// The child: saves 1..30, each a document of that many notes numbered in order, and reports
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
// third save after its first change on the disk (the new file written under its temporary name)
// or its second (the copy of the previous file written under its own).
int stopInThirdSave(const QString &path, int step)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    for (int i = 1; i <= 3; ++i) {
        util->createNote()->modifyText(QString::number(i) + padding);
        int steps = 0;
        if (i == 3)
            NewDeUtil::writeStepDone = [&steps, step] {
                if (++steps == step)
                    ::_exit(3);
            };
        if (!util->save(path))
            return 1;
    }
    return 0;
}

// The child: saves a document of one note, makes the file private (`mode`), and stops (as a kill
// would) in the next save once a piece of the ".bak" copy is written under its temporary name:
// the second file that save writes, after the new one.
int stopInCopy(const QString &path, mode_t mode)
{
    ::umask(022);
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    util->createNote()->modifyText(QStringLiteral("1") + padding);
    if (!util->save(path) || ::chmod(QFile::encodeName(path).constData(), mode) != 0)
        return 1;
    util->createNote()->modifyText(QStringLiteral("2") + padding);
    QByteArray first;
    NewDeUtil::temporaryWritten = [&first](const QByteArray &name) {
        if (first.isEmpty())
            first = name;
        else if (name != first)
            ::_exit(3);
    };
    util->save(path);
    return 1;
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

    // The rows of a kill: after how many reported saves, and how long after the report.
    static void killRows(quint32 start, int count, const char *prefix)
    {
        QTest::addColumn<int>("killAfter");
        QTest::addColumn<int>("delayMicroseconds");
        // A fixed starting value, so that a failure can be run again exactly.
        QRandomGenerator random(start);
        for (int run = 0; run < count; ++run) {
            const int after = 1 + int(random.bounded(saves - 1));
            const int delay = int(random.bounded(3000));
            QTest::addRow("%safter save %d, +%dus", prefix, after, delay) << after << delay;
        }
    }

    // Starts the saving child, kills it, and checks what it left.
    static void killWhileSaving(bool withoutWaiting)
    {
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

private slots:
    // Saves as the question before quitting runs them, one after the other.
    void killedWhileSaving_data() { killRows(20240614, 12, ""); }
    void killedWhileSaving() { killWhileSaving(false); }
    // Saves as Ctrl+S makes them, without waiting.
    void killedWhileSavingWithoutWaiting_data() { killRows(20250307, 8, "without waiting, "); }
    void killedWhileSavingWithoutWaiting() { killWhileSaving(true); }

    // A save killed while it wrote the ".bak" copy of a private document leaves that copy under
    // its temporary name: readable by no one the document does not let read it. So is the new
    // file beside it. The next save removes both.
    void copyLeftByAKillKeepsTheDocumentPrivate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("0600") << 0600;
        QTest::newRow("0640") << 0640;
    }
    void copyLeftByAKillKeepsTheDocumentPrivate()
    {
        QFETCH(int, mode);
        QTemporaryDir dir;
        const QString path = dir.filePath("priv.draft");
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--stop-in-copy", QString::number(mode, 8), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 3);
        QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        QVERIFY(left.removeOne("priv.draft"));
        QCOMPARE(left.size(), 2);
        for (const QString &name : left) {
            struct stat st;
            QCOMPARE(::stat(QFile::encodeName(dir.filePath(name)).constData(), &st), 0);
            QVERIFY2((st.st_mode & 07777 & ~mode_t(mode)) == 0,
                     qPrintable(QString("%1 has mode %2").arg(name).arg(st.st_mode & 07777, 0, 8)));
            QVERIFY(st.st_size > 0);
        }
        QVERIFY(SingleDocUtil::instance()->save(path));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"priv.draft", "priv.draft.bak"}));
    }

    // What a stopped save left beside the document (the new file, and the copy of the previous
    // one once it was written, each under a temporary name) goes with the next save of it, also
    // for names too long for "NAME.pinwell-bak.XXXXXXXXXXXX" or "NAME.bak" (250 and 253 bytes).
    // Nothing else goes: names that only look like them (the user's own copies, such as
    // "NAME.bak.240101", and what earlier versions named otherwise, which nothing tells apart from
    // them), another document's temporary files and the temporary files that another save is
    // writing at this moment stay.
    void leftoversGoWithTheNextSave_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("stopAtStep");
        const QString bytes250 = QString(244, QLatin1Char('k')) + ".draft";
        const QString bytes253 = QString(247, QLatin1Char('k')) + ".draft";
        QTest::newRow("stopped with the new file written") << "kept.draft" << 1;
        QTest::newRow("stopped with the copy written") << "kept.draft" << 2;
        QTest::newRow("250 bytes, stopped with the new file written") << bytes250 << 1;
        QTest::newRow("250 bytes, stopped with the copy written") << bytes250 << 2;
        QTest::newRow("253 bytes (no room for .bak), stopped with the new file written") << bytes253 << 1;
    }
    void leftoversGoWithTheNextSave()
    {
        QFETCH(QString, name);
        QFETCH(int, stopAtStep);
        QTemporaryDir dir;
        if (pathconf(QFile::encodeName(dir.path()).constData(), _PC_NAME_MAX) != 255)
            QSKIP("names in this folder are not limited to 255 bytes");
        const QString path = dir.filePath(name);
        const bool withCopy = name.toUtf8().size() + 4 <= 255;
        QProcess child;
        child.setProcessChannelMode(QProcess::ForwardedChannels);
        child.start(QCoreApplication::applicationFilePath(), {"--stop-in-third-save", QString::number(stopAtStep), path});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitCode(), 3);
        QCOMPARE(versionOf(path), 2);
        if (withCopy)
            QCOMPARE(versionOf(path + ".bak"), 1);
        else
            QVERIFY(!QFileInfo::exists(path + ".bak"));
        const auto listed = [&dir] {
            QStringList names = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
            names.sort();
            return names;
        };
        QStringList kept{name};
        if (withCopy)
            kept << name + ".bak";
        // the new file (the third version), then the copy of the second
        QStringList left = listed();
        for (const QString &k : kept)
            left.removeOne(k);
        QCOMPARE(left.size(), stopAtStep);
        QList<int> versions;
        for (const QString &l : left)
            versions << versionOf(dir.filePath(l));
        std::sort(versions.begin(), versions.end());
        const QList<int> expectedVersions = stopAtStep == 1 ? QList<int>{3} : QList<int>{2, 3};
        QCOMPARE(versions, expectedVersions);
        if (name == "kept.draft") {
            for (const QString &l : left)
                QVERIFY2(QRegularExpression("^kept\\.draft\\.pinwell-(new|bak)\\.[A-Za-z0-9]{12}$").match(l).hasMatch(),
                         qPrintable(l));
        }

        QStringList others{"other.draft.pinwell-bak.abcdefABCDEF", "other.draft.pinwell-new.abcdefABCDEF",
                           ".0123456789abcdef.pinwell-new.abcdefABCDEF", ".bak.backup", ".bak.Old123"};
        if (name == "kept.draft")
            others << "kept.draft.bak.abcdef" << "kept.draft.new.abcdef" << "kept.draft.bak.backup"
                   << "kept.draft.new.2024v1" << "kept.draft.bak.240101" << "kept.draft.pinwell-bak.abcdefABCDE"
                   << "kept.draft.pinwell-bak.abcdefABCDEFG" << "kept.draft.pinwell-bak.abcdef-BCDEF"
                   << "kept.draft.pinwell-new.abcdefABCDE" << "kept.draft.pinwell-bak" << "kept.draft.pinwell-new.Held02Held02"
                   << "kept.draft.pinwell-bak.Held01Held01";
        const QStringList written = others;
        for (const QString &n : written) {
            QFile f(dir.filePath(n));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("someone's");
        }
        // held as a save under way holds its temporary files
        QList<int> held;
        for (const QString &n : others) {
            if (!n.contains("Held"))
                continue;
            held << ::open(QFile::encodeName(dir.filePath(n)).constData(), O_RDONLY);
            QVERIFY(held.last() >= 0);
            QCOMPARE(::flock(held.last(), LOCK_EX), 0);
        }

        QCOMPARE(versionOf(path), 2);
        QVERIFY(SingleDocUtil::instance()->save(path));
        for (int fd : held)
            ::close(fd);
        QStringList expected = kept + others;
        expected.sort();
        QCOMPARE(listed(), expected);
        QCOMPARE(versionOf(path), 2);
        if (withCopy)
            QCOMPARE(versionOf(path + ".bak"), 2);
    }
};

int main(int argc, char **argv)
{
    if (argc >= 3 && qstrcmp(argv[1], "--save-run") == 0) {
        QCoreApplication app(argc, argv);
        return runSaves(QString::fromLocal8Bit(argv[2]), argc == 4 && qstrcmp(argv[3], "--without-waiting") == 0);
    }
    if (argc == 4 && qstrcmp(argv[1], "--stop-in-copy") == 0) {
        QCoreApplication app(argc, argv);
        return stopInCopy(QString::fromLocal8Bit(argv[3]), mode_t(QByteArray(argv[2]).toInt(nullptr, 8)));
    }
    if (argc == 4 && qstrcmp(argv[1], "--stop-in-third-save") == 0) {
        QCoreApplication app(argc, argv);
        return stopInThirdSave(QString::fromLocal8Bit(argv[3]), QByteArray(argv[2]).toInt());
    }
    QCoreApplication app(argc, argv);
    TestSaveKill test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_savekill.moc"
