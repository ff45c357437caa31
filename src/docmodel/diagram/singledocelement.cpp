#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;

bool isKindOf(int typeCode, int family)
{
    if (typeCode == family)
        return true;
    switch (family) {
    case TypeSingleDocDocumentElement:
        return typeCode >= TypePdeNode && typeCode <= TypeContainer;
    case TypePdeNode:
        return typeCode == TypeShape || typeCode == TypeNote;
    case TypeGraphicElement:
        return typeCode >= TypeGeNode && typeCode <= TypeLinkRef;
    case TypeGeNode:
        return typeCode == TypeNoteRef || typeCode == TypeShapeRef;
    case TypeAbstractTopic:
        return typeCode == TypeTopic || typeCode == TypeTopicFolder;
    default:
        return false;
    }
}

// --- content nodes -----------------------------------------------------------------------

void PdeNode::declareParts(Parts &p)
{
    p.inDeList = new NewDeBox(this, "inDeList", KindReferenceList, "Link");
    p.outDeList = new NewDeBox(this, "outDeList", KindReferenceList, "Link");
    p.upperNodeList = new NewDeBox(this, "upperNodeList", KindReferenceList, "PdeNode");
    p.lowerNodeList = new NewDeBox(this, "lowerNodeList", KindReferenceList, "PdeNode");
    p.extra = new NewDeString("extra", this);
    p.hyperlink = new NewDeString("hyperlink", this);
    p.layer = new NewDeInt("layer", this);
}

void PdeNode::initPartBoxes(Parts &p)
{
    installBox<NewDeReferenceList<Link *>>(p.inDeList);
    installBox<NewDeReferenceList<Link *>>(p.outDeList);
    installBox<NewDeReferenceList<PdeNode *>>(p.upperNodeList);
    installBox<NewDeReferenceList<PdeNode *>>(p.lowerNodeList);
}

void PdeNode::initPartProperties(Parts &p)
{
    initProperty(p.extra, QString());
    initProperty(p.hyperlink, QString());
    initProperty(p.layer, 0);
}

// --- placed nodes ------------------------------------------------------------------------

void GeNode::declareParts(Parts &p)
{
    p.bound = new NewDeRect("bound", this);
    p.backgroundColor = new NewDeColor("backgroundColor", this);
    p.border = new NewDeInt("border", this);
    p.borderColor = new NewDeColor("borderColor", this);
    p.selected = new NewDeBoolean("selected", this, false);
    p.grouped = new NewDeBoolean("grouped", this);
    p.outline = new NewDeEnum<NoteOutline>("outline", "NoteOutline", this);
    p.fade = new NewDeBoolean("fade", this);
    p.linkToAnnotation = new NewDeBox(this, "linkToAnnotation", KindReference, "LinkRef");
    p.inGeList = new NewDeBox(this, "inGeList", KindReferenceList, "LinkRef");
    p.outGeList = new NewDeBox(this, "outGeList", KindReferenceList, "LinkRef");
    p.upperNodeList = new NewDeBox(this, "upperNodeList", KindReferenceList, "GeNode");
    p.lowerNodeList = new NewDeBox(this, "lowerNodeList", KindReferenceList, "GeNode");
    p.shadow = new NewDeBoolean("shadow", this);
    p.useDefaultStyle = new NewDeBoolean("useDefaultStyle", this);
    p.fixed = new NewDeBoolean("fixed", this);
    p.pixmap = new NewDeULong("pixmap", this, false);
    p.painted = new NewDeBoolean("painted", this, false);
    p.lowerArrangement = new NewDeEnum<MindArrangement>("lowerArrangement", "MindArrangement", this);
    p.mindLinkMode = new NewDeEnum<MindLinkMode>("mindLinkMode", "MindLinkMode", this);
    p.cascadeOffset = new NewDeInt("cascadeOffset", this);
    p.container = new NewDeBox(this, "container", KindReference, "Container");
}

void GeNode::initPartProperties(Parts &p)
{
    initProperty(p.bound, new Rect());
    initProperty(p.backgroundColor, new QColor(253, 253, 230, 255));
    initProperty(p.border, 0);
    initProperty(p.borderColor, new QColor(0, 0, 0, 255));
    initProperty(p.selected, false);
    initProperty(p.grouped, false);
    initProperty(p.outline, int(NoteOutline::None));
    initProperty(p.fade, false);
    initProperty(p.shadow, false);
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
    installBox<NewDeReference<LinkRef *>>(p.linkToAnnotation);
    installBox<NewDeReferenceList<LinkRef *>>(p.inGeList);
    installBox<NewDeReferenceList<LinkRef *>>(p.outGeList);
    installBox<NewDeReferenceList<GeNode *>>(p.upperNodeList);
    installBox<NewDeReferenceList<GeNode *>>(p.lowerNodeList);
    installBox<NewDeReference<Container *>>(p.container);
}

}}}} // namespace com::vorlen::pinwell::doc
