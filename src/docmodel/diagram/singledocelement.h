// The common ground of every diagram element: type codes and the family test, the base class,
// and the interfaces that painters, hit tests and panels use without knowing the concrete class
// (content nodes, placements, placed nodes, outline entries).
#pragma once

#include <QColor>
#include <QString>

#include "shell/ui/rect.h"
#include "docmodel/diagram/docenums.h"
#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeprop.h"

namespace com { namespace vorlen { namespace pinwell { namespace doc {

using ::com::vorlen::doc::NewDeBoolean;
using ::com::vorlen::doc::NewDeBox;
using ::com::vorlen::doc::NewDeColor;
using ::com::vorlen::doc::NewDeDependRef;
using ::com::vorlen::doc::NewDeDouble;
using ::com::vorlen::doc::NewDeEnum;
using ::com::vorlen::doc::NewDeInt;
using ::com::vorlen::doc::NewDeOwner;
using ::com::vorlen::doc::NewDeOwnerList;
using ::com::vorlen::doc::NewDeProp;
using ::com::vorlen::doc::NewDeRect;
using ::com::vorlen::doc::NewDeReference;
using ::com::vorlen::doc::NewDeReferenceList;
using ::com::vorlen::doc::NewDeString;
using ::com::vorlen::doc::NewDeULong;
using ::com::vorlen::doc::NewDocumentElement;
using ::com::vorlen::graphic::Rect;

class SingleDocDocumentElement;
class PdeNode;
class Shape;
class Note;
class Link;
class Annotation;
class Layer;
class SingleDocProps;
class Schema;
class SingleDoc;
class GraphicElement;
class GeNode;
class NoteRef;
class ShapeRef;
class LinkRef;
class ZOrderRef;
class Group;
class AbstractTopic;
class Topic;
class TopicFolder;
class TopicRef;
class Container;

// Type codes, exchanged between subsystems and compared as plain ints.
enum TypeCode : int {
    TypeSingleDocDocumentElement = 0,
    TypePdeNode = 1,
    TypeShape = 2,
    TypeNote = 3,
    TypeLink = 4,
    TypeAnnotation = 5,
    TypeLayer = 6,
    TypeSingleDocProps = 7,
    TypeSchema = 8,
    TypeSingleDoc = 9,
    TypeGraphicElement = 10,
    TypeGeNode = 11,
    TypeNoteRef = 12,
    TypeShapeRef = 13,
    TypeLinkRef = 14,
    TypeZOrderRef = 15,
    TypeGroup = 16,
    TypeAbstractTopic = 17,
    TypeTopic = 18,
    TypeTopicFolder = 19,
    TypeTopicRef = 20,
    TypeContainer = 21
};

// Whether an element of `typeCode` belongs to `family`: the code itself, or one of the classes
// below an abstract family (0 every element, 1 content nodes, 10 placements, 11 placed nodes,
// 17 outline entries).
bool isKindOf(int typeCode, int family);

// Declarations of the accessor groups of one declared key; the definitions are generated in the
// element sources. The last argument follows every declaration: PW_DOC_NEW (nothing), override,
// or PW_DOC_PURE for the interfaces of the abstract classes.
#define PW_DOC_NEW
#define PW_DOC_PURE = 0

// Typed property: getter, plain setter, recorded setter.
#define PW_DOC_PROPERTY(Type, key, Key, tail)                                                      \
    virtual Type key() const tail;                                                                 \
    virtual void set##Key(Type value) tail;                                                        \
    virtual void modify##Key(Type value) tail;

// Owned element: getter; the setter deletes the element held before.
#define PW_DOC_OWNED(T, key, Key, tail)                                                            \
    virtual T *key() const tail;                                                                   \
    virtual void set##Key(T *e) tail;

// Owner list: the live list; plain and recorded moves; removal that releases the references to
// the item (not deleting it); clearing that removes and deletes every item; plain adds.
#define PW_DOC_OWNER_LIST(T, key, Key, tail)                                                       \
    virtual NewDeOwnerList<T *> *key() const tail;                                                 \
    virtual void moveIn##Key(T *e, int index) tail;                                                \
    virtual void modifyMoveIn##Key(T *e, int index) tail;                                          \
    virtual void removeFrom##Key(T *e) tail;                                                       \
    virtual void clear##Key() tail;                                                                \
    virtual void appendTo##Key(T *e) tail;                                                         \
    virtual void insertInto##Key(T *e, int index) tail;

// Dependent reference: removing the target removes the holder. Plain setter only.
#define PW_DOC_DEPEND_REF(T, key, Key, tail)                                                       \
    virtual T *key() const tail;                                                                   \
    virtual void set##Key(T *target) tail;

// Reference: both setters record (plainly for an unsaved reference).
#define PW_DOC_REFERENCE(T, key, Key, tail)                                                        \
    virtual T *key() const tail;                                                                   \
    virtual void set##Key(T *target) tail;                                                         \
    virtual void modify##Key(T *target) tail;

// Reference list: the live list and its recorded and plain edits.
#define PW_DOC_REFERENCE_LIST(T, key, Key, tail)                                                   \
    virtual NewDeReferenceList<T *> *key() const tail;                                             \
    virtual void modifyRemoveFrom##Key(T *e) tail;                                                 \
    virtual void modifyAppendTo##Key(T *e) tail;                                                   \
    virtual void appendTo##Key(T *e) tail;                                                         \
    virtual void modifyMoveIn##Key(T *e, int index) tail;                                          \
    virtual void insertInto##Key(T *e, int index) tail;                                            \
    virtual void modifyClear##Key() tail;                                                          \
    virtual void clear##Key() tail;

// Base of every diagram element. A concrete class creates its typed properties and boxes in its
// constructor and calls its own init, which sets alive and installs them in declaration order
// with their defaults; abstract classes are never constructed.
class SingleDocDocumentElement : public NewDeOwner {
public:
    ~SingleDocDocumentElement() override = default;
    QString typeName() const override { return QStringLiteral("SingleDocDocumentElement"); }
    virtual int typeCode() const { return TypeSingleDocDocumentElement; }

protected:
    SingleDocDocumentElement() = default;
    // Installs the declarations with their defaults; runs once, from the constructor.
    virtual void init() {}
    // One init step: the default stored plainly, then the property installed.
    template <class P, class V>
    void initProperty(P *property, V value)
    {
        property->set(value);
        installProperty(property);
    }
};

// Content node: what notes and shapes have in common.
class PdeNode : public SingleDocDocumentElement {
public:
    QString typeName() const override { return QStringLiteral("PdeNode"); }
    int typeCode() const override { return TypePdeNode; }

    PW_DOC_REFERENCE_LIST(Link, inDeList, InDeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(Link, outDeList, OutDeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(PdeNode, upperNodeList, UpperNodeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(PdeNode, lowerNodeList, LowerNodeList, PW_DOC_PURE)
    PW_DOC_PROPERTY(QString, extra, Extra, PW_DOC_PURE)
    PW_DOC_PROPERTY(QString, hyperlink, Hyperlink, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, layer, Layer, PW_DOC_PURE)

protected:
    PdeNode() = default;

    // The declarations behind the interface; Note and Shape each hold their own set.
    struct Parts {
        NewDeBox *inDeList = nullptr;
        NewDeBox *outDeList = nullptr;
        NewDeBox *upperNodeList = nullptr;
        NewDeBox *lowerNodeList = nullptr;
        NewDeString *extra = nullptr;
        NewDeString *hyperlink = nullptr;
        NewDeInt *layer = nullptr;
    };
    void declareParts(Parts &parts);
    // The four lists, after the class's own placement list.
    void initPartBoxes(Parts &parts);
    // extra, hyperlink and layer, after the class's own properties.
    void initPartProperties(Parts &parts);
};

// Anything placed and painted on the canvas: note, shape and link placements.
class GraphicElement : public SingleDocDocumentElement {
public:
    QString typeName() const override { return QStringLiteral("GraphicElement"); }
    int typeCode() const override { return TypeGraphicElement; }

    PW_DOC_PROPERTY(bool, selected, Selected, PW_DOC_PURE)
    PW_DOC_PROPERTY(quint64, pixmap, Pixmap, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, painted, Painted, PW_DOC_PURE)

protected:
    GraphicElement() = default;
};

// Placed node: a box on the canvas (a NoteRef or a ShapeRef). Rect and colour setters take over
// a newly allocated object.
class GeNode : public GraphicElement {
public:
    QString typeName() const override { return QStringLiteral("GeNode"); }
    int typeCode() const override { return TypeGeNode; }

    PW_DOC_PROPERTY(Rect *, bound, Bound, PW_DOC_PURE)
    PW_DOC_PROPERTY(QColor *, backgroundColor, BackgroundColor, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, border, Border, PW_DOC_PURE)
    PW_DOC_PROPERTY(QColor *, borderColor, BorderColor, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, grouped, Grouped, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, outline, Outline, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, fade, Fade, PW_DOC_PURE)
    PW_DOC_REFERENCE(LinkRef, linkToAnnotation, LinkToAnnotation, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(LinkRef, inGeList, InGeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(LinkRef, outGeList, OutGeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(GeNode, upperNodeList, UpperNodeList, PW_DOC_PURE)
    PW_DOC_REFERENCE_LIST(GeNode, lowerNodeList, LowerNodeList, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, cascadeOffset, CascadeOffset, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, shadow, Shadow, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, useDefaultStyle, UseDefaultStyle, PW_DOC_PURE)
    PW_DOC_PROPERTY(bool, fixed, Fixed, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, lowerArrangement, LowerArrangement, PW_DOC_PURE)
    PW_DOC_PROPERTY(int, mindLinkMode, MindLinkMode, PW_DOC_PURE)
    PW_DOC_REFERENCE(Container, container, Container, PW_DOC_PURE)

protected:
    GeNode() = default;

    // The declarations behind the interface (with the placement's selected, pixmap and
    // painted); NoteRef and ShapeRef each hold their own set.
    struct Parts {
        NewDeRect *bound = nullptr;
        NewDeColor *backgroundColor = nullptr;
        NewDeInt *border = nullptr;
        NewDeColor *borderColor = nullptr;
        NewDeBoolean *selected = nullptr;
        NewDeBoolean *grouped = nullptr;
        NewDeEnum<NoteOutline> *outline = nullptr;
        NewDeBoolean *fade = nullptr;
        NewDeBox *linkToAnnotation = nullptr;
        NewDeBox *inGeList = nullptr;
        NewDeBox *outGeList = nullptr;
        NewDeBox *upperNodeList = nullptr;
        NewDeBox *lowerNodeList = nullptr;
        NewDeBoolean *shadow = nullptr;
        NewDeBoolean *useDefaultStyle = nullptr;
        NewDeBoolean *fixed = nullptr;
        NewDeULong *pixmap = nullptr;
        NewDeBoolean *painted = nullptr;
        NewDeEnum<MindArrangement> *lowerArrangement = nullptr;
        NewDeEnum<MindLinkMode> *mindLinkMode = nullptr;
        NewDeInt *cascadeOffset = nullptr;
        NewDeBox *container = nullptr;
    };
    void declareParts(Parts &parts);
    // bound to cascadeOffset, after the class's own properties.
    void initPartProperties(Parts &parts);
    // linkToAnnotation, the four lists and container, after the content reference.
    void initPartBoxes(Parts &parts);
};

// Outline entry: a topic or a folder.
class AbstractTopic : public SingleDocDocumentElement {
public:
    QString typeName() const override { return QStringLiteral("AbstractTopic"); }
    int typeCode() const override { return TypeAbstractTopic; }

    PW_DOC_PROPERTY(QString, topicName, TopicName, PW_DOC_PURE)

protected:
    AbstractTopic() = default;
};

}}}} // namespace com::vorlen::pinwell::doc
