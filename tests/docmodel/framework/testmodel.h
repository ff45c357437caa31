// A small model and util for the framework tests: a root with every kind of box, an owned
// record, items that own children, and links that depend on two items.
#pragma once

#include <QList>
#include <QPair>

#include "docmodel/framework/newdecontainers.h"
#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/newdeprop.h"
#include "docmodel/framework/newdeutil.h"

namespace testmodel {

using namespace com::vorlen::doc;

// The texts live in TestUtil and are kept in step by hand: a new value needs a case in
// enumToString and a branch in stringToEnum.
enum TMode { ModeOff = 0, ModeOn = 1, ModeAuto = 2 };

// Serves as list child, as reference target and as the thing a TLink depends on. Its own boxes
// hold TItem again, so trees of any depth can be built.
class TItem : public NewDeOwner {
public:
    // Leaves name and owner empty; createByTypeName and addItem build items this way.
    TItem() : TItem(QString(), nullptr) {}
    TItem(const QString &name, NewDeOwner *owner)
    {
        setName(name);
        setOwner(owner);
        label = new NewDeString("label", this);
        size = new NewDeInt("size", this);
        childrenBox = new NewDeBox(this, "children", KindOwnerList, "TItem");
        buddyBox = new NewDeBox(this, "buddy", KindReference, "TItem");
        // Must come last: init() uses the two properties and both boxes, so all four have to be
        // built already.
        init();
    }
    QString typeName() const override { return "TItem"; }
    // Allocates none of the fields; it sets the starting values, installs the properties and gives
    // each box its content. children() and buddy() read that content, so they are of use only
    // afterwards.
    void init()
    {
        setAlive(true);
        label->set(QString());
        installProperty(label);
        size->set(0);
        installProperty(size);
        installBox<NewDeOwnerList<TItem *>>(childrenBox);
        installBox<NewDeReference<TItem *>>(buddyBox);
    }
    // The cast has to name the type that init() passes to installBox for the same box. static_cast
    // does not check this at run time, so change both together.
    NewDeOwnerList<TItem *> *children() const { return static_cast<NewDeOwnerList<TItem *> *>(childrenBox->content); }
    NewDeReference<TItem *> *buddy() const { return static_cast<NewDeReference<TItem *> *>(buddyBox->content); }

    NewDeString *label;
    NewDeInt *size;
    NewDeBox *childrenBox;
    NewDeBox *buddyBox;
};

// Held in a kind-4 box of the root.
class TProps : public NewDeOwner {
public:
    TProps() : TProps(QString(), nullptr) {}
    TProps(const QString &name, NewDeOwner *owner)
    {
        setName(name);
        setOwner(owner);
        title = new NewDeString("title", this);
        init();
    }
    QString typeName() const override { return "TProps"; }
    void init()
    {
        setAlive(true);
        title->set("untitled");
        installProperty(title);
    }
    NewDeString *title;
};

// Depends on items through three boxes, from and to for one item each and via for several, and
// owns a TProps in tag. There is no constructor taking an owner; addLink puts the finished link
// into the root's list.
class TLink : public NewDeOwner {
public:
    TLink()
    {
        weight = new NewDeDouble("weight", this);
        fromBox = new NewDeBox(this, "from", KindDependRef, "TItem");
        toBox = new NewDeBox(this, "to", KindDependRef, "TItem");
        viaBox = new NewDeBox(this, "via", KindDependRefList, "TItem");
        tagBox = new NewDeBox(this, "tag", KindOwner, "TProps");
        init();
    }
    QString typeName() const override { return "TLink"; }
    void init()
    {
        setAlive(true);
        // Like the root's 0.5, 1.5 has an exact binary form, so tests can compare it for equality.
        weight->set(1.5);
        installProperty(weight);
        installBox<NewDeDependRef<TItem *>>(fromBox);
        installBox<NewDeDependRef<TItem *>>(toBox);
        installBox<NewDeDependRefList<TItem *>>(viaBox);
        installBox<TProps>(tagBox);
    }
    // Gives the element itself, since this box is installed with TProps directly. The other boxes
    // hold a container or reference object, on which the caller still has to call set() or
    // append().
    TProps *tag() const { return static_cast<TProps *>(tagBox->content); }
    NewDeDependRef<TItem *> *from() const { return static_cast<NewDeDependRef<TItem *> *>(fromBox->content); }
    NewDeDependRef<TItem *> *to() const { return static_cast<NewDeDependRef<TItem *> *>(toBox->content); }
    NewDeDependRefList<TItem *> *via() const { return static_cast<NewDeDependRefList<TItem *> *>(viaBox->content); }

    NewDeDouble *weight;
    NewDeBox *fromBox;
    NewDeBox *toBox;
    NewDeBox *viaBox;
    NewDeBox *tagBox;
};

// Gathers one property of each value type in this model and boxes of four kinds: owner, owner
// list, reference and reference list. The dependent kinds are found in TLink.
class TRoot : public NewDeOwner {
public:
    TRoot()
    {
        caption = new NewDeString("caption", this);
        count = new NewDeInt("count", this);
        ratio = new NewDeDouble("ratio", this);
        flag = new NewDeBoolean("flag", this);
        big = new NewDeULong("big", this);
        area = new NewDeRect("area", this);
        color = new NewDeColor("color", this);
        mode = new NewDeEnum<TMode>("mode", "TMode", this);
        scratch = new NewDeString("scratch", this, false);
        propsBox = new NewDeBox(this, "props", KindOwner, "TProps");
        itemsBox = new NewDeBox(this, "items", KindOwnerList, "TItem");
        linksBox = new NewDeBox(this, "links", KindOwnerList, "TLink");
        favoriteBox = new NewDeBox(this, "favorite", KindReference, "TItem");
        picksBox = new NewDeBox(this, "picks", KindReferenceList, "TItem");
        cacheBox = new NewDeBox(this, "cache", KindReferenceList, "TItem", false);
        init();
    }
    QString typeName() const override { return "TRoot"; }
    void init()
    {
        setAlive(true);
        caption->set("root");
        installProperty(caption);
        count->set(7);
        installProperty(count);
        ratio->set(0.5);
        installProperty(ratio);
        flag->set(true);
        installProperty(flag);
        big->set(0);
        installProperty(big);
        area->set(new com::vorlen::graphic::Rect(1, 2, 3, 4));
        installProperty(area);
        color->set(new QColor(10, 20, 30, 40));
        installProperty(color);
        // ModeOn is 1, so the starting value differs from the zero of ModeOff, and enumToString
        // gives "On" for it.
        mode->set(ModeOn);
        installProperty(mode);
        scratch->set("scratch");
        installProperty(scratch);
        // Takes TProps itself where the boxes after it take a template around a pointer type;
        // props() casts to match.
        installBox<TProps>(propsBox);
        installBox<NewDeOwnerList<TItem *>>(itemsBox);
        installBox<NewDeOwnerList<TLink *>>(linksBox);
        installBox<NewDeReference<TItem *>>(favoriteBox);
        installBox<NewDeReferenceList<TItem *>>(picksBox);
        installBox<NewDeReferenceList<TItem *>>(cacheBox);
    }
    TProps *props() const { return static_cast<TProps *>(propsBox->content); }
    NewDeOwnerList<TItem *> *items() const { return static_cast<NewDeOwnerList<TItem *> *>(itemsBox->content); }
    NewDeOwnerList<TLink *> *links() const { return static_cast<NewDeOwnerList<TLink *> *>(linksBox->content); }
    NewDeReference<TItem *> *favorite() const { return static_cast<NewDeReference<TItem *> *>(favoriteBox->content); }
    NewDeReferenceList<TItem *> *picks() const { return static_cast<NewDeReferenceList<TItem *> *>(picksBox->content); }
    NewDeReferenceList<TItem *> *cache() const { return static_cast<NewDeReferenceList<TItem *> *>(cacheBox->content); }

    NewDeString *caption;
    NewDeInt *count;
    NewDeDouble *ratio;
    NewDeBoolean *flag;
    NewDeULong *big;
    NewDeRect *area;
    NewDeColor *color;
    NewDeEnum<TMode> *mode;
    NewDeString *scratch;
    NewDeBox *propsBox;
    NewDeBox *itemsBox;
    NewDeBox *linksBox;
    NewDeBox *favoriteBox;
    NewDeBox *picksBox;
    NewDeBox *cacheBox;
};

// Supplies the type-specific parts for the framework: the texts of TMode and the making of
// elements by name. The rest are shorthands for building a tree and for looking at notifications
// and operations.
class TestUtil : public NewDeUtil {
public:
    QString enumToString(const QString &enumName, NewDeProp *property) override
    {
        // Gives null for a property of another type as well as for a null pointer, so both end in
        // an empty text.
        auto *e = dynamic_cast<NewDeEnumBase *>(property);
        if (enumName != "TMode" || !e)
            return QString();
        switch (e->get()) {
        case ModeOff:
            return "Off";
        case ModeOn:
            return "On";
        case ModeAuto:
            return "Auto";
        // A number outside the enumeration, such as 7, gives an empty text and no error.
        default:
            return QString();
        }
    }
    // The comparison is exact, and an unmatched text leaves the value as it was: "on" changes
    // nothing.
    void stringToEnum(NewDeProp *property, const QString &enumName, const QString &text) override
    {
        auto *e = dynamic_cast<NewDeEnumBase *>(property);
        if (enumName != "TMode" || !e)
            return;
        if (text == "Off")
            e->set(ModeOff);
        else if (text == "On")
            e->set(ModeOn);
        else if (text == "Auto")
            e->set(ModeAuto);
    }
    // Gives a new element with no util and no owner. Whatever is not listed becomes a TRoot, be it
    // "TRoot" itself, an unknown name or an empty one, so the result is not null.
    NewDocumentElement *createByTypeName(const QString &typeName) override
    {
        if (typeName == "TItem")
            return new TItem();
        if (typeName == "TLink")
            return new TLink();
        if (typeName == "TProps")
            return new TProps();
        return new TRoot();
    }
    // Ignores its arguments, so applying an operation through this util leaves the model
    // unchanged.
    void applyOperation(OperationType, const QString &, int, int, int, const QJsonValue &, int, const QJsonValue &,
                        int) override
    {
    }

    // Every notification, in order, with the object id the element had then (0 when it had
    // none). An element that is gone is known by its id only: the allocator may hand its
    // address to the next element.
    QList<QPair<int, OperationType>> heard;
    // Takes the place of the listener set before. Entries already in heard stay, so a test that
    // wants to count from a certain point must clear the list itself.
    void listen()
    {
        listener = [this](NewDocumentElement *e, OperationType t) { heard.append({e->objectId(), t}); };
    }
    // The id by which notifications about e are counted; taken while e is alive.
    int tag(NewDocumentElement *e) { return context->idOf(e); }

    // A new item attached to this util and appended to a list.
    TItem *addItem(NewDeOwnerListBase *list, const QString &label)
    {
        auto *item = new TItem();
        // Comes before the label and the append, so that both act on an item that already has its
        // util.
        item->setUtil(this);
        item->label->set(label);
        list->append(item);
        return item;
    }
    // Both ends are set before the link joins the root's list, so the list does not receive a
    // half-connected link. via and tag stay as init() left them.
    TLink *addLink(TRoot *root, TItem *from, TItem *to)
    {
        auto *link = new TLink();
        link->setUtil(this);
        link->from()->set(from);
        link->to()->set(to);
        root->links()->append(link);
        return link;
    }
    // The list is a copy, so operations recorded later do not appear in it, but its pointers lead
    // to the transaction's own operations.
    QList<Operation *> operations() { return currentTransaction()->operationSet->operations; }
    // A reference into the current transaction, to be fetched anew once that transaction has been
    // closed.
    Operation &pending() { return currentTransaction()->pending; }
};

} // namespace testmodel
