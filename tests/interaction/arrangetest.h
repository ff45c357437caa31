// Shared ground of the arranging tests: a scene of named notes, shapes and links whose elements
// the document utility knows as a saved document's (so removals record and undo replays them),
// with the paint order, the bounds and the undo history read by name.
#pragma once

#include "interaction/selectiontest.h"

namespace arrangetest {

using namespace selectiontest;

struct Scene : NamedScene {
    Scene() { layer(4); }

    NoteRef *addNote(const QString &name, int left, int top, int width, int height)
    {
        NoteRef *n = placed(left, top, width, height, name);
        named[name] = n;
        return n;
    }
    ShapeRef *addShape(const QString &name, int left, int top, int width, int height)
    {
        ShapeRef *s = shapeAt(left, top, width, height);
        named[name] = s;
        return s;
    }
    LinkRef *addLink(const QString &name, const QString &from, const QString &to)
    {
        LinkRef *l = join(node(from), node(to));
        named[name] = l;
        return l;
    }
    // Once the scene is built: every element gets its id as writing the document hands them out,
    // and nothing is left recorded.
    void done()
    {
        util.singleDocToJson(root);
        util.discardTransaction();
        util.clearHistory();
    }

    GeNode *node(const QString &name) const { return static_cast<GeNode *>(named.value(name)); }
    // The paint order by name, bottom first.
    QString order() const
    {
        QStringList names;
        for (ZOrderRef *z : root->zOrderRefList()->list())
            names << nameOf(z->geRef());
        return names.join(' ');
    }
    // "name:left,top,width,height ..." of the named nodes.
    QString bounds(const QStringList &names) const
    {
        QStringList out;
        for (const QString &n : names)
            out << n + ":" + rectText(node(n)->bound());
        return out.join(' ');
    }
    int undoSteps() const { return util.undoList.size(); }
    // A recorded change that nothing on the canvas shows, left open before a command: the undo
    // history then tells whether the command committed, also one that recorded nothing itself.
    void leaveAChangeOpen(const QString &text = QStringLiteral("probe")) { root->layerList()->at(0)->modifyDescription(text); }
    QString probe() const { return root->layerList()->at(0)->description(); }
};

} // namespace arrangetest
