// The image export in the real program, under Xvfb with a window manager and driven by xdotool: of
// a red and a blue note, the red one clicked, "文件" clicked and "导出 jpg" chosen with the arrow
// keys, a name ending in ".png" typed into the file dialog "选择文件" and Return: the file holds a
// JPEG picture of the red note alone, its corner 100 pixels in from the picture's.
#include "interaction/programdocument.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QImage>
#include <QtTest>

using namespace canvastest;
using namespace programdocument;

namespace {

// The title "文件" on the menu bar at the left of the tool bar, in window coordinates, and the
// entries of its menu above "导出 jpg" (separators are skipped).
const QPoint FileMenuTitle(27, 15);
const int DownToExportJpg = 10;

// Pixels near enough to the colour (JPEG shifts colours a little).
int pixelsLike(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int xx = 0; xx < image.width(); ++xx) {
            const QRgb p = image.pixel(xx, y);
            n += qAbs(qRed(p) - qRed(colour)) + qAbs(qGreen(p) - qGreen(colour)) + qAbs(qBlue(p) - qBlue(colour)) < 60;
        }
    }
    return n;
}

} // namespace

class TestExportToProgram : public QObject {
    Q_OBJECT
    XSession x;

    bool xdo(const QStringList &args) { return x.run(args); }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void exportSelectedNoteAsJpg()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("two.draft");
        const QRgb red = qRgb(220, 0, 0);
        const QRgb blue = qRgb(0, 0, 220);
        {
            Canvas c;
            c.root->props()->setCX(OriginX);
            c.root->props()->setCY(OriginY);
            c.root->props()->setZm(100);
            c.root->props()->setBackgroundColor(new QColor(Qt::white));
            const QRgb colours[] = {red, blue};
            for (int i = 0; i < 2; ++i) {
                NoteRef *n = c.noteAt(i * 300, 0, 80, 40, QString("note %1").arg(i + 1));
                n->setUseDefaultStyle(false);
                n->setBackgroundColor(new QColor(colours[i]));
            }
            QVERIFY(SingleDocUtil::instance()->save(path));
        }

        run.start({path});
        const QString window = run.waitForWindow("two.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QVERIFY(pointTo(x, window, 10, 20));
        QVERIFY(xdo({"click", "1"}));

        QVERIFY(xdo({"mousemove", "--window", window, "--sync", QString::number(FileMenuTitle.x()),
                     QString::number(FileMenuTitle.y())}));
        QVERIFY(xdo({"click", "1"}));
        QStringList keys{"key", "--delay", "100"};
        for (int i = 0; i < DownToExportJpg; ++i)
            keys << "Down";
        QVERIFY(xdo(keys));
        x.screenshot(run.path("menu.png"));
        QVERIFY(xdo({"key", "Return"}));

        const QString dialog = run.waitForWindow("选择文件");
        QVERIFY2(!dialog.isEmpty(), "no file dialog \"选择文件\"");
        const QString picture = run.path("picture.png");
        QVERIFY(xdo({"windowactivate", "--sync", dialog}));
        QVERIFY(run.keys(dialog, {"ctrl+a"}));
        QVERIFY(run.type(picture));
        QVERIFY(run.keys(dialog, {"Return"}));
        QVERIFY(run.waitForNoWindow("选择文件"));

        // written at once, in one piece: read it when it is there
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(picture), ProgramRun::Timeout);
        QFile f(picture);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray bytes = f.readAll();
        QVERIFY2(bytes.startsWith("\xff\xd8\xff"), "not JPEG bytes");
        QImage image;
        QVERIFY(image.loadFromData(bytes, "JPG"));
        // the note's width may be fitted to its text; its corner lies at (100, 100) all the same
        QVERIFY(image.width() > 201 && image.height() == 241);
        QVERIFY(pixelsLike(image.copy(104, 104, 10, 10), red) == 100);
        QVERIFY(pixelsLike(image.copy(90, 90, 8, 8), qRgb(255, 255, 255)) == 64);
        QCOMPARE(pixelsLike(image, blue), 0);
        QVERIFY(run.running());
        run.stop();
    }
};

QTEST_MAIN(TestExportToProgram)
#include "tst_exportto_program.moc"
