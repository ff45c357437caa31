// The work of the view, settings and help menus beyond firing events: zooming about the last
// click point (not the pointer), the whole drawing, back to 1:1, the output window, the function
// reference over https, and the Python folder, shortened only when it lies inside the program's
// folder.
#include "menutest.h"

#include "shell/ui/helpers.h"
#include "canvas/canvastest.h"
#include "canvas/view/viewtransform.h"
#include "windows/output/logwindow.h"

#include <QCursor>
#include <QDir>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using namespace menutest;
using namespace canvastest;
using namespace com::vorlen::utils;

class TestViewMenus : public QObject {
    Q_OBJECT
    MenuFixture f;
    // Made in the program's folder for the Python path rows, and removed after them.
    const QString PythonFolder = "tst_viewmenus_python";

    // The document point under a window point, rounded.
    static QPoint documentPointAt(int x, int y)
    {
        return QPoint(qRound(screenToDocumentX(x)), qRound(screenToDocumentY(y)));
    }

private slots:
    void initTestCase()
    {
        f.build();
        setMainWindow(f.window);
        f.window->resize(800, 600);
    }
    void cleanupTestCase()
    {
        setMainWindow(nullptr);
        f.tearDown();
    }
    void init() { f.log.clear(); }
    void cleanup() { QDir(QCoreApplication::applicationDirPath()).rmdir(PythonFolder); }

    void zoomAboutTheLastClick_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("zoom");
        QTest::newRow("in") << "放大(滚轮向上)" << 110;
        QTest::newRow("out") << "缩小(滚轮向下)" << 90;
    }
    void zoomAboutTheLastClick()
    {
        QFETCH(QString, text);
        QFETCH(int, zoom);
        Canvas c;
        setView(100, 30, 40);
        view()->setLastOx(230);
        view()->setLastOy(140);
        // the pointer elsewhere decides nothing
        QCursor::setPos(f.window->mapToGlobal(QPoint(10, 10)));
        const double underX = screenToDocumentX(230);
        const double underY = screenToDocumentY(140);
        f.entry("视图", text)->trigger();
        QCOMPARE(view()->zoom(), zoom);
        // in place, but for the centre's rounding to whole pixels
        QVERIFY2(qAbs(documentToScreenX(underX) - 230) <= 1 && qAbs(documentToScreenY(underY) - 140) <= 1,
                 qPrintable(viewText()));
        QCOMPARE(f.log, QStringList({"start:", "parts:requestFullRedraw"}));
    }

    void wholeDrawingAndBackToNormal()
    {
        Canvas c;
        c.noteAt(-500, -300, 100, 50);
        c.noteAt(2000, 900, 100, 50);
        setView(100, 0, 0);
        f.entry("视图", "看全图")->trigger();
        QVERIFY(view()->zoom() < 100);
        const int w = f.window->width();
        const int h = f.window->height();
        for (const QPoint &corner : {QPoint(-500, -300), QPoint(2100, 950)}) {
            const double x = documentToScreenX(corner.x());
            const double y = documentToScreenY(corner.y());
            QVERIFY2(x >= 0 && x <= w && y >= 0 && y <= h, qPrintable(viewText()));
        }
        const QPoint middle = documentPointAt(w / 2, h / 2);
        f.entry("视图", "恢复正常")->trigger();
        QCOMPARE(view()->zoom(), 100);
        QCOMPARE(documentPointAt(w / 2, h / 2), middle);
        QCOMPARE(f.log, QStringList({"start:", "parts:requestFullRedraw", "start:", "parts:requestFullRedraw"}));
    }

    void outputWindowShows()
    {
        LogWindow *log = LogWindow::instance();
        QVERIFY(!log->isVisible());
        f.entry("视图", "输出")->trigger();
        QVERIFY(log->isVisible());
        log->hide();
    }

    void helpOpensTheFunctionReference()
    {
        QStringList opened;
        setOpenUrlHook([&opened](const QString &url) { opened << url; });
        f.entry("帮助", "帮助")->trigger();
        setOpenUrlHook(nullptr);
        QCOMPARE(opened.size(), 1);
        const QUrl url(opened.first());
        QCOMPARE(url.scheme(), QString("https"));
        QVERIFY(!url.host().isEmpty());
        QCOMPARE(url.path(), QString("/reference/functions/"));
        QCOMPARE(opened.first(), functionReferenceAddress());
    }

    // The answer (or the start, when cancelled) is stored after the program's folder when it lies
    // inside it; a sibling folder whose name starts alike stays whole.
    void pythonPath_data()
    {
        // "@" stands for the program's folder, "%" for a folder in it
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("answer"); // empty: cancelled
        QTest::addColumn<QString>("after");
        QTest::addColumn<QString>("start");
        QTest::newRow("inside") << "/usr" << "@/%" << "/%" << "/usr";
        QTest::newRow("sibling chosen") << "/usr" << "@2/%" << "@2/%" << "/usr";
        QTest::newRow("the folder itself") << "/usr" << "@" << "" << "/usr";
        QTest::newRow("elsewhere") << "/usr" << "/opt/python" << "/opt/python" << "/usr";
        QTest::newRow("cancelled inside") << "@/%" << "" << "/%" << "@/%";
        QTest::newRow("cancelled sibling") << "@2/%" << "" << "@2/%" << "@2/%";
        // a stored "/%" names the folder "%" in the program's folder: the dialog starts there
        QTest::newRow("cancelled, stored short") << "/%" << "" << "/%" << "@/%";
    }
    void pythonPath()
    {
        QFETCH(QString, stored);
        QFETCH(QString, answer);
        QFETCH(QString, after);
        QFETCH(QString, start);
        const QString folder = QCoreApplication::applicationDirPath();
        const QString inside = PythonFolder;
        QVERIFY(QDir(folder).mkpath(inside));
        const auto expand = [&](QString s) { return s.replace('@', folder).replace('%', inside); };
        Canvas c;
        view()->setPythonPath(expand(stored));
        QList<DialogRequest> asked;
        setDialogAnswerHook([&](const DialogRequest &r) -> QVariant {
            asked << r;
            return expand(answer);
        });
        f.entry("设置", "Python 路径")->trigger();
        setDialogAnswerHook(nullptr);
        QCOMPARE(asked.size(), 1);
        QCOMPARE(int(asked.first().kind), int(DialogRequest::ChooseDirectory));
        QCOMPARE(asked.first().value, expand(start));
        QCOMPARE(view()->pythonPath(), expand(after));
        QCOMPARE(f.log, QStringList({"start:"}));
    }
};

QTEST_MAIN(TestViewMenus)
#include "tst_viewmenus.moc"
