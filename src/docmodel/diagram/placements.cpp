/*
 * Builds the two kinds of node placement, for notes and for shapes, and defines their accessors.
 * Each constructor creates the members of its own class and has declareParts handle the group in
 * m_node that both kinds have in common; init() then gives everything its starting value. The
 * accessors of the common group come from one macro, so both classes behave alike there.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::KindDependRef;
using ::com::vorlen::doc::KindOwnerList;

// --- NoteRef -----------------------------------------------------------------------------

NoteRef::NoteRef()
{
    // A dependent reference, not an owning one: the placement points at its note, and several
    // placements may point at the same one.
    m_noteBox = new NewDeBox(this, QStringLiteral("note"), KindDependRef, QStringLiteral("Note"));
    m_autofit = new NewDeBoolean(QStringLiteral("autofit"), this);
    m_fontName = new NewDeString(QStringLiteral("fontName"), this);
    m_fontSize = new NewDeInt(QStringLiteral("fontSize"), this);
    m_alignment = new NewDeEnum<Alignment>(QStringLiteral("alignment"), QStringLiteral("Alignment"), this);
    m_indent = new NewDeInt(QStringLiteral("indent"), this);
    m_textColor = new NewDeColor(QStringLiteral("textColor"), this);
    m_connector = new NewDeBoolean(QStringLiteral("connector"), this);
    // Covers the whole common group at once. It has to run before init(), which passes m_node on
    // to initPartProperties and initPartBoxes.
    declareParts(m_node);
    m_textMode = new NewDeEnum<TextMode>(QStringLiteral("textMode"), QStringLiteral("TextMode"), this);
    m_incContainerListBox = new NewDeBox(this, QStringLiteral("incContainerList"), KindOwnerList,
                                         QStringLiteral("Container"));
    NoteRef::init();
}

// Sets the values a placement has before any document style is applied. applyDocumentTextStyle
// later replaces font name, size, alignment and text colour, but leaves autofit, indent, connector
// and textMode as set here.
void NoteRef::init()
{
    setAlive(true);
    installBox<NewDeDependRef<Note *>>(m_noteBox);
    initProperty(m_autofit, true);
    initProperty(m_fontName, QStringLiteral("宋体"));
    initProperty(m_fontSize, 16);
    // The enum is cast because this property's values travel as int, in the accessors as well.
    initProperty(m_alignment, int(Alignment::AlignLeft));
    initProperty(m_indent, 0);
    // Opaque black, allocated anew so that each placement has its own colour object.
    initProperty(m_textColor, new QColor(0, 0, 0, 255));
    initProperty(m_connector, false);
    // Properties and boxes of the common group are filled by separate calls. Leaving out the
    // second would leave the reference and list accessors of PW_GENODE_DEFS without the objects
    // they cast to.
    initPartProperties(m_node);
    initPartBoxes(m_node);
    initProperty(m_textMode, int(TextMode::PURE_TEXT));
    // Installs an empty owner list, so incContainerList() can be used at once, even for a note
    // without markup.
    installBox<NewDeOwnerList<Container *>>(m_incContainerListBox);
}

PW_GENODE_DEFS(NoteRef)
PW_DOC_DEPEND_REF_DEF(NoteRef, Note, note, Note, m_noteBox)
PW_DOC_PROPERTY_DEF(NoteRef, bool, autofit, Autofit, m_autofit)
PW_DOC_PROPERTY_DEF(NoteRef, QString, fontName, FontName, m_fontName)
PW_DOC_PROPERTY_DEF(NoteRef, int, fontSize, FontSize, m_fontSize)
PW_DOC_PROPERTY_DEF(NoteRef, int, alignment, Alignment, m_alignment)
PW_DOC_PROPERTY_DEF(NoteRef, int, indent, Indent, m_indent)
PW_DOC_PROPERTY_DEF(NoteRef, QColor *, textColor, TextColor, m_textColor)
PW_DOC_PROPERTY_DEF(NoteRef, bool, connector, Connector, m_connector)
PW_DOC_PROPERTY_DEF(NoteRef, int, textMode, TextMode, m_textMode)
PW_DOC_OWNER_LIST_DEF(NoteRef, Container, incContainerList, IncContainerList, m_incContainerListBox)

// --- ShapeRef ----------------------------------------------------------------------------

ShapeRef::ShapeRef()
{
    // The counterpart of the note box in NoteRef: the shape is referred to, not owned.
    m_shapeBox = new NewDeBox(this, QStringLiteral("shape"), KindDependRef, QStringLiteral("Shape"));
    m_asBackground = new NewDeBoolean(QStringLiteral("asBackground"), this);
    m_magnetic = new NewDeBoolean(QStringLiteral("magnetic"), this);
    m_scalable = new NewDeBoolean(QStringLiteral("scalable"), this);
    m_oxsvg = new NewDeBoolean(QStringLiteral("oxsvg"), this);
    m_renderMode = new NewDeEnum<RenderMode>(QStringLiteral("renderMode"), QStringLiteral("RenderMode"), this);
    m_shapeMLMode = new NewDeEnum<ShapeRefMLMode>(QStringLiteral("shapeMLMode"), QStringLiteral("ShapeRefMLMode"),
                                                  this);
    // Same requirement as in NoteRef: the common group must be declared before init() fills it.
    declareParts(m_node);
    ShapeRef::init();
}

void ShapeRef::init()
{
    setAlive(true);
    installBox<NewDeDependRef<Shape *>>(m_shapeBox);
    initProperty(m_asBackground, false);
    initProperty(m_magnetic, false);
    // applyDocumentShapeStyle sets this to true again, so a styled new shape is scalable by either
    // route.
    initProperty(m_scalable, true);
    initProperty(m_oxsvg, false);
    // The render mode and the ML mode below are separate properties of different enum types; both
    // start at their LaTeX value, and setting one does not touch the other here.
    initProperty(m_renderMode, int(RenderMode::LaTeX));
    initProperty(m_shapeMLMode, int(ShapeRefMLMode::LATEX));
    initPartProperties(m_node);
    initPartBoxes(m_node);
}

PW_GENODE_DEFS(ShapeRef)
PW_DOC_DEPEND_REF_DEF(ShapeRef, Shape, shape, Shape, m_shapeBox)
PW_DOC_PROPERTY_DEF(ShapeRef, bool, asBackground, AsBackground, m_asBackground)
PW_DOC_PROPERTY_DEF(ShapeRef, bool, magnetic, Magnetic, m_magnetic)
PW_DOC_PROPERTY_DEF(ShapeRef, bool, scalable, Scalable, m_scalable)
PW_DOC_PROPERTY_DEF(ShapeRef, bool, oxsvg, Oxsvg, m_oxsvg)
PW_DOC_PROPERTY_DEF(ShapeRef, int, renderMode, RenderMode, m_renderMode)
PW_DOC_PROPERTY_DEF(ShapeRef, int, shapeMLMode, ShapeMLMode, m_shapeMLMode)

}}}} // namespace com::vorlen::pinwell::doc
