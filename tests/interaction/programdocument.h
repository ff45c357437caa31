// What the program tests of the canvas share: the view of their documents, the pointer moved to a
// document point of the program's window, and every note placement's bound read back, by its
// note's text, from the document the program saved.
#pragma once

#include <QMap>
#include <QString>

#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "support/xsession.h"

namespace programdocument {

// The documents' view: origin at window (100, 200), 1:1.
const int OriginX = 100;
const int OriginY = 200;

// A pointer move to the window point that shows document point (dx, dy).
inline bool pointTo(const XSession &x, const QString &window, int dx, int dy)
{
    return x.run({"mousemove", "--window", window, "--sync", QString::number(OriginX + dx), QString::number(OriginY + dy)});
}

// "left,top,width,height" by text; empty when the file cannot be read.
inline QMap<QString, QString> savedBounds(const QString &path)
{
    using namespace canvastest;
    QMap<QString, QString> bounds;
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return bounds;
    for (NoteRef *n : SingleDocUtil::currentDocument()->noteRefList()->list())
        bounds[n->note() ? n->note()->text() : QString()] = rectText(n->bound());
    return bounds;
}

} // namespace programdocument
