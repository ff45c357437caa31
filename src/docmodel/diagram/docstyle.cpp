/*
 * Builds the style and layer elements of a document: their properties, the defaults they start
 * with and their accessors. Two of the elements, SingleDocProps and Schema, share one block of
 * style values held in a StyleParts member. Their constructors first have it create the property
 * objects with the element as owner, then run init, which takes the defaults from initRun and
 * installs each property on the element. Layer follows the same declare-then-init order with
 * properties of its own. Accessors come from macros, with the shared set written once and expanded
 * for both style holders.
 */
#include "docmodel/diagram/elementaccessors.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

namespace {

// Both literals are decoded with QString::fromUtf8 where they are used, so they must be compiled
// as UTF-8 or the defaults come out garbled.
const char *const kDefaultFont = "宋体";
const char *const kDefaultSchemaName = "样式方案1";

} // namespace

// --- shared style values -----------------------------------------------------------------

void StyleParts::declare(NewDeOwner *owner)
{
    // These are plain pointers that initRun dereferences without a check, so declare has to run
    // before it.
    backgroundImage = new NewDeString(QStringLiteral("backgroundImage"), owner);
    edgeWidth = new NewDeInt(QStringLiteral("edgeWidth"), owner);
    fontName = new NewDeString(QStringLiteral("fontName"), owner);
    fontSize = new NewDeInt(QStringLiteral("fontSize"), owner);
    textColor = new NewDeColor(QStringLiteral("textColor"), owner);
    backgroundColor = new NewDeColor(QStringLiteral("backgroundColor"), owner);
    border = new NewDeInt(QStringLiteral("border"), owner);
    shapeBorder = new NewDeInt(QStringLiteral("shapeBorder"), owner);
    borderColor = new NewDeColor(QStringLiteral("borderColor"), owner);
    cX = new NewDeInt(QStringLiteral("cX"), owner);
    cY = new NewDeInt(QStringLiteral("cY"), owner);
    zm = new NewDeInt(QStringLiteral("zm"), owner);
    halfDragNoteEdgeWidth = new NewDeInt(QStringLiteral("halfDragNoteEdgeWidth"), owner);
    // An enum property also takes the name of its enum type. The value itself is handled as an
    // int, hence the int(...) casts where defaults are set.
    alignment = new NewDeEnum<Alignment>(QStringLiteral("alignment"), QStringLiteral("Alignment"), owner);
    selectedLayer = new NewDeInt(QStringLiteral("selectedLayer"), owner);
    outline = new NewDeEnum<NoteOutline>(QStringLiteral("outline"), QStringLiteral("NoteOutline"), owner);
    schemaName = new NewDeString(QStringLiteral("schemaName"), owner);
    showGroupBorder = new NewDeBoolean(QStringLiteral("showGroupBorder"), owner);
}

// Sets the shared defaults and returns the properties for the caller to install; nothing is
// installed here. schemaName and showGroupBorder are left out, so each init has to deal with them
// itself.
QList<NewDeProp *> StyleParts::initRun()
{
    backgroundImage->set(QString());
    edgeWidth->set(10);
    fontName->set(QString::fromUtf8(kDefaultFont));
    fontSize->set(16);
    // Each call makes new QColor objects, so textColor and borderColor, both opaque black, are not
    // handed the same one, and neither are two elements.
    textColor->set(new QColor(0, 0, 0, 255));
    backgroundColor->set(new QColor(253, 253, 230, 255));
    border->set(0);
    shapeBorder->set(1);
    borderColor->set(new QColor(0, 0, 0, 255));
    // cX, cY and zm hold the document's view: copyViewIntoDocument fills them before a save, and
    // opening a file copies them back into the configuration.
    cX->set(0);
    cY->set(0);
    zm->set(100);
    halfDragNoteEdgeWidth->set(2);
    alignment->set(int(Alignment::AlignLeft));
    // An index into the root's layer list. showLinkColour checks it against the count, so with no
    // layers 0 < 0 fails and the button keeps its colour.
    selectedLayer->set(0);
    outline->set(int(NoteOutline::None));
    // The list order is the order of installation. A property set above but missing here would
    // have its value yet never reach installProperty.
    return {backgroundImage, edgeWidth, fontName, fontSize, textColor, backgroundColor, border, shapeBorder,
            borderColor, cX, cY, zm, halfDragNoteEdgeWidth, alignment, selectedLayer, outline};
}

// Accessors for all the shared values, for a class with a StyleParts member called m_style. A new
// shared value needs an entry here as well as in declare and initRun.
#define PW_STYLE_RUN_DEFS(Class)                                                                   \
    PW_DOC_PROPERTY_DEF(Class, QString, backgroundImage, BackgroundImage, m_style.backgroundImage) \
    PW_DOC_PROPERTY_DEF(Class, int, edgeWidth, EdgeWidth, m_style.edgeWidth)                       \
    PW_DOC_PROPERTY_DEF(Class, QString, fontName, FontName, m_style.fontName)                      \
    PW_DOC_PROPERTY_DEF(Class, int, fontSize, FontSize, m_style.fontSize)                          \
    PW_DOC_PROPERTY_DEF(Class, QColor *, textColor, TextColor, m_style.textColor)                  \
    PW_DOC_PROPERTY_DEF(Class, QColor *, backgroundColor, BackgroundColor, m_style.backgroundColor) \
    PW_DOC_PROPERTY_DEF(Class, int, border, Border, m_style.border)                                \
    PW_DOC_PROPERTY_DEF(Class, int, shapeBorder, ShapeBorder, m_style.shapeBorder)                 \
    PW_DOC_PROPERTY_DEF(Class, QColor *, borderColor, BorderColor, m_style.borderColor)            \
    PW_DOC_PROPERTY_DEF(Class, int, cX, CX, m_style.cX)                                            \
    PW_DOC_PROPERTY_DEF(Class, int, cY, CY, m_style.cY)                                            \
    PW_DOC_PROPERTY_DEF(Class, int, zm, Zm, m_style.zm)                                            \
    PW_DOC_PROPERTY_DEF(Class, int, halfDragNoteEdgeWidth, HalfDragNoteEdgeWidth, m_style.halfDragNoteEdgeWidth) \
    PW_DOC_PROPERTY_DEF(Class, int, alignment, Alignment, m_style.alignment)                       \
    PW_DOC_PROPERTY_DEF(Class, int, selectedLayer, SelectedLayer, m_style.selectedLayer)           \
    PW_DOC_PROPERTY_DEF(Class, int, outline, Outline, m_style.outline)                             \
    PW_DOC_PROPERTY_DEF(Class, QString, schemaName, SchemaName, m_style.schemaName)                \
    PW_DOC_PROPERTY_DEF(Class, bool, showGroupBorder, ShowGroupBorder, m_style.showGroupBorder)

// --- SingleDocProps ----------------------------------------------------------------------

SingleDocProps::SingleDocProps() : SingleDocProps(QString(), nullptr) {}

SingleDocProps::SingleDocProps(const QString &key, NewDeOwner *owner)
{
    // The properties must exist before init runs, since init dereferences them. Name and owner are
    // also set by then; the default constructor passes an empty name and a null owner.
    m_style.declare(this);
    m_mindLinkMode = new NewDeEnum<MindLinkMode>(QStringLiteral("mindLinkMode"), QStringLiteral("MindLinkMode"), this);
    m_lowerArrangement = new NewDeEnum<MindArrangement>(QStringLiteral("lowerArrangement"),
                                                        QStringLiteral("MindArrangement"), this);
    m_cascadeOffset = new NewDeInt(QStringLiteral("cascadeOffset"), this);
    setName(key);
    setOwner(owner);
    SingleDocProps::init();
}

void SingleDocProps::init()
{
    setAlive(true);
    for (NewDeProp *p : m_style.initRun())
        installProperty(p);
    // Not part of the shared run, so set here, after it; Schema puts schemaName before the run
    // instead.
    initProperty(m_style.schemaName, QString::fromUtf8(kDefaultSchemaName));
    initProperty(m_style.showGroupBorder, true);
    initProperty(m_mindLinkMode, int(MindLinkMode::Line));
    initProperty(m_lowerArrangement, int(MindArrangement::LeftAndRight));
    initProperty(m_cascadeOffset, 0);
}

PW_STYLE_RUN_DEFS(SingleDocProps)
PW_DOC_PROPERTY_DEF(SingleDocProps, int, mindLinkMode, MindLinkMode, m_mindLinkMode)
PW_DOC_PROPERTY_DEF(SingleDocProps, int, lowerArrangement, LowerArrangement, m_lowerArrangement)
PW_DOC_PROPERTY_DEF(SingleDocProps, int, cascadeOffset, CascadeOffset, m_cascadeOffset)

// --- Schema ------------------------------------------------------------------------------

Schema::Schema()
{
    m_style.declare(this);
    m_nickName = new NewDeString(QStringLiteral("nickName"), this);
    // The qualified call runs this class's own init, whatever a derived class defines.
    Schema::init();
}

void Schema::init()
{
    setAlive(true);
    // schemaName goes in ahead of the shared run, unlike in SingleDocProps, so the two elements
    // install their properties in different orders.
    initProperty(m_style.schemaName, QString::fromUtf8(kDefaultSchemaName));
    for (NewDeProp *p : m_style.initRun())
        installProperty(p);
    initProperty(m_style.showGroupBorder, true);
    initProperty(m_nickName, QString());
}

PW_STYLE_RUN_DEFS(Schema)
PW_DOC_PROPERTY_DEF(Schema, QString, nickName, NickName, m_nickName)

#undef PW_STYLE_RUN_DEFS

// --- Layer -------------------------------------------------------------------------------

Layer::Layer()
{
    m_layerNo = new NewDeInt(QStringLiteral("layerNo"), this);
    m_color = new NewDeColor(QStringLiteral("color"), this);
    m_description = new NewDeString(QStringLiteral("description"), this);
    m_offset = new NewDeInt(QStringLiteral("offset"), this);
    m_width = new NewDeInt(QStringLiteral("width"), this);
    m_visible = new NewDeBoolean(QStringLiteral("visible"), this);
    Layer::init();
}

// A new layer starts visible, opaque black and 2 wide, with number and offset 0. The number is not
// made unique here, so whoever creates several layers has to assign it.
void Layer::init()
{
    setAlive(true);
    initProperty(m_layerNo, 0);
    initProperty(m_color, new QColor(0, 0, 0, 255));
    initProperty(m_description, QString());
    initProperty(m_offset, 0);
    initProperty(m_width, 2);
    initProperty(m_visible, true);
}

PW_DOC_PROPERTY_DEF(Layer, int, layerNo, LayerNo, m_layerNo)
PW_DOC_PROPERTY_DEF(Layer, QColor *, color, Color, m_color)
PW_DOC_PROPERTY_DEF(Layer, QString, description, Description, m_description)
PW_DOC_PROPERTY_DEF(Layer, int, offset, Offset, m_offset)
PW_DOC_PROPERTY_DEF(Layer, int, width, Width, m_width)
PW_DOC_PROPERTY_DEF(Layer, bool, visible, Visible, m_visible)

}}}} // namespace com::vorlen::pinwell::doc
