// A tree that shows where a dragged item would land and leaves the drop
// itself to its owner.
#pragma once

#include <QModelIndex>
#include <QTreeView>

class CustomTreeView : public QTreeView {
    Q_OBJECT
public:
    enum DropPosition { Before = 0, Onto = 1, After = 2 };

    explicit CustomTreeView(QWidget *parent = nullptr);
    ~CustomTreeView() override;

    // Read by the owner when it performs a drop.
    bool internalDrag = false; // the drag started in this view
    bool dragOver = false;
    QModelIndex dropIndex;
    int dropPosition = After;

signals:
    // Every drop ends here; the view never changes its model itself.
    void on_dropEvent(QDropEvent *event);

protected:
    void paintEvent(QPaintEvent *event) override;
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dragLeaveEvent(QDragLeaveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void startDrag(Qt::DropActions supportedActions) override;
};
