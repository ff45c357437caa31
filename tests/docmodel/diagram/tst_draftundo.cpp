// Undo and redo on the diagram: every kind of recorded change replays to the exact JSON of the
// document, and records that name what is not there are skipped.
#include <QtTest>
#include <functional>

#include <QJsonArray>
#include <QJsonObject>

#include "diagramtest.h"

using namespace diagramtest;
using com::vorlen::doc::OpAdd;
using com::vorlen::doc::OpCreate;
using com::vorlen::doc::OpDelete;
using com::vorlen::doc::OpMove;
using com::vorlen::doc::OpRemove;
using com::vorlen::doc::OpSetReference;
using com::vorlen::doc::OpUpdate;
using com::vorlen::doc::OperationType;
using com::vorlen::doc::NewDeListBase;

namespace {

using Change = std::function<void(Sample &)>;

// A record whose sides are references: each side's id and class.
struct ReferenceEdit {
    // Side A is the state before the edit and side B the state after it. The group's middle member
    // leaving its list has index 1 on side A and -1 on side B; an insertion has -1 on side A.
    OperationType type;
    QString key;
    // The id of the element whose list or reference, named by key, is edited. It is 0 where the
    // record concerns an element itself, as in an update.
    int parent;
    int oid;
    // Id 0 with an empty class stands for no target, which is how a reference that is empty on one
    // side is written. Index -1 means the side has no place in a list.
    int idA;
    QString classA;
    int indexA;
    int idB;
    QString classB;
    int indexB;
};
using ReferenceEdits = std::function<QVector<ReferenceEdit>(Sample &)>;

// The document as the file would hold it, ids of elements and properties included.
QJsonObject snapshot()
{
    // Reads the current document of the util, so a Sample has to be alive when this is called, and
    // two samples can be compared only by keeping the JSON of the first.
    return SingleDocUtil::instance()->singleDocToJson(SingleDocUtil::currentDocument()).toObject();
}

QJsonObject jsonOf(NewDeOwner *e)
{
    // Writes the element through the util's own context, the same one idOf asks, so the ids in the
    // result can be used directly in hand-made records.
    SingleDocUtil *u = SingleDocUtil::instance();
    return u->elementToJson(e, u->context).toObject();
}

int idOf(NewDocumentElement *e) { return SingleDocUtil::instance()->context->idOf(e); }

// Every element of the sample, in a fixed order.
QList<NewDeOwner *> elementsOf(Sample &s)
{
    // The order is part of the contract: recordedStatesWriteTheElementsJson pairs the entries of
    // two samples by index, and the ids handed out while writing depend on which element is
    // written first. Add a new kind of element anywhere, but keep the order the same for each
    // call.
    QList<NewDeOwner *> all;
    for (Note *n : s.notes)
        all << n;
    for (NoteRef *r : s.noteRefs)
        all << r;
    all << s.secondPlacement << s.picture << s.picturePlacement;
    for (Link *l : s.links)
        all << l;
    for (LinkRef *r : s.linkRefs)
        all << r;
    // Takes the folder's first entry without a check, so the sample's folder must not be empty.
    // The style element of the root is included although it sits in no list.
    all << s.annotation << s.box << s.group << s.folder << s.folder->subTopicList()->at(0) << s.topic << s.schema
        << s.layer << s.root->props();
    for (ZOrderRef *z : s.root->zOrderRefList()->list())
        all << z;
    return all;
}

// The first id a sample built now hands out (samples hand out theirs in the same order).
int nextId() { return SingleDocUtil::instance()->context->counter(); }

// The JSON of one sample with the ids of another: those handed out from `was` on, from `is` on.
QJsonValue renumbered(const QJsonValue &json, int was, int is)
{
    // Lists keep their order and length; only the objects inside them can change, so a difference
    // in order between two documents still shows up in the comparison.
    if (json.isArray()) {
        QJsonArray out;
        for (const QJsonValue &v : json.toArray())
            out.append(renumbered(v, was, is));
        return out;
    }
    if (!json.isObject())
        return json;
    QJsonObject out;
    const QJsonObject in = json.toObject();
    for (auto it = in.begin(); it != in.end(); ++it) {
        // Ids up to and including `was` are left alone, as they don't belong to the sample. With
        // was 100 and is 140, an oid of 103 becomes 103 - 100 + 140 = 143, while 100 and 0 stay.
        // The check on isDouble keeps a member of that name with another kind of value from being
        // turned into a number.
        const bool id = (it.key() == "oid" || it.key() == "pid") && it.value().isDouble() && it.value().toInt() > was;
        // A value that is no shifted id is walked in turn, so references nested in a member, which
        // carry their own oid, are shifted too.
        out.insert(it.key(), id ? QJsonValue(it.value().toInt() - was + is) : renumbered(it.value(), was, is));
    }
    return out;
}

} // namespace

// QTest carries the columns of a data table in QVariants, which needs both function types known to
// the meta-type system. The macro specialises a Qt template, so it has to stand outside the
// unnamed namespace.
Q_DECLARE_METATYPE(Change)
Q_DECLARE_METATYPE(ReferenceEdits)

class TestDraftUndo : public QObject {
    Q_OBJECT

private slots:
    // Each change is one committed step; undo brings back the JSON from before (where the
    // replay can put things back where they were), redo the JSON from after, twice over.
    void undoThenRedoRestoresTheJson_data()
    {
        // The second column lets a row waive the comparison with the JSON from before the change;
        // the comparison after redo is made in either case.
        QTest::addColumn<Change>("change");
        QTest::addColumn<bool>("undoRestoresBefore");
        // The modify calls are recorded in the open transaction, while the plain setters and
        // removeOnce used further down change the document without a record. A change meant to be
        // undone here must go through the former.
        QTest::newRow("create note") << Change([](Sample &s) {
            s.util.createNote(nullptr)->modifyText(QString::fromUtf8("新笔记"));
        }) << true;
        // The placement is created first and then entered in its note's list and in the paint
        // order. Undo has to take these back in reverse, as the entries refer to the placement.
        QTest::newRow("create placement") << Change([](Sample &s) {
            NoteRef *r = s.util.createNoteRef(nullptr, s.notes[2]);
            s.notes[2]->modifyAppendToNoteRefList(r);
            s.util.createZOrderRef(nullptr, r);
            r->modifyBound(new Rect(1, 2, 3, 4));
        }) << true;
        // The connection exists on two levels: the link joins two notes, its placement joins two
        // placements of notes. Each level is entered at both of its ends, out of number 2 and into
        // number 4, so undo has four end lists to restore besides the two elements.
        QTest::newRow("create link with its placement") << Change([](Sample &s) {
            Link *l = s.util.createLink(nullptr, s.notes[2], s.notes[4]);
            s.notes[2]->modifyAppendToOutDeList(l);
            s.notes[4]->modifyAppendToInDeList(l);
            LinkRef *r = s.util.createLinkRef(nullptr, l, s.noteRefs[2], s.noteRefs[4]);
            l->modifyAppendToLinkRefList(r);
            s.noteRefs[2]->modifyAppendToOutGeList(r);
            s.noteRefs[4]->modifyAppendToInGeList(r);
            s.util.createZOrderRef(nullptr, r);
        }) << true;
        // The container is held by one placement and shows another one. Both directions are
        // recorded, the container's node and the shown placement's container, because a one-sided
        // record would leave the two disagreeing after a replay.
        QTest::newRow("create container") << Change([](Sample &s) {
            Container *c = s.util.createContainer(s.noteRefs[1]);
            c->modifyId("c2");
            c->modifyNode(s.noteRefs[3]);
            s.noteRefs[3]->modifyContainer(c);
        }) << true;
        // The annotation knows its placement from its creation; the way back, from the placement
        // to the link placement, is a separate record and has to be replayed as well.
        QTest::newRow("create annotation") << Change([](Sample &s) {
            s.util.createAnnotation(s.linkRefs[1], s.noteRefs[3]);
            s.noteRefs[3]->modifyLinkToAnnotation(s.linkRefs[1]);
        }) << true;
        // The topic must exist before the entry in the folder that refers to it, so redo has to
        // keep this order and undo has to reverse it.
        QTest::newRow("create outline entry") << Change([](Sample &s) {
            Topic *t = s.util.createTopic(nullptr, s.noteRefs[2]);
            t->modifyTopicName("t2");
            s.util.createTopicRef(s.folder, t);
        }) << true;
        QTest::newRow("create scheme and layer") << Change([](Sample &s) {
            s.util.createSchema(nullptr)->modifyNickName("s2");
            s.util.createLayer(nullptr)->modifyVisible(false);
        }) << true;
        // Two members of one element change within one step, so undo must bring back both, not
        // just the one changed last.
        QTest::newRow("update note text") << Change([](Sample &s) {
            s.notes[1]->modifyText(QString::fromUtf8("改了"));
            s.notes[1]->modifyHyperlink("http://example.invalid/");
        }) << true;
        // Covers the different kinds of value a placement's record holds: a plain number, a
        // colour, an enumeration passed as int, and a rectangle.
        QTest::newRow("update placement style") << Change([](Sample &s) {
            s.noteRefs[2]->modifyFontSize(20);
            s.noteRefs[2]->modifyTextColor(new QColor(1, 2, 3, 4));
            s.noteRefs[2]->modifyAlignment(int(Alignment::AlignRight));
            s.noteRefs[2]->modifyBound(new Rect(7, 8, 9, 10));
        }) << true;
        QTest::newRow("update document style") << Change([](Sample &s) {
            s.root->props()->modifyFontSize(30);
            s.root->props()->modifyOutline(int(NoteOutline::Hexagon));
        }) << true;
        QTest::newRow("update link placement and annotation") << Change([](Sample &s) {
            s.linkRefs[0]->modifyOffset(5);
            s.annotation->modifyAnnotationRatio(0.25);
        }) << true;
        QTest::newRow("update container") << Change([](Sample &s) { s.box->modifyBound(new Rect(3, 3, 30, 30)); })
                                          << true;
        QTest::newRow("update folder and topic") << Change([](Sample &s) {
            s.folder->modifyTopicName("renamed");
            s.topic->modifyZoom(150);
        }) << true;
        QTest::newRow("remove fourth note") << Change([](Sample &s) { s.notes[3]->modifyRemoveOnce(); }) << true;
        // Its placement leaves the middle of the group, and undo puts it back there.
        QTest::newRow("remove first note") << Change([](Sample &s) { s.notes[0]->modifyRemoveOnce(); }) << true;
        // Placement 2 holds the sample's box, in which the picture's placement is shown. Undo has
        // to bring back the box too, and the reference to it from a placement that was not removed
        // itself.
        QTest::newRow("remove placement holding a container")
            << Change([](Sample &s) { s.noteRefs[2]->modifyRemoveOnce(); }) << true;
        QTest::newRow("remove link placement with its annotation")
            << Change([](Sample &s) { s.linkRefs[0]->modifyRemoveOnce(); }) << true;
        QTest::newRow("remove shape") << Change([](Sample &s) { s.picture->modifyRemoveOnce(); }) << true;
        QTest::newRow("remove outline folder") << Change([](Sample &s) { s.folder->modifyRemoveOnce(); }) << true;
        // The group's members are placements 0, 1 and 2 in that order. Undo must insert number 1
        // between the others; appending it would give 0, 2, 1 and fail the comparison.
        QTest::newRow("remove group member from the middle")
            << Change([](Sample &s) { s.group->modifyRemoveFromMemberList(s.noteRefs[1]); }) << true;
        // The counterpart of the row above: the member goes back to the end, at an index equal to
        // the number of members left, which is 2.
        QTest::newRow("remove last group member")
            << Change([](Sample &s) { s.group->modifyRemoveFromMemberList(s.noteRefs[2]); }) << true;
        QTest::newRow("add group member")
            << Change([](Sample &s) { s.group->modifyAppendToMemberList(s.noteRefs[3]); }) << true;
        QTest::newRow("set annotation link")
            << Change([](Sample &s) { s.noteRefs[3]->modifyLinkToAnnotation(s.linkRefs[1]); }) << true;
        // The target lives on; the record holds just the reference, and its old side is what undo
        // needs to find the box again.
        QTest::newRow("clear container reference")
            << Change([](Sample &s) { s.picturePlacement->modifyContainer(nullptr); }) << true;
        QTest::newRow("clear root topic") << Change([](Sample &s) { s.root->modifyRootTopic(nullptr); }) << true;
        QTest::newRow("move in paint order") << Change([](Sample &s) {
            s.root->modifyMoveInZOrderRefList(s.root->zOrderRefList()->at(0), 5);
        }) << true;
        QTest::newRow("move in member list")
            << Change([](Sample &s) { s.group->modifyMoveInMemberList(s.noteRefs[0], 2); }) << true;
        // Later steps build on earlier ones: the placement needs the new note, the group and the
        // paint order need the placement. Undo therefore works only from the last record to the
        // first, and redo only from the first to the last. The move to the front also shifts the
        // indexes of the other notes, which the removal before it had recorded in the unshifted
        // list.
        QTest::newRow("several steps in one") << Change([](Sample &s) {
            Note *n = s.util.createNote(nullptr);
            n->modifyText("x");
            NoteRef *r = s.util.createNoteRef(nullptr, n);
            n->modifyAppendToNoteRefList(r);
            s.util.createZOrderRef(nullptr, r);
            s.group->modifyAppendToMemberList(r);
            s.notes[4]->modifyRemoveOnce();
            s.root->modifyMoveInNoteList(n, 0);
            r->modifyFontSize(12);
        }) << true;
    }
    void undoThenRedoRestoresTheJson()
    {
        QFETCH(Change, change);
        QFETCH(bool, undoRestoresBefore);
        // Each row gets a sample of its own, and the change receives it as an argument, since the
        // rows are set up before any sample exists.
        Sample s;
        const QJsonObject before = snapshot();
        change(s);
        s.util.commit();
        const QJsonObject after = snapshot();
        // A change that did nothing would pass every comparison below without testing anything.
        QVERIFY(after != before);

        // The second round replays the same records after elements were removed and built again.
        // It would fail if a record clung to an element of the first round or if a rebuilt element
        // came back under another id.
        for (int round = 0; round < 2; ++round) {
            s.util.undo();
            if (undoRestoresBefore)
                QCOMPARE(snapshot(), before);
            s.util.redo();
            QCOMPARE(snapshot(), after);
        }
        // A replay must not record itself: an open transaction left here would be committed with
        // the user's next change.
        QVERIFY(!s.util.transaction);
    }

    // What an update records of an element writes the element's JSON, and hands out the ids the
    // JSON writer hands out, in its order: the same document written either way gives the same
    // JSON, ids and all.
    void recordedStatesWriteTheElementsJson()
    {
        QList<QJsonValue> fromStates;
        // Taken before the sample is built, so that it marks the boundary between older ids and
        // those of this sample; renumbered needs it exactly there.
        const int first = nextId();
        {
            // The first sample lives only within this block. What outlives it is plain JSON, so
            // the second sample can be built after the first is gone and hand out its ids in the
            // same order.
            Sample s;
            QList<com::vorlen::doc::RecordedStatePtr> states;
            for (NewDeOwner *e : elementsOf(s))
                states << s.util.captureState(e, s.util.context);
            // Written only after all states have been captured, so the ids in them were settled by
            // the capturing alone, element by element in the order of the list.
            for (const auto &state : states)
                fromStates << com::vorlen::doc::recordedStateToJson(*state);
        }
        const int second = nextId();
        Sample s;
        const QList<NewDeOwner *> elements = elementsOf(s);
        // Guards the indexing in the loop below, and catches a list that differs between the two
        // samples.
        QCOMPARE(elements.size(), fromStates.size());
        for (int i = 0; i < elements.size(); ++i)
            QCOMPARE(renumbered(fromStates.at(i), first, second).toObject(), jsonOf(elements.at(i)));
    }

    // Undo and redo read an update's states directly, and give the very document that reading the
    // JSON of the states gives, also when the elements changed meanwhile without a record (which
    // the replay then puts back): the same ids, the same notifications.
    void statesReplayAsTheirJson_data()
    {
        QTest::addColumn<Change>("change");
        // The unrecorded change, which the test runs twice: before the first undo and before the
        // redo. It must therefore cope with finding its own work already done, or its target
        // already gone.
        QTest::addColumn<Change>("meanwhile");
        const Change nothing([](Sample &) {});
        QTest::newRow("bound of a placement holding a container")
            << Change([](Sample &s) { s.noteRefs[2]->modifyBound(new Rect(5, 6, 7, 8)); })
            << Change([](Sample &s) {
                   // The record concerns the bound alone, yet the state it holds is that of the
                   // whole placement, so undo is expected to overwrite this size as well.
                   s.noteRefs[2]->setFontSize(40);
                   // the container goes: the replay builds it again
                   if (s.noteRefs[2]->incContainerList()->count())
                       s.noteRefs[2]->incContainerList()->at(0)->removeOnce();
               });
        // Four recorded edits of one element follow each other, and meanwhile its list of upper
        // nodes grows. The recorded state holds that list too, so the replay has to take the extra
        // entry out.
        QTest::newRow("style of a placement") << Change([](Sample &s) {
            s.noteRefs[1]->modifyTextColor(new QColor(9, 8, 7, 6));
            s.noteRefs[1]->modifyAlignment(int(Alignment::AlignCenter));
            s.noteRefs[1]->modifyFontName("Serif");
            s.noteRefs[1]->modifyFontSize(13);
        }) << Change([](Sample &s) { s.noteRefs[1]->appendToUpperNodeList(s.noteRefs[3]); });
        QTest::newRow("text of a note")
            << Change([](Sample &s) { s.notes[1]->modifyText(QString::fromUtf8("新的")); })
            << Change([](Sample &s) { s.notes[1]->setHyperlink("http://example.invalid/"); });
        // The step touches two elements that depend on each other, and the unrecorded ratio of 0.9
        // lies on neither side of the record, so a replay that left the annotation alone would be
        // noticed.
        QTest::newRow("link placement and annotation") << Change([](Sample &s) {
            s.linkRefs[0]->modifyOffset(7);
            s.annotation->modifyAnnotationRatio(0.125);
        }) << Change([](Sample &s) { s.annotation->setAnnotationRatio(0.9); });
        QTest::newRow("document style") << Change([](Sample &s) {
            s.root->props()->modifyFontSize(22);
            s.root->props()->modifyOutline(int(NoteOutline::Diamond));
        }) << Change([](Sample &s) { s.root->props()->setCX(120); });
        QTest::newRow("layer") << Change([](Sample &s) {
            s.layer->modifyVisible(false);
            s.layer->modifyColor(new QColor(1, 2, 3, 4));
        }) << nothing;
        // The container reference is cleared without a record while the recorded state still names
        // it, so the replay has to look the target up by its id and set it again.
        QTest::newRow("shape placement") << Change([](Sample &s) {
            s.picturePlacement->modifyAsBackground(true);
            s.picturePlacement->modifyRenderMode(int(RenderMode::AsciiMath));
            s.picturePlacement->modifyBound(new Rect(1, 1, 2, 2));
        }) << Change([](Sample &s) { s.picturePlacement->setContainer(nullptr); });
        QTest::newRow("a target gone meanwhile") << Change([](Sample &s) { s.noteRefs[0]->modifyFontSize(30); })
                                                 << Change([](Sample &s) {
                                                        // Asks the root's list, not the sample's own array:
                                                        // on the second run the element in that array may be
                                                        // gone, whereas the list holds what is there now.
                                                        if (s.root->linkRefList()->count())
                                                            s.root->linkRefList()->at(0)->removeOnce();
                                                    });
        // The first placement is edited again after another one. The bound set at first must
        // survive until the later indent has been taken back, so the states of the two edits may
        // not be mixed up.
        QTest::newRow("one element, another, the first again") << Change([](Sample &s) {
            s.noteRefs[3]->modifyBound(new Rect(1, 2, 3, 4));
            s.noteRefs[4]->modifyBound(new Rect(5, 6, 7, 8));
            s.noteRefs[3]->modifyIndent(3);
        }) << nothing;
    }
    void statesReplayAsTheirJson()
    {
        QFETCH(Change, change);
        QFETCH(Change, meanwhile);
        // Index 0 holds the run that reads the states by way of their JSON, index 1 the run that
        // reads them directly. Both runs do the same work on a sample of their own.
        QList<QJsonValue> documents[2];
        QStringList heard[2];
        int ids[2] = {0, 0};
        for (int direct = 0; direct < 2; ++direct) {
            ids[direct] = nextId();
            Sample s;
            // Set before the change, so that the whole run, recording included, goes one way.
            s.util.readsStatesDirectly = direct == 1;
            change(s);
            s.util.commit();
            // An update without states could be replayed the same way in both runs, and their
            // agreement would then prove nothing.
            for (Operation *o : s.util.undoList.last()->operations)
                QVERIFY(o->type != OpUpdate || o->hasStates());
            QStringList &log = heard[direct];
            // Set after the commit, so the log starts with the unrecorded change and the replay.
            // It holds class and kind but no ids, which differ between the runs and would make
            // equal logs look different.
            s.util.setListener([&log](NewDocumentElement *e, OperationType t) {
                log << QString("%1 %2").arg(e->typeName()).arg(int(t));
            });
            meanwhile(s);
            s.util.undo();
            documents[direct] << snapshot();
            // Disturbs the document a second time, now between undo and redo, so that the new side
            // of the records is also read over changed elements.
            meanwhile(s);
            s.util.redo();
            documents[direct] << snapshot();
            // This undo follows the redo with nothing in between, which checks the plain case on
            // elements the earlier replays may have built anew.
            s.util.undo();
            documents[direct] << snapshot();
            // The listener refers to this run's log. Taking it off before the sample goes keeps
            // the sample's teardown out of the log, where it would not belong to the replay.
            s.util.setListener(nullptr);
            // Puts the util back to direct reading after either run, so the JSON run does not
            // change the setting for what follows.
            s.util.readsStatesDirectly = true;
        }
        // Equal documents are not enough: whoever listens must hear the same notifications in the
        // same order whichever way the states are read.
        QCOMPARE(heard[1], heard[0]);
        for (int i = 0; i < documents[0].size(); ++i)
            QCOMPARE(documents[1].at(i).toObject(), renumbered(documents[0].at(i), ids[0], ids[1]).toObject());
    }

    // A removal that keeps its element for undo gives the very document, ids and notifications
    // that writing the element down as JSON and reading it back gives, also when what it pointed
    // at changed or went meanwhile without a record; while the element is held, the record's
    // JSON is the element's as it was removed.
    void keptRemovalsReplayAsTheirJson_data()
    {
        QTest::addColumn<Change>("change");
        // Runs while the removed element is out of the document, first after a redo and later
        // after another one, so it has to allow for targets that are already gone.
        QTest::addColumn<Change>("meanwhile");
        const Change nothing([](Sample &) {});
        QTest::newRow("a note with its placements and links") << Change([](Sample &s) {
            s.notes[1]->modifyRemoveOnce();
        }) << nothing;
        QTest::newRow("a placement holding a container")
            << Change([](Sample &s) { s.noteRefs[2]->modifyRemoveOnce(); }) << nothing;
        QTest::newRow("a link placement with its annotation")
            << Change([](Sample &s) { s.linkRefs[0]->modifyRemoveOnce(); }) << nothing;
        QTest::newRow("a shape") << Change([](Sample &s) { s.picture->modifyRemoveOnce(); }) << nothing;
        QTest::newRow("an outline folder") << Change([](Sample &s) { s.folder->modifyRemoveOnce(); }) << nothing;
        // Taken from the front, each note is at index 0 when it goes. Undo then inserts the last
        // one at 0, the one before it at 0 again, and so on, which yields the old order.
        QTest::newRow("everything, first to last") << Change([](Sample &s) {
            for (Note *n : s.notes)
                n->modifyRemoveOnce();
            s.picture->modifyRemoveOnce();
            s.group->modifyRemoveOnce();
        }) << nothing;
        // Here each note is the last in the list when it goes, and the group and picture are
        // already missing. What a removal takes along with it differs from the row above, though
        // the end result is the same.
        QTest::newRow("everything, last to first") << Change([](Sample &s) {
            s.group->modifyRemoveOnce();
            s.picture->modifyRemoveOnce();
            for (int i = s.notes.size() - 1; i >= 0; --i)
                s.notes[i]->modifyRemoveOnce();
        }) << nothing;
        // Placement 1 is a member of the group. When the group goes without a record, undo has to
        // put the placement back without the holder it used to belong to.
        QTest::newRow("a placement, a target of its gone meanwhile")
            << Change([](Sample &s) { s.noteRefs[1]->modifyRemoveOnce(); })
            << Change([](Sample &s) {
                   if (s.root->groupList()->count())
                       s.root->groupList()->at(0)->removeOnce();
               });
        QTest::newRow("a link placement, its other end gone meanwhile")
            << Change([](Sample &s) { s.linkRefs[1]->modifyRemoveOnce(); })
            << Change([](Sample &s) {
                   // Takes whichever placement is third at that moment. The count is checked
                   // because the function runs twice and the list shrinks.
                   if (s.root->noteRefList()->count() > 2)
                       s.root->noteRefList()->at(2)->removeOnce();
               });
        // The note is not removed, just changed, so the returning placement must be joined to the
        // living note and not to an earlier state of it.
        QTest::newRow("a placement, its note changed meanwhile")
            << Change([](Sample &s) { s.noteRefs[3]->modifyRemoveOnce(); })
            << Change([](Sample &s) { s.notes[3]->setText(QString::fromUtf8("另一个")); });
        // Deletions stand between records of other kinds, so kept elements and plain records have
        // to be replayed in turn, each at its own position.
        QTest::newRow("a removal among other changes") << Change([](Sample &s) {
            s.noteRefs[0]->modifyFontSize(30);
            s.notes[4]->modifyRemoveOnce();
            s.root->modifyMoveInZOrderRefList(s.root->zOrderRefList()->at(0), 3);
            s.linkRefs[2]->modifyRemoveOnce();
        }) << nothing;
    }
    void keptRemovalsReplayAsTheirJson()
    {
        QFETCH(Change, change);
        QFETCH(Change, meanwhile);
        QList<QJsonValue> documents[2];
        QList<QJsonValue> records[2];
        // Keyed by the position of the record in its transaction, as the kept run enters only some
        // of them and each must be matched with the same record of the other run.
        QMap<int, QJsonValue> stillHeld[2];
        QStringList heard[2];
        int ids[2] = {0, 0};
        for (int kept = 0; kept < 2; ++kept) {
            ids[kept] = nextId();
            Sample s;
            // Has to be set before the change: whether a deletion keeps its element is decided
            // when it is recorded.
            s.util.keepsRemoved = kept == 1;
            const QJsonObject before = snapshot();
            change(s);
            s.util.commit();
            const QJsonObject after = snapshot();
            for (Operation *o : s.util.undoList.last()->operations) {
                // Keeping is for deletions alone. Records of other kinds must not claim an
                // element, and the run with the setting off must keep none, or both runs would
                // test the same path.
                QCOMPARE(o->keepsElement, kept == 1 && o->type == OpDelete);
                // Read now, while the removed element is held, so in the kept run this asks for
                // the JSON of an element that is no longer in the document.
                if (o->type == OpDelete)
                    records[kept] << o->oldJson();
            }
            QStringList &log = heard[kept];
            s.util.setListener([&log](NewDocumentElement *e, OperationType t) {
                log << QString("%1 %2").arg(e->typeName()).arg(int(t));
            });
            // A first undo and redo on an undisturbed document, compared with its own snapshots.
            // Here no renumbering is needed, since both sides come from the same sample.
            s.util.undo();
            QCOMPARE(snapshot(), before);
            s.util.redo();
            QCOMPARE(snapshot(), after);
            // The elements are removed again at this point, so what they refer to changes while
            // they are out of the document, and the undo that follows has to cope with it.
            meanwhile(s);
            s.util.undo();
            documents[kept] << snapshot();
            s.util.redo();
            documents[kept] << snapshot();
            meanwhile(s);
            s.util.undo();
            documents[kept] << snapshot();
            // After an undo the transaction is the last one on the redo list. Its records are the
            // same objects that were inspected on the undo list above.
            const QList<Operation *> undone = s.util.redoList.last()->operations;
            for (int i = 0; i < undone.size(); ++i) {
                // In the kept run a deletion whose element is still held after an undo was not put
                // back. The JSON run holds no elements, so all its deletions are entered and the
                // comparison below finds a partner for each.
                if (undone.at(i)->type == OpDelete && (kept == 0 || undone.at(i)->kept))
                    stillHeld[kept].insert(i, undone.at(i)->oldJson());
            }
            s.util.setListener(nullptr);
            // Leaves the util keeping removed elements, whichever run has just ended.
            s.util.keepsRemoved = true;
        }
        QCOMPARE(heard[1], heard[0]);
        // Checked before the loop, which would otherwise read past the end of one list or overlook
        // surplus entries.
        QCOMPARE(documents[1].size(), documents[0].size());
        for (int i = 0; i < documents[0].size(); ++i)
            QCOMPARE(documents[1].at(i).toObject(), renumbered(documents[0].at(i), ids[0], ids[1]).toObject());
        QCOMPARE(records[1].size(), records[0].size());
        for (int i = 0; i < records[0].size(); ++i)
            QCOMPARE(records[1].at(i).toObject(), renumbered(records[0].at(i), ids[0], ids[1]).toObject());
        // an element that undo could not put back (what it depends on went) is still held
        for (auto it = stillHeld[1].cbegin(); it != stillHeld[1].cend(); ++it)
            QCOMPARE(it.value().toObject(), renumbered(stillHeld[0].value(it.key()), ids[0], ids[1]).toObject());
    }

    // Taking back what an open transaction recorded since a mark: the document is as it was at
    // the mark, what was recorded before it stays to be committed, the history lists are kept,
    // and a transaction emptied by it is dropped.
    void revertingTheOpenTransactionToAMark_data()
    {
        QTest::addColumn<bool>("changedBefore");
        QTest::newRow("change before the mark") << true;
        QTest::newRow("nothing before the mark") << false;
    }
    void revertingTheOpenTransactionToAMark()
    {
        QFETCH(bool, changedBefore);
        Sample s;
        SingleDocUtil &u = s.util;
        // This step is committed and undone just to leave one entry on the redo list, so the test
        // can see below that reverting does not touch the history.
        s.noteRefs[1]->modifyFontSize(30);
        u.commit();
        u.undo();
        const QJsonObject start = snapshot();
        if (changedBefore)
            s.noteRefs[2]->modifyFontSize(20); // still pending at the mark
        // A mark is a position in the open transaction. It can also be taken when nothing has been
        // recorded yet, which is the second row of the table.
        const int mark = u.transactionMark();
        const QJsonObject atMark = snapshot();

        NoteRef *r = u.createNoteRef(nullptr, s.notes[2]);
        s.notes[2]->modifyAppendToNoteRefList(r);
        u.createZOrderRef(nullptr, r);
        r->modifyBound(new Rect(1, 2, 3, 4));
        // Changes a member that may already have a pending change. With it, the size goes from 16
        // to 20 before the mark and to 25 after it, and the revert has to stop at 20.
        s.noteRefs[2]->modifyFontSize(25);
        QVERIFY(snapshot() != atMark);

        u.revertTransactionTo(mark);
        QCOMPARE(snapshot(), atMark);
        // The revert is no undo: it adds nothing to either list, and the entry prepared at the
        // start is still there to be redone.
        QCOMPARE(u.undoList.size(), 0);
        QCOMPARE(u.redoList.size(), 1);
        // An empty transaction left open would later be committed as a step that does nothing, so
        // it has to be gone when no record precedes the mark.
        QCOMPARE(bool(u.transaction), changedBefore);
        if (changedBefore) {
            QCOMPARE(s.noteRefs[2]->fontSize(), 20);
            // Committing after the revert shows that the earlier record is intact: undoing it
            // takes the size from 20 back to 16 and the document to its start.
            u.commit();
            u.undo();
            QCOMPARE(snapshot(), start);
        }
    }

    void undoingTheRemovalOfTheFourthNoteRestoresItAtIndexThree()
    {
        Sample s;
        QPointer<Note> fourth = s.notes[3];
        // Read while the note exists; the pointer is empty once the removal is committed.
        const int id = idOf(fourth);
        fourth->modifyRemoveOnce();
        s.util.commit();
        // The tracking pointer shows that no one can reach the note any more by its old address.
        // Code that holds on to elements across a commit has to look them up again by id.
        QVERIFY(!fourth);
        QCOMPARE(s.root->noteList()->count(), 4);

        s.util.undo();
        QCOMPARE(s.root->noteList()->count(), 5);
        // Fetched from the list, because the note put back is not to be had from the old pointer.
        Note *back = s.root->noteList()->at(3);
        QCOMPARE(back->oid(), id);
        QCOMPARE(back->text(), QString::fromUtf8("笔记3"));
        QCOMPARE(back->noteRefList()->count(), 1);
        QCOMPARE(back->noteRefList()->at(0)->note(), back);
        // The link from the note to the picture went with the note. It has to return at both ends
        // as one and the same link, which the next comparison checks. The cast is there because
        // QCOMPARE wants the same type on both sides.
        QCOMPARE(back->outDeList()->at(0)->toNote(), static_cast<PdeNode *>(s.picture));
        QCOMPARE(s.picture->inDeList()->at(0), back->outDeList()->at(0));
    }

    // A removal that keeps its elements, undone and redone again and again: each element put
    // back is held by its list once, as before (a later removal then searches the list once).
    void keptRemovalsAndTheirUndosLeaveEachElementHeldOnce()
    {
        Sample s;
        // Each list enters itself in the referrers of its elements. A count of 2 means that
        // putting back entered the list a second time, and 0 that the entry was lost; either makes
        // the function return false.
        const auto heldOnce = [&s] {
            const QList<NewDeListBase *> lists{s.root->noteList(), s.root->noteRefList(), s.root->linkList(),
                                               s.root->linkRefList(), s.root->zOrderRefList()};
            for (NewDeListBase *list : lists) {
                for (NewDeOwner *e : *list->items) {
                    if (e->referrerList.count(list) != 1)
                        return false;
                }
            }
            return true;
        };
        s.notes[1]->modifyRemoveOnce();
        // This is a placement of another note than the one removed above, so the step holds a
        // removal that is not merely a consequence of the first.
        s.noteRefs[3]->modifyRemoveOnce();
        s.util.commit();
        const QJsonObject removed = snapshot();
        // A surplus entry would grow with each undo, so several rounds are made, and the check
        // follows the redo too, where a removal could leave an entry behind.
        for (int i = 0; i < 3; ++i) {
            s.util.undo();
            QVERIFY(heldOnce());
            s.util.redo();
            QVERIFY(heldOnce());
            QCOMPARE(snapshot(), removed);
        }
        s.util.undo();
        // The plain counts at the end rule out that an element was put back twice in the lists
        // themselves, which the referrer check alone would not say.
        QCOMPARE(s.root->noteList()->count(), 5);
        QCOMPARE(s.root->noteRefList()->count(), 6);
    }

    // The placement shown in a container keeps its container when the holder's style is undone.
    void undoingAFontChangeKeepsThePlacementsContainers()
    {
        Sample s;
        NoteRef *holder = s.noteRefs[2];
        // Tracks the container itself: being non-null after the undo, and equal to the list's
        // entry, shows that it was not replaced by a rebuilt copy with the same JSON.
        QPointer<Container> box = s.box;
        // Selection and painting are transient marks outside the record. They are switched on here
        // so the test can see that replaying a state resets them.
        holder->setSelected(true);
        holder->setPainted(true);
        holder->modifyFontSize(20);
        s.util.commit();

        s.util.undo();
        QVERIFY(box);
        // The old size comes back while the list of containers, which the same state covers, stays
        // as it was.
        QCOMPARE(holder->fontSize(), 16);
        QCOMPARE(holder->incContainerList()->count(), 1);
        QCOMPARE(holder->incContainerList()->at(0), box.data());
        QCOMPARE(s.picturePlacement->container(), box.data());
        QCOMPARE(box->node(), static_cast<GeNode *>(s.picturePlacement));
        // Marks that are not recorded end off.
        QVERIFY(!holder->selected());
        QVERIFY(!holder->painted());

        s.util.redo();
        QCOMPARE(holder->fontSize(), 20);
        QCOMPARE(s.picturePlacement->container(), box.data());
    }

    void undoingAnUpdateOfALinkPlacementKeepsItsAnnotations()
    {
        Sample s;
        // As with the container above, the pointer tells an annotation left in place from one that
        // was deleted and built again.
        QPointer<Annotation> annotation = s.annotation;
        s.linkRefs[0]->modifyOffset(9);
        s.util.commit();
        s.util.undo();
        QVERIFY(annotation);
        QCOMPARE(s.linkRefs[0]->annotationList()->at(0), annotation.data());
        QCOMPARE(s.linkRefs[0]->offset(), 0);
    }

    // Undoing the creation of a placement removes it with what depends on it; redoing it rebuilds
    // it under its id at its place.
    void undoingACreationTakesTheDependentsAlong()
    {
        Sample s;
        SingleDocUtil &u = s.util;
        // Tracking pointers, because the undo below destroys all three elements and they are
        // checked afterwards.
        QPointer<NoteRef> r = u.createNoteRef(nullptr, s.notes[2]);
        // Wired plainly, as the editing code may do within the same step.
        QPointer<ZOrderRef> entry = s.zOrder(r);
        QPointer<LinkRef> line = s.linkRef(s.links[1], s.noteRefs[1], r);
        u.commit();
        // Has to be read before the undo, after which the pointer is empty; the id is what ties
        // the rebuilt placement to this one.
        const int id = idOf(r);
        const int zOrder = s.root->zOrderRefList()->count();

        u.undo();
        QVERIFY(!r && !entry && !line);
        QCOMPARE(s.root->noteRefList()->count(), 6);
        // Two entries of the paint order go: the placement's own and the one that came with the
        // link placement.
        QCOMPARE(s.root->zOrderRefList()->count(), zOrder - 2);
        // The id must be free again, or the redo would find it taken and could not create the
        // placement under it.
        QVERIFY(!u.context->objectOf(id));
        u.redo();
        // The placement returns as the seventh, at index 6. It is looked up in the list, since the
        // pointer from before the undo stays empty.
        QCOMPARE(s.root->noteRefList()->count(), 7);
        QCOMPARE(s.root->noteRefList()->at(6)->oid(), id);
        QCOMPARE(s.root->noteRefList()->at(6)->note(), s.notes[2]);
    }

    // Single operations replayed the way undo and redo hand them over.
    void replayedUpdates()
    {
        Sample s;
        NoteRef *r = s.noteRefs[1];
        // The JSON is taken before the changes below, so each member that follows either differs
        // from the living element on purpose or is put there to be refused.
        QJsonObject json = jsonOf(r);
        r->setAlignment(int(Alignment::AlignCenter));

        // An alignment text that is none of the three leaves the alignment alone.
        json["alignment"] = QJsonObject{{"type", "Alignment"}, {"value", "alignRight"}};
        // An upper node that is a link placement does not fit the list.
        json["upperNodeList"] = QJsonArray{QJsonObject{{"oid", idOf(s.linkRefs[0])}, {"type", "ref-LinkRef"}},
                                           QJsonObject{{"oid", idOf(s.noteRefs[0])}, {"type", "ref-NoteRef"}},
                                           QJsonObject{{"oid", 99999}, {"type", "ref-NoteRef"}}};
        json["fontSize"] = QJsonObject{{"type", "int"}, {"value", 33}};
        json.remove("indent");
        // Gives the indent a value other than its default, so that falling back to 0 can be told
        // from leaving it alone.
        r->setIndent(4);
        // Replays the new side alone; an update is applied from it, and the old side may be empty.
        s.util.traceAndApply(OpUpdate, QString(), 0, 0, idOf(r), QJsonValue(), -1, json, -1);
        QCOMPARE(r->alignment(), int(Alignment::AlignCenter));
        // Of the three entries one remains: the first has a class the list does not take, the last
        // an id that no element has. The bad ones are dropped without losing the good one.
        QCOMPARE(itemsOf(r->upperNodeList()), QList<NewDeOwner *>{s.noteRefs[0]});
        QCOMPARE(r->fontSize(), 33);
        QCOMPARE(r->indent(), 0); // a member the record lacks gives the default
        QCOMPARE(r->note(), s.notes[1]);

        // An empty target clears a reference.
        s.util.traceAndApply(OpSetReference, "container", idOf(s.picturePlacement), 0, 0,
                             QJsonObject{{"oid", idOf(s.box)}, {"type", "Container"}}, -1, QJsonObject{{"oid", 0}}, -1);
        QVERIFY(!s.picturePlacement->container());
        // The same reference is set again, so the test covers both directions and leaves the
        // sample as it was.
        s.util.traceAndApply(OpSetReference, "container", idOf(s.picturePlacement), 0, idOf(s.box),
                             QJsonObject{{"oid", 0}}, -1, QJsonObject{{"oid", idOf(s.box)}, {"type", "Container"}}, -1);
        QCOMPARE(s.picturePlacement->container(), s.box);
    }

    // A record whose sides are references replays as the JSON of those references does, read
    // without writing it: edits of lists of references and reference sets, and those that name
    // what is not there or what a box cannot take.
    void referenceRecordsReplayAsTheirJson_data()
    {
        // The edits are functions because they name ids, which exist only once the sample of a run
        // has been built.
        QTest::addColumn<ReferenceEdits>("edits");
        QTest::addColumn<bool>("changes");
        using E = ReferenceEdit;
        // From members 0, 1, 2 the removal leaves 1, 2, and adding at index 2 gives 1, 2, 0. The
        // document therefore ends up different, although no member is lost.
        QTest::newRow("removal, then put back elsewhere") << ReferenceEdits([](Sample &s) {
            const int id = idOf(s.noteRefs[0]);
            return QVector<E>{{OpRemove, "memberList", idOf(s.group), id, id, "NoteRef", 0, id, "NoteRef", -1},
                              {OpAdd, "memberList", idOf(s.group), id, id, "NoteRef", -1, id, "NoteRef", 2}};
        }) << true;
        // Moving the member at index 2 to index 0 turns 0, 1, 2 into 2, 0, 1.
        QTest::newRow("move") << ReferenceEdits([](Sample &s) {
            const int id = idOf(s.noteRefs[2]);
            return QVector<E>{{OpMove, "memberList", idOf(s.group), id, id, "NoteRef", 2, id, "NoteRef", 0}};
        }) << true;
        QTest::newRow("reference emptied and set again") << ReferenceEdits([](Sample &s) {
            const int box = idOf(s.box);
            const int placement = idOf(s.picturePlacement);
            return QVector<E>{{OpSetReference, "container", placement, 0, box, "Container", -1, 0, QString(), -1},
                              {OpSetReference, "annotationNoteRef", idOf(s.annotation), box, 0, QString(), -1,
                               idOf(s.noteRefs[3]), "NoteRef", -1}};
        }) << true;
        // Each record has one thing wrong: an id no element has, a list that does not exist, a
        // class that is not that of the element, or an element the list or reference cannot hold.
        // They run one after another on the same sample, so none may leave a trace for the next.
        QTest::newRow("what is not there or does not fit") << ReferenceEdits([](Sample &s) {
            const int group = idOf(s.group);
            const int member = idOf(s.noteRefs[1]);
            const int note = idOf(s.notes[3]);
            return QVector<E>{
                {OpAdd, "memberList", group, 66666, 66666, QString(), -1, 66666, QString(), 0},
                {OpRemove, "memberList", group, 66666, 66666, "NoteRef", 0, 66666, "NoteRef", -1},
                {OpRemove, "memberList", 66666, member, member, "NoteRef", 1, member, "NoteRef", -1},
                {OpRemove, "noSuchList", group, member, member, "NoteRef", 1, member, "NoteRef", -1},
                {OpRemove, "memberList", group, member, member, "Picture", 1, member, "Picture", -1},
                {OpRemove, "memberList", group, member, member, "SingleDocProps", 1, member, "SingleDocProps", -1},
                {OpAdd, "memberList", group, note, note, "Note", -1, note, "Note", 0},
                {OpSetReference, "container", idOf(s.picturePlacement), note, 0, QString(), -1, note, "Note", -1},
                {OpSetReference, "container", idOf(s.picturePlacement), 66666, 0, QString(), -1, 66666, "Container",
                 -1}};
        }) << false;
        // not one of the edits read without their JSON: replayed through it
        QTest::newRow("update named by references") << ReferenceEdits([](Sample &s) {
            // The JSON of a reference holds just an id and a class. Read as the state of a note it
            // lacks all other members, which then take their defaults, so the document does
            // change.
            const int id = idOf(s.notes[1]);
            return QVector<E>{{OpUpdate, QString(), 0, id, id, "Note", -1, id, "Note", -1}};
        }) << true;
    }
    void referenceRecordsReplayAsTheirJson()
    {
        QFETCH(ReferenceEdits, edits);
        QFETCH(bool, changes);
        QJsonObject documents[2];
        QStringList heard[2];
        int ids[2] = {0, 0};
        // The first pass hands over the references as JSON, the second as ids and classes. Both
        // must have the effect the row announces, and the same notifications.
        for (int read = 0; read < 2; ++read) {
            ids[read] = nextId();
            Sample s;
            const QJsonObject before = snapshot();
            QStringList &log = heard[read];
            s.util.setListener([&log](NewDocumentElement *e, OperationType t) {
                log << QString("%1 %2").arg(e->typeName()).arg(int(t));
            });
            for (const ReferenceEdit &e : edits(s)) {
                if (read)
                    s.util.traceAndApplyReferences(e.type, e.key, e.parent, 0, e.oid, e.idA, e.classA, e.indexA, e.idB,
                                                   e.classB, e.indexB);
                else
                    s.util.traceAndApply(e.type, e.key, e.parent, 0, e.oid,
                                         com::vorlen::doc::referenceJsonOf(e.idA, e.classA), e.indexA,
                                         com::vorlen::doc::referenceJsonOf(e.idB, e.classB), e.indexB);
            }
            s.util.setListener(nullptr);
            documents[read] = snapshot();
            // Checked in each pass, because two passes that wrongly skip an edit would still agree
            // with each other.
            QCOMPARE(documents[read] != before, changes);
        }
        QCOMPARE(heard[1], heard[0]);
        QCOMPARE(documents[1], renumbered(documents[0], ids[0], ids[1]).toObject());
    }

    // Records that name what is not there, or what a box cannot take, change nothing.
    void damagedRecordsAreSkipped_data()
    {
        QTest::addColumn<Change>("replay");
        using R = Change;
        // Gives both sides the same index and leaves out the older parent. The rows capture this
        // helper by value: they run after this function has returned, when a reference to it would
        // dangle.
        auto apply = [](Sample &s, OperationType t, const QString &key, int parent, int oid, QJsonValue a,
                        QJsonValue b, int index = 0) {
            s.util.traceAndApply(t, key, parent, 0, oid, a, index, b, index);
        };
        // The root is the document itself and no record may replace or delete it, even one that
        // names it correctly by id and class.
        QTest::newRow("root replayed") << R([=](Sample &s) {
            const QJsonObject root{{"oid", idOf(s.root)}, {"type", "SingleDoc"}};
            apply(s, OpUpdate, "", 0, idOf(s.root), QJsonValue(), root);
            apply(s, OpDelete, "", 0, idOf(s.root), root, QJsonValue());
        });
        // The style element belongs firmly to the root, so it can be neither deleted nor given a
        // second one beside it.
        QTest::newRow("style element created or deleted") << R([=](Sample &s) {
            const int id = idOf(s.root->props());
            apply(s, OpDelete, "", 0, id, QJsonObject{{"oid", id}, {"type", "SingleDocProps"}}, QJsonValue());
            apply(s, OpCreate, "", idOf(s.root), 77777, QJsonValue(),
                  QJsonObject{{"oid", 77777}, {"pid", idOf(s.root)}, {"type", "SingleDocProps"}});
        });
        // The sample's picture is written with the class name Shape; Picture names no class a
        // record can create.
        QTest::newRow("unknown class") << R([=](Sample &s) {
            apply(s, OpCreate, "", idOf(s.root), 77777, QJsonValue(),
                  QJsonObject{{"oid", 77777}, {"pid", idOf(s.root)}, {"type", "Picture"}});
        });
        QTest::newRow("creation in a holder that is not there") << R([=](Sample &s) {
            apply(s, OpCreate, "", 0, 77777, QJsonValue(),
                  QJsonObject{{"oid", 77777}, {"pid", 66666}, {"type", "Note"}});
        });
        // The holder exists this time, but a note has no list that could take a container, so
        // finding the holder is not enough.
        QTest::newRow("creation in a holder without such a list") << R([=](Sample &s) {
            apply(s, OpCreate, "", 0, 77777, QJsonValue(),
                  QJsonObject{{"oid", 77777}, {"pid", idOf(s.notes[0])}, {"type", "Container"}});
        });
        // A placement cannot do without its note, nor a paint order entry without its placement.
        // The first record names a note that is not there, the second has null for its target.
        QTest::newRow("placement of a note that is not there") << R([=](Sample &s) {
            apply(s, OpCreate, "", 0, 77777, QJsonValue(),
                  QJsonObject{{"oid", 77777},
                              {"pid", idOf(s.root)},
                              {"type", "NoteRef"},
                              {"note", QJsonObject{{"oid", 66666}, {"type", "ref-Note"}}}});
            apply(s, OpCreate, "", 0, 77778, QJsonValue(),
                  QJsonObject{{"oid", 77778}, {"pid", idOf(s.root)}, {"type", "ZOrderRef"}, {"geRef", QJsonValue()}});
        });
        // The record is complete and correct except that its id is in use. Creating from it would
        // give two elements under one id.
        QTest::newRow("creation of an element that is there") << R([=](Sample &s) {
            QJsonObject json = jsonOf(s.notes[1]);
            apply(s, OpCreate, "", 0, idOf(s.notes[1]), QJsonValue(), json, 0);
        });
        QTest::newRow("deletion of what is not there") << R([=](Sample &s) {
            apply(s, OpDelete, "", 0, 66666, QJsonObject{{"oid", 66666}, {"type", "Note"}}, QJsonValue());
        });
        // The id leads to a note while the record says Shape, so the class has to be compared
        // before anything is deleted.
        QTest::newRow("deletion naming another class") << R([=](Sample &s) {
            const int id = idOf(s.notes[1]);
            apply(s, OpDelete, "", 0, id, QJsonObject{{"oid", id}, {"type", "Shape"}}, QJsonValue());
        });
        QTest::newRow("update of what is not there") << R([=](Sample &s) {
            apply(s, OpUpdate, "", 0, 66666, QJsonValue(), QJsonObject{{"oid", 66666}, {"type", "Note"}});
        });
        QTest::newRow("update naming another class") << R([=](Sample &s) {
            const int id = idOf(s.notes[1]);
            apply(s, OpUpdate, "", 0, id, QJsonValue(), QJsonObject{{"oid", id}, {"type", "Shape"}});
        });
        QTest::newRow("list edits of what is not there") << R([=](Sample &s) {
            const int group = idOf(s.group);
            const QJsonObject ghost{{"oid", 66666}, {"type", "NoteRef"}};
            apply(s, OpAdd, "memberList", group, 66666, QJsonValue(), ghost);
            apply(s, OpRemove, "memberList", group, 66666, ghost, QJsonValue());
            apply(s, OpMove, "memberList", group, 66666, ghost, ghost, 0);
            // Now the element is real and the holder or the list is not, the reverse of the three
            // records before.
            const QJsonObject member{{"oid", idOf(s.noteRefs[3])}, {"type", "NoteRef"}};
            apply(s, OpAdd, "memberList", 66666, idOf(s.noteRefs[3]), QJsonValue(), member);
            apply(s, OpAdd, "noSuchList", group, idOf(s.noteRefs[3]), QJsonValue(), member);
        });
        QTest::newRow("list edits a box cannot take") << R([=](Sample &s) {
            // A content in a placement list, an owned element into a second owner list, a
            // removal of an owned element that its list does not hold.
            const QJsonObject note{{"oid", idOf(s.notes[3])}, {"type", "Note"}};
            // The first three records offer a note to a list of placements, to the list that
            // already owns it, and to the list of shapes as a move. The last asks the list of
            // notes to give up a shape it does not hold.
            apply(s, OpAdd, "memberList", idOf(s.group), idOf(s.notes[3]), QJsonValue(), note);
            apply(s, OpAdd, "noteList", idOf(s.root), idOf(s.notes[3]), QJsonValue(), note);
            apply(s, OpMove, "shapeList", idOf(s.root), idOf(s.notes[3]), note, note, 0);
            const QJsonObject shape{{"oid", idOf(s.picture)}, {"type", "Shape"}};
            apply(s, OpRemove, "noteList", idOf(s.root), idOf(s.picture), shape, QJsonValue());
        });
        QTest::newRow("references to what is not there or does not fit") << R([=](Sample &s) {
            const int placement = idOf(s.picturePlacement);
            apply(s, OpSetReference, "container", placement, 66666, QJsonValue(),
                  QJsonObject{{"oid", 66666}, {"type", "Container"}});
            apply(s, OpSetReference, "container", placement, idOf(s.notes[0]), QJsonValue(),
                  QJsonObject{{"oid", idOf(s.notes[0])}, {"type", "Note"}});
            apply(s, OpSetReference, "container", 66666, idOf(s.box), QJsonValue(),
                  QJsonObject{{"oid", idOf(s.box)}, {"type", "Container"}});
            // A dependent reference is never emptied.
            apply(s, OpSetReference, "shape", placement, 0, QJsonValue(), QJsonObject{{"oid", 0}});
        });
        // The number stands for none of the operation types, so the replay has to pass over a kind
        // it does not know.
        QTest::newRow("operation of no kind") << R([=](Sample &s) {
            apply(s, OperationType(42), "", 0, idOf(s.notes[0]), QJsonValue(), jsonOf(s.notes[0]));
        });
    }
    void damagedRecordsAreSkipped()
    {
        QFETCH(Change, replay);
        Sample s;
        const QJsonObject before = snapshot();
        // The caller owns the returned vector, hence the delete after its size has been taken,
        // here and after the replay.
        const QVector<int> *ids = s.util.context->ids();
        const int registered = ids->size();
        delete ids;
        replay(s);
        QCOMPARE(snapshot(), before);
        ids = s.util.context->ids();
        // The JSON alone would not show an element that was registered and then not placed
        // anywhere; the number of known ids does.
        QCOMPARE(ids->size(), registered);
        delete ids;
    }
};

// Runs the tests on a QCoreApplication, without a window system. The moc output is included after
// the class because a class with Q_OBJECT is defined in this source file itself.
QTEST_GUILESS_MAIN(TestDraftUndo)
#include "tst_draftundo.moc"
