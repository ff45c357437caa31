// Splitting a link where it was double-clicked (a connection point and two links through it, with
// the old link's direction and layer, the old link gone with all its placements) and splitting the
// selected note at a separator asked for (one note per piece, empty pieces kept, stacked 10 apart
// around the old top and selected; the old placement gone, and its note when nothing else shows it).
#include "editing/split.h"
#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/ui/helpers.h"
#include "canvas/geometry/selection.h"
#include "editingtest.h"

#include <QtTest>

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::framework::OnSplitNoteAction;

namespace {

// The dynamic cast turns a null pointer or an element that is not a note into "?", so a wrong end
// of a link shows up as a text mismatch instead of a crash.
QString textOf(const GraphicElement *e)
{
    auto *n = dynamic_cast<const NoteRef *>(e);
    return n && n->note() ? n->note()->text() : "?";
}

// The selected notes as "text@left,top", in selection order, with their gaps.
QString selectedStack(Canvas &c)
{
    // The gap is this top minus the previous top and height, so it does not depend on how tall the
    // font makes a note: tops 255 and 285 with height 20 give "gap 10". The first entry has no
    // gap. The static cast requires that only notes are selected.
    QStringList out;
    const Rect *previous = nullptr;
    for (GraphicElement *e : c.root->selectedRefList()->list()) {
        const Rect *b = static_cast<NoteRef *>(e)->bound();
        QString item = QString("%1@%2").arg(textOf(e)).arg(b->left);
        if (previous)
            item += QString(" gap %1").arg(b->top - previous->top - previous->height);
        out << item;
        previous = b;
    }
    return out.join(" | ");
}

} // namespace

// Both modules are driven through their events, as in the application. The separator dialog is
// replaced by a hook that reads the answer a test stored beforehand and counts the questions in a
// shared counter, so a test sets its answer before it fires the split action.
class TestSplit : public QObject {
    Q_OBJECT
    QString answer;
    // Reset before each test function and data row, so a test compares it with the questions of
    // its own action alone.
    int asked = 0;

private slots:
    void initTestCase()
    {
        registerSplitLink();
        registerSplitNote();
        com::vorlen::pinwell::AppStart::fire();
        // An invalid QVariant stands for a cancelled dialog. A null answer gives that, while an
        // empty but not null one is passed on as text the user confirmed.
        setDialogAnswerHook([this](const DialogRequest &r) -> QVariant {
            if (r.kind != DialogRequest::InputText)
                return QVariant();
            ++asked;
            // A request with another title, label or default value is counted but treated as
            // cancelled, so a changed dialog makes the splitting tests fail.
            if (r.title != "请输入分隔符" || r.text != "分隔符" || r.value != ",")
                return QVariant();
            return answer.isNull() ? QVariant() : QVariant(answer);
        });
    }
    // The hook captures this object, so it has to be removed before the object is destroyed.
    void cleanupTestCase() { setDialogAnswerHook({}); }
    void init() { asked = 0; }

    void splitLink_data()
    {
        QTest::addColumn<bool>("direction");
        QTest::addColumn<int>("layer");
        QTest::addColumn<int>("edgeWidth");
        QTest::addColumn<QString>("pointBound");
        // The click at (50.4, 5.4) becomes (50, 5), and the corner lies one edge width up and left
        // of it, at (48, 3). Five edge widths are only 10, so the minimum side of 20 applies.
        QTest::newRow("undirected, first layer") << false << 0 << 2 << "48,3,20,20";
        // Here five edge widths are 30, above the minimum, and the corner is (50 - 6, 5 - 6) =
        // (44, -1).
        QTest::newRow("directed, second layer") << true << 1 << 6 << "44,-1,30,30";
    }
    void splitLink()
    {
        QFETCH(bool, direction);
        QFETCH(int, layer);
        QFETCH(int, edgeWidth);
        QFETCH(QString, pointBound);
        Canvas c;
        c.root->props()->setEdgeWidth(edgeWidth);
        setView(100, 0, 0);
        c.layer(4);
        c.layer(6);
        NoteRef *a = c.noteAt(0, 0, 10, 10, "a");
        NoteRef *b = c.noteAt(100, 0, 10, 10, "b");
        LinkRef *split = c.join(a, b, layer);
        split->link()->setDirection(direction);
        // A second placement of the same link between the same notes. Only the first is handed to
        // the split, but both must go.
        LinkRef *other = c.linkRef(split->link(), a, b);
        registerElementsOf(c);
        const int steps = c.util.undoList.size();
        const int links = c.root->linkList()->count();
        OnSplitLink::fire(nullptr, 50.4, 5.4, split);
        QCOMPARE(c.util.undoList.size(), steps + 1);
        // The old link went with both of its placements.
        QVERIFY(!c.root->linkRefList()->list().contains(split));
        QVERIFY(!c.root->linkRefList()->list().contains(other));
        // One link is removed and two are added, which leaves one more than before.
        QCOMPARE(c.root->linkList()->count(), links + 1);
        NoteRef *point = c.root->noteRefList()->list().last();
        QCOMPARE(textOf(point), QString("连接点"));
        QVERIFY(point->connector());
        QCOMPARE(point->outline(), 3);
        QCOMPARE(rectText(point->bound()), pointBound);
        QCOMPARE(c.root->linkRefList()->count(), 2);
        QStringList made;
        // Each new link is checked against the lists that point back to it: the placements of its
        // link, the outgoing list of its start and the incoming list of its end. A missing entry
        // would leave the drawing inconsistent although the link itself looks right.
        for (LinkRef *r : c.root->linkRefList()->list()) {
            made << QString("%1>%2 %3 %4").arg(textOf(r->fromNoteRef()), textOf(r->toNoteRef())).arg(r->link()->direction()).arg(r->link()->layer());
            QCOMPARE(r->link()->fromNote(), static_cast<PdeNode *>(static_cast<NoteRef *>(r->fromNoteRef())->note()));
            QVERIFY(r->link()->linkRefList()->list().contains(r));
            QVERIFY(r->fromNoteRef()->outGeList()->list().contains(r));
            QVERIFY(r->toNoteRef()->inGeList()->list().contains(r));
        }
        const QString d = QString::number(direction);
        const QString l = QString::number(layer);
        QCOMPARE(made, QStringList({"a>连接点 " + d + " " + l, "连接点>b " + d + " " + l}));
        // point, first and second link on top of the paint order
        const QVector<ZOrderRef *> order = c.root->zOrderRefList()->list();
        // Third from the top, which leaves the two links above the point.
        QCOMPARE(order.at(order.size() - 3)->geRef(), point);
        // one undo brings the old link back whole
        c.util.undo();
        // Two equal entries are expected, because the undo has to restore both placements with
        // their direction and layer. The note count of 2 below shows that the connection point is
        // gone again.
        QStringList restored;
        for (LinkRef *r : c.root->linkRefList()->list())
            restored << QString("%1>%2 %3 %4").arg(textOf(r->fromNoteRef()), textOf(r->toNoteRef())).arg(r->link()->direction()).arg(r->link()->layer());
        QCOMPARE(restored, QStringList({"a>b " + d + " " + l, "a>b " + d + " " + l}));
        QCOMPARE(c.root->noteRefList()->count(), 2);
    }

    void splitNote_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("pieces");
        QTest::newRow("three words") << "a,b,c" << "," << QStringList({"a", "b", "c"});
        QTest::newRow("empty piece kept") << "a,,b" << "," << QStringList({"a", "", "b"});
        // A separator that does not occur still replaces the note by a single new one and costs an
        // undo step.
        QTest::newRow("separator not in the text") << "a b" << "," << QStringList({"a b"});
        // The answer holds a backslash and the letter n, two characters, as a user would type them
        // in the one-line dialog. They have to match a real line feed in the text.
        QTest::newRow("line feed typed as \\n") << "one\ntwo" << "\\n" << QStringList({"one", "two"});
        QTest::newRow("case counts") << "aXbxc" << "x" << QStringList({"aXb", "c"});
        // The first piece must be "Hello" without a trailing carriage return, which a plain split
        // at the line feed would leave behind.
        QTest::newRow("a CR LF is one line feed") << "Hello\r\nWorld\nagain" << "\\n" << QStringList({"Hello", "World", "again"});
        // The semicolon and the line break count only together: the split falls after "a", while
        // the semicolon in "b;c" stays.
        QTest::newRow("a separator ending in a line feed") << "a;\r\nb;c" << ";\\n" << QStringList({"a", "b;c"});
        // The line break rule applies to the separator too, so a typed CR LF matches like a typed
        // line feed.
        QTest::newRow("a separator of CR LF") << "a\r\nb" << "\\r\\n" << QStringList({"a", "b"});
    }
    void splitNote()
    {
        QFETCH(QString, text);
        QFETCH(QString, separator);
        QFETCH(QStringList, pieces);
        Canvas c;
        NoteRef *n = c.noteAt(40, 300, 120, 30, text);
        // A style of its own with font size 15 shows that the pieces take their style from the
        // split note.
        n->setUseDefaultStyle(false);
        n->setFontSize(15);
        // Kept now because the placement is gone after the split. Afterwards the pointer is only
        // looked up in the note list and not dereferenced.
        Note *content = n->note();
        select(c, n);
        registerElementsOf(c);
        const int steps = c.util.undoList.size();
        answer = separator;
        OnSplitNoteAction::fire(nullptr);
        QCOMPARE(asked, 1);
        QCOMPARE(c.util.undoList.size(), steps + 1);
        QVERIFY(!c.root->noteRefList()->list().contains(n));
        // nothing else showed the note, so it went too
        QVERIFY(!c.root->noteList()->list().contains(content));
        const QVector<GraphicElement *> made = c.root->selectedRefList()->list();
        QCOMPARE(made.size(), pieces.size());
        QStringList texts;
        QStringList expected;
        qint64 total = 0;
        for (GraphicElement *e : made) {
            texts << textOf(e);
            QCOMPARE(static_cast<NoteRef *>(e)->fontSize(), 15);
            QVERIFY(e->selected());
            // The 10 is added for every piece, including the last, because the expected top below
            // is derived from that sum.
            total += static_cast<NoteRef *>(e)->bound()->height + 10;
        }
        QCOMPARE(texts, pieces);
        for (int i = 0; i < pieces.size(); ++i)
            expected << (i == 0 ? QString("%1@40").arg(pieces.at(i)) : QString("%1@40 gap 10").arg(pieces.at(i)));
        QCOMPARE(selectedStack(c), expected.join(" | "));
        // Three pieces of height 20 would give a total of 90 and a first top of 300 - 45 = 255.
        // The heights depend on the font, so the test sums the real ones.
        QCOMPARE(qint64(static_cast<NoteRef *>(made.first())->bound()->top), 300 - total / 2);
    }

    // The pieces are in no group, whatever the split note was.
    void piecesAreUngrouped()
    {
        // Sets up both sides of a grouping, the member list of the group and the flag on the note,
        // so that a flag copied to the pieces along with the style would be noticed.
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 100, 30, "x;y");
        auto *g = c.attached(new Group());
        c.root->appendToGroupList(g);
        g->appendToMemberList(n);
        n->setGrouped(true);
        select(c, n);
        registerElementsOf(c);
        answer = ";";
        OnSplitNoteAction::fire(nullptr);
        QCOMPARE(c.root->selectedRefList()->count(), 2);
        for (GraphicElement *e : c.root->selectedRefList()->list())
            QVERIFY(!static_cast<GeNode *>(e)->grouped());
    }

    // A note that another placement still shows stays, with that placement.
    void noteShownElsewhereStays()
    {
        Canvas c;
        NoteRef *n = c.noteAt(0, 0, 100, 30, "x;y");
        // Shares the note object with the first placement, so removing the split placement must
        // not remove the note itself.
        NoteRef *twin = c.noteRef(n->note());
        twin->setBound(new Rect(0, 200, 100, 30));
        select(c, n);
        registerElementsOf(c);
        answer = ";";
        OnSplitNoteAction::fire(nullptr);
        QVERIFY(c.root->noteList()->list().contains(twin->note()));
        QVERIFY(c.root->noteRefList()->list().contains(twin));
        QCOMPARE(c.root->selectedRefList()->count(), 2);
    }

    // Nothing but the question for a cancel or an empty answer; not even the question for a
    // selection other than exactly one note.
    void nothingToSplit_data()
    {
        QTest::addColumn<BuildDrawing>("build");
        QTest::addColumn<QString>("separator");
        QTest::addColumn<int>("questions");
        // Shared by the first two rows, which differ only in the answer: a null string cancels the
        // dialog, an empty one confirms it without text. Both ask once and change nothing.
        const BuildDrawing one = [](Canvas &c) { select(c, c.noteAt(0, 0, 50, 20, "a,b")); };
        QTest::newRow("cancelled") << one << QString() << 1;
        QTest::newRow("empty separator") << one << "" << 1;
        // The note exists but is not selected, so the action must not pick it up on its own.
        QTest::newRow("nothing selected") << BuildDrawing([](Canvas &c) { c.noteAt(0, 0, 50, 20, "a,b"); }) << "," << 0;
        QTest::newRow("two notes") << BuildDrawing([](Canvas &c) {
            select(c, c.noteAt(0, 0, 50, 20, "a,b"));
            select(c, c.noteAt(0, 50, 50, 20, "c,d"));
        }) << "," << 0;
        QTest::newRow("a shape") << BuildDrawing([](Canvas &c) { select(c, c.shapeAt(0, 0, 50, 20)); }) << "," << 0;
    }
    void nothingToSplit()
    {
        QFETCH(BuildDrawing, build);
        QFETCH(QString, separator);
        QFETCH(int, questions);
        Canvas c;
        build(c);
        registerElementsOf(c);
        // Counted after the drawing is built, so any difference comes from the action alone.
        const int steps = c.util.undoList.size();
        const int notes = c.root->noteRefList()->count();
        answer = separator;
        OnSplitNoteAction::fire(nullptr);
        QCOMPARE(asked, questions);
        QCOMPARE(c.util.undoList.size(), steps);
        QCOMPARE(c.root->noteRefList()->count(), notes);
    }
};

QTEST_MAIN(TestSplit)
#include "tst_split.moc"
