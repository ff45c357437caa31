// The tree view's drop indicator and its hand-over of drops to the owner.
#include "shell/ui/customtreeview.h"
#include "shell/ui/helpers.h"

#include <QDrag>

#include <QMimeData>
#include <QStandardItemModel>
#include <QtTest>

namespace {
// Holds one view, its model and the drag payload for a test case. The model is declared before the
// view, so the view is destroyed first and never outlives its model. The synthetic events only
// point at mime, so they must not outlive the fixture.
struct Fixture {
    QStandardItemModel model;
    CustomTreeView view;
    QMimeData mime;
    Fixture()
    {
        for (const char *name : {"alpha", "beta", "gamma"})
            model.appendRow(new QStandardItem(QString::fromLatin1(name)));
        view.setModel(&model);
        // QApplication offers a drag's entry only to widgets that accept drops, so without this
        // the viewport would never become the drag's target.
        view.viewport()->setAcceptDrops(true);
        view.resize(240, 160);
        mime.setText("dragged");
    }
    QModelIndex row(int r) const { return model.index(r, 0); }
    // Drag moves and drops go to the widget that accepted the drag's entry.
    bool dragEnter()
    {
        QDragEnterEvent e(QPoint(5, 5), Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        // Start from ignored, so a true result can only come from a handler that accepted the
        // entry.
        e.ignore();
        QApplication::sendEvent(view.viewport(), &e);
        return e.isAccepted();
    }
    void dragMoveTo(const QPoint &p)
    {
        QDragMoveEvent e(p, Qt::MoveAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &e);
    }
    // Looks at three pixels, one above to one below y, to allow for a line painted one pixel off.
    // For y = 20 it reads 19, 20 and 21, so y must lie at least one pixel inside the image.
    bool redAround(const QImage &img, int x, int y) const
    {
        for (int dy = -1; dy <= 1; ++dy)
            if (QColor(img.pixel(x, y + dy)) == QColor(Qt::red))
                return true;
        return false;
    }
};
} // namespace

class TestCustomTreeView : public QObject {
    Q_OBJECT
private slots:
    // The two borders are not symmetric: the point a quarter above the centre still counts as
    // Before, the one a quarter below still as Onto. For a row from y 20 to 39 the centre is 29
    // and the quarter 5, so Before ends at 24, Onto runs from 25 to 34 and After starts at 35.
    void dropPosition_data()
    {
        // Offsets from the row's centre, in quarters of its height.
        QTest::addColumn<QString>("where");
        QTest::addColumn<int>("expected");
        QTest::newRow("top edge") << "top" << int(CustomTreeView::Before);
        QTest::newRow("centre minus a quarter") << "upperQuarter" << int(CustomTreeView::Before);
        QTest::newRow("just below that") << "upperQuarter+1" << int(CustomTreeView::Onto);
        QTest::newRow("centre") << "centre" << int(CustomTreeView::Onto);
        QTest::newRow("centre plus a quarter") << "lowerQuarter" << int(CustomTreeView::Onto);
        QTest::newRow("just below that") << "lowerQuarter+1" << int(CustomTreeView::After);
        QTest::newRow("bottom edge") << "bottom" << int(CustomTreeView::After);
    }
    void dropPosition()
    {
        QFETCH(QString, where);
        QFETCH(int, expected);
        Fixture f;
        f.view.show();
        // The row rectangles and the grabbed picture below need a window that is laid out and on
        // screen.
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));

        QVERIFY(f.dragEnter());
        const QRect r = f.view.visualRect(f.row(1));
        // Below 8 pixels the quarter becomes 1 or 0 and several of the seven heights below fall
        // together.
        QVERIFY(r.height() >= 8);
        const int cy = r.center().y();
        const int q = r.height() / 4;
        const QMap<QString, int> ys{{"top", r.top()},
                                    {"upperQuarter", cy - q},
                                    {"upperQuarter+1", cy - q + 1},
                                    {"centre", cy},
                                    {"lowerQuarter", cy + q},
                                    {"lowerQuarter+1", cy + q + 1},
                                    {"bottom", r.bottom()}};
        f.dragMoveTo(QPoint(r.left() + 50, ys.value(where)));
        QVERIFY(f.view.dragOver);
        QCOMPARE(f.view.dropIndex, f.row(1));
        QCOMPARE(f.view.dropPosition, expected);

        // The red line: along the top, along the bottom, or an indented middle line.
        const QImage img = f.view.viewport()->grab().toImage();
        const int lineY = expected == CustomTreeView::Before ? r.top()
                          : expected == CustomTreeView::After ? r.bottom()
                                                              : cy;
        QVERIFY(f.redAround(img, r.left() + 40, lineY));
        QVERIFY(f.redAround(img, r.right() - 2, lineY));
        // Ten pixels in tells the lines apart: the Before and After lines cover it, while the
        // middle line starts further right, though no later than about 40.
        QCOMPARE(f.redAround(img, r.left() + 10, lineY), expected != CustomTreeView::Onto);

        // Leaving the view removes the indicator.
        QDragLeaveEvent leave;
        QApplication::sendEvent(f.view.viewport(), &leave);
        QVERIFY(!f.view.dragOver);
        const QImage after = f.view.viewport()->grab().toImage();
        QVERIFY(!f.redAround(after, r.left() + 40, lineY));
    }

    void dropGoesToTheOwner()
    {
        Fixture f;
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        // The pointers serve only to show that the owner got the very event that was sent; it
        // lives on this function's stack.
        QList<QDropEvent *> drops;
        connect(&f.view, &CustomTreeView::on_dropEvent, this, [&](QDropEvent *e) {
            // The owner reads where the drop lands while the indicator is still up.
            QVERIFY(f.view.dragOver);
            drops << e;
        });

        QVERIFY(f.dragEnter());

        const QRect r = f.view.visualRect(f.row(2));
        f.dragMoveTo(r.center());
        // Set by hand, as no real drag runs here, to show that a drop clears it.
        f.view.internalDrag = true;
        QDropEvent drop(r.center(), Qt::MoveAction, &f.mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(f.view.viewport(), &drop);

        QCOMPARE(drops, QList<QDropEvent *>({&drop}));
        QVERIFY(!f.view.internalDrag);
        QVERIFY(!f.view.dragOver);
        QCOMPARE(f.model.rowCount(), 3); // the view itself changes nothing
        QCOMPARE(f.model.item(2)->text(), QString("gamma"));
    }

    // The view's own drag runs through execDrag carrying its row; dropped elsewhere as a move, it
    // takes no row away, and the view no longer counts a later drag as its own.
    void ownDragEndsWherever_data()
    {
        // The action the hook reports as the drag's outcome. A move is the critical one, since
        // QAbstractItemView's own startDrag removes the dragged rows after it.
        QTest::addColumn<int>("result");
        QTest::newRow("a move elsewhere") << int(Qt::MoveAction);
        QTest::newRow("refused") << int(Qt::IgnoreAction);
    }
    void ownDragEndsWherever()
    {
        QFETCH(int, result);
        Fixture f;
        f.view.setDragEnabled(true);
        f.view.setDragDropMode(QAbstractItemView::DragDrop);
        f.view.setDefaultDropAction(Qt::MoveAction);
        f.view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.view));
        QStringList seen;
        // The hook stands in for the blocking drag loop and runs inside the mouse move that starts
        // the drag. The flag and the formats are read here because both belong to the running
        // drag.
        setExecDragHook([&](QDrag *drag, Qt::DropActions actions, Qt::DropAction preferred) {
            seen << QString("%1 %2 %3").arg(f.view.internalDrag).arg(actions.testFlag(Qt::MoveAction)).arg(preferred);
            seen << drag->mimeData()->formats();
            return Qt::DropAction(result);
        });
        const QPoint at = f.view.visualRect(f.row(1)).center();
        // A move names no button of its own and held is the state after the event, which is why
        // the release passes NoButton.
        auto mouse = [&](QEvent::Type type, const QPoint &p, Qt::MouseButtons held) {
            QMouseEvent e(type, p, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, held, Qt::NoModifier);
            QApplication::sendEvent(f.view.viewport(), &e);
        };
        mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
        // Several moves may be needed, as a view can use the first just to enter its dragging
        // state. With a start distance of 10 they go 20, 40 and 60 pixels down, and the loop ends
        // once the hook has run, so no second drag starts.
        for (int step = 1; step <= 3 && seen.isEmpty(); ++step)
            mouse(QEvent::MouseMove, at + QPoint(0, step * 2 * QApplication::startDragDistance()), Qt::LeftButton);
        mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
        // The hook refers to locals of this function, so it goes before the checks, any of which
        // may return early.
        setExecDragHook(nullptr);
        // value(0) gives an empty string if no drag started, so the check then fails instead of
        // reading past the list.
        QCOMPARE(seen.value(0), QString("1 1 %1").arg(int(Qt::MoveAction)));
        QVERIFY(seen.contains("application/x-qstandarditemmodeldatalist"));
        QVERIFY(!f.view.internalDrag);
        QCOMPARE(f.model.rowCount(), 3);
        QCOMPARE(f.model.item(1)->text(), QString("beta"));
    }
};

QTEST_MAIN(TestCustomTreeView)
#include "tst_customtreeview.moc"
