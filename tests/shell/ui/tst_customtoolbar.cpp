// Mouse and wheel input on a tool bar stops there instead of reaching the
// window underneath.
#include "shell/ui/customtoolbar.h"

#include <QtTest>
#include <QtTest/qtestspontaneevent.h>

namespace {
// Stands for the main window: counts what its child lets through.
struct Underneath : QWidget {
    int heard = 0;
    void mousePressEvent(QMouseEvent *) override { ++heard; }
    void mouseReleaseEvent(QMouseEvent *) override { ++heard; }
    void mouseDoubleClickEvent(QMouseEvent *) override { ++heard; }
    void mouseMoveEvent(QMouseEvent *) override { ++heard; }
    void wheelEvent(QWheelEvent *) override { ++heard; }
};

// Delivered as input from the window system, which is what propagates to
// the parent when the target does not keep it.
void deliver(QWidget *target, QEvent *e)
{
    QSpontaneKeyEvent::setSpontaneous(e);
    qApp->notify(target, e);
}

void send(QWidget *target, const QString &kind)
{
    const QPoint p(10, 10);
    const QPoint g = target->mapToGlobal(p);
    if (kind == "wheel") {
        QWheelEvent e(p, g, QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        deliver(target, &e);
        return;
    }
    const QEvent::Type type = kind == "press"     ? QEvent::MouseButtonPress
                              : kind == "release" ? QEvent::MouseButtonRelease
                              : kind == "double"  ? QEvent::MouseButtonDblClick
                                                  : QEvent::MouseMove;
    QMouseEvent e(type, p, g, Qt::LeftButton, kind == "release" ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
    deliver(target, &e);
}
} // namespace

class TestCustomToolBar : public QObject {
    Q_OBJECT
private slots:
    void swallows_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::addColumn<bool>("custom");
        QTest::addColumn<int>("heardBelow");
        for (const char *kind : {"press", "release", "double", "move", "wheel"}) {
            QTest::newRow(qPrintable(QString("%1 on the tool bar").arg(kind))) << kind << true << 0;
            // The plain widget shows that the fixture does see what gets through.
            QTest::newRow(qPrintable(QString("%1 on a plain widget").arg(kind))) << kind << false << 1;
        }
    }
    void swallows()
    {
        QFETCH(QString, kind);
        QFETCH(bool, custom);
        QFETCH(int, heardBelow);
        Underneath below;
        below.resize(300, 100);
        QWidget *child = custom ? static_cast<QWidget *>(new CustomToolBar) : new QWidget;
        child->setParent(&below);
        child->setGeometry(0, 0, 300, 40);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        send(child, kind);
        QCOMPARE(below.heard, heardBelow);
    }

    void plainToolBarLetsTheWheelThrough()
    {
        // Why the tool bars need their own class.
        Underneath below;
        auto *bar = new QToolBar(&below);
        bar->setGeometry(0, 0, 300, 40);
        below.show();
        QVERIFY(QTest::qWaitForWindowExposed(&below));
        send(bar, "wheel");
        QCOMPARE(below.heard, 1);
    }
};

QTEST_MAIN(TestCustomToolBar)
#include "tst_customtoolbar.moc"
