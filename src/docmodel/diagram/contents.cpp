/*
 * Sets up three kinds of diagram element, Shape, Note and Link, and expands the macros that define
 * their accessors. Each constructor first creates the property objects and boxes, then calls its
 * class's init(), which marks the element alive, gives the properties default values and installs
 * typed content in the boxes. Shape and Note also carry a set of content parts that goes through
 * the same two stages, while Link has two dependency references to PdeNode elements instead.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindReferenceList;

// --- Shape -------------------------------------------------------------------------------

Shape::Shape()
{
    m_image = new NewDeString(QStringLiteral("image"), this);
    m_svg = new NewDeString(QStringLiteral("svg"), this);
    m_formula = new NewDeString(QStringLiteral("formula"), this);
    m_notation = new NewDeString(QStringLiteral("notation"), this);
    m_shapeRefListBox = new NewDeBox(this, QStringLiteral("shapeRefList"), KindReferenceList,
                                     QStringLiteral("ShapeRef"));
    // Must come before init(), which passes the same m_content to initPartBoxes() and
    // initPartProperties().
    declareParts(m_content);
    // The qualified call spells out what a constructor does anyway: an init() of a derived class
    // does not run here, so such a class has to call its own.
    Shape::init();
}

void Shape::init()
{
    setAlive(true);
    initProperty(m_image, QString());
    initProperty(m_svg, QString());
    initProperty(m_formula, QString());
    initProperty(m_notation, QString());
    // The content type has to agree with the kind and element name given to the box in the
    // constructor, here a reference list of ShapeRef.
    installBox<NewDeReferenceList<ShapeRef *>>(m_shapeRefListBox);
    initPartBoxes(m_content);
    initPartProperties(m_content);
}

PW_PDENODE_DEFS(Shape)
PW_DOC_PROPERTY_DEF(Shape, QString, image, Image, m_image)
PW_DOC_PROPERTY_DEF(Shape, QString, svg, Svg, m_svg)
PW_DOC_PROPERTY_DEF(Shape, QString, formula, Formula, m_formula)
PW_DOC_PROPERTY_DEF(Shape, QString, notation, Notation, m_notation)
PW_DOC_REFERENCE_LIST_DEF(Shape, ShapeRef, shapeRefList, ShapeRefList, m_shapeRefListBox)

// --- Note --------------------------------------------------------------------------------

Note::Note()
{
    m_text = new NewDeString(QStringLiteral("text"), this);
    m_noteRefListBox = new NewDeBox(this, QStringLiteral("noteRefList"), KindReferenceList, QStringLiteral("NoteRef"));
    declareParts(m_content);
    // Comes last because init() uses the text property, the reference box and the parts created
    // above.
    Note::init();
}

void Note::init()
{
    setAlive(true);
    initProperty(m_text, QString());
    installBox<NewDeReferenceList<NoteRef *>>(m_noteRefListBox);
    initPartBoxes(m_content);
    initPartProperties(m_content);
}

PW_PDENODE_DEFS(Note)
PW_DOC_PROPERTY_DEF(Note, QString, text, Text, m_text)
PW_DOC_REFERENCE_LIST_DEF(Note, NoteRef, noteRefList, NoteRefList, m_noteRefListBox)

// --- Link --------------------------------------------------------------------------------

Link::Link()
{
    // Both ends are typed as PdeNode, the base type, rather than as Note, so despite the member
    // names an end is not limited to notes.
    m_fromNoteBox = new NewDeBox(this, QStringLiteral("fromNote"), KindDependRef, QStringLiteral("PdeNode"));
    m_toNoteBox = new NewDeBox(this, QStringLiteral("toNote"), KindDependRef, QStringLiteral("PdeNode"));
    m_direction = new NewDeBoolean(QStringLiteral("direction"), this);
    m_layer = new NewDeInt(QStringLiteral("layer"), this);
    m_linkRefListBox = new NewDeBox(this, QStringLiteral("linkRefList"), KindReferenceList, QStringLiteral("LinkRef"));
    Link::init();
}

void Link::init()
{
    setAlive(true);
    installBox<NewDeDependRef<PdeNode *>>(m_fromNoteBox);
    installBox<NewDeDependRef<PdeNode *>>(m_toNoteBox);
    // A new link starts with direction false and layer 0, and its two ends are set separately
    // through the accessors defined below.
    initProperty(m_direction, false);
    initProperty(m_layer, 0);
    installBox<NewDeReferenceList<LinkRef *>>(m_linkRefListBox);
}

PW_DOC_DEPEND_REF_DEF(Link, PdeNode, fromNote, FromNote, m_fromNoteBox)
PW_DOC_DEPEND_REF_DEF(Link, PdeNode, toNote, ToNote, m_toNoteBox)
PW_DOC_PROPERTY_DEF(Link, bool, direction, Direction, m_direction)
PW_DOC_PROPERTY_DEF(Link, int, layer, Layer, m_layer)
PW_DOC_REFERENCE_LIST_DEF(Link, LinkRef, linkRefList, LinkRefList, m_linkRefListBox)

}}}} // namespace com::vorlen::pinwell::doc
