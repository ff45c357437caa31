// The outline's exports in the real program, under Xvfb and driven by xdotool: a document whose
// outline holds two topics is opened, the outline window shown from its tool-bar button, the root
// row right-clicked and "导出(GIF)" or "导出网页(html)" chosen from its menu; a path typed into the
// real file dialog and Return write an animation of three frames (the first topic twice, then the
// second), or a page of two pictures, of the main window's size.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/gifdecode.h"
#include "outlineprogram.h"

#include <QImage>
#include <QImageReader>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace canvastest;

class TestOutlineExportProgram : public QObject, OutlineScreen {
    Q_OBJECT
    QTemporaryDir shots;

    static constexpr QRgb Colours[2] = {qRgb(200, 0, 0), qRgb(0, 0, 200)};

    // A document whose outline holds two topics, each on a block of its own colour, opened in
    // the program; the outline's root row right-clicked, the menu entry `downs` steps down chosen,
    // `name` typed into the file dialog and Return. The written file's bytes, or an empty array
    // after a failure (reported by QTest); `mainArea` is the main window's place.
    QByteArray exportFromOutline(ProgramRun &run, int downs, const QString &name, QRect *mainArea)
    {
        [&] {
            const QString path = run.path("slides.draft");
            {
                Canvas c;
                TopicFolder *root = c.util.createTopicFolder(nullptr);
                root->setTopicName(QString::fromUtf8("大纲"));
                c.root->setRootTopic(root);
                for (int i = 0; i < 2; ++i) {
                    NoteRef *n = c.noteAt(i * 150, 50, 80, 40, QString("topic %1").arg(i + 1));
                    n->setUseDefaultStyle(false);
                    n->setBackgroundColor(new QColor(Colours[i]));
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
            *mainArea = windowRect(main);
            QVERIFY(mainArea->isValid());

            QRect area;
            const QString outline = openOutline(run, &area);
            QVERIFY2(!outline.isEmpty(), "the outline button showed no window \"分类大纲\"");

            // the menu of the root row; its exports come after the separator
            const QPoint root = waitForPicture(QImage(":/cursor/icon/pwDir.png"), area);
            QVERIFY2(root.x() >= 0, "no root row in the outline");
            const int before = programWindows(run).size();
            QVERIFY(pointAt(root + QPoint(30, 0)));
            QVERIFY(xdo({"click", "3"}));
            QTRY_VERIFY_WITH_TIMEOUT(programWindows(run).size() > before, ProgramRun::Timeout);
            x.screenshot(shots.filePath(name + "-menu.png"));
            QStringList keys{"key", "--delay", "100"};
            for (int i = 0; i < downs; ++i)
                keys << "Down";
            QVERIFY(xdo(keys << "Return"));

            const QString dialog = run.waitForWindow("选择保存位置");
            QVERIFY2(!dialog.isEmpty(), "no file dialog \"选择保存位置\"");
            QVERIFY(run.keys(dialog, {"ctrl+a"}));
            QVERIFY(run.type(run.path(name)));
            x.screenshot(shots.filePath(name + "-dialog.png"));
            QVERIFY(run.keys(dialog, {"Return"}));
            QVERIFY(run.waitForNoWindow("选择保存位置"));
            // written at once, in one piece: read it when it is there
            QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(run.path(name)), ProgramRun::Timeout);
        }();
        if (QTest::currentTestFailed())
            return QByteArray();
        QFile f(run.path(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    static int countColour(const QImage &image, QRgb colour)
    {
        int n = 0;
        for (int y = 0; y < image.height(); ++y) {
            for (int xx = 0; xx < image.width(); ++xx)
                n += (image.pixel(xx, y) & 0xffffff) == (colour & 0xffffff);
        }
        return n;
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    // "导出(GIF)": the first topic twice (briefly, then a second), then the second topic.
    void exportGif()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        QRect mainArea;
        const QByteArray bytes = exportFromOutline(run, 4, "slides.gif", &mainArea);
        QVERIFY(!bytes.isEmpty());
        const gifdecode::File file = gifdecode::read(bytes);
        QVERIFY2(file.error.isEmpty(), qPrintable(file.error));
        QCOMPARE(file.frames.size(), 3);
        QCOMPARE(file.frames[0].delay, 1);
        QCOMPARE(file.frames[1].delay, 100);
        QCOMPARE(file.frames[2].delay, 100);
        QCOMPARE(QSize(file.width, file.height), mainArea.size());
        QImageReader reader(run.path("slides.gif"));
        QCOMPARE(reader.imageCount(), 3);
        // each frame shows its topic's block in the middle of the window's view
        const QImage first = gifdecode::compose(file, 1);
        const QImage second = gifdecode::compose(file, 2);
        first.save(shots.filePath("frame1.png"));
        second.save(shots.filePath("frame2.png"));
        QVERIFY(countColour(first, Colours[0]) > 1000);
        QVERIFY(countColour(second, Colours[1]) > 1000);
        x.screenshot(shots.filePath("gif-after.png"));
        QVERIFY(run.running());
        run.stop();
    }

    // "导出网页(html)": a page of two pictures of the main window's size, one per topic.
    void exportHtml()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        QRect mainArea;
        const QString page = QString::fromLatin1(exportFromOutline(run, 5, "slides.html", &mainArea));
        QVERIFY(!page.isEmpty());
        QVERIFY(page.startsWith("<html xmlns:svg=\"http://www.w3.org/2000/svg\"><body><svg version=\"1.1\" id=\"ppt\""));
        QVERIFY(page.contains("\nvar count = 2\n"));
        QVERIFY(page.endsWith("</svg></body></html>"));
        const QRegularExpression image("<image id=\"image(\\d+)\" width=\"(\\d+)\" height=\"(\\d+)\" [^>]*"
                                       "href=\"data:image/png;base64,([A-Za-z0-9+/=]+)\" /> ");
        QStringList ids;
        auto it = image.globalMatch(page);
        while (it.hasNext()) {
            const auto m = it.next();
            const int i = m.captured(1).toInt();
            ids << m.captured(1);
            QCOMPARE(QSize(m.captured(2).toInt(), m.captured(3).toInt()), mainArea.size());
            QImage picture;
            QVERIFY(picture.loadFromData(QByteArray::fromBase64(m.captured(4).toLatin1()), "PNG"));
            QCOMPARE(picture.size(), mainArea.size());
            picture.save(shots.filePath(QString("slide%1.png").arg(i)));
            QVERIFY(i < 2 && countColour(picture, Colours[i]) > 1000);
        }
        QCOMPARE(ids, QStringList({"0", "1"}));
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestOutlineExportProgram)
#include "tst_outlineexport_program.moc"
