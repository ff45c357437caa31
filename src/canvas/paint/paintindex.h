// The paint order of the current document filed by where each entry can paint, kept in step
// with the document through its change notices: a render of a part of a large document walks
// only the entries that may paint there, in paint order, and knows from which entry on the
// painter draws antialiased, as a walk over every entry would leave it. The same filing names
// the entries that can lie under a point for the hit tests (DocumentWalk).
//
// The document changes through its recorded setters, undo and redo, which notify; a new or
// loaded document is a new root. Plain setters (used while a tree is built) notify nothing: a
// caller that changes a shown document with them calls forget().
#pragma once

#include "canvas/paint/documentpainter.h"

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <QPointer>
#include <QRectF>
#include <QSet>
#include <QString>
#include <QVector>
#include <memory>
#include <optional>

namespace com { namespace vorlen { namespace doc {
class NewDocumentElement;
}}} // namespace com::vorlen::doc

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace basic {

class PaintIndex {
public:
    static PaintIndex &instance();

    // Brings the index up to date with the current document: the changes noticed since the
    // last call, or a new build for another document.
    void refresh();
    int entryCount() const { return m_entries.size(); }

    // The paint-order indices of the entries that may paint inside `area` (document
    // coordinates, edges touching count), ascending: every entry whose painting, hooks
    // included, can change a pixel there, and possibly a few more.
    void entriesIn(const QRectF &area, QVector<int> *found);
    // Whether the painter draws antialiased when a walk over every entry reaches the entry
    // (the entry count: after the last one). Some entries switch it on; none switches it off.
    bool antialiasedAt(int index);
    // The indices of the document's groups whose dotted border, drawn with a pen of that width,
    // may meet `area`, ascending; none for a group without a node member.
    void groupsIn(const QRectF &area, double pen, QVector<int> *found);

    // For a picture of some nodes alone (a drag's): whether painting the node (paintNote or
    // paintShape, without hooks) may change a pixel inside `area`, and, when not, whether it
    // would have switched antialiasing on for the nodes painted after it. Nodes the paint order
    // does not hold may paint anywhere. After refresh().
    bool nodeMayPaintIn(const doc::GeNode *node, const QRectF &area, bool *antialias) const;

    // The entries whose placed box can hold the document point, highest first (as
    // DocumentWalk::entriesAt), and possibly a few more.
    QVector<int> entriesAt(double x, double y);

    // The hit-test view: each entry's placed box at the current scale.
    const DocumentWalk &walk();

    // Everything is learnt afresh at the next refresh.
    void forget();

    // Where a change of the document altered the picture, as the index follows it: between
    // beginDamage() and endDamage(), the boxes (document coordinates) of the entries that went,
    // came or were learnt again, before and after, and those of the groups whose borders may
    // have moved. `whole` when that does not tell where: the index was built afresh, an entry
    // paints anywhere or outside any box, entries changed their order, the layers changed, or
    // the first entry that leaves antialiasing on for the ones after it is another. Only the index's own following: marks of elements that did not change (a
    // selection) are the caller's.
    struct Damage {
        bool whole = false;
        QVector<QRectF> areas;
    };
    void beginDamage();
    Damage endDamage();
    // Where the entry of `e` may paint (document coordinates), by what the index learnt last: a
    // null box when the paint order does not hold it or it paints nothing; false when that cannot
    // be bounded (it may paint anywhere, or is held twice). After refresh(); the element is only
    // looked up, never read.
    bool boxOf(const doc::GraphicElement *e, QRectF *box) const;

    // What the index holds for each entry and group, to compare with a fresh build.
    struct Snapshot {
        QVector<int> reach;
        QVector<QRectF> boxes;
        QVector<bool> antialiasing;
        QVector<QRectF> placed;
        QVector<QRectF> groupBoxes;
        bool operator==(const Snapshot &o) const
        {
            return reach == o.reach && boxes == o.boxes && antialiasing == o.antialiasing && placed == o.placed
                   && groupBoxes == o.groupBoxes;
        }
    };
    Snapshot snapshot();
    // How often the index was built from nothing and how often entries were measured by painting
    // them (markup notes, connection points, nodes with hierarchy connectors).
    quint64 builds = 0;
    quint64 measurements = 0;

    // What can paint where: nothing, inside a box, or anywhere (never happens for the kinds the
    // document has, but an element the index does not know is drawn wherever it is).
    enum class Reach : quint8 { Nothing, Box, Anywhere };
    class CharacterWidths;

private:
    PaintIndex();
    // The grid cell a coordinate falls in, clamped to the grid.
    int columnOf(double x) const;
    int rowOf(double y) const;
    // What a note's text is drawn from, apart from where the note lies: while it stays, the
    // drawing moves with the note.
    struct ContentKey {
        bool valid = false;
        QString text;
        int width = 0;
        int height = 0;
        bool markup = false;
        bool ownStyle = false;
        QString fontName;
        int fontSize = 0;
        int alignment = 0;
        int border = 0;
        int outline = 0;
        bool operator==(const ContentKey &o) const
        {
            return valid && o.valid && text == o.text && width == o.width && height == o.height && markup == o.markup
                   && ownStyle == o.ownStyle && fontName == o.fontName && fontSize == o.fontSize
                   && alignment == o.alignment && border == o.border && outline == o.outline;
        }
        friend uint qHash(const ContentKey &k, uint salt = 0)
        {
            return ::qHash(k.text, salt) ^ uint(k.width) ^ (uint(k.height) << 12) ^ (uint(k.fontSize) << 24);
        }
    };
    // A markup text's drawing relative to the bound's corner, and whether it left antialiasing on.
    struct Measured {
        QRectF box;
        bool antialias = false;
    };
    struct Entry {
        doc::GraphicElement *element = nullptr;
        QPointer<doc::GraphicElement> alive;
        Reach reach = Reach::Nothing;
        // Document coordinates, hooks' marks included.
        QRectF box;
        // Painting the entry leaves antialiasing on.
        bool antialias = false;
        // The cells it is filed in (inclusive); filed in the wide list instead when wide.
        int c0 = 0, r0 = 0, c1 = -1, r1 = -1;
        bool wide = false;
        PlacedBox placed;
        // a note's text: what it was measured for, where it was drawn relative to the bound's
        // corner, and whether drawing it left antialiasing on
        ContentKey content;
        QRectF contentBox;
        bool contentAntialias = false;
    };
    struct Style {
        QString fontName;
        int fontSize = 0;
        int edgeWidth = 0;
        int border = 0;
        int outline = 0;
        int alignment = 0;
        bool operator==(const Style &o) const
        {
            return fontName == o.fontName && fontSize == o.fontSize && edgeWidth == o.edgeWidth && border == o.border
                   && outline == o.outline && alignment == o.alignment;
        }
    };
    struct LayerLook {
        const doc::Layer *layer;
        bool visible;
        int width;
        bool operator==(const LayerLook &o) const { return layer == o.layer && visible == o.visible && width == o.width; }
    };

    void changed(::com::vorlen::doc::NewDocumentElement *e, int type);
    void nodeChanged(doc::GeNode *node);
    void linkChanged(doc::LinkRef *link);
    // The element and what paints from it: a node's links, the nodes whose connectors end at it,
    // the markup note that shows it; a link's connection points.
    void withDependents(const doc::GraphicElement *e, QSet<const doc::GraphicElement *> *out) const;
    void build(doc::SingleDoc *doc);
    void restructure(doc::SingleDoc *doc);
    // restructure() when entries only went off the top: the others stay as they are filed.
    void dropTop(int n);
    bool sameOrder(const doc::SingleDoc *doc) const;
    void learnPlace(const doc::GraphicElement *e, int i);
    void compute(Entry *entry);
    ContentKey contentKey(const doc::NoteRef *note) const;
    static bool showsOthers(const doc::NoteRef *note);
    void recompute(int index);
    void fileAll();
    void file(int index);
    void unfile(int index);
    void refreshGroups();
    // Lets go of everything filed, with the room it took (the document went).
    void letGo();
    Style currentStyle() const;
    QVector<LayerLook> currentLayers() const;

    QPointer<doc::SingleDoc> m_document;
    bool m_rebuildDue = true;
    bool m_structureDue = false;
    bool m_styleDue = false;
    bool m_layersDue = false;
    bool m_groupsDue = true;
    QSet<const doc::GraphicElement *> m_dirty;

    QVector<Entry> m_entries;
    // the first entry of each element; further ones of an element held twice
    QHash<const doc::GraphicElement *, int> m_indexOf;
    QMultiHash<const doc::GraphicElement *, int> m_repeated;
    Style m_style;
    QVector<LayerLook> m_layers;
    double m_room = 0;
    QFont m_font;
    std::optional<QFontMetrics> m_metrics;
    std::shared_ptr<CharacterWidths> m_widths;
    // the first entry after which antialiasing is on; -1: not known
    int m_firstAntialiased = -1;
    // Markup texts measured, by what they are drawn from (of notes that show nothing included),
    // for the entries that come with the same content: the notes a Delete took put back by its
    // undo. Emptied by a build (the font they were measured in may change then).
    QHash<ContentKey, Measured> m_measured;

    // the grid
    QRectF m_bounds;
    int m_columns = 1;
    int m_rows = 1;
    double m_cellWidth = 1;
    double m_cellHeight = 1;
    QVector<QVector<int>> m_cells;
    QVector<int> m_wide;
    QVector<int> m_anywhere;
    // entries that paint nothing but can be under a point (links on hidden layers)
    QVector<int> m_placedOnly;
    int m_misfits = 0;
    QVector<quint32> m_seen;
    quint32 m_stamp = 0;

    QVector<QRectF> m_groupBoxes;
    DocumentWalk m_walk;

    // the damage being recorded (beginDamage)
    void damageEntry(const Entry &entry);
    const doc::GraphicElement *firstAntialiasedElement();
    bool m_recording = false;
    Damage m_damage;
    QSet<const doc::GraphicElement *> m_damaged;
    // entries that went (an element there now may be another at the same address)
    QSet<const doc::GraphicElement *> m_dropped;
    QSet<const doc::Group *> m_groupsTold;
    const doc::GraphicElement *m_firstBefore = nullptr;
    QVector<const doc::Group *> m_groupsBefore;
    QVector<QRectF> m_groupBoxesBefore;
};

}}}}} // namespace com::vorlen::pinwell::ui::basic
