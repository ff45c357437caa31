// The ids a save gives a tree just read from its file, handed out before any other id: a step's
// first new id (a removed note's, a moved bound's) would otherwise renumber everything after it,
// and its undo would no longer give back the file.
#pragma once

#include <QPointer>

#include <functional>
#include <memory>

#include "docmodel/framework/newdeowner.h"
#include "docmodel/framework/serializecontext.h"

namespace com { namespace vorlen { namespace doc {

// The context gives `read` those ids, all at once, just before it hands out its first other id.
// `given` is set then.
void giveReadIdsBeforeFirstNewId(NewDocumentElement *read, serialize::SerializeContext *context,
                                 std::shared_ptr<bool> given = nullptr);

// The same ids a slice at a time, in the time the window waits for its events, so that the first
// step after opening a large document does not pay for them. Between slices the context still
// gives what is left at its first other id. A change of the tree between slices begins the walk
// again (what has an id is passed over): an index into a list that changed could skip an element.
class ReadIdSlices {
public:
    // Takes over the context's hook for `read` (giveReadIdsBeforeFirstNewId).
    ReadIdSlices(NewDeOwner *read, serialize::SerializeContext *context);
    // Counts, then gives, ids for about `budgetMs` (at least one element of a list). True when every
    // one is given.
    bool step(int budgetMs);
    // The tree changed since the last slice.
    void restart();

private:
    // Visits what the root's persistent boxes hold, its owner lists an element at a time, from
    // where the last walk stopped; false when the time ran out first.
    bool walk(const std::function<void(NewDocumentElement *)> &visit, const std::function<bool()> &spent);

    QPointer<NewDeOwner> m_root;
    serialize::SerializeContext *m_context;
    // set when the context gave what was left at once
    std::shared_ptr<bool> m_given = std::make_shared<bool>(false);
    enum Phase { Count, Assign, Done } m_phase = Count;
    bool m_ownCounted = false;
    int m_newIds = 0;
    int m_box = 0;
    int m_item = 0;
};

}}} // namespace com::vorlen::doc
