// Node placements: where and how a note or a shape appears on the canvas. A content may have
// several placements; removing the content removes them, removing a placement leaves it.
#pragma once

#include "docmodel/diagram/singledocelement.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

// Declares the GraphicElement and GeNode overrides of a placement class.
#define PW_GENODE_OVERRIDES                                                                        \
    PW_DOC_PROPERTY(bool, selected, Selected, override)                                            \
    PW_DOC_PROPERTY(quint64, pixmap, Pixmap, override)                                             \
    PW_DOC_PROPERTY(bool, painted, Painted, override)                                              \
    PW_DOC_PROPERTY(Rect *, bound, Bound, override)                                                \
    PW_DOC_PROPERTY(QColor *, backgroundColor, BackgroundColor, override)                          \
    PW_DOC_PROPERTY(int, border, Border, override)                                                 \
    PW_DOC_PROPERTY(QColor *, borderColor, BorderColor, override)                                  \
    PW_DOC_PROPERTY(bool, grouped, Grouped, override)                                              \
    PW_DOC_PROPERTY(int, outline, Outline, override)                                               \
    PW_DOC_PROPERTY(bool, fade, Fade, override)                                                    \
    PW_DOC_REFERENCE(LinkRef, linkToAnnotation, LinkToAnnotation, override)                        \
    PW_DOC_REFERENCE_LIST(LinkRef, inGeList, InGeList, override)                                   \
    PW_DOC_REFERENCE_LIST(LinkRef, outGeList, OutGeList, override)                                 \
    PW_DOC_REFERENCE_LIST(GeNode, upperNodeList, UpperNodeList, override)                          \
    PW_DOC_REFERENCE_LIST(GeNode, lowerNodeList, LowerNodeList, override)                          \
    PW_DOC_PROPERTY(int, cascadeOffset, CascadeOffset, override)                                   \
    PW_DOC_PROPERTY(bool, shadow, Shadow, override)                                                \
    PW_DOC_PROPERTY(bool, useDefaultStyle, UseDefaultStyle, override)                              \
    PW_DOC_PROPERTY(bool, fixed, Fixed, override)                                                  \
    PW_DOC_PROPERTY(int, lowerArrangement, LowerArrangement, override)                             \
    PW_DOC_PROPERTY(int, mindLinkMode, MindLinkMode, override)                                     \
    PW_DOC_REFERENCE(Container, container, Container, override)

// A placed note with the style of its text on the canvas.
class NoteRef : public GeNode {
public:
    // Leaves a complete placement with default values but no note chosen by this class; the note
    // is set through setNote().
    NoteRef();
    QString typeName() const override { return QStringLiteral("NoteRef"); }
    // Must stay in step with typeName() above, as both identify the same class, one by number and
    // one by text.
    int typeCode() const override { return TypeNoteRef; }

    // Declares the overrides whose bodies PW_GENODE_DEFS(NoteRef) supplies in the source file. The
    // two macro lists must match entry for entry: an override declared here without a definition
    // there fails at link time, and a definition without a declaration does not compile.
    PW_GENODE_OVERRIDES

    PW_DOC_DEPEND_REF(Note, note, Note, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, autofit, Autofit, PW_DOC_NEW)
    PW_DOC_PROPERTY(QString, fontName, FontName, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, fontSize, FontSize, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, alignment, Alignment, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, indent, Indent, PW_DOC_NEW)
    PW_DOC_PROPERTY(QColor *, textColor, TextColor, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, connector, Connector, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, textMode, TextMode, PW_DOC_NEW)
    // The containers the note's markup declares; owned.
    PW_DOC_OWNER_LIST(Container, incContainerList, IncContainerList, PW_DOC_NEW)

protected:
    // Reached from the constructor once the members below exist; it dereferences or passes on each
    // of them, so a new member has to be created in the constructor before it is given a value
    // here.
    void init() override;
    // Holds a reference object rather than the note itself, so read it through note(), which does
    // the cast and the get().
    NewDeBox *m_noteBox;
    NewDeBoolean *m_autofit;
    NewDeString *m_fontName;
    NewDeInt *m_fontSize;
    // Typed by its enum, though alignment() and its setters deal in int; callers cast, as in
    // int(Alignment::AlignLeft). textMode works the same way.
    NewDeEnum<Alignment> *m_alignment;
    NewDeInt *m_indent;
    NewDeColor *m_textColor;
    // False on a new placement; makeConnectionPoint turns it on together with the ellipse outline.
    NewDeBoolean *m_connector;
    NewDeEnum<TextMode> *m_textMode;
    // Holds the owner list, whose containers belong to this placement. The single container in the
    // common group is different: that one is a plain reference, so it owns nothing.
    NewDeBox *m_incContainerListBox;
    // The members common to both placement classes, kept by value. PW_GENODE_DEFS names this
    // member literally, so renaming it means changing that macro and the ShapeRef member too.
    Parts m_node;
};

// A placed shape with the flags of its picture on the canvas.
class ShapeRef : public GeNode {
public:
    // Like a new note placement, it starts with default values, and its shape is set separately
    // through setShape().
    ShapeRef();
    QString typeName() const override { return QStringLiteral("ShapeRef"); }
    int typeCode() const override { return TypeShapeRef; }

    // Expands to the same overrides as in NoteRef, so code holding a GeNode can treat both kinds
    // alike. A property added to the common group must go into this macro and into PW_GENODE_DEFS,
    // and then appears in both classes.
    PW_GENODE_OVERRIDES

    PW_DOC_DEPEND_REF(Shape, shape, Shape, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, asBackground, AsBackground, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, magnetic, Magnetic, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, scalable, Scalable, PW_DOC_NEW)
    PW_DOC_PROPERTY(bool, oxsvg, Oxsvg, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, renderMode, RenderMode, PW_DOC_NEW)
    PW_DOC_PROPERTY(int, shapeMLMode, ShapeMLMode, PW_DOC_NEW)

protected:
    // Starts with scalable on and with asBackground, magnetic and oxsvg off.
    void init() override;
    // Holds the reference object for the shape; shape() unwraps it.
    NewDeBox *m_shapeBox;
    NewDeBoolean *m_asBackground;
    NewDeBoolean *m_magnetic;
    NewDeBoolean *m_scalable;
    NewDeBoolean *m_oxsvg;
    // An enum property that is read and written as int through renderMode() and its setters, as is
    // m_shapeMLMode.
    NewDeEnum<RenderMode> *m_renderMode;
    NewDeEnum<ShapeRefMLMode> *m_shapeMLMode;
    // Separate from the NoteRef member of the same name: the two classes share the Parts type, not
    // the data.
    Parts m_node;
};

#undef PW_GENODE_OVERRIDES

}}}} // namespace com::vorlen::pinwell::doc
