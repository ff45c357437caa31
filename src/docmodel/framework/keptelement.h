// An element that a removal took out of its tree whole, held by the removal's record until undo
// puts it back or the record goes (then it is freed). A util whose history keeps removed elements
// (NewDeUtil::keepsRemovedElements) records a removal this way instead of writing the element
// down as JSON and building it again from that JSON on undo: a step that removes thousands of
// elements wrote thousands of JSON objects, and its undo built every element anew.
//
// While held, the element and what it owns are out of the util's ids and no container of theirs
// is a referrer of what it points at, so that nothing in the tree reaches them; what they held
// is kept as the ids a JSON writer would have written. Putting it back resolves those ids again,
// as reading the JSON would, and gives every part its ids back.
#pragma once

#include <QJsonValue>
#include <QString>
#include <QVector>

namespace com { namespace vorlen { namespace serialize {
class DocumentElement;
}}} // namespace com::vorlen::serialize

namespace com { namespace vorlen { namespace doc {

class NewDocumentElement;
class NewDeOwner;
class NewDeOwnerListBase;
class NewDeUtil;

class KeptElement {
public:
    // Takes `element`, already told deleted, released and out of its owner list, out of the
    // util's ids with what it owns (each part told deleted and released, recorded or not, as a
    // removal does); `holderId` is the id of the element that held it.
    KeptElement(NewDeUtil *util, NewDeOwner *element, int holderId, bool recorded);
    // Frees the element with what it owns when it is still held.
    ~KeptElement();
    KeptElement(const KeptElement &) = delete;
    KeptElement &operator=(const KeptElement &) = delete;

    NewDeOwner *element() const { return m_element; }
    int holderId() const { return m_holderId; }
    // Puts the element back at `index` of `list`, under its ids, with what its containers held
    // found again by id; an item or a reference whose target is gone is left out, as a reading of
    // its JSON leaves it out. False, with nothing changed, when a dependent reference of the
    // element or of a part finds nothing (a reading would drop them). On success the element
    // belongs to the tree again and is no longer held.
    bool putBack(NewDeOwnerListBase *list, int index);
    // The element's deep JSON as the util wrote it when it was removed.
    QJsonValue json() const;

private:
    struct Registered {
        serialize::DocumentElement *object;
        int id;
    };
    // What a container held: its targets (a list's items in order) with their ids and classes
    // (a target may go while held).
    struct Target {
        serialize::DocumentElement *object;
        int id;
        QString type;
    };
    struct Held {
        NewDocumentElement *container;
        // the container's kind, read here without touching the container
        int kind;
        // its targets: m_targets from `first`, `count` of them (one vector for all: a Delete of
        // thousands keeps thousands of containers)
        int first;
        int count;
    };
    void take(NewDeOwner *e, bool recorded);
    void sever(NewDocumentElement *container);
    // Sets what the containers held again, resolving the ids.
    void attach();
    bool dependsOnMissing() const;
    bool isHeld(const serialize::DocumentElement *object) const;

    NewDeUtil *m_util;
    NewDeOwner *m_element;
    int m_holderId;
    // the element, its parts and their saved properties, with the ids they had
    QVector<Registered> m_ids;
    // every container of the element and its parts, in the order a reader fills them
    QVector<Held> m_held;
    QVector<Target> m_targets;
};

// Frees an element that belongs to no tree and that no container of a tree points at, with what
// it owns, without touching what its containers point at.
void freeDetached(NewDocumentElement *e);

}}} // namespace com::vorlen::doc
