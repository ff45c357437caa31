// The real program at start-up under a window manager: the capture and recognition modules wait
// from the start and first take the window out of capture mode, so it comes up maximised, with
// its tool bars, fully opaque, and no capture window of theirs opens by itself.
#include "docmodel/diagram/singledocutil.h"
#include "support/programrun.h"
#include "support/xsession.h"

#include <QtTest>

using com::vorlen::pinwell::doc::SingleDocUtil;

class TestCaptureProgram : public QObject {
    Q_OBJECT
    XSession x;

    QString property(const QString &window, const QString &name) const
    {
        QProcess p;
        p.setProcessEnvironment(x.environment());
        p.start(QStringLiteral("xprop"), {QStringLiteral("-id"), window, name});
        p.waitForFinished(30000);
        return QString::fromLatin1(p.readAllStandardOutput());
    }

private slots:
    void initTestCase()
    {
        QString error;
        QVERIFY2(x.start(&error, QStringLiteral("1600x1000x24"), true), qPrintable(error));
    }
    void cleanupTestCase() { x.stop(); }

    void startsMaximised()
    {
        ProgramRun run(x);
        QVERIFY(run.install());
        const QString path = run.path("start.draft");
        SingleDocUtil::instance()->newDocument();
        QVERIFY(SingleDocUtil::instance()->save(path));

        run.start({path});
        const QString window = run.waitForWindow("start.draft");
        QVERIFY2(!window.isEmpty(), "the program showed no window for the document");
        QTRY_VERIFY_WITH_TIMEOUT(property(window, "_NET_WM_STATE").contains("_NET_WM_STATE_MAXIMIZED_VERT"), 20000);
        const QString state = property(window, "_NET_WM_STATE");
        QVERIFY2(state.contains("_NET_WM_STATE_MAXIMIZED_HORZ"), qPrintable(state));
        QVERIFY2(!state.contains("_NET_WM_STATE_FULLSCREEN"), qPrintable(state));
        // Capture mode would have made it transparent.
        const QString opacity = property(window, "_NET_WM_WINDOW_OPACITY");
        QVERIFY2(!opacity.contains('=') || opacity.contains("4294967295"), qPrintable(opacity));
        const QSize size = x.windowSize(window);
        QVERIFY2(size.width() >= 1500 && size.height() >= 900, qPrintable(QString("%1x%2").arg(size.width()).arg(size.height())));
        // The only window the program shows is its own main window.
        const QStringList shown = x.output({"search", "--onlyvisible", "--pid", QString::number(run.process().processId())})
                                      .split('\n', Qt::SkipEmptyParts);
        QCOMPARE(shown, QStringList{window});
    }
};

QTEST_MAIN(TestCaptureProgram)
#include "tst_capture_program.moc"
