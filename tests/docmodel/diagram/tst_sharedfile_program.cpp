// Two copies of the real program on one file, under a window manager in Xvfb: the first window's
// change is auto-saved; the second window's change is not auto-saved over it (its title keeps the
// "*"), and its "保存" asks first. Until the question is answered the file holds the first
// window's change; "覆盖" writes the second window's document, and the ".bak" copy keeps the first.
#include "diagramtest.h"
#include "support/programrun.h"

#include <QJsonArray>

class TestSharedFileProgram : public QObject {
    Q_OBJECT
    XSession x;
    QTemporaryDir shots;

    // The title as the window manager shows it.
    QString title(const QString &window) { return x.output({"getwindowname", window}).trimmed(); }

    // The window with this title that is not `other`, once there is one.
    QString windowBesides(ProgramRun &run, const QString &name, const QString &other)
    {
        QElapsedTimer clock;
        clock.start();
        while (run.running() && clock.elapsed() < ProgramRun::Timeout) {
            for (const QString &w : x.windows(name))
                if (w != other)
                    return w;
            QTest::qWait(200);
        }
        return QString();
    }

private slots:
    void initTestCase()
    {
        QVERIFY(shots.isValid());
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), /*windowManager*/ true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void secondWindowAsksBeforeWritingOver()
    {
        ProgramRun first(x);
        ProgramRun second(x);
        QVERIFY(first.install());
        QVERIFY(second.install());
        const QString path = first.path("shared.draft");
        {
            diagramtest::Doc d;
            d.noteRef(d.note(QStringLiteral("甲")))->setBound(new diagramtest::Rect(300, 300, 120, 60));
            d.noteRef(d.note(QStringLiteral("乙")))->setBound(new diagramtest::Rect(600, 300, 120, 60));
            QVERIFY(d.util.save(path));
        }
        QCOMPARE(ProgramRun::notesIn(path), 2);

        first.start({path});
        const QString one = first.waitForWindow("shared.draft");
        QVERIFY(!one.isEmpty());
        second.start({path});
        const QString two = windowBesides(second, "shared.draft", one);
        QVERIFY(!two.isEmpty());

        // The first window cuts both notes; auto-save writes that (held until the title has shown
        // the change, however long that takes).
        QVERIFY(first.holdAutoSave());
        QVERIFY(first.keys(one, {"ctrl+a", "ctrl+x"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(one), QString("shared.draft*"), ProgramRun::Timeout);
        QVERIFY(first.releaseAutoSave());
        QTRY_COMPARE_WITH_TIMEOUT(title(one), QString("shared.draft"), ProgramRun::Timeout);
        QCOMPARE(ProgramRun::notesIn(path), 0);
        const QByteArray firstChange = ProgramRun::readBytes(path);

        // The second window, which still shows both notes, cuts them and takes that back: its
        // document holds both notes again and is modified. Auto-save is due and leaves the file
        // alone.
        QVERIFY(second.keys(two, {"ctrl+a", "ctrl+x", "ctrl+z"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(two), QString("shared.draft*"), ProgramRun::Timeout);
        QTest::qWait(8000);
        QCOMPARE(ProgramRun::readBytes(path), firstChange);
        QCOMPARE(title(two), QString("shared.draft*"));

        // "保存" asks; the user thinks it over, and the file still holds the first change.
        QVERIFY(second.keys(two, {"ctrl+s"}));
        const QString question = second.waitForWindow("提示");
        QVERIFY(!question.isEmpty());
        x.screenshot(shots.filePath("question.png"));
        QTest::qWait(7000);
        QCOMPARE(ProgramRun::readBytes(path), firstChange);
        QCOMPARE(title(two), QString("shared.draft*"));

        // "覆盖" (the default is "取消"; the buttons read "另存", "覆盖", "取消").
        QVERIFY(second.keys(question, {"shift+Tab", "space"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(two), QString("shared.draft"), ProgramRun::Timeout);
        QCOMPARE(ProgramRun::notesIn(path), 2);
        QCOMPARE(ProgramRun::readBytes(path + ".bak"), firstChange);
    }
};

QTEST_MAIN(TestSharedFileProgram)
#include "tst_sharedfile_program.moc"
