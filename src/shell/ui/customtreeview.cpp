/*
 * A tree view that draws its own drop marker and runs its own row drags. Drag moves record the
 * index under the cursor and the position relative to it, paintEvent turns these into a red line,
 * and a drop is passed on as a signal instead of being applied to the model here.
 */
#include "shell/ui/customtreeview.h"

#include "shell/ui/helpers.h"

#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QPainter>
#include <QPen>

CustomTreeView::CustomTreeView(QWidget *parent) : QTreeView(parent) {}

CustomTreeView::~CustomTreeView() = default;

void CustomTreeView::paintEvent(QPaintEvent *event)
{
    // The rows are painted first so that the marker lies on top of them.
    QTreeView::paintEvent(event);
    if (!dragOver || !dropIndex.isValid())
        return;
    QPainter painter(viewport());
    painter.setPen(QPen(Qt::red, 2));
    const QRect r = visualRect(dropIndex);
    switch (dropPosition) {
    case Before:
        painter.drawLine(r.left(), r.top(), r.right(), r.top());
        break;
    case After:
        painter.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        break;
    default:
        // Indented, so "onto" reads differently from a line between rows.
        painter.drawLine(r.left() + 30, r.center().y(), r.right(), r.center().y());
        break;
    }
}

void CustomTreeView::dragEnterEvent(QDragEnterEvent *event)
{
    event->accept();
}

void CustomTreeView::dragMoveEvent(QDragMoveEvent *event)
{
    dragOver = true;
    dropIndex = indexAt(event->pos());
    const QRect r = visualRect(dropIndex);
    const int cy = r.center().y();
    // The outer quarters of a row mean before and after, the middle means onto. For a row 20
    // pixels high at y 0, cy is 9 and q is 5: up to 4 is before, 5 to 14 onto, from 15 after. Over
    // empty space the index is invalid and paintEvent draws no marker.
    const int q = r.height() / 4;
    const int y = event->pos().y();
    if (y <= cy - q)
        dropPosition = Before;
    else if (y > cy + q)
        dropPosition = After;
    else
        dropPosition = Onto;
    viewport()->repaint();
}

void CustomTreeView::dragLeaveEvent(QDragLeaveEvent *)
{
    dragOver = false;
    viewport()->repaint();
}

void CustomTreeView::dropEvent(QDropEvent *event)
{
    viewport()->repaint();
    // The flags are cleared only after the signal, so a directly connected slot runs while they
    // still describe this drag.
    emit on_dropEvent(event);
    internalDrag = false;
    dragOver = false;
}

void CustomTreeView::startDrag(Qt::DropActions supportedActions)
{
    QModelIndexList rows;
    for (const QModelIndex &index : selectedIndexes()) {
        if (model()->flags(index) & Qt::ItemIsDragEnabled)
            rows.append(index);
    }
    if (rows.isEmpty())
        return;
    QMimeData *data = model()->mimeData(rows);
    if (!data)
        return;
    auto *drag = new QDrag(this);
    drag->setMimeData(data);
    // The picture shows just the visible part of the first dragged row; if that row is scrolled
    // out of view, the drag gets no pixmap.
    const QRect row = visualRect(rows.first()).intersected(viewport()->rect());
    if (!row.isEmpty()) {
        drag->setPixmap(viewport()->grab(row));
        drag->setHotSpot(viewport()->mapFromGlobal(QCursor::pos()) - row.topLeft());
    }
    internalDrag = true;
    // QAbstractItemView would take the rows out of the model after a move; here the owner decides.
    execDrag(drag, supportedActions, defaultDropAction());
    internalDrag = false;
}
