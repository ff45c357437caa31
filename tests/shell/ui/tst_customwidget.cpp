// Tool-window and dialog bases: remembered place, the first place of a placed window, Escape,
// callbacks and the first close that waits for one turn of the event loop.
#include "shell/ui/customwidget.h"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QStyle>
#include <QtTest>

namespace {
// Without a frame the offscreen platform reports back exactly the position a
// window was moved to, so what is checked is showAt's arithmetic alone.
void makeFrameless(QWidget *w)
{
    w->setWindowFlags(Qt::FramelessWindowHint);
    w->resize(120, 80);
}

int titleBarHeight(QWidget *w)
{
    return w->style()->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, nullptr);
}

// Receives what its child lets through.
struct KeyRecorder : QWidget {
    QList<int> keys;
    void keyPressEvent(QKeyEvent *e) override { keys << e->key(); }
};

void pressKey(QWidget *w, int key)
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}
} // namespace

class TestCustomWidget : public QObject {
    Q_OBJECT
private slots:
    void firstCloseIsDeferredOneTurn()
    {
        CustomWidget w;
        QList<bool> callbacks; // visibility at each call
        w.closeCallback = [&](CustomWidget *cw) {
            QCOMPARE(cw, &w);
            callbacks << cw->isVisible();
        };
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));

        QVERIFY(!w.close()); // ignored for now
        QVERIFY(w.isVisible());
        QVERIFY(w.closing);
        QCOMPARE(callbacks.size(), 1);

        QCoreApplication::processEvents(); // the posted close arrives
        QVERIFY(!w.isVisible());
        QCOMPARE(callbacks.size(), 2); // once for the request, once for the final close

        // Showing again re-arms the deferral.
        w.show();
        QVERIFY(!w.closing);
        QVERIFY(!w.close());
        QVERIFY(w.isVisible());
        QCoreApplication::processEvents();
        QVERIFY(!w.isVisible());
        QCOMPARE(callbacks.size(), 4);
    }

    // The window goes at the first request, deleted by itself or by the
    // owner's callback, and nothing touches it afterwards.
    void deleteOnCloseDeletesAtTheRequest_data()
    {
        QTest::addColumn<bool>("byCallback");
        QTest::newRow("deleteOnClose") << false;
        QTest::newRow("owner deletes in the callback") << true;
    }
    void deleteOnCloseDeletesAtTheRequest()
    {
        QFETCH(bool, byCallback);
        QPointer<CustomWidget> w = new CustomWidget;
        int calls = 0;
        w->deleteOnClose = !byCallback;
        w->closeCallback = [&](CustomWidget *cw) {
            ++calls;
            if (byCallback)
                delete cw;
        };
        w->show();
        w->close();
        QVERIFY(w.isNull());
        QCOMPARE(calls, 1);
        QCoreApplication::processEvents(); // the pending close went with the widget
        QCOMPARE(calls, 1);
    }

    void escape_data()
    {
        QTest::addColumn<bool>("closeOnEscape");
        QTest::addColumn<int>("key");
        QTest::addColumn<bool>("closes");
        QTest::newRow("escape closes") << true << int(Qt::Key_Escape) << true;
        QTest::newRow("escape without the flag") << false << int(Qt::Key_Escape) << false;
        QTest::newRow("other key") << true << int(Qt::Key_A) << false;
    }
    void escape()
    {
        QFETCH(bool, closeOnEscape);
        QFETCH(int, key);
        QFETCH(bool, closes);
        CustomWidget w;
        w.closeOnEscape = closeOnEscape;
        w.show();
        pressKey(&w, key);
        QCOMPARE(w.closing, closes);
        QCoreApplication::processEvents();
        QCOMPARE(w.isVisible(), !closes);
    }

    // With a key callback, keys stop at the window; without one they go on
    // to the parent as QWidget's own handling lets them.
    void keyCallback_data()
    {
        QTest::addColumn<bool>("withCallback");
        QTest::newRow("callback") << true;
        QTest::newRow("no callback") << false;
    }
    void keyCallback()
    {
        QFETCH(bool, withCallback);
        KeyRecorder parent;
        auto *w = new CustomWidget(&parent);
        w->closeOnEscape = true;
        QList<int> heard;
        if (withCallback)
            w->keyCallback = [&](CustomWidget *cw, QKeyEvent *e) {
                QCOMPARE(cw, w);
                heard << e->key();
            };
        parent.show();
        pressKey(w, Qt::Key_B);
        pressKey(w, Qt::Key_Escape);
        if (withCallback) {
            QCOMPARE(heard, QList<int>({Qt::Key_B, Qt::Key_Escape}));
            QVERIFY(parent.keys.isEmpty());
        } else {
            QCOMPARE(parent.keys, QList<int>({Qt::Key_B, Qt::Key_Escape}));
        }
        QVERIFY(w->closing); // Escape closes either way
    }

    // Escape on a window that deletes itself must not touch it afterwards.
    void escapeOnSelfDeletingWindow()
    {
        KeyRecorder parent;
        QPointer<CustomWidget> w = new CustomWidget(&parent);
        w->closeOnEscape = true;
        w->deleteOnClose = true;
        parent.show();
        pressKey(w, Qt::Key_Escape);
        QVERIFY(w.isNull());
    }

    void firstShowLeavesThePlaceToTheWindowSystem()
    {
        QWidget reference;
        makeFrameless(&reference);
        reference.show();
        QVERIFY(QTest::qWaitForWindowExposed(&reference));

        CustomWidget w;
        makeFrameless(&w);
        w.rememberedX = 321;
        w.rememberedY = 234;
        CustomWidget::showAt(&w);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QVERIFY(!w.firstShow);
        QCOMPARE(w.pos(), reference.pos());
    }

    // A window its owner marks to be placed opens, without a main window, over the middle of the
    // screen, and beside what it works on when the middle would cover that; always inside the
    // screen. Its frame is not known before the first show, so the checks allow for one.
    void placedWindowOpensClearOfWhatItWorksOn_data()
    {
        QTest::addColumn<QString>("avoid");
        QTest::newRow("nothing") << "";
        QTest::newRow("a note in the middle") << "middle";
        QTest::newRow("a note left of the middle") << "left";
        QTest::newRow("the whole screen") << "all";
    }
    void placedWindowOpensClearOfWhatItWorksOn()
    {
        QFETCH(QString, avoid);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        QRect note;
        if (avoid == "middle")
            note = QRect(screen.center() - QPoint(50, 20), QSize(100, 40));
        else if (avoid == "left")
            note = QRect(screen.center() - QPoint(150, 20), QSize(100, 40));
        else if (avoid == "all")
            note = screen;
        CustomWidget w;
        makeFrameless(&w);
        w.placeOnFirstShow = true;
        w.workedOn = [note] { return note; };
        CustomWidget::showAt(&w);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        const QRect placed = w.geometry();
        QVERIFY2(screen.contains(placed), qPrintable(QString("at %1,%2").arg(placed.x()).arg(placed.y())));
        if (avoid.isEmpty()) {
            const QPoint off = placed.center() - screen.center();
            QVERIFY2(qAbs(off.x()) <= 20 && qAbs(off.y()) <= 40, qPrintable(QString("off by %1,%2").arg(off.x()).arg(off.y())));
        } else if (avoid != "all") {
            QVERIFY2(!placed.intersects(note), qPrintable(QString("at %1,%2").arg(placed.x()).arg(placed.y())));
        }
        // shown again at the same place
        w.hide();
        CustomWidget::showAt(&w);
        QTRY_COMPARE(w.geometry(), placed);
    }

    void showAtReturnsToTheRememberedPlace()
    {
        CustomWidget w;
        makeFrameless(&w);
        const int tb = titleBarHeight(&w);
        QVERIFY(tb > 0);

        // An owner-given place counts as a user place: lowered by the title bar.
        w.rememberedX = 0;
        w.rememberedY = 50;
        w.firstShow = false;
        CustomWidget::showAt(&w);
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        QTRY_COMPARE(w.pos(), QPoint(0, 50 + tb));
        QVERIFY(!w.userMoved);

        // Placed only by showAt: shown again at the same place, not lower.
        w.hide();
        CustomWidget::showAt(&w);
        QTRY_COMPARE(w.pos(), QPoint(0, 50 + tb));

        // Moved by the user: remembered, and lowered by the title bar next time.
        w.move(300, 400);
        QTRY_COMPARE(QPoint(w.rememberedX, w.rememberedY), QPoint(300, 400));
        QVERIFY(w.userMoved);
        w.close();
        QCoreApplication::processEvents();
        QVERIFY(!w.isVisible());
        CustomWidget::showAt(&w);
        QTRY_COMPARE(w.pos(), QPoint(300, 400 + tb));
    }

    void dialogDefersOnlyItsFirstClose()
    {
        CustomDialog d(nullptr, Qt::WindowFlags());
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QVERIFY(!d.close());
        QVERIFY(d.isVisible());
        QCoreApplication::processEvents();
        QVERIFY(!d.isVisible());

        d.show();
        QVERIFY(d.close());
        QVERIFY(!d.isVisible());
    }

    void deferredCloseEndsAModalRun()
    {
        CustomDialog d;
        QTimer::singleShot(0, &d, [&] { d.close(); });
        d.exec();
        QVERIFY(!d.isVisible());
        QVERIFY(d.closing);
    }
};

QTEST_MAIN(TestCustomWidget)
#include "tst_customwidget.moc"
