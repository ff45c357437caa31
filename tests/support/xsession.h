// A real X server for the tests that drive the program as a user does: Xvfb on a free display,
// xdotool for input and window lookup, screenshots read from the server (through ImageMagick's
// import where that cannot be done), and, on request, a window manager.
//
// Xvfb runs with -noreset: without it the server resets whenever its last client disconnects
// (every xdotool call is a client), and a program connecting during the reset fails. Before the
// first client is started the server is asked until it answers, so a server that cannot be had
// fails the test at once with a message that says so, instead of every wait running to its time-out.
#pragma once

#include <QDir>
#include <QElapsedTimer>
#include <QImage>
#include <QProcess>
#include <QRect>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QString>
#include <QStringList>
#include <QThread>
#include <QtTest>

#include <cstdio>
#include <cstdlib>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

#include <xcb/xcb.h>

// A child of the test that ends with it, however the test ends: a failure, a crash, or CTest's
// time limit killing the test. The kernel kills the child when the test process dies, so no
// program, X server or window manager a test started outlives it.
class GuardedProcess : public QProcess {
public:
    using QProcess::QProcess;

protected:
    void setupChildProcess() override
    {
        // In the child, before exec: the signal survives the exec. A test that died before this
        // line ran has a new parent by now.
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != m_parent)
            ::_exit(127);
    }

private:
    const pid_t m_parent = ::getpid();
};

class XSession;
// The server of an in-process X test (PW_XCB_TEST_MAIN), for xdotool calls and screenshots.
inline XSession *&xSession()
{
    static XSession *session = nullptr;
    return session;
}

class XSession {
public:
    XSession() = default;
    XSession(const XSession &) = delete;
    XSession &operator=(const XSession &) = delete;
    ~XSession() { stop(); }

    // Starts the server (and the window manager when asked); false with the reason in `error`
    // when no server can be had within `timeoutMs`.
    bool start(QString *error, const QString &screen = QStringLiteral("1600x1000x24"),
               bool windowManager = false, int timeoutMs = 25000)
    {
        const QString server = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        m_xdotool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
        if (server.isEmpty())
            return fail(error, QStringLiteral("Xvfb is missing (scripts/packages.txt)"));
        if (m_xdotool.isEmpty())
            return fail(error, QStringLiteral("xdotool is missing (scripts/packages.txt)"));
        QElapsedTimer clock;
        clock.start();
        // The server picks a free display and writes its number to us.
        m_server.start(server, {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-noreset"),
                                QStringLiteral("-screen"), QStringLiteral("0"), screen,
                                QStringLiteral("-nolisten"), QStringLiteral("tcp")});
        if (!m_server.waitForStarted(timeoutMs))
            return fail(error, QStringLiteral("Xvfb did not start: ") + m_server.errorString());
        while (!m_server.canReadLine() && m_server.state() == QProcess::Running && clock.elapsed() < timeoutMs)
            m_server.waitForReadyRead(100);
        const QString number = QString::fromLatin1(m_server.readLine()).trimmed();
        if (number.isEmpty())
            return fail(error, QStringLiteral("no X server to be had: Xvfb gave no display number (")
                                   + QString::fromLocal8Bit(m_server.readAllStandardError()).trimmed() + ")");
        m_display = QStringLiteral(":") + number;
        // A client that can connect is the only proof the server serves.
        while (!run({QStringLiteral("getdisplaygeometry")})) {
            if (clock.elapsed() > timeoutMs || m_server.state() != QProcess::Running)
                return fail(error, QStringLiteral("no X server to be had: no client could connect to ") + m_display);
            QThread::msleep(100);
        }
        if (windowManager) {
            const QString wm = QStandardPaths::findExecutable(QStringLiteral("openbox"));
            if (wm.isEmpty())
                return fail(error, QStringLiteral("openbox is missing (scripts/packages.txt)"));
            m_windowManager.setProcessEnvironment(environment());
            m_windowManager.start(wm, {QStringLiteral("--sm-disable")});
            if (!m_windowManager.waitForStarted(timeoutMs))
                return fail(error, QStringLiteral("openbox did not start"));
            while (clock.elapsed() < timeoutMs && !managerRunning())
                QThread::msleep(100);
            if (!managerRunning())
                return fail(error, QStringLiteral("openbox did not take the display"));
        }
        return true;
    }

    void stop()
    {
        if (m_connection) {
            xcb_disconnect(m_connection);
            m_connection = nullptr;
        }
        for (QProcess *p : {&m_windowManager, &m_server}) {
            if (p->state() == QProcess::NotRunning)
                continue;
            p->terminate();
            if (!p->waitForFinished(10000))
                p->kill();
            p->waitForFinished();
        }
    }

    QString display() const { return m_display; }

    // What a program started on this server gets: the display, Qt on xcb, no leak check (a
    // program ended by a signal has no exit at which to look for leaks).
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        return env;
    }

    // Runs xdotool; true when it succeeded.
    bool run(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(m_xdotool, args);
        return p.waitForFinished(30000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    }

    // Keys to whatever has the keyboard (an open menu holds it), without activating a window.
    bool pressKeys(const QStringList &keys) const { return run(QStringList({"key", "--delay", "100"}) + keys); }

    // A left click at a point of a window, in its own coordinates.
    bool clickAt(const QString &window, const QPoint &p) const
    {
        return run({"mousemove", "--window", window, "--sync", QString::number(p.x()), QString::number(p.y())})
               && run({"click", "1"});
    }

    // Runs xdotool and returns what it printed.
    QString output(const QStringList &args) const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(m_xdotool, args);
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // The visible windows whose title is exactly `title`.
    QStringList windows(const QString &title) const
    {
        return output({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                       QStringLiteral("^") + QRegularExpression::escape(title) + QStringLiteral("$")})
            .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

    // Where a window is on the screen and its size, as the server has them; invalid when unknown.
    QRect windowRect(const QString &window) const
    {
        const QString text = output({QStringLiteral("getwindowgeometry"), window});
        const QRegularExpressionMatch p = QRegularExpression(QStringLiteral("Position: (-?\\d+),(-?\\d+)")).match(text);
        const QRegularExpressionMatch g = QRegularExpression(QStringLiteral("Geometry: (\\d+)x(\\d+)")).match(text);
        if (!p.hasMatch() || !g.hasMatch())
            return QRect();
        return QRect(p.captured(1).toInt(), p.captured(2).toInt(), g.captured(1).toInt(), g.captured(2).toInt());
    }

    // The size of a window as the server has it.
    QSize windowSize(const QString &window) const
    {
        const QRect r = windowRect(window);
        return r.isValid() ? r.size() : QSize();
    }

    // The clipboard's text, as another program on the display reads it (xclip).
    QString clipboard() const
    {
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(QStandardPaths::findExecutable(QStringLiteral("xclip")),
                {QStringLiteral("-o"), QStringLiteral("-selection"), QStringLiteral("clipboard")});
        if (!p.waitForFinished(10000))
            return QString();
        return QString::fromUtf8(p.readAllStandardOutput());
    }

    // A picture of the whole screen, as the server holds it; null when it cannot be had.
    QImage grab() const
    {
        if (!m_connection) {
            m_connection = xcb_connect(m_display.toLocal8Bit().constData(), nullptr);
            if (xcb_connection_has_error(m_connection)) {
                xcb_disconnect(m_connection);
                m_connection = nullptr;
                return QImage();
            }
        }
        const xcb_setup_t *setup = xcb_get_setup(m_connection);
        const xcb_screen_t *screen = xcb_setup_roots_iterator(setup).data;
        // pixels of 32 bits, blue first, as Qt's RGB32 has them
        bool rgb32 = screen && screen->root_depth == 24 && setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
        for (auto f = xcb_setup_pixmap_formats_iterator(setup); rgb32 && f.rem; xcb_format_next(&f)) {
            if (f.data->depth == 24)
                rgb32 = f.data->bits_per_pixel == 32;
        }
        if (!rgb32)
            return QImage();
        const int width = screen->width_in_pixels;
        const int height = screen->height_in_pixels;
        xcb_get_image_reply_t *reply = xcb_get_image_reply(
            m_connection,
            xcb_get_image(m_connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, 0, width, height, ~0u),
            nullptr);
        if (!reply)
            return QImage();
        QImage shot;
        if (xcb_get_image_data_length(reply) >= width * height * 4) {
            shot = QImage(xcb_get_image_data(reply), width, height, width * 4, QImage::Format_RGB32).copy();
        }
        std::free(reply);
        return shot;
    }

    // A picture of the whole screen, written as PNG. Read from the server itself: a screenshot
    // program would take a second or more on a busy machine, and tests take many.
    bool screenshot(const QString &path) const
    {
        const QImage shot = grab();
        // light compression: quick to write
        if (!shot.isNull())
            return shot.save(path, "PNG", 80);
        const QString import = QStandardPaths::findExecutable(QStringLiteral("import"));
        if (import.isEmpty())
            return false;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(import, {QStringLiteral("-window"), QStringLiteral("root"), path});
        return p.waitForFinished(60000) && p.exitCode() == 0;
    }

    // Starts a program on this server (with `env`, by default environment()); its standard error
    // goes to the test's. It ends when the test ends.
    void startProgram(GuardedProcess &process, const QString &program, const QStringList &args,
                      const QString &workingDirectory = QString(),
                      const QProcessEnvironment &env = QProcessEnvironment()) const
    {
        process.setProcessEnvironment(env.isEmpty() ? environment() : env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        if (!workingDirectory.isEmpty())
            process.setWorkingDirectory(workingDirectory);
        process.start(program, args);
    }

    static void stopProgram(QProcess &process)
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(30000))
            process.kill();
        process.waitForFinished();
    }

private:
    GuardedProcess m_server;
    GuardedProcess m_windowManager;
    QString m_display;
    QString m_xdotool;
    // For screen grabs, made at the first.
    mutable xcb_connection_t *m_connection = nullptr;

    bool managerRunning() const
    {
        // openbox sets _NET_SUPPORTING_WM_CHECK on the root window when it manages the screen.
        const QString xprop = QStandardPaths::findExecutable(QStringLiteral("xprop"));
        if (xprop.isEmpty())
            return m_windowManager.state() == QProcess::Running;
        QProcess p;
        p.setProcessEnvironment(environment());
        p.start(xprop, {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        p.waitForFinished(10000);
        return QString::fromLatin1(p.readAllStandardOutput()).contains(QStringLiteral("window id"));
    }

    bool fail(QString *error, const QString &why)
    {
        if (error)
            *error = why;
        stop();
        return false;
    }
};

// The main of a test that runs in-process on a real X server (window activation, input from
// xdotool, the clipboard, screen grabs): the server is started before the application, which
// then connects to it through xcb. PW_XCB_TEST_MAIN_WM adds a window manager, for windows that
// only a manager puts in place (full screen, maximised).
#define PW_XCB_TEST_MAIN(TestObject) PW_XCB_TEST_MAIN_SESSION(TestObject, false)
#define PW_XCB_TEST_MAIN_WM(TestObject) PW_XCB_TEST_MAIN_SESSION(TestObject, true)
#define PW_XCB_TEST_MAIN_SESSION(TestObject, windowManager)                                    \
    int main(int argc, char *argv[])                                                            \
    {                                                                                           \
        XSession session;                                                                       \
        QString error;                                                                          \
        if (!session.start(&error, QStringLiteral("1600x1000x24"), windowManager)) {            \
            std::fprintf(stderr, "%s\n", qPrintable(error));                                   \
            return 1;                                                                           \
        }                                                                                       \
        qputenv("DISPLAY", session.display().toLocal8Bit());                                    \
        qputenv("QT_QPA_PLATFORM", "xcb");                                                      \
        /* Widgets need no GL; a GL driver only leaves allocations the leak check reports. */   \
        qputenv("QT_XCB_GL_INTEGRATION", "none");                                               \
        xSession() = &session;                                                                  \
        QApplication app(argc, argv);                                                           \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                \
        TestObject tc;                                                                          \
        QTEST_SET_MAIN_SOURCE_PATH                                                              \
        const int result = QTest::qExec(&tc, argc, argv);                                       \
        xSession() = nullptr;                                                                   \
        return result;                                                                          \
    }
