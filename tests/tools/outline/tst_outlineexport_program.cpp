// The outline's GIF export in the real program, under Xvfb and driven by xdotool: a document whose
// outline holds two topics is opened, the outline window shown from its tool-bar button, the root
// row right-clicked and "导出(GIF)" chosen from its menu; a path typed into the real file dialog
// and Return write an animation of three frames (the first topic twice, then the second) of the
// main window's size.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/gifdecode.h"
#include "outlineprogram.h"

#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>
#include <QtTest>

using namespace canvastest;

class TestOutlineExportProgram : public QObject, OutlineScreen {
    Q_OBJECT
    QTemporaryDir shots;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void exportTwoTopics()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("slides.draft");
        {
            Canvas c;
            TopicFolder *root = c.util.createTopicFolder(nullptr);
            root->setTopicName(QString::fromUtf8("大纲"));
            c.root->setRootTopic(root);
            const QColor colours[] = {QColor(200, 0, 0), QColor(0, 0, 200)};
            for (int i = 0; i < 2; ++i) {
                NoteRef *n = c.noteAt(i * 150, 50, 80, 40, QString("topic %1").arg(i + 1));
                n->setUseDefaultStyle(false);
                n->setBackgroundColor(new QColor(colours[i]));
                Topic *t = c.util.createTopic(nullptr, n);
                t->setTopicName(QString("topic %1").arg(i + 1));
                t->setZoom(150);
                c.util.createTopicRef(root, t);
            }
            c.root->props()->setCX(600);
            c.root->props()->setCY(200);
            c.root->props()->setZm(100);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }

        run.start({path});
        const QString main = run.waitForWindow("slides.draft");
        QVERIFY2(!main.isEmpty(), "the program showed no window for the document");
        const QRect mainArea = windowRect(main);
        QVERIFY(mainArea.isValid());

        QRect area;
        const QString outline = openOutline(run, &area);
        QVERIFY2(!outline.isEmpty(), "the outline button showed no window \"分类大纲\"");

        // the menu of the root row, its fifth entry "导出(GIF)" (after the separator)
        const QPoint root = waitForPicture(QImage(":/cursor/icon/pwDir.png"), area);
        QVERIFY2(root.x() >= 0, "no root row in the outline");
        const int before = programWindows(run).size();
        QVERIFY(pointAt(root + QPoint(30, 0)));
        QVERIFY(xdo({"click", "3"}));
        QTRY_VERIFY_WITH_TIMEOUT(programWindows(run).size() > before, ProgramRun::Timeout);
        x.screenshot(shots.filePath("menu.png"));
        QVERIFY(xdo({"key", "--delay", "100", "Down", "Down", "Down", "Down", "Return"}));

        const QString dialog = run.waitForWindow("选择保存位置");
        QVERIFY2(!dialog.isEmpty(), "no file dialog \"选择保存位置\"");
        const QString gif = run.path("slides.gif");
        QVERIFY(run.keys(dialog, {"ctrl+a"}));
        QVERIFY(run.type(gif));
        x.screenshot(shots.filePath("dialog.png"));
        QVERIFY(run.keys(dialog, {"Return"}));
        QVERIFY(run.waitForNoWindow("选择保存位置"));

        // written at once, in one piece: read it when it is there
        QByteArray bytes;
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(gif), ProgramRun::Timeout);
        {
            QFile f(gif);
            QVERIFY(f.open(QIODevice::ReadOnly));
            bytes = f.readAll();
        }
        const gifdecode::File file = gifdecode::read(bytes);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QCOMPARE(file.frames.size(), 3);
        QCOMPARE(file.frames[0].delay, 1);
        QCOMPARE(file.frames[1].delay, 100);
        QCOMPARE(file.frames[2].delay, 100);
        QCOMPARE(QSize(file.width, file.height), mainArea.size());
        QImageReader reader(gif);
        QCOMPARE(reader.imageCount(), 3);
        // each frame shows its topic's block in the middle of the window's view
        const QImage first = gifdecode::compose(file, 1);
        const QImage second = gifdecode::compose(file, 2);
        first.save(shots.filePath("frame1.png"));
        second.save(shots.filePath("frame2.png"));
        const auto countColour = [](const QImage &image, QRgb colour) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y) {
                for (int xx = 0; xx < image.width(); ++xx)
                    n += (image.pixel(xx, y) & 0xffffff) == (colour & 0xffffff);
            }
            return n;
        };
        QVERIFY(countColour(first, qRgb(200, 0, 0)) > 1000);
        QVERIFY(countColour(second, qRgb(0, 0, 200)) > 1000);
        x.screenshot(shots.filePath("after.png"));
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestOutlineExportProgram)
#include "tst_outlineexport_program.moc"
