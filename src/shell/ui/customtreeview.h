// A tree that shows where a dragged item would land and leaves the drop
// itself to its owner.
#pragma once

#include <QPersistentModelIndex>
#include <QTreeView>

class CustomTreeView : public QTreeView {
    Q_OBJECT
public:
    enum DropPosition { Before = 0, Onto = 1, After = 2 };

    explicit CustomTreeView(QWidget *parent = nullptr);
    ~CustomTreeView() override;

    // Read by the owner when it performs a drop.
    bool internalDrag = false; // a drag that this view started is under way
    bool dragOver = false;
    // The row under the pointer; persistent, since the model may be refilled while the drag's
    // event loop runs.
    QPersistentModelIndex dropIndex;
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
    // Drags the selected rows through execDrag; the rows stay where they are whatever the drop
    // does, and the internal-drag flag ends with the drag, wherever it was dropped.
    void startDrag(Qt::DropActions supportedActions) override;
};
