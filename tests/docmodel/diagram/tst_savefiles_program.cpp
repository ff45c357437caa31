// The real program saving its document, under a window manager in Xvfb, where saves leave files
// behind: a save that cannot write both the new file and the ".bak" copy of the previous one
// says "保存失败！" and keeps both files as they were (a nearly full disk, a read-only
// document), and a save removes the temporary files that stopped saves of the same document
// left beside it.
#include "diagramtest.h"
#include "support/filesizelimit.h"
#include "support/programrun.h"

#include <QJsonArray>

#include <sys/stat.h>
#include <unistd.h>

class TestSaveFilesProgram : public QObject {
    Q_OBJECT
    XSession x;
    QTemporaryDir shots;

    // The title as the window manager shows it.
    QString title(const QString &window) { return x.output({"getwindowname", window}).trimmed(); }

    // Writes a document of `count` notes, each with `length` characters of text.
    static bool writeDocument(const QString &path, int count, int length)
    {
        diagramtest::Doc d;
        for (int i = 0; i < count; ++i) {
            const QString text = QString::number(i + 1) + QLatin1Char(' ') + QString(length, QLatin1Char('x'));
            d.noteRef(d.note(text))->setBound(new diagramtest::Rect(200 + (i % 7) * 180, 250 + (i / 7) * 140, 140, 70));
        }
        return d.util.save(path);
    }

    // The files beside the document whose names begin with `stem`.
    static QStringList filesOf(const QString &folder, const QString &stem)
    {
        QStringList names = QDir(folder).entryList({stem + "*"}, QDir::Files | QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
        names.sort();
        return names;
    }

    // A save that cannot write both the new file and the ".bak" copy of the previous one says
    // "保存失败！" and changes nothing: the title keeps its "*", the document and its copy stay
    // byte for byte, and nothing is left beside them. `hindrance`: "copy", no room for the copy
    // of a document of 14 long notes (the program's files stop growing at 68 KB; everything
    // deleted, the new file is small); "new file", no room for the new file (a document of 4 long
    // notes, some 51 KB, copied and pasted into itself; files stop at 80 KB); "read-only", a
    // document the user made read-only (mode 0444, the folder theirs); "shared", another user's
    // document (root's, mode 0666) in a shared folder (everyone's, mode 1777 with the sticky bit),
    // beside the user's own ".bak": the user may write both, but the folder lets them replace only
    // their own files.
    void saveFails(const QString &hindrance, bool byAutoSave, bool withCopy)
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const bool shared = hindrance == "shared";
        if (shared && geteuid() != 0)
            QSKIP("only root may run the program as another user");
        const QString folder = shared ? run.path("shared") : run.folder();
        if (shared)
            QVERIFY(QDir().mkpath(folder));
        const QString path = folder + "/g.draft";
        const int notes = hindrance == "copy" ? 14 : hindrance == "new file" ? 4 : 2;
        QVERIFY(writeDocument(path, notes, hindrance == "read-only" ? 10 : 7600));
        if (hindrance == "copy")
            QVERIFY(QFileInfo(path).size() > 100 * 1024);
        if (hindrance == "new file")
            QVERIFY(QFileInfo(path).size() < 60 * 1024);
        if (withCopy)
            QVERIFY(writeDocument(path + ".bak", 1, 10));
        const QByteArray before = ProgramRun::readBytes(path);
        const QByteArray copyBefore = ProgramRun::readBytes(path + ".bak");
        // Only Ctrl+S saves where it is tried: an auto-save falling due behind its message would
        // fail again once the message is gone.
        if (!byAutoSave)
            QVERIFY(run.holdAutoSave());
        if (hindrance == "read-only") {
            // The user's own folder and files; root runs the program as another user.
            const bool root = geteuid() == 0;
            const uid_t user = root ? 65534 : geteuid();
            const gid_t group = root ? 65534 : getegid();
            for (const QString &name : QDir(run.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotDot))
                QCOMPARE(lchown(QFile::encodeName(run.path(name)).constData(), user, group), 0);
            QCOMPARE(chmod(QFile::encodeName(path).constData(), 0444), 0);
            if (root)
                run.startAs(user, group, {path});
            else
                run.start({path});
        } else if (shared) {
            // The program's folder the user's, the shared folder and the document root's.
            for (const QString &name : QDir(run.folder()).entryList(QDir::Files | QDir::Dirs | QDir::NoDotDot))
                QCOMPARE(lchown(QFile::encodeName(run.path(name)).constData(), 65534, 65534), 0);
            QCOMPARE(chown(QFile::encodeName(folder).constData(), 0, 0), 0);
            QCOMPARE(chmod(QFile::encodeName(folder).constData(), 01777), 0);
            QCOMPARE(chown(QFile::encodeName(path).constData(), 0, 0), 0);
            QCOMPARE(chmod(QFile::encodeName(path).constData(), 0666), 0);
            QCOMPARE(chown(QFile::encodeName(path + ".bak").constData(), 65534, 65534), 0);
            run.startAs(65534, 65534, {path});
        } else {
            // inherited by the program
            FileSizeLimit limit(hindrance == "copy" ? 68 * 1024 : 80 * 1024);
            QVERIFY(limit.ok());
            run.start({path});
        }
        const QString window = run.waitForWindow("g.draft");
        QVERIFY(!window.isEmpty());
        if (hindrance == "new file") {
            // everything copied, and pasted where a click on empty canvas left the mark
            QVERIFY(run.keys(window, {"ctrl+a", "ctrl+c"}));
            QVERIFY(x.run({"mousemove", "--window", window, "--sync", "200", "700"}));
            QVERIFY(x.run({"click", "1"}));
            QVERIFY(run.keys(window, {"ctrl+v"}));
        } else {
            QVERIFY(run.keys(window, {"ctrl+a", "Delete"}));
        }
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("g.draft*"), ProgramRun::Timeout);
        if (!byAutoSave)
            QVERIFY(run.keys(window, {"ctrl+s"}));

        // What the save comes to: its message, or a title that says the document is saved.
        QElapsedTimer clock;
        clock.start();
        QString message;
        while (message.isEmpty() && title(window) != "g.draft" && run.running() && clock.elapsed() < ProgramRun::Timeout) {
            message = x.windows(QStringLiteral("提示")).value(0);
            QTest::qWait(200);
        }
        x.screenshot(shots.filePath(QStringLiteral("%1.png").arg(QTest::currentDataTag())));
        QVERIFY2(!message.isEmpty(), "the save did not say that it failed");
        QCOMPARE(title(window), QString("g.draft*"));
        QCOMPARE(ProgramRun::readBytes(path), before);
        QCOMPARE(ProgramRun::notesIn(path), notes);
        QCOMPARE(ProgramRun::readBytes(path + ".bak"), copyBefore);
        QStringList expected{"g.draft"};
        if (withCopy)
            expected << "g.draft.bak";
        QCOMPARE(filesOf(folder, "g.draft"), expected);
        QVERIFY(run.keys(message, {"Return"}));
        QVERIFY(run.waitForNoWindow(QStringLiteral("提示")));
        QCOMPARE(title(window), QString("g.draft*"));
    }

private slots:
    void initTestCase()
    {
        QVERIFY(shots.isValid());
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1920x1080x24"), /*windowManager*/ true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void copyThatCannotBeMade_data()
    {
        QTest::addColumn<bool>("byAutoSave");
        QTest::addColumn<bool>("withCopy");
        QTest::newRow("Ctrl+S, an older .bak") << false << true;
        QTest::newRow("auto-save, an older .bak") << true << true;
        QTest::newRow("Ctrl+S, no .bak") << false << false;
    }
    void copyThatCannotBeMade()
    {
        QFETCH(bool, byAutoSave);
        QFETCH(bool, withCopy);
        saveFails("copy", byAutoSave, withCopy);
    }

    void newFileThatCannotBeWritten_data()
    {
        QTest::addColumn<QString>("hindrance");
        QTest::addColumn<bool>("byAutoSave");
        QTest::newRow("no room for the new file, Ctrl+S") << "new file" << false;
        QTest::newRow("no room for the new file, auto-save") << "new file" << true;
        QTest::newRow("a read-only document, Ctrl+S") << "read-only" << false;
        QTest::newRow("another user's document in a shared folder, Ctrl+S") << "shared" << false;
        QTest::newRow("another user's document in a shared folder, auto-save") << "shared" << true;
    }
    void newFileThatCannotBeWritten()
    {
        QFETCH(QString, hindrance);
        QFETCH(bool, byAutoSave);
        saveFails(hindrance, byAutoSave, true);
    }

    // A kill while a save wrote the new file or the copy of the previous one left it under a
    // temporary name. The next save of that document removes them; the user's own files whose
    // names only look like them and another document's temporary files stay.
    void leftoverCopyGoesWithTheNextSave()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("h.draft");
        QVERIFY(writeDocument(path, 2, 10));
        const QByteArray before = ProgramRun::readBytes(path);
        const QStringList users{"h.draft.bak.kept", "h.draft.bak.backup", "h.draft.new.2024v1", "h.draft.bak.240101",
                                ".bak.backup", "b.draft.bak.abc123", ".0123456789abcdef.new.abc123",
                                "other.draft.pinwell-bak.Qx7Lm2Ab3De5"};
        const QStringList written = QStringList(users) << "h.draft.pinwell-bak.Qx7Lm2Ab3De5" << "h.draft.pinwell-new.Ab3De5Qx7Lm2";
        for (const QString &name : written) {
            QFile f(run.path(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(before.left(before.size() / 2));
        }
        run.start({path});
        const QString window = run.waitForWindow("h.draft");
        QVERIFY(!window.isEmpty());
        QVERIFY(run.keys(window, {"ctrl+a", "Delete"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("h.draft*"), ProgramRun::Timeout);
        QVERIFY(run.keys(window, {"ctrl+s"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("h.draft"), ProgramRun::Timeout);
        QCOMPARE(ProgramRun::notesIn(path), 0);
        QCOMPARE(ProgramRun::readBytes(path + ".bak"), before);
        QCOMPARE(filesOf(run.folder(), "h.draft"),
                 QStringList({"h.draft", "h.draft.bak", "h.draft.bak.240101", "h.draft.bak.backup", "h.draft.bak.kept",
                              "h.draft.new.2024v1"}));
        for (const QString &name : users)
            QVERIFY2(QFile::exists(run.path(name)), qPrintable(name));
    }
};

QTEST_MAIN(TestSaveFilesProgram)
#include "tst_savefiles_program.moc"
