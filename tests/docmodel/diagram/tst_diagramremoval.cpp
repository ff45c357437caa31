// Removing one element removes what depends on it: the relation graph of the diagram.
#include <QtTest>

#include "diagramtest.h"

using namespace diagramtest;

namespace {

// Removes e plainly or with recording.
void removeElement(NewDocumentElement *e, bool recorded)
{
    // Both paths must leave the same graph behind. Tests that fetch "recorded" run the same checks
    // after either call, so a dependant handled in only one of the two paths fails in one row
    // only.
    if (recorded)
        e->modifyRemoveOnce();
    else
        e->removeOnce();
}

// Lists the painted elements in paint order. Comparing the result with an exact list catches a
// leftover entry, a missing one and a changed order at once.
QList<GraphicElement *> painted(SingleDoc *root)
{
    QList<GraphicElement *> out;
    for (ZOrderRef *z : root->zOrderRefList()->list())
        out << z->geRef();
    return out;
}

} // namespace

// Each test builds its own small document, removes one element and checks both what went and what
// stayed. A QPointer turns null when its object is destroyed, so a check such as !sr1 proves
// deletion and not just absence from a list. No event loop runs between the removal and the
// checks, so the deletion has to be finished when the call returns.
class TestDiagramRemoval : public QObject {
    Q_OBJECT

private slots:
    // QtTest looks for this name and runs the test functions once for each row of the global
    // table, "plain" and then "recorded". The two tests at the end that don't fetch the value just
    // repeat the same work.
    void initTestCase_data()
    {
        QTest::addColumn<bool>("recorded");
        QTest::newRow("plain") << false;
        QTest::newRow("recorded") << true;
    }

    void shapeTakesItsPlacementsAndLinks()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        NoteRef *nr = d.noteRef(n);
        Shape *s = d.shape();
        QPointer<ShapeRef> sr1 = d.shapeRef(s);
        QPointer<ShapeRef> sr2 = d.shapeRef(s);
        QPointer<Link> l = d.link(s, n);
        QPointer<LinkRef> lr1 = d.linkRef(l, sr1, nr);
        // The same link is placed a second time, drawn from the note to the shape, so that nr has
        // one drawn link coming in (lr1) and one going out (lr2).
        QPointer<LinkRef> lr2 = d.linkRef(l, nr, sr2);
        // Five painted elements: nr, sr1, sr2, lr1 and lr2. The link and the two contents have no
        // paint entry of their own.
        QCOMPARE(d.root->zOrderRefList()->count(), 5);
        // Contents count links and placements count drawn links: n has one incoming link although
        // that link is drawn twice.
        QCOMPARE(n->inDeList()->count(), 1);
        QCOMPARE(nr->inGeList()->count(), 1);
        QCOMPARE(nr->outGeList()->count(), 1);

        removeElement(s, recorded);

        QVERIFY(!sr1 && !sr2 && !l && !lr1 && !lr2);
        QCOMPARE(d.root->shapeList()->count(), 0);
        QCOMPARE(d.root->shapeRefList()->count(), 0);
        QCOMPARE(d.root->linkList()->count(), 0);
        QCOMPARE(d.root->linkRefList()->count(), 0);
        // Of the five entries only the note's placement is left.
        QCOMPARE(painted(d.root), QList<GraphicElement *>{nr});
        // The other end stays, with shorter link lists.
        QCOMPARE(d.root->noteList()->count(), 1);
        // n and nr survive, so their lists must let go of the destroyed links; an entry left here
        // would point to a deleted object.
        QCOMPARE(n->inDeList()->count(), 0);
        QCOMPARE(nr->inGeList()->count(), 0);
        QCOMPARE(nr->outGeList()->count(), 0);
        QCOMPARE(n->noteRefList()->count(), 1);
    }

    // The two links run in opposite directions and use different placements of the note, so the
    // surviving shape has to be cleaned up on both its incoming and its outgoing side.
    void noteWithTwoPlacementsLinkedToAThird()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        QPointer<NoteRef> a = d.noteRef(n);
        QPointer<NoteRef> b = d.noteRef(n);
        Shape *s = d.shape();
        ShapeRef *third = d.shapeRef(s);
        QPointer<Link> l1 = d.link(n, s);
        QPointer<Link> l2 = d.link(s, n);
        QPointer<LinkRef> lr1 = d.linkRef(l1, a, third);
        QPointer<LinkRef> lr2 = d.linkRef(l2, third, b);
        // Watches the note itself. The plain pointer n dangles after the removal and must not be
        // read again.
        QPointer<Note> note = n;

        removeElement(n, recorded);

        QVERIFY(!note && !a && !b && !l1 && !l2 && !lr1 && !lr2);
        QCOMPARE(painted(d.root), QList<GraphicElement *>{third});
        QCOMPARE(third->inGeList()->count(), 0);
        QCOMPARE(third->outGeList()->count(), 0);
        QCOMPARE(s->inDeList()->count(), 0);
        QCOMPARE(s->outDeList()->count(), 0);
    }

    void placementLeavesItsContent()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        NoteRef *keep1 = d.noteRef(n);
        QPointer<NoteRef> gone = d.noteRef(n);
        NoteRef *keep2 = d.noteRef(n);
        // The link joins the note to itself, but its drawing needs both placements: losing "gone"
        // ends lr although keep1 stays.
        QPointer<LinkRef> lr = d.linkRef(d.link(n, n), keep1, gone);
        // From here on the placement is also referred to by the root's edit pointer, the selection
        // and a group. None of these owes its existence to it, so each must drop the reference and
        // live on.
        d.root->setEditingNoteRef(gone);
        d.root->appendToSelectedRefList(gone);
        auto *g = d.attached(new Group());
        d.root->appendToGroupList(g);
        g->appendToMemberList(gone);
        g->appendToMemberList(keep2);

        removeElement(gone, recorded);

        QVERIFY(!gone && !lr);
        QCOMPARE(d.root->noteList()->count(), 1);
        // The removed placement stood in the middle: keep1, gone, keep2 becomes keep1, keep2.
        QCOMPARE(itemsOf(n->noteRefList()), (QList<NewDeOwner *>{keep1, keep2}));
        // The other entries keep their order.
        QCOMPARE(painted(d.root), (QList<GraphicElement *>{keep1, keep2}));
        QVERIFY(!d.root->editingNoteRef());
        QCOMPARE(d.root->selectedRefList()->count(), 0);
        QCOMPARE(itemsOf(g->memberList()), QList<NewDeOwner *>{keep2});
        // The link stays without its placement.
        QCOMPARE(d.root->linkList()->count(), 1);
        QCOMPARE(d.root->linkList()->at(0)->linkRefList()->count(), 0);
        // lr started at keep1, so the end that stays must forget it as well.
        QCOMPARE(keep1->outGeList()->count(), 0);
    }

    // The removal has to travel two steps: the placement takes the drawn link that starts at it,
    // and that link takes its annotations. The annotated placements c1 and c2 stay and lose their
    // pointer to the link.
    void endNodeTakesTheAnnotations()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        QPointer<NoteRef> from = d.noteRef(n);
        NoteRef *to = d.noteRef(n);
        NoteRef *c1 = d.noteRef(n);
        NoteRef *c2 = d.noteRef(n);
        QPointer<LinkRef> lr = d.linkRef(d.link(n, n), from, to);
        QPointer<Annotation> a1 = d.annotate(lr, c1);
        QPointer<Annotation> a2 = d.annotate(lr, c2);
        // Makes sure the back pointer was set in the first place; otherwise the null checks after
        // the removal would prove nothing.
        QCOMPARE(c1->linkToAnnotation(), lr.data());

        removeElement(from, recorded);

        QVERIFY(!lr && !a1 && !a2);
        QVERIFY(!c1->linkToAnnotation());
        QVERIFY(!c2->linkToAnnotation());
        // Four placements less the removed one: to, c1 and c2.
        QCOMPARE(d.root->noteRefList()->count(), 3);
    }

    // The opposite direction of the previous case: removing an annotated placement ends its own
    // annotation, while the drawn link and the annotation on c2 stay.
    void annotationNodeTakesOnlyItsAnnotation()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        NoteRef *from = d.noteRef(n);
        NoteRef *to = d.noteRef(n);
        QPointer<NoteRef> c1 = d.noteRef(n);
        NoteRef *c2 = d.noteRef(n);
        QPointer<LinkRef> lr = d.linkRef(d.link(n, n), from, to);
        QPointer<Annotation> a1 = d.annotate(lr, c1);
        Annotation *a2 = d.annotate(lr, c2);

        removeElement(c1, recorded);

        QVERIFY(!c1 && !a1);
        QVERIFY(lr);
        QCOMPARE(itemsOf(lr->annotationList()), QList<NewDeOwner *>{a2});
        QCOMPARE(c2->linkToAnnotation(), lr.data());
    }

    void noteRefTakesItsContainers()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        QPointer<NoteRef> holder = d.noteRef(n);
        NoteRef *inside1 = d.noteRef(n);
        NoteRef *inside2 = d.noteRef(n);
        QPointer<Container> box1 = d.attached(new Container());
        QPointer<Container> box2 = d.attached(new Container());
        holder->appendToIncContainerList(box1);
        holder->appendToIncContainerList(box2);
        // The relation is held at both ends, node in the box and container in the placement, so
        // the setup sets both. When the holder takes its boxes along, the pointer in the placement
        // inside must be cleared.
        box1->setNode(inside1);
        inside1->setContainer(box1);
        box2->setNode(inside2);
        inside2->setContainer(box2);

        removeElement(holder, recorded);

        QVERIFY(!holder && !box1 && !box2);
        QVERIFY(!inside1->container());
        QVERIFY(!inside2->container());
        QCOMPARE(d.root->noteRefList()->count(), 2);
    }

    void containerNodeRemovedLeavesAnEmptyBox()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        NoteRef *holder = d.noteRef(n);
        QPointer<NoteRef> inside = d.noteRef(n);
        auto *box = d.attached(new Container());
        holder->appendToIncContainerList(box);
        box->setNode(inside);
        inside->setContainer(box);

        removeElement(inside, recorded);

        QVERIFY(!inside);
        // The box belongs to its holder and not to the placement shown in it, so it stays in the
        // holder's list with a null node.
        QVERIFY(!box->node());
        QCOMPARE(holder->incContainerList()->count(), 1);
    }

    void groupOutlivesItsMembers()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        NoteRef *member = d.noteRef(n);
        auto *g = d.attached(new Group());
        d.root->appendToGroupList(g);
        g->appendToMemberList(member);

        removeElement(member, recorded);

        QCOMPARE(g->memberList()->count(), 0);
        QCOMPARE(d.root->groupList()->count(), 1);
        // Removing the group leaves its members.
        NoteRef *other = d.noteRef(n);
        // The group emptied above is used again, which also shows that it still works after losing
        // its member.
        g->appendToMemberList(other);
        removeElement(g, recorded);
        QCOMPARE(d.root->groupList()->count(), 0);
        QCOMPARE(d.root->noteRefList()->count(), 1);
    }

    // The link hangs on the note as outgoing and as incoming, and its drawing has r at both ends.
    // The removal therefore meets each of them by two routes and must delete it only once.
    void linkFromAContentToItselfIsRemovedOnce()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        QPointer<Link> l = d.link(n, n);
        NoteRef *r = d.noteRef(n);
        QPointer<LinkRef> lr = d.linkRef(l, r, r);
        Note *other = d.note();

        removeElement(n, recorded);

        QVERIFY(!l && !lr);
        QCOMPARE(itemsOf(d.root->noteList()), QList<NewDeOwner *>{other});
        // Zero entries means that both r and lr left the paint order.
        QCOMPARE(d.root->zOrderRefList()->count(), 0);
    }

    // Three steps in a row: the placement takes the topic that shows it, and the topic takes its
    // entries in both folders. The folders and the topic of the other placement stay.
    void placementTakesItsTopicsAndTheirEntries()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        Note *n = d.note();
        QPointer<NoteRef> shown = d.noteRef(n);
        NoteRef *other = d.noteRef(n);
        QPointer<Topic> t = d.attached(new Topic());
        t->setGeRef(shown);
        d.root->appendToTopicList(t);
        auto *t2 = d.attached(new Topic());
        t2->setGeRef(other);
        d.root->appendToTopicList(t2);
        auto *top = d.attached(new TopicFolder());
        auto *sub = d.attached(new TopicFolder());
        d.root->appendToTopicFolderList(top);
        d.root->appendToTopicFolderList(sub);
        // Takes an AbstractTopic because an entry can show a topic or, as in the next test, a
        // folder.
        auto entry = [&](TopicFolder *f, AbstractTopic *what) {
            auto *e = d.attached(new TopicRef());
            e->setTopic(what);
            f->appendToSubTopicList(e);
            return e;
        };
        QPointer<TopicRef> e1 = entry(top, t);
        TopicRef *e2 = entry(top, t2);
        QPointer<TopicRef> e3 = entry(sub, t);

        removeElement(shown, recorded);

        QVERIFY(!shown && !t && !e1 && !e3);
        QCOMPARE(itemsOf(d.root->topicList()), QList<NewDeOwner *>{t2});
        QCOMPARE(itemsOf(top->subTopicList()), QList<NewDeOwner *>{e2});
        QCOMPARE(sub->subTopicList()->count(), 0);
    }

    // The inner folder is tied in three ways: an entry in the outer folder shows it, it holds an
    // entry of its own, and the root names it as root topic. Both entries go and the root topic
    // becomes null.
    void folderTakesItsEntriesAndTheRootTopic()
    {
        QFETCH_GLOBAL(bool, recorded);
        Doc d;
        auto *t = d.attached(new Topic());
        d.root->appendToTopicList(t);
        auto *outer = d.attached(new TopicFolder());
        QPointer<TopicFolder> inner = d.attached(new TopicFolder());
        d.root->appendToTopicFolderList(outer);
        d.root->appendToTopicFolderList(inner);
        auto entry = [&](TopicFolder *f, AbstractTopic *what) {
            auto *e = d.attached(new TopicRef());
            e->setTopic(what);
            f->appendToSubTopicList(e);
            return e;
        };
        QPointer<TopicRef> toInner = entry(outer, inner);
        QPointer<TopicRef> toTopic = entry(inner, t);
        d.root->setRootTopic(inner);

        removeElement(inner, recorded);

        QVERIFY(!inner && !toInner && !toTopic);
        QVERIFY(!d.root->rootTopic());
        QCOMPARE(outer->subTopicList()->count(), 0);
        // The topic its entry showed stays.
        QCOMPARE(itemsOf(d.root->topicList()), QList<NewDeOwner *>{t});
    }

    // Clearing the placement list removes every placement with what depends on it, unrecorded.
    void clearingNoteRefsRecordsNothing()
    {
        Doc d;
        Note *n = d.note();
        NoteRef *a = d.noteRef(n);
        NoteRef *b = d.noteRef(n);
        d.linkRef(d.link(n, n), a, b);
        // Drops what the setup recorded, so that the final check on the operations concerns the
        // clearing alone.
        d.util.discardTransaction();

        d.root->clearNoteRefList();

        QCOMPARE(d.root->noteRefList()->count(), 0);
        QCOMPARE(d.root->zOrderRefList()->count(), 0);
        QCOMPARE(d.root->linkRefList()->count(), 0);
        QCOMPARE(n->noteRefList()->count(), 0);
        // The link joins contents, not placements, so only its drawing goes.
        QCOMPARE(d.root->linkList()->count(), 1);
        QVERIFY(d.operations().isEmpty());
    }

    // The recorded removal of a placement is one delete operation for its whole tree of
    // dependants, told to the listener first.
    void recordedRemovalIsOneDeleteOfTheTop()
    {
        Doc d;
        Note *n = d.note();
        NoteRef *r = d.noteRef(n);
        // The id has to be read now, since r is destroyed by the removal and the recorded
        // operation is found by this id.
        const int id = d.util.context->idOf(r);
        d.util.discardTransaction();
        QList<QString> heard;
        d.util.listener = [&](NewDocumentElement *e, OperationType t) {
            if (t == com::vorlen::doc::OpDelete)
                heard << e->typeName();
        };

        r->modifyRemoveOnce();

        // The order matters: the listener hears of the placement before its dependants, such as
        // its paint entry.
        QCOMPARE(heard.first(), QString("NoteRef"));
        QVERIFY(heard.contains("ZOrderRef"));
        QList<Operation *> ops = d.operations();
        bool deleted = false;
        for (Operation *o : ops) {
            if (o->type == com::vorlen::doc::OpDelete && o->oid == id) {
                deleted = true;
                // The operation carries the removed element as JSON, which can still be read
                // although the element itself is gone.
                QCOMPARE(o->oldJson().toObject()["type"].toString(), QString("NoteRef"));
            }
        }
        QVERIFY(deleted);
        // The listener refers to the local list "heard", which is destroyed before d because it
        // was declared later. Without this reset, a delete reported while d is torn down would
        // write to a dead list.
        d.util.listener = nullptr;
    }
};

QTEST_MAIN(TestDiagramRemoval)
#include "tst_diagramremoval.moc"
