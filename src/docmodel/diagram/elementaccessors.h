// Definitions of the accessor groups declared with the PW_DOC_* macros of singledocelement.h.
// Every accessor only forwards to its typed property or to the container in its box; `prop` and
// `box` name the member that holds it. Included by the element sources only, where every
// element class is complete (the typed containers test classes).
#pragma once

#include "docmodel/diagram/diagram.h"

// Instantiating this with (Group, int, gX, GX, m_gX) produces gX(), setGX(int) and modifyGX(int).
// Two spellings of the name are needed because the preprocessor can paste tokens but cannot
// capitalise them. set and modify reach two different calls of the property, so they are not
// interchangeable for a caller. Pointer types such as Rect * pass straight through, and the macro
// itself makes no copy. For properties built on NewDeEnum the instantiations use int as Type, so
// callers cast to and from the enum themselves.
#define PW_DOC_PROPERTY_DEF(Class, Type, key, Key, prop)                                            \
    Type Class::key() const { return (prop)->get(); }                                              \
    void Class::set##Key(Type value) { (prop)->set(value); }                                       \
    void Class::modify##Key(Type value) { (prop)->modify(value); }

// Here the box content is the owned element itself, so the getter needs one cast and no get(). The
// cast is unchecked, so T must be the type that was put in the box; an empty box gives null. The
// setter hands the whole box to replaceOwned instead of assigning content, which leaves the
// exchange of the old element for the new one in a single place.
#define PW_DOC_OWNED_DEF(Class, T, key, Key, box)                                                  \
    T *Class::key() const { return static_cast<T *>((box)->content); }                             \
    void Class::set##Key(T *e) { replaceOwned(box, e); }

// Each mutator goes through key(), so the list object must already sit in the box, which
// installBox in the element's init() sees to; there is no null check on the way. T must match the
// type given to installBox, since the cast from the box content is unchecked. Only moving has a
// modify form in this group. Indexes are handed to the list as they come, so any range rule is the
// list's own.
#define PW_DOC_OWNER_LIST_DEF(Class, T, key, Key, box)                                             \
    NewDeOwnerList<T *> *Class::key() const { return static_cast<NewDeOwnerList<T *> *>((box)->content); } \
    void Class::moveIn##Key(T *e, int index) { key()->move(e, index); }                            \
    void Class::modifyMoveIn##Key(T *e, int index) { key()->modifyMove(e, index); }                \
    void Class::removeFrom##Key(T *e) { key()->remove(e); }                                        \
    void Class::clear##Key() { key()->removeAll(); }                                               \
    void Class::appendTo##Key(T *e) { key()->append(e); }                                          \
    void Class::insertInto##Key(T *e, int index) { key()->insert(e, index); }

// Reading takes two steps: the box content is a reference object, and its get() yields the target.
// Setting changes the target inside that object and leaves the box content in place, so the object
// installed by init() keeps serving. There is no modify form here, unlike the plain reference
// group below.
#define PW_DOC_DEPEND_REF_DEF(Class, T, key, Key, box)                                             \
    T *Class::key() const { return static_cast<NewDeDependRef<T *> *>((box)->content)->get(); }    \
    void Class::set##Key(T *target) { static_cast<NewDeDependRef<T *> *>((box)->content)->set(target); }

// Both setters end in the same call: setNode(n) on a Container runs modifyNode(n), which calls
// modify(n) on the reference object. The set/modify distinction that properties have therefore
// does not exist for these references, and code that needs an unrecorded set will not find one
// here.
#define PW_DOC_REFERENCE_DEF(Class, T, key, Key, box)                                              \
    T *Class::key() const { return static_cast<NewDeReference<T *> *>((box)->content)->get(); }    \
    void Class::set##Key(T *target) { modify##Key(target); }                                       \
    void Class::modify##Key(T *target) { static_cast<NewDeReference<T *> *>((box)->content)->modify(target); }

// The plain and the modify forms are not symmetrical. Append and clear come in both, remove and
// move only as modify, and insert only as plain. A caller that must stay with modify calls can get
// an insertion by modifyAppendTo followed by modifyMoveIn. As with the owner list, each call goes
// through key() and relies on the list having been installed in the box.
#define PW_DOC_REFERENCE_LIST_DEF(Class, T, key, Key, box)                                         \
    NewDeReferenceList<T *> *Class::key() const                                                    \
    {                                                                                              \
        return static_cast<NewDeReferenceList<T *> *>((box)->content);                             \
    }                                                                                              \
    void Class::modifyRemoveFrom##Key(T *e) { key()->modifyRemove(e); }                            \
    void Class::modifyAppendTo##Key(T *e) { key()->modifyAppend(e); }                              \
    void Class::appendTo##Key(T *e) { key()->append(e); }                                          \
    void Class::modifyMoveIn##Key(T *e, int index) { key()->modifyMove(e, index); }                \
    void Class::insertInto##Key(T *e, int index) { key()->insert(e, index); }                      \
    void Class::modifyClear##Key() { key()->modifyClear(); }                                       \
    void Class::clear##Key() { key()->clear(); }

// The content-node interface of Note and Shape over their PdeNode::Parts member `m_content`.
#define PW_PDENODE_DEFS(Class)                                                                     \
    PW_DOC_REFERENCE_LIST_DEF(Class, Link, inDeList, InDeList, m_content.inDeList)                 \
    PW_DOC_REFERENCE_LIST_DEF(Class, Link, outDeList, OutDeList, m_content.outDeList)              \
    PW_DOC_REFERENCE_LIST_DEF(Class, PdeNode, upperNodeList, UpperNodeList, m_content.upperNodeList) \
    PW_DOC_REFERENCE_LIST_DEF(Class, PdeNode, lowerNodeList, LowerNodeList, m_content.lowerNodeList) \
    PW_DOC_PROPERTY_DEF(Class, QString, extra, Extra, m_content.extra)                             \
    PW_DOC_PROPERTY_DEF(Class, QString, hyperlink, Hyperlink, m_content.hyperlink)                 \
    PW_DOC_PROPERTY_DEF(Class, int, layer, Layer, m_content.layer)

// The placement and placed-node interfaces of NoteRef and ShapeRef over their GeNode::Parts
// member `m_node`.
#define PW_GENODE_DEFS(Class)                                                                      \
    PW_DOC_PROPERTY_DEF(Class, bool, selected, Selected, m_node.selected)                          \
    PW_DOC_PROPERTY_DEF(Class, quint64, pixmap, Pixmap, m_node.pixmap)                             \
    PW_DOC_PROPERTY_DEF(Class, bool, painted, Painted, m_node.painted)                             \
    PW_DOC_PROPERTY_DEF(Class, Rect *, bound, Bound, m_node.bound)                                 \
    PW_DOC_PROPERTY_DEF(Class, QColor *, backgroundColor, BackgroundColor, m_node.backgroundColor) \
    PW_DOC_PROPERTY_DEF(Class, int, border, Border, m_node.border)                                 \
    PW_DOC_PROPERTY_DEF(Class, QColor *, borderColor, BorderColor, m_node.borderColor)             \
    PW_DOC_PROPERTY_DEF(Class, bool, grouped, Grouped, m_node.grouped)                             \
    PW_DOC_PROPERTY_DEF(Class, int, outline, Outline, m_node.outline)                              \
    PW_DOC_PROPERTY_DEF(Class, bool, fade, Fade, m_node.fade)                                      \
    PW_DOC_REFERENCE_DEF(Class, LinkRef, linkToAnnotation, LinkToAnnotation, m_node.linkToAnnotation) \
    PW_DOC_REFERENCE_LIST_DEF(Class, LinkRef, inGeList, InGeList, m_node.inGeList)                 \
    PW_DOC_REFERENCE_LIST_DEF(Class, LinkRef, outGeList, OutGeList, m_node.outGeList)              \
    PW_DOC_REFERENCE_LIST_DEF(Class, GeNode, upperNodeList, UpperNodeList, m_node.upperNodeList)   \
    PW_DOC_REFERENCE_LIST_DEF(Class, GeNode, lowerNodeList, LowerNodeList, m_node.lowerNodeList)   \
    PW_DOC_PROPERTY_DEF(Class, int, cascadeOffset, CascadeOffset, m_node.cascadeOffset)            \
    PW_DOC_PROPERTY_DEF(Class, bool, shadow, Shadow, m_node.shadow)                                \
    PW_DOC_PROPERTY_DEF(Class, bool, useDefaultStyle, UseDefaultStyle, m_node.useDefaultStyle)     \
    PW_DOC_PROPERTY_DEF(Class, bool, fixed, Fixed, m_node.fixed)                                   \
    PW_DOC_PROPERTY_DEF(Class, int, lowerArrangement, LowerArrangement, m_node.lowerArrangement)   \
    PW_DOC_PROPERTY_DEF(Class, int, mindLinkMode, MindLinkMode, m_node.mindLinkMode)               \
    PW_DOC_REFERENCE_DEF(Class, Container, container, Container, m_node.container)
