// The real program as a new user meets it, under a window manager (openbox) in Xvfb: a drawing
// tool chosen in the tool list, a click that draws nothing, a line drawn, the window closed with
// Alt+F4 before auto-save (held by the test until the question shows). The close question stays
// open for seven seconds while auto-save falls due, and the file stays as it was; "取消" lets
// auto-save go on, "不保存" leaves the file as the last save wrote it.
// Saving a new document from the close question takes a name typed without an extension as a
// ".draft" file.
#include "support/programrun.h"

#include "docmodel/diagram/singledocutil.h"

#include <QImage>
#include <QJsonArray>

using com::vorlen::pinwell::doc::SingleDocUtil;

class TestFirstUseProgram : public QObject {
    Q_OBJECT
    XSession x;
    QTemporaryDir shots;

    // The title as the window manager shows it (the newer of the two title properties: Qt writes
    // the older one lazily, so a search by name can see a title the window had before).
    QString title(const QString &window) { return x.output({"getwindowname", window}).trimmed(); }
    static int shapesIn(const QString &path) { return ProgramRun::readJson(path).value("shapeList").toArray().size(); }

    // The middle of the drawing-tool list, found on the screen by its blue frame.
    QPoint toolList()
    {
        const QString path = shots.filePath("tools.png");
        if (!x.screenshot(path))
            return QPoint();
        const QImage screen(path);
        QRect frame;
        for (int y = 0; y < qMin(200, screen.height()); ++y) {
            for (int xx = 0; xx < screen.width(); ++xx) {
                if (screen.pixel(xx, y) == qRgb(0, 0, 255))
                    frame |= QRect(xx, y, 1, 1);
            }
        }
        return frame.center();
    }

    // Chooses the tool that many rows below "自由文本" in the tool list, once the window shows it.
    bool chooseTool(const QString &window, int rows)
    {
        QPoint list;
        QElapsedTimer clock;
        clock.start();
        while ((list = toolList()).isNull() && clock.elapsed() < ProgramRun::Timeout)
            QTest::qWait(200);
        if (list.isNull())
            return false;
        QStringList args{"windowactivate", "--sync", window, "mousemove", QString::number(list.x()),
                         QString::number(list.y()), "click", "1", "sleep", "1"};
        for (int i = 0; i < rows; ++i)
            args << "key" << "Down";
        return x.run(args << "key" << "Return");
    }

    // Draws with the chosen tool, from (400, y) to (600, y + 100), the left button held.
    bool draw(const QString &window, int y)
    {
        return x.run({"windowactivate", "--sync", window, "mousemove", "400", QString::number(y), "mousedown", "1",
                      "mousemove", "450", QString::number(y + 20), "mousemove", "500", QString::number(y + 50),
                      "mousemove", "600", QString::number(y + 100), "mouseup", "1"});
    }
    // Asks the window manager to close the window, as Alt+F4 does.
    bool closeWindow(const QString &window)
    {
        return x.run({"windowactivate", "--sync", window, "key", "--clearmodifiers", "alt+F4"});
    }
    QImage screen()
    {
        const QString path = shots.filePath("screen.png");
        return x.screenshot(path) ? QImage(path) : QImage();
    }
    // Draws and, once the window shows the drawing (and the title the change, when given),
    // closes the window. Auto-save is held until the close question shows, so that the question
    // finds the drawing unsaved however long a busy machine takes; let go then, it falls due
    // behind the question.
    void drawAndClose(ProgramRun &run, const QString &window, int y, const QString &changedTitle = QString())
    {
        QVERIFY(run.holdAutoSave());
        const QRect place(400, y, 201, 101);
        const QImage before = screen().copy(place);
        QVERIFY(!before.isNull());
        QVERIFY(draw(window, y));
        QTRY_VERIFY_WITH_TIMEOUT(screen().copy(place) != before, ProgramRun::Timeout);
        if (!changedTitle.isEmpty())
            QTRY_COMPARE_WITH_TIMEOUT(title(window), changedTitle, ProgramRun::Timeout);
        QVERIFY(closeWindow(window));
        QVERIFY2(!run.waitForWindow("提示").isEmpty(), run.running() ? "no question" : "closed without asking");
        QVERIFY(run.releaseAutoSave());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(shots.isValid());
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), /*windowManager*/ true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void closeQuestionKeepsTheFile()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("plan.draft");
        SingleDocUtil::instance()->newDocument();
        QVERIFY(SingleDocUtil::instance()->save(path));
        const QByteArray original = ProgramRun::readBytes(path);
        QCOMPARE(shapesIn(path), 0);

        run.start({path});
        QString window = run.waitForWindow("plan.draft");
        QVERIFY(!window.isEmpty());
        QVERIFY(chooseTool(window, 1)); // "线条": free hand
        // A click with a drawing tool draws nothing, so there is nothing to show or to save.
        QVERIFY(x.run({"mousemove", "300", "700", "click", "1"}));
        drawAndClose(run, window, 300, "plan.draft*");
        if (QTest::currentTestFailed())
            return;
        QString question = run.waitForWindow("提示");
        QCOMPARE(title(window), QString("plan.draft*"));
        // The user thinks it over while auto-save is due: the file stays as it was.
        QTest::qWait(7000);
        QCOMPARE(ProgramRun::readBytes(path), original);
        QCOMPARE(title(window), QString("plan.draft*"));

        // "取消": the window stays, and auto-save goes on.
        QVERIFY(run.keys(question, {"Escape"}));
        QTRY_COMPARE_WITH_TIMEOUT(title(window), QString("plan.draft"), ProgramRun::Timeout);
        const QByteArray saved = ProgramRun::readBytes(path);
        QVERIFY(saved != original);
        QCOMPARE(shapesIn(path), 1); // the line; the click made nothing

        // Another line, closed again: "不保存" leaves the file as the last save wrote it.
        drawAndClose(run, window, 500, "plan.draft*");
        if (QTest::currentTestFailed())
            return;
        question = run.waitForWindow("提示");
        QTest::qWait(7000);
        QCOMPARE(ProgramRun::readBytes(path), saved);
        QVERIFY(run.keys(question, {"Tab", "space"})); // from "保存" on to "不保存"
        QTRY_VERIFY_WITH_TIMEOUT(!run.running(), ProgramRun::Timeout);
        QCOMPARE(ProgramRun::readBytes(path), saved);
    }

    // "保存" in the close question of a new document asks for a name; one typed without an
    // extension is saved as a ".draft" file, and the program ends.
    void savedNameGetsDraft()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        run.start();
        const QString window = run.waitForWindow("未命名*");
        QVERIFY(!window.isEmpty());
        QVERIFY(chooseTool(window, 3)); // "矩形"
        drawAndClose(run, window, 300);
        if (QTest::currentTestFailed())
            return;
        const QString question = run.waitForWindow("提示");
        QVERIFY(run.keys(question, {"Return"})); // "保存"
        const QString dialog = run.waitForWindow("选择保存的文件");
        QVERIFY(!dialog.isEmpty());
        x.screenshot(shots.filePath("save-dialog.png"));
        QVERIFY(run.type("plan2"));
        QVERIFY(run.keys(dialog, {"Return"}));
        QTRY_VERIFY_WITH_TIMEOUT(!run.running(), ProgramRun::Timeout);
        QVERIFY(!QFile::exists(run.path("plan2")));
        QCOMPARE(shapesIn(run.path("plan2.draft")), 1);
    }
};

QTEST_MAIN(TestFirstUseProgram)
#include "tst_firstuseprogram.moc"
