/*
 * Decides which family a type code belongs to, and builds the members shared by content nodes and
 * by placed nodes. A concrete class passes in its own Parts; declareParts fills it with new
 * properties and boxes, and the two init steps install them, the properties with their defaults.
 * declareParts has to run first, since the pointers in Parts start as null and the init steps use
 * them unchecked.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;

// Tries equality first, then the range or pair of codes below an abstract family. isKindOf(13, 10)
// is true because 13 lies within 11 to 14; isKindOf(15, 10) is false, as a paint order entry is
// not itself a placement. The relation runs one way: isKindOf(10, 13) is false.
bool isKindOf(int typeCode, int family)
{
    if (typeCode == family)
        return true;
    switch (family) {
    case TypeSingleDocDocumentElement:
        // Covers codes 1 to 21, so a type numbered after TypeContainer is left out until this
        // upper bound moves.
        return typeCode >= TypePdeNode && typeCode <= TypeContainer;
    case TypePdeNode:
        return typeCode == TypeShape || typeCode == TypeNote;
    case TypeGraphicElement:
        // Relies on codes 11 to 14 staying together in the enum. TypeGeNode is included because it
        // is a family below this one.
        return typeCode >= TypeGeNode && typeCode <= TypeLinkRef;
    case TypeGeNode:
        return typeCode == TypeNoteRef || typeCode == TypeShapeRef;
    case TypeAbstractTopic:
        return typeCode == TypeTopic || typeCode == TypeTopicFolder;
    default:
        // A concrete class used as the family matches only through the equality test above: 4
        // against 4 is true, 5 against 4 is false.
        return false;
    }
}

// --- content nodes -----------------------------------------------------------------------

void PdeNode::declareParts(Parts &p)
{
    // These lists only refer to their items; links, notes and shapes are owned by the lists of the
    // document root.
    p.inDeList = new NewDeBox(this, QStringLiteral("inDeList"), KindReferenceList, QStringLiteral("Link"));
    p.outDeList = new NewDeBox(this, QStringLiteral("outDeList"), KindReferenceList, QStringLiteral("Link"));
    p.upperNodeList = new NewDeBox(this, QStringLiteral("upperNodeList"), KindReferenceList, QStringLiteral("PdeNode"));
    p.lowerNodeList = new NewDeBox(this, QStringLiteral("lowerNodeList"), KindReferenceList, QStringLiteral("PdeNode"));
    p.extra = new NewDeString(QStringLiteral("extra"), this);
    p.hyperlink = new NewDeString(QStringLiteral("hyperlink"), this);
    p.layer = new NewDeInt(QStringLiteral("layer"), this);
}

void PdeNode::initPartBoxes(Parts &p)
{
    // The item types have to repeat the class names that declareParts gave the boxes.
    installBox<NewDeReferenceList<Link *>>(p.inDeList);
    installBox<NewDeReferenceList<Link *>>(p.outDeList);
    installBox<NewDeReferenceList<PdeNode *>>(p.upperNodeList);
    installBox<NewDeReferenceList<PdeNode *>>(p.lowerNodeList);
}

void PdeNode::initPartProperties(Parts &p)
{
    // initProperty sets the value before it installs the property, so a default is stored plainly
    // and does not count as a recorded edit.
    initProperty(p.extra, QString());
    initProperty(p.hyperlink, QString());
    initProperty(p.layer, 0);
}

// --- placed nodes ------------------------------------------------------------------------

void GeNode::declareParts(Parts &p)
{
    p.bound = new NewDeRect(QStringLiteral("bound"), this);
    p.backgroundColor = new NewDeColor(QStringLiteral("backgroundColor"), this);
    p.border = new NewDeInt(QStringLiteral("border"), this);
    p.borderColor = new NewDeColor(QStringLiteral("borderColor"), this);
    // The trailing false marks the property as not persistent, as it does for pixmap and painted
    // below. After a replayed update, clearUnrecordedFlags switches such booleans off, so selected
    // and painted end up false; pixmap is no boolean and keeps its value.
    p.selected = new NewDeBoolean(QStringLiteral("selected"), this, false);
    p.grouped = new NewDeBoolean(QStringLiteral("grouped"), this);
    p.outline = new NewDeEnum<NoteOutline>(QStringLiteral("outline"), QStringLiteral("NoteOutline"), this);
    p.fade = new NewDeBoolean(QStringLiteral("fade"), this);
    p.linkToAnnotation = new NewDeBox(this, QStringLiteral("linkToAnnotation"), KindReference,
                                      QStringLiteral("LinkRef"));
    p.inGeList = new NewDeBox(this, QStringLiteral("inGeList"), KindReferenceList, QStringLiteral("LinkRef"));
    p.outGeList = new NewDeBox(this, QStringLiteral("outGeList"), KindReferenceList, QStringLiteral("LinkRef"));
    // The same keys as in PdeNode, but here the items are placements instead of content nodes.
    // Nothing in these methods keeps the two hierarchies in step.
    p.upperNodeList = new NewDeBox(this, QStringLiteral("upperNodeList"), KindReferenceList, QStringLiteral("GeNode"));
    p.lowerNodeList = new NewDeBox(this, QStringLiteral("lowerNodeList"), KindReferenceList, QStringLiteral("GeNode"));
    p.shadow = new NewDeBoolean(QStringLiteral("shadow"), this);
    p.useDefaultStyle = new NewDeBoolean(QStringLiteral("useDefaultStyle"), this);
    p.fixed = new NewDeBoolean(QStringLiteral("fixed"), this);
    p.pixmap = new NewDeULong(QStringLiteral("pixmap"), this, false);
    p.painted = new NewDeBoolean(QStringLiteral("painted"), this, false);
    p.lowerArrangement = new NewDeEnum<MindArrangement>(QStringLiteral("lowerArrangement"),
                                                        QStringLiteral("MindArrangement"), this);
    p.mindLinkMode = new NewDeEnum<MindLinkMode>(QStringLiteral("mindLinkMode"), QStringLiteral("MindLinkMode"), this);
    p.cascadeOffset = new NewDeInt(QStringLiteral("cascadeOffset"), this);
    p.container = new NewDeBox(this, QStringLiteral("container"), KindReference, QStringLiteral("Container"));
}

void GeNode::initPartProperties(Parts &p)
{
    // Rect and colour setters take over the object they are given, so each node gets freshly
    // allocated ones; one default object shared between nodes would break that ownership.
    initProperty(p.bound, new Rect());
    initProperty(p.backgroundColor, new QColor(253, 253, 230, 255));
    initProperty(p.border, 0);
    initProperty(p.borderColor, new QColor(0, 0, 0, 255));
    initProperty(p.selected, false);
    initProperty(p.grouped, false);
    // Enum properties are read and set as int through the GeNode interface, hence the casts here
    // and for the two mind map settings below.
    initProperty(p.outline, int(NoteOutline::None));
    initProperty(p.fade, false);
    initProperty(p.shadow, false);
    // The one boolean that starts as true: a new node follows the default style until this is
    // changed.
    initProperty(p.useDefaultStyle, true);
    initProperty(p.fixed, false);
    initProperty(p.pixmap, quint64(0));
    initProperty(p.painted, false);
    initProperty(p.lowerArrangement, int(MindArrangement::LeftAndRight));
    initProperty(p.mindLinkMode, int(MindLinkMode::Line));
    initProperty(p.cascadeOffset, 0);
}

void GeNode::initPartBoxes(Parts &p)
{
    // The two single references and the four lists all point at elements owned elsewhere, so
    // installing them creates no links, nodes or containers.
    installBox<NewDeReference<LinkRef *>>(p.linkToAnnotation);
    installBox<NewDeReferenceList<LinkRef *>>(p.inGeList);
    installBox<NewDeReferenceList<LinkRef *>>(p.outGeList);
    installBox<NewDeReferenceList<GeNode *>>(p.upperNodeList);
    installBox<NewDeReferenceList<GeNode *>>(p.lowerNodeList);
    installBox<NewDeReference<Container *>>(p.container);
}

}}}} // namespace com::vorlen::pinwell::doc
