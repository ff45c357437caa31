/*
 * Builds the document root and the entries of its paint order. Each constructor first makes one
 * NewDeBox per declared key, then calls its own class's init, which marks the element alive and
 * installs a typed container in every box. The macro lines define the accessors over those same
 * boxes, so a key has to agree in the header declaration, the box, the installed type and the
 * accessor line.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwner;
using ::com::vorlen::doc::KindOwnerList;
using ::com::vorlen::doc::KindReference;
using ::com::vorlen::doc::KindReferenceList;

SingleDoc::SingleDoc()
{
    m_propsBox = new NewDeBox(this, QStringLiteral("props"), KindOwner, QStringLiteral("SingleDocProps"));
    // The key string is the name under which replay looks a box up in a recorded state. For an
    // owner list the last string has to equal typeName() of its items: ownedListOf picks the list
    // by comparing the two, so a deleted Shape finds its way back to shapeList through "Shape".
    m_schemaListBox = new NewDeBox(this, QStringLiteral("schemaList"), KindOwnerList, QStringLiteral("Schema"));
    m_noteListBox = new NewDeBox(this, QStringLiteral("noteList"), KindOwnerList, QStringLiteral("Note"));
    m_shapeListBox = new NewDeBox(this, QStringLiteral("shapeList"), KindOwnerList, QStringLiteral("Shape"));
    m_linkListBox = new NewDeBox(this, QStringLiteral("linkList"), KindOwnerList, QStringLiteral("Link"));
    m_layerListBox = new NewDeBox(this, QStringLiteral("layerList"), KindOwnerList, QStringLiteral("Layer"));
    m_noteRefListBox = new NewDeBox(this, QStringLiteral("noteRefList"), KindOwnerList, QStringLiteral("NoteRef"));
    m_shapeRefListBox = new NewDeBox(this, QStringLiteral("shapeRefList"), KindOwnerList, QStringLiteral("ShapeRef"));
    m_linkRefListBox = new NewDeBox(this, QStringLiteral("linkRefList"), KindOwnerList, QStringLiteral("LinkRef"));
    m_groupListBox = new NewDeBox(this, QStringLiteral("groupList"), KindOwnerList, QStringLiteral("Group"));
    m_zOrderRefListBox = new NewDeBox(this, QStringLiteral("zOrderRefList"), KindOwnerList,
                                      QStringLiteral("ZOrderRef"));
    // The trailing false makes the box non-persistent, which is what keeps the selection out of
    // the saved document. GraphicElement is an abstract family, so this one list can refer to
    // note, shape and link placements, while their own lists go on owning them.
    m_selectedRefListBox = new NewDeBox(this, QStringLiteral("selectedRefList"), KindReferenceList,
                                        QStringLiteral("GraphicElement"), false);
    m_editingNoteRefBox = new NewDeBox(this, QStringLiteral("editingNoteRef"), KindReference, QStringLiteral("NoteRef"),
                                       false);
    m_topicListBox = new NewDeBox(this, QStringLiteral("topicList"), KindOwnerList, QStringLiteral("Topic"));
    m_topicFolderListBox = new NewDeBox(this, QStringLiteral("topicFolderList"), KindOwnerList,
                                        QStringLiteral("TopicFolder"));
    // Only a reference: the folder itself is owned by topicFolderList.
    m_rootTopicBox = new NewDeBox(this, QStringLiteral("rootTopic"), KindReference, QStringLiteral("TopicFolder"));
    // This has to come last, because init passes every box made above to installBox. The qualified
    // name states what a virtual call in a constructor does anyway: it never reaches an override
    // in a subclass.
    SingleDoc::init();
}

void SingleDoc::init()
{
    setAlive(true);
    // The box starts with a default style element, whose oid of 0 lets isWellFormed tell it from
    // one that was read.
    installBox<SingleDocProps>(m_propsBox);
    // Replay chooses its steps by the kind of the installed container, so each type here has to
    // match the kind and class name given to its box in the constructor.
    installBox<NewDeOwnerList<Schema *>>(m_schemaListBox);
    installBox<NewDeOwnerList<Note *>>(m_noteListBox);
    installBox<NewDeOwnerList<Shape *>>(m_shapeListBox);
    installBox<NewDeOwnerList<Link *>>(m_linkListBox);
    installBox<NewDeOwnerList<Layer *>>(m_layerListBox);
    installBox<NewDeOwnerList<NoteRef *>>(m_noteRefListBox);
    installBox<NewDeOwnerList<ShapeRef *>>(m_shapeRefListBox);
    installBox<NewDeOwnerList<LinkRef *>>(m_linkRefListBox);
    installBox<NewDeOwnerList<Group *>>(m_groupListBox);
    installBox<NewDeOwnerList<ZOrderRef *>>(m_zOrderRefListBox);
    installBox<NewDeReferenceList<GraphicElement *>>(m_selectedRefListBox);
    installBox<NewDeReference<NoteRef *>>(m_editingNoteRefBox);
    installBox<NewDeOwnerList<Topic *>>(m_topicListBox);
    installBox<NewDeOwnerList<TopicFolder *>>(m_topicFolderListBox);
    installBox<NewDeReference<TopicFolder *>>(m_rootTopicBox);
}

// The third and fourth arguments give the getter and the stem of the edit methods: shapeList and
// ShapeList yield shapeList(), moveInShapeList() and so on. The header declares these as virtual
// members, so each declaration needs its line here.
PW_DOC_OWNED_DEF(SingleDoc, SingleDocProps, props, Props, m_propsBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Schema, schemaList, SchemaList, m_schemaListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Note, noteList, NoteList, m_noteListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Shape, shapeList, ShapeList, m_shapeListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Link, linkList, LinkList, m_linkListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Layer, layerList, LayerList, m_layerListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, NoteRef, noteRefList, NoteRefList, m_noteRefListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, ShapeRef, shapeRefList, ShapeRefList, m_shapeRefListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, LinkRef, linkRefList, LinkRefList, m_linkRefListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Group, groupList, GroupList, m_groupListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, ZOrderRef, zOrderRefList, ZOrderRefList, m_zOrderRefListBox)
PW_DOC_REFERENCE_LIST_DEF(SingleDoc, GraphicElement, selectedRefList, SelectedRefList, m_selectedRefListBox)
PW_DOC_REFERENCE_DEF(SingleDoc, NoteRef, editingNoteRef, EditingNoteRef, m_editingNoteRefBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, Topic, topicList, TopicList, m_topicListBox)
PW_DOC_OWNER_LIST_DEF(SingleDoc, TopicFolder, topicFolderList, TopicFolderList, m_topicFolderListBox)
PW_DOC_REFERENCE_DEF(SingleDoc, TopicFolder, rootTopic, RootTopic, m_rootTopicBox)

bool SingleDoc::isWellFormed() const
{
    // A root read without its style element keeps the default one, which no id of the file
    // names: such a file is no document.
    auto *style = dynamic_cast<SingleDocProps *>(m_propsBox->content);
    // The cast also gives null for an empty box, so missing props and an oid of 0 both return
    // false, while a style element with oid 7 returns true.
    return style && style->oid() != 0;
}

ZOrderRef::ZOrderRef()
{
    // A dependent reference ties the entry to its placement: removing the placement removes the
    // entry too, so the paint order does not keep entries for elements that are gone. Replay
    // follows the same rule and drops a rebuilt entry whose target is not registered.
    m_geRefBox = new NewDeBox(this, QStringLiteral("geRef"), KindDependRef, QStringLiteral("GraphicElement"));
    ZOrderRef::init();
}

void ZOrderRef::init()
{
    setAlive(true);
    installBox<NewDeDependRef<GraphicElement *>>(m_geRefBox);
}

PW_DOC_DEPEND_REF_DEF(ZOrderRef, GraphicElement, geRef, GeRef, m_geRefBox)

}}}} // namespace com::vorlen::pinwell::doc
