// Shared by the program tests that write a formula into a shape of a saved document: the shape's
// picture before, and the one shape as the program saved it.
#pragma once

#include "canvas/canvastest.h"
#include "docmodel/diagram/singledocutil.h"
#include "interaction/programdocument.h"
#include "support/xsession.h"

#include <QFile>

namespace formulashape {

using namespace canvastest;

// A plain blue picture, without any glyph.
const QString oldSvg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"120\" height=\"60\">"
                       "<rect width=\"120\" height=\"60\" fill=\"#88aaff\"/></svg>";

// The one shape of a saved document: "formula|mode|oxsvg|bound", and its picture.
inline QString savedShape(const QString &path, QString *svg)
{
    SingleDocUtil *util = SingleDocUtil::instance();
    util->newDocument();
    if (!util->load(path))
        return QString();
    const auto refs = SingleDocUtil::currentDocument()->shapeRefList()->list();
    if (refs.size() != 1 || !refs.first()->shape())
        return QString("shapes: %1").arg(refs.size());
    const ShapeRef *r = refs.first();
    *svg = r->shape()->svg();
    return QString("%1|%2|%3|%4").arg(r->shape()->formula()).arg(r->shapeMLMode()).arg(r->oxsvg()).arg(rectText(r->bound()));
}

// The shape at document point (60, 30) of the program's window pressed (which selects it), moved a
// little, then carried with Ctrl held to the screen around (840, 630) and dropped there.
inline bool ctrlDragShape(const XSession &x, const QString &window)
{
    using programdocument::pointTo;
    bool ok = pointTo(x, window, 60, 30) && x.run({"mousedown", "1"});
    for (int step = 1; ok && step <= 3; ++step)
        ok = pointTo(x, window, 60 + step * 15, 30 + step * 10);
    ok = ok && x.run({"keydown", "ctrl"});
    for (int step = 1; ok && step <= 6; ++step)
        ok = x.run({"mousemove", "--sync", QString::number(600 + step * 40), QString::number(450 + step * 30)});
    // the button and the key go up whatever happened before
    const bool released = x.run({"mouseup", "1"});
    return x.run({"keyup", "ctrl"}) && released && ok;
}

// The saved file holds the mode's name and the picture is the one latex2svg.py typesets: its
// glyphs as paths used in place.
inline bool typesetInMode(const QString &path, const QString &svg, const char *mode)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && file.readAll().contains(QByteArray("\"") + mode + "\"")
           && svg.startsWith("<?xml") && svg.contains("<use") && svg != oldSvg;
}

// What the output window shows, copied as a user would: a click into its text, Ctrl+A, Ctrl+C.
inline QString outputText(const XSession &x, const QString &output)
{
    x.run({"mousemove", "--window", output, "--sync", "60", "60"});
    x.run({"click", "1"});
    x.run({"key", "--clearmodifiers", "ctrl+a", "ctrl+c"});
    return x.clipboard();
}

} // namespace formulashape
