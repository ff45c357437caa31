// Measuring a markup note: layout, then the include records of the placement brought in step
// with the includes written in its text.
#include "lang/text/oxtextml.h"

#include <QSet>

#include "docmodel/diagram/singledocutil.h"
#include "shell/ui/numeric.h"

namespace com { namespace vorlen { namespace lang { namespace parser {

using namespace com::vorlen::pinwell::ui::formula::text;
using com::vorlen::graphic::Rect;
using com::vorlen::utils::clampToInt;
namespace diagram = com::vorlen::pinwell::doc;

namespace {

// Rect properties compare by identity; an unchanged box is not written again, so that
// measuring an unchanged text leaves nothing in the history.
void setBound(diagram::Container *record, const Rect &box)
{
    if (!box.equals(record->bound()))
        record->modifyBound(box.clone());
}

void setBound(diagram::GeNode *node, const Rect &box)
{
    if (!box.equals(node->bound()))
        node->modifyBound(box.clone());
}

// The walk of one measuring. offX and offY are the absolute origin of the innermost table frame.
class IncludeSync {
public:
    explicit IncludeSync(diagram::NoteRef *noteRef) : noteRef(noteRef)
    {
        edgeWidth = diagram::SingleDocUtil::currentDocument()->props()->edgeWidth();
    }

    void walk(OxTextBaseUnit *unit)
    {
        if (!unit || !unit->feature)
            return;
        const OxTextFeature *f = unit->feature;
        switch (unit->OxTextUnitType()) {
        case OxTextUnitTypeCode::Text:
            inFrame(f->x0, f->y0, static_cast<OxText *>(unit)->units);
            break;
        case OxTextUnitTypeCode::Block:
            for (OxTextBaseUnit *c : *static_cast<OxBlock *>(unit)->units)
                walk(c);
            break;
        case OxTextUnitTypeCode::Table:
            inFrame(qint64(f->left) + f->x0, f->y0, static_cast<OxTable *>(unit)->units);
            break;
        case OxTextUnitTypeCode::Container:
            include(static_cast<OxContainer *>(unit));
            break;
        default:
            break;
        }
    }

    // Records whose include is no longer in the text, from the last to the first.
    void removeStale()
    {
        const QVector<diagram::Container *> records = noteRef->incContainerList()->list();
        for (int i = records.size() - 1; i >= 0; --i) {
            if (!names.contains(records.at(i)->id()))
                records.at(i)->modifyRemoveOnce();
        }
    }

private:
    diagram::NoteRef *noteRef;
    int edgeWidth = 0;
    qint64 offX = 0; // summed wide: frames add up
    qint64 offY = 0;
    QSet<QString> names;

    void inFrame(qint64 dx, qint64 dy, const QVector<OxTextBaseUnit *> *units)
    {
        offX += dx;
        offY += dy;
        for (OxTextBaseUnit *c : *units)
            walk(c);
        offX -= dx;
        offY -= dy;
    }

    diagram::Container *recordNamed(const QString &name) const
    {
        for (diagram::Container *record : noteRef->incContainerList()->list()) {
            if (record->id() == name)
                return record;
        }
        return nullptr;
    }

    void include(OxContainer *unit)
    {
        const OxTextFeature *f = unit->feature;
        offX += f->x0;
        offY += f->y0;
        const Rect box(clampToInt(offX + f->left), clampToInt(offY + f->top), clampToInt(qint64(f->right) - f->left),
                       clampToInt(qint64(f->bottom) - f->top));
        if (diagram::Container *record = recordNamed(unit->name)) {
            setBound(record, box);
            if (diagram::GeNode *shown = record->node()) {
                // the element lies exactly over the include's place in the note
                const Rect *at = noteRef->bound();
                const Rect placed(clampToInt(qint64(at ? at->left : 0) + box.left + edgeWidth),
                                  clampToInt(qint64(at ? at->top : 0) + box.top + edgeWidth), box.width, box.height);
                setBound(shown, placed);
            }
        } else if (diagram::Container *made = diagram::SingleDocUtil::instance()->createContainer(noteRef)) {
            made->modifyId(unit->name);
            setBound(made, box);
        }
        names.insert(unit->name);
        offX -= f->x0;
        offY -= f->y0;
    }
};

} // namespace

void OxTextML::measureText(OxText *root, diagram::NoteRef *noteRef)
{
    if (!root)
        return;
    applyStyle(root, noteRef ? noteRef->note() : nullptr);
    if (!noteRef)
        return;
    IncludeSync sync(noteRef);
    sync.walk(root);
    sync.removeStale();
}

}}}} // namespace com::vorlen::lang::parser
