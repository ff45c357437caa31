// Shared by the tests of the formula windows' drop rules: a drawing of two notes and two formula
// shapes, and the drag entry and drop a canvas drag sends a window.
#pragma once

#include "canvas/canvastest.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>

namespace dropfixture {

using namespace canvastest;

const QString oldSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"2\" height=\"2\"/>";

// The shapes start as Python pictures with the formulas "old 0" and "old 1".
struct Drawing : Canvas {
    NoteRef *notes[2];
    ShapeRef *shapes[2];
    Drawing()
    {
        for (int i = 0; i < 2; ++i) {
            notes[i] = noteAt(0, 100 * i, 40, 20, QString("note %1").arg(i));
            shapes[i] = shapeAt(100, 100 * i, 40, 20);
            shapes[i]->shape()->setFormula(QString("old %1").arg(i));
            shapes[i]->shape()->setSvg(oldSvg);
            shapes[i]->setShapeMLMode(int(ShapeRefMLMode::PYTHON));
            shapes[i]->setOxsvg(false);
            shapes[i]->setPainted(true);
        }
        // ids, as a read document has them, so that the changes can be undone
        auto *context = util.context;
        context->idOf(root);
        for (auto *z : root->zOrderRefList()->list()) {
            context->idOf(z);
            context->idOf(z->geRef());
        }
        for (auto *s : root->shapeList()->list())
            context->idOf(s);
        for (auto *n : root->noteList()->list())
            context->idOf(n);
    }
    void select(GraphicElement *e)
    {
        root->appendToSelectedRefList(e);
        e->setSelected(true);
    }
    void selectAll()
    {
        for (int i = 0; i < 2; ++i) {
            select(notes[i]);
            select(shapes[i]);
        }
    }
    // "formula|svg|mode|oxsvg" of a shape.
    QString state(int i) const
    {
        const ShapeRef *r = shapes[i];
        return QString("%1|%2|%3|%4").arg(r->shape()->formula(), r->shape()->svg()).arg(r->shapeMLMode()).arg(r->oxsvg());
    }
};

inline bool dragEnters(QWidget *window)
{
    QMimeData data;
    QDragEnterEvent e(QPoint(5, 5), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    e.ignore();
    QCoreApplication::sendEvent(window, &e);
    return e.isAccepted();
}

// A drop as a real one comes: after the drag entered (a widget hears drops only then).
inline void drop(QWidget *window, Qt::KeyboardModifiers modifiers)
{
    dragEnters(window);
    QMimeData data;
    QDropEvent e(QPointF(5, 5), Qt::MoveAction, &data, Qt::LeftButton, modifiers);
    QCoreApplication::sendEvent(window, &e);
}

} // namespace dropfixture
