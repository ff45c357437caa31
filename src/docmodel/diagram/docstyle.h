// The document style and view, named style schemes, and relation layers. Colour setters take
// over a newly allocated QColor.
#pragma once

#include <QList>

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

// The style values that SingleDocProps and Schema both hold, under the same keys and with the
// same defaults; each of the two classes holds its own set.
struct StyleParts {
    // Creates every property with `owner` as owner, all saved.
    void declare(NewDeOwner *owner);
    // Stores the defaults of the run from backgroundImage to outline and lists the run in
    // declaration order, for the owner to install.
    QList<NewDeProp *> initRun();

    NewDeString *backgroundImage = nullptr;
    NewDeInt *edgeWidth = nullptr;
    NewDeString *fontName = nullptr;
    NewDeInt *fontSize = nullptr;
    NewDeColor *textColor = nullptr;
    NewDeColor *backgroundColor = nullptr;
    NewDeInt *border = nullptr;
    NewDeInt *shapeBorder = nullptr;
    NewDeColor *borderColor = nullptr;
    NewDeInt *cX = nullptr;
    NewDeInt *cY = nullptr;
    NewDeInt *zm = nullptr;
    NewDeInt *halfDragNoteEdgeWidth = nullptr;
    NewDeEnum<Alignment> *alignment = nullptr;
    NewDeInt *selectedLayer = nullptr;
    NewDeEnum<NoteOutline> *outline = nullptr;
    NewDeString *schemaName = nullptr;
    NewDeBoolean *showGroupBorder = nullptr;
};

// Declares the accessors of the run that StyleParts::initRun installs.
#define PW_STYLE_RUN                                                                               \
    PW_DOC_PROPERTY(QString, backgroundImage, BackgroundImage, PW_DOC_NEW)                         \
    /* Margin between a note's frame and its text. */                                              \
    PW_DOC_PROPERTY(int, edgeWidth, EdgeWidth, PW_DOC_NEW)                                         \
    PW_DOC_PROPERTY(QString, fontName, FontName, PW_DOC_NEW)                                       \
    PW_DOC_PROPERTY(int, fontSize, FontSize, PW_DOC_NEW)                                           \
    PW_DOC_PROPERTY(QColor *, textColor, TextColor, PW_DOC_NEW)                                    \
    PW_DOC_PROPERTY(QColor *, backgroundColor, BackgroundColor, PW_DOC_NEW)                        \
    PW_DOC_PROPERTY(int, border, Border, PW_DOC_NEW)                                               \
    PW_DOC_PROPERTY(int, shapeBorder, ShapeBorder, PW_DOC_NEW)                                     \
    PW_DOC_PROPERTY(QColor *, borderColor, BorderColor, PW_DOC_NEW)                                \
    PW_DOC_PROPERTY(int, cX, CX, PW_DOC_NEW)                                                       \
    PW_DOC_PROPERTY(int, cY, CY, PW_DOC_NEW)                                                       \
    PW_DOC_PROPERTY(int, zm, Zm, PW_DOC_NEW)                                                       \
    PW_DOC_PROPERTY(int, halfDragNoteEdgeWidth, HalfDragNoteEdgeWidth, PW_DOC_NEW)                 \
    PW_DOC_PROPERTY(int, alignment, Alignment, PW_DOC_NEW)                                         \
    /* A position in the root's layer list; -1 when the chosen layer is not in it. */              \
    PW_DOC_PROPERTY(int, selectedLayer, SelectedLayer, PW_DOC_NEW)                                 \
    PW_DOC_PROPERTY(int, outline, Outline, PW_DOC_NEW)

// The document's current style and view; the root owns exactly one under "props".
class SingleDocProps : public SingleDocDocumentElement {
public:
    SingleDocProps();
    // The root's own, held under `key`.
    SingleDocProps(const QString &key, NewDeOwner *owner);
    QString typeName() const override { return QStringLiteral("SingleDocProps"); }
    int typeCode() const override { return TypeSingleDocProps; }

    PW_STYLE_RUN
    // The name of the scheme the style belongs to.
    PW_DOC_PROPERTY(QString, schemaName, SchemaName, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, showGroupBorder, ShowGroupBorder, PW_DOC_NEW)
    // Hierarchy settings given to new notes.
    PW_DOC_PROPERTY(int, mindLinkMode, MindLinkMode, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, lowerArrangement, LowerArrangement, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, cascadeOffset, CascadeOffset, PW_DOC_NEW)

protected:
    void init() override;
    StyleParts m_style;
    NewDeEnum<MindLinkMode> *m_mindLinkMode;
    NewDeEnum<MindArrangement> *m_lowerArrangement;
    NewDeInt *m_cascadeOffset;
};

// A named copy of style values.
class Schema : public SingleDocDocumentElement {
public:
    Schema();
    QString typeName() const override { return QStringLiteral("Schema"); }
    int typeCode() const override { return TypeSchema; }

    // The name by which the scheme is found.
    PW_DOC_PROPERTY(QString, schemaName, SchemaName, PW_DOC_NEW)
    PW_STYLE_RUN
    PW_DOC_PROPERTY(bool, showGroupBorder, ShowGroupBorder, PW_DOC_NEW)
    PW_DOC_PROPERTY(QString, nickName, NickName, PW_DOC_NEW)

protected:
    void init() override;
    StyleParts m_style;
    NewDeString *m_nickName;
};

#undef PW_STYLE_RUN

// A relation layer: colour, width and visibility of the links whose "layer" is its position in
// the root's layer list.
class Layer : public SingleDocDocumentElement {
public:
    Layer();
    QString typeName() const override { return QStringLiteral("Layer"); }
    int typeCode() const override { return TypeLayer; }

    PW_DOC_PROPERTY(int, layerNo, LayerNo, PW_DOC_NEW)
    PW_DOC_PROPERTY(QColor *, color, Color, PW_DOC_NEW)
    // The layer's name as the user sees it.
    PW_DOC_PROPERTY(QString, description, Description, PW_DOC_NEW)
    // The offset given to the placement of a link made on this layer.
    PW_DOC_PROPERTY(int, offset, Offset, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, width, Width, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, visible, Visible, PW_DOC_NEW)

protected:
    void init() override;
    NewDeInt *m_layerNo;
    NewDeColor *m_color;
    NewDeString *m_description;
    NewDeInt *m_offset;
    NewDeInt *m_width;
    NewDeBoolean *m_visible;
};

}}}} // namespace com::vorlen::pinwell::doc
