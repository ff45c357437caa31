// The real program saving its document, under a window manager in Xvfb, where saves leave files
// behind: a save whose ".bak" copy of the previous file cannot be made says "保存失败！" and
// keeps both files (the program's files stop growing at 68 KB, as on a nearly full disk: too
// little for a copy of the 107 KB document, enough for what is saved), and a save removes the
// temporary copies that stopped saves of the same document left beside it.
#include "diagramtest.h"
#include "support/filesizelimit.h"
#include "support/programrun.h"

#include <QJsonArray>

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
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("g.draft");
        QVERIFY(writeDocument(path, 14, 7600));
        QVERIFY(QFileInfo(path).size() > 100 * 1024);
        if (withCopy)
            QVERIFY(writeDocument(path + ".bak", 2, 10));
        const QByteArray before = ProgramRun::readBytes(path);
        const QByteArray copyBefore = ProgramRun::readBytes(path + ".bak");
        {
            // inherited by the program
            FileSizeLimit limit(68 * 1024);
            QVERIFY(limit.ok());
            run.start({path});
        }
        const QString window = run.waitForWindow("g.draft");
        QVERIFY(!window.isEmpty());
        QVERIFY(run.keys(window, {"ctrl+a", "Delete"}));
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
        QCOMPARE(ProgramRun::notesIn(path), 14);
        QCOMPARE(ProgramRun::readBytes(path + ".bak"), copyBefore);
        QStringList expected{"g.draft"};
        if (withCopy)
            expected << "g.draft.bak";
        QCOMPARE(filesOf(run.folder(), "g.draft"), expected);
        QVERIFY(run.keys(message, {"Return"}));
        QVERIFY(run.waitForNoWindow(QStringLiteral("提示")));
        QCOMPARE(title(window), QString("g.draft*"));
    }

    // A kill while a save copied the previous file left the copy under a temporary name. The next
    // save of that document removes it; names of another pattern and another document's copies
    // stay.
    void leftoverCopyGoesWithTheNextSave()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("h.draft");
        QVERIFY(writeDocument(path, 2, 10));
        const QByteArray before = ProgramRun::readBytes(path);
        const QStringList written{"h.draft.bak.Qx7Lm2", "h.draft.bak.kept", "other.draft.bak.Qx7Lm2"};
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
        QCOMPARE(filesOf(run.folder(), "h.draft"), QStringList({"h.draft", "h.draft.bak", "h.draft.bak.kept"}));
        QVERIFY(QFile::exists(run.path("other.draft.bak.Qx7Lm2")));
    }
};

QTEST_MAIN(TestSaveFilesProgram)
#include "tst_savefiles_program.moc"
