// A document someone sent, opened in the real program under Xvfb: a shape of 7700 x 7700 under
// a small shape whose SVG embeds an SVG picture that names a named pipe. The window shows both
// (the large shape red, the rest of the embedded picture blue), the pipe is never opened (a
// reader would block the window for ever), and the program's memory stays far below the
// gigabytes that one whole picture of the large shape would take.
#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QImage>
#include <QtTest>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace canvastest;

namespace {

const QString Open = "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='http://www.w3.org/1999/xlink' "
                     "width='10' height='10' viewBox='0 0 10 10'>";

int countOf(const QImage &image, QRgb colour)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += (image.pixel(x, y) & 0xffffff) == (colour & 0xffffff);
    return n;
}

// The peak resident memory of a process, in MB; -1 when unknown.
double peakMb(qint64 pid)
{
    QFile status(QString("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').first().toDouble() / 1024;
    return -1;
}

} // namespace

class TestHostileProgram : public QObject {
    Q_OBJECT
    XSession x;

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void largeShapeAndEmbeddedPipe()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QByteArray pipe = QFile::encodeName(run.path("pipe.png"));
        QCOMPARE(mkfifo(pipe.constData(), 0600), 0);
        const QString path = run.path("sent.draft");
        {
            Canvas c;
            c.root->props()->setCX(100);
            c.root->props()->setCY(200);
            c.root->props()->setZm(100);
            c.root->props()->setShapeBorder(0);
            ShapeRef *large = c.shapeAt(-50, -50, 7700, 7700);
            large->shape()->setSvg(Open + "<rect width='10' height='10' fill='#ff0000'/></svg>");
            large->setUseDefaultStyle(true);
            const QString inner = Open + "<image width='10' height='10' xlink:href='" + QString::fromUtf8(pipe)
                                  + "'/><rect width='10' height='10' fill='#0000ff'/></svg>";
            ShapeRef *small = c.shapeAt(50, 50, 200, 100);
            small->shape()->setSvg(Open + "<image width='10' height='10' xlink:href='data:image/svg+xml;base64,"
                                   + QString::fromLatin1(inner.toUtf8().toBase64()) + "'/></svg>");
            small->setUseDefaultStyle(true);
            QVERIFY(SingleDocUtil::instance()->save(path));
        }

        run.start({path});
        const QString window = run.waitForWindow("sent.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        const QString shot = run.path("shown.png");
        QImage screen;
        // painted once the blue of the small shape shows over the red of the large one
        QTRY_VERIFY_WITH_TIMEOUT(x.screenshot(shot) && (screen = QImage(shot)).isNull() == false
                                     && countOf(screen, qRgb(0, 0, 255)) > 150 * 80
                                     && countOf(screen, qRgb(255, 0, 0)) > 400 * 300,
                                 ProgramRun::Timeout);
        // a reader of the pipe would hold it open: a writer that does not wait would then get in
        const int fd = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
        const int error = errno;
        if (fd >= 0)
            ::close(fd);
        QCOMPARE(fd, -1);
        QCOMPARE(error, ENXIO);
        // one whole picture of the large shape alone would take 2 GB
        const double peak = peakMb(run.process().processId());
        QVERIFY2(peak > 0 && peak < 1024, qPrintable(QString("peak %1 MB").arg(peak)));
        run.stop();
    }
};

QTEST_MAIN(TestHostileProgram)
#include "tst_hostile_program.moc"
