// The document root, which owns every element of a document in one flat list per class, and the
// entries of the paint order.
#pragma once

#include "docmodel/diagram/singledocelement.h"

#include <typeinfo>

namespace com { namespace vorlen { namespace pinwell { namespace doc {

class SingleDoc : public SingleDocDocumentElement {
public:
    SingleDoc();
    QString typeName() const override { return QStringLiteral("SingleDoc"); }
    int typeCode() const override { return TypeSingleDoc; }

    PW_DOC_OWNED(SingleDocProps, props, Props, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Schema, schemaList, SchemaList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Note, noteList, NoteList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Shape, shapeList, ShapeList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Link, linkList, LinkList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Layer, layerList, LayerList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(NoteRef, noteRefList, NoteRefList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(ShapeRef, shapeRefList, ShapeRefList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(LinkRef, linkRefList, LinkRefList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Group, groupList, GroupList, PW_DOC_NEW)
    // The paint order, bottom first.
    PW_DOC_OWNER_LIST(ZOrderRef, zOrderRefList, ZOrderRefList, PW_DOC_NEW)
    // The selection; not saved, so its changes never enter the history.
    PW_DOC_REFERENCE_LIST(GraphicElement, selectedRefList, SelectedRefList, PW_DOC_NEW)
    // The note placement being edited in place, or null; not saved.
    PW_DOC_REFERENCE(NoteRef, editingNoteRef, EditingNoteRef, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(Topic, topicList, TopicList, PW_DOC_NEW)
    PW_DOC_OWNER_LIST(TopicFolder, topicFolderList, TopicFolderList, PW_DOC_NEW)
    // The outline's root folder, or null.
    PW_DOC_REFERENCE(TopicFolder, rootTopic, RootTopic, PW_DOC_NEW)

    // Whether a tree read from a file is a whole document (the check a loaded root must pass).
    bool isWellFormed() const;

protected:
    void init() override;
    NewDeBox *m_propsBox;
    NewDeBox *m_schemaListBox;
    NewDeBox *m_noteListBox;
    NewDeBox *m_shapeListBox;
    NewDeBox *m_linkListBox;
    NewDeBox *m_layerListBox;
    NewDeBox *m_noteRefListBox;
    NewDeBox *m_shapeRefListBox;
    NewDeBox *m_linkRefListBox;
    NewDeBox *m_groupListBox;
    NewDeBox *m_zOrderRefListBox;
    NewDeBox *m_selectedRefListBox;
    NewDeBox *m_editingNoteRefBox;
    NewDeBox *m_topicListBox;
    NewDeBox *m_topicFolderListBox;
    NewDeBox *m_rootTopicBox;
};

// One entry of the paint order: the placement it paints.
class ZOrderRef : public SingleDocDocumentElement {
public:
    ZOrderRef();
    QString typeName() const override { return QStringLiteral("ZOrderRef"); }
    int typeCode() const override { return TypeZOrderRef; }

    PW_DOC_DEPEND_REF(GraphicElement, geRef, GeRef, PW_DOC_NEW)

protected:
    void init() override;
    NewDeBox *m_geRefBox;
};

// Whether e is a document's root, for the watchers that let go of what they keep of a document
// when it goes: they are told of every element a step removes, and a cast that fails costs each
// of thousands more than the test. (SingleDoc has no subclasses.)
inline bool isDocumentRoot(const ::com::vorlen::doc::NewDocumentElement *e)
{
    return e && typeid(*e) == typeid(SingleDoc);
}

}}}} // namespace com::vorlen::pinwell::doc
