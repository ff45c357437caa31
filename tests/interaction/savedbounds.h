// What the program tests read back from the document the program saved: every note placement's
// bound, by its note's text.
#pragma once

#include <QMap>
#include <QString>

#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"

namespace savedbounds {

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

} // namespace savedbounds
