// Owner elements (the content carriers of every model), their boxes and the placeholder that
// stands for a referenced element while a file is read.
#pragma once

#include <QList>
#include <QObject>
#include <QString>

#include "docmodel/framework/documentelement.h"
#include "docmodel/framework/newdeprop.h"

namespace com { namespace vorlen { namespace doc {

class NewDeBox;
class Operation;

// An element class is built in the same steps every time: its constructor creates each typed
// property (key, this, persistent) and each box (this, key, kind, element class name,
// persistent) into members and calls the class's init; init sets alive, gives every property
// its default with the plain set and installs it, and installs every box with the container of
// its kind (installBox), all in declaration order. typeName answers the class name, which is
// also the JSON "type". A class held in an owned-element box has a second constructor taking
// (name, owner) that stores both before init.
// The one QObject of the element classes, so that a QPointer can watch an element.
class NewDeOwner : public QObject, public NewDocumentElement {
public:
    NewDeOwner() = default;
    // Deletes the properties and the boxes, never the box contents (removal took them).
    ~NewDeOwner() override;

    int kind() const override { return KindOwner; }
    // Passes the util on to the properties and to the content of every box.
    void setUtil(NewDeUtil *util) override;
    void remove() override;
    void modifyRemove() override;

    virtual void addReferrer(NewDocumentElement *referrer);
    virtual void removeReferrer(NewDocumentElement *referrer);
    virtual int indexInOwner() const;
    virtual void detachFromHolders();
    virtual void modifyDetachFromHolders();
    virtual void releaseReferences();
    virtual void modifyReleaseReferences();

    // The first box with that key, or null.
    NewDeBox *boxOf(const QString &key) const;

    // For an element that a removal keeps (KeptElement): marked removed as a removal marks it,
    // and unmarked again when it is put back.
    void markRemoved() { setMarked(); }
    void forgetRemoval() { clearMarks(); }
    // The plain removal of an element whose util keeps what it removes (a redo of its recorded
    // removal): as removeOnce, but the element is held by `record` instead of being deleted.
    // False when the element was removed already.
    bool removeKeeping(Operation *record);

    QList<NewDeBox *> boxList;
    QList<NewDocumentElement *> referrerList;
    QList<NewDeProp *> propertyList;

protected:
    // Building helpers for an element class's init.
    void installProperty(NewDeProp *property) { propertyList.append(property); }
    // Creates the box's content (a container, or an owned element through its name-and-owner
    // constructor), installs it and appends the box.
    template <class C>
    C *installBox(NewDeBox *box);
    // Puts another element into an owned-element box; the one it held leaves the util's ids and
    // is deleted. The new one is named after the key and gets this element's util.
    void replaceOwned(NewDeBox *box, NewDeOwner *element);

private:
    void removeWith(bool recorded);
    // `at`: where this element is in its owner list, when known (-1: not known)
    void detach(bool recorded, int at = -1);
    void release(bool recorded);
    void removeBoxContents(bool recorded);
    // Releases with recording what others hold to the elements this one owns, at any depth.
    void releasePartReferences();

    // Boxes taken out of this element's list while its own removal walks them; freed with it.
    QList<NewDeBox *> m_detachedBoxes;
};

// A named slot of an owner holding one container or one owned element. Not an element.
class NewDeBox {
public:
    NewDeBox(NewDeOwner *owner, const QString &key, int kind, const QString &elementTypeName,
             bool persistent = true)
        : key(key), owner(owner), kind(kind), persistent(persistent), elementTypeName(elementTypeName)
    {
    }
    virtual ~NewDeBox() = default;
    NewDeBox(const NewDeBox &) = delete;
    NewDeBox &operator=(const NewDeBox &) = delete;

    // Installs e (never null), deleting the content held before.
    virtual void setContent(NewDocumentElement *e);

    NewDocumentElement *content = nullptr;
    QString key;
    NewDeOwner *owner;
    int kind;
    bool persistent;
    QString elementTypeName;
};

// Stands for the element with its id until the references of a read tree are resolved.
class NewDeReplacer : public NewDeOwner {
public:
    explicit NewDeReplacer(int oid) { setOid(oid); }
    int kind() const override { return KindPlaceholder; }
};

// Destroys an element that is not part of a live tree (nothing outside refers to it), with
// everything it holds, without the removal protocol: no notification, no recording.
void disposeElement(NewDocumentElement *e);

template <class C>
C *NewDeOwner::installBox(NewDeBox *box)
{
    auto *content = new C(box->key, this);
    box->setContent(content);
    boxList.append(box);
    return content;
}

}}} // namespace com::vorlen::doc
