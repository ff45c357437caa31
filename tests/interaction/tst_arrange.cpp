// Stacking, aligning, distributing and equal sizes on the selected nodes, and the element sort
// they share; fitting to the content; merging notes. A command that applies is one undo step
// (undo takes it back), also when nothing moved; with fewer than two selected elements nothing
// is committed. Links in the selection move nothing, yet count in the divisor of the
// distributions. Far bounds neither overflow nor wrap. Notes given a width stop fitting their text.
#include "shell/events/arrangeevents.h"
#include "shell/events/docevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/geometry/elementgeometry.h"
#include "canvas/paint/notepainter.h"
#include "interaction/arrange.h"
#include "interaction/arrangetest.h"
#include "interaction/stacking.h"

using namespace arrangetest;

namespace {

// "A:0,0,10,10 B:..." into the scene, then "L:A-B ..." links.
void build(Scene &s, const QString &nodes, const QString &links)
{
    // Nodes are built before links, since a link names its two ends. Coordinates are split at
    // commas only, so a negative one such as -2147483600 parses whole.
    for (const QString &item : nodes.split(' ', Qt::SkipEmptyParts)) {
        const QStringList nameRect = item.split(':');
        const QStringList r = nameRect[1].split(',');
        // The first letter picks the kind: "S1" or "SA" becomes a shape, any other name a note. A
        // note in a row must therefore not have a name that begins with S.
        if (nameRect[0].startsWith('S'))
            s.addShape(nameRect[0], r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
        else
            s.addNote(nameRect[0], r[0].toInt(), r[1].toInt(), r[2].toInt(), r[3].toInt());
    }
    // The ends are split at '-', so a linked node's name cannot contain one: "L:A-C" is the link L
    // from A to C.
    for (const QString &item : links.split(' ', Qt::SkipEmptyParts)) {
        const QStringList nameEnds = item.split(':');
        const QStringList ends = nameEnds[1].split('-');
        s.addLink(nameEnds[0], ends[0], ends[1]);
    }
    s.done();
}

// Keeps the part before the colon, in the order of the text, so that bounds read back by these
// names line up with what boundsText() makes of the same nodes.
QStringList nodeNames(const QString &nodes)
{
    QStringList names;
    for (const QString &item : nodes.split(' ', Qt::SkipEmptyParts))
        names << item.section(':', 0, 0);
    return names;
}

// Brings the row's text to single spaces with no empty items, the form in which commands()
// compares it with the scene's bounds.
QString boundsText(const QString &nodes)
{
    QStringList out;
    for (const QString &item : nodes.split(' ', Qt::SkipEmptyParts))
        out << item;
    return out.join(' ');
}

// Runs a command by its short name through its event, as the rows and tests name it. The window
// passed is null, so a command under test has to work from the document's selection alone.
void fire(const QString &command)
{
    static const QMap<QString, void (*)(MainWindow *)> commands{
        {"stackLeft", &OnStackLeftAction::fire},
        {"stackRight", &OnStackRightAction::fire},
        {"stackCenter", &OnStackCenterAction::fire},
        {"alignLeft", &OnAlignLeftAction::fire},
        {"alignRight", &OnAlignRightAction::fire},
        {"alignTop", &OnAlignTopAction::fire},
        {"alignBottom", &OnAlignBottomAction::fire},
        {"alignHCenter", &OnAlignHorzCenterAction::fire},
        {"alignVCenter", &OnAlignVertCenterAction::fire},
        {"distH", &OnHorzDistArrangeAction::fire},
        {"distV", &OnVertDistArrangeAction::fire},
        {"distHCenter", &OnHorzCenterArrangeAction::fire},
        {"distVCenter", &OnVertCenterArrangeAction::fire},
        {"sameWidth", &OnMakeSameWidthAction::fire},
        {"sameHeight", &OnMakeSameHeightAction::fire},
        {"merge", &OnMergeAction::fire},
        {"fit", &OnFitToMinWidthAction::fire},
        {"split", &OnSplitAction::fire},
    };
    // value() gives a null function pointer for an unknown name, so the check has to come before
    // the call. QVERIFY2 returns from this helper only; the calling test goes on to its own checks
    // with the failure recorded.
    QVERIFY2(commands.contains(command), qPrintable(command));
    commands.value(command)(nullptr);
}

// Joined texts of the notes of the document, in note-list order.
QString noteTexts(SingleDoc *root)
{
    // The order is that of the note list, not the paint order or the selection, so a merged text
    // shows up at the place of the note that took it. '|' parts notes, while the texts merged into
    // one note are parted by "\r\n".
    QStringList texts;
    for (Note *n : root->noteList()->list())
        texts << n->text();
    return texts.join('|');
}

} // namespace

// Each test builds its own Scene, and the modules behind the commands are started once for all of
// them. The larger tests are tables: a _data function gives the rows and the function of the same
// name runs once per row.
class TestArrange : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerStackGraphicElement();
        registerGeneralOperationsElement();
        // Registering creates nothing yet: both module pointers are null until AppStart fires. The
        // registrations therefore have to come before the fire.
        QVERIFY(!stackGraphicElementModule && !generalOperationsElementModule);
        com::vorlen::pinwell::AppStart::fire();
        QVERIFY(stackGraphicElementModule && generalOperationsElementModule);
    }

    // A row is a scene, a selection, a command and the bounds after it. The order of the selection
    // counts where tops are equal. `expected` must list the nodes in the order of `nodes`, because
    // the bounds are read back by the names taken from there.
    void commands_data()
    {
        QTest::addColumn<QString>("nodes");
        QTest::addColumn<QString>("links");
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("expected");
        using L = QStringList;
        // stacking
        QTest::newRow("stack left: under the topmost, in the order of the tops")
            << "P:0,100,10,30 Q:5,50,10,20 R:7,200,10,10" << "" << L{"P", "Q", "R"} << "stackLeft"
            << "P:5,80,10,30 Q:5,50,10,20 R:5,120,10,10";
        // W is the anchor as the topmost, though N is selected first. Its right edge is 50, so N,
        // 20 wide, gets left 30; its top is W's bottom at 10 plus the gap of 10.
        QTest::newRow("stack right: right edges lined up")
            << "W:0,0,50,10 N:100,40,20,10" << "" << L{"N", "W"} << "stackRight" << "W:0,0,50,10 N:30,20,20,10";
        // (31 - 20) / 2 is 5 in whole numbers; the half is dropped.
        QTest::newRow("stack centre: 11 narrower moves 5")
            << "W:0,0,31,10 N:0,40,20,10" << "" << L{"W", "N"} << "stackCenter" << "W:0,0,31,10 N:5,20,20,10";
        // With equal tops the sort leaves the selection's order, so B stays. A goes to B's left
        // and to top 0 + 20 + 10 = 30.
        QTest::newRow("stack, equal tops: the first selected is the anchor")
            << "A:0,0,10,10 B:50,0,10,20" << "" << L{"B", "A"} << "stackLeft" << "A:50,30,10,10 B:50,0,10,20";
        // Two elements are selected, so the command applies and makes its undo step, but the one
        // node among them has nothing to be stacked under.
        QTest::newRow("stack a note and a link: no change")
            << "N:7,8,10,10 M:100,100,10,10" << "L:N-M" << L{"N", "L"} << "stackLeft" << "N:7,8,10,10 M:100,100,10,10";
        QTest::newRow("stack a shape with notes")
            << "S1:0,10,20,20 A:40,0,10,10" << "" << L{"S1", "A"} << "stackLeft" << "S1:40,20,20,20 A:40,0,10,10";
        // alignment
        QTest::newRow("align left") << "A:30,0,10,10 B:10,20,20,10 C:20,40,30,10" << "" << L{"A", "B", "C"}
                                    << "alignLeft" << "A:10,0,10,10 B:10,20,20,10 C:10,40,30,10";
        // The right edges are 100, 140 and 120. The greatest wins, and each left becomes 140 less
        // the node's own width.
        QTest::newRow("align right") << "A:90,0,10,10 B:100,20,40,10 C:100,40,20,10" << "" << L{"A", "B", "C"}
                                     << "alignRight" << "A:130,0,10,10 B:100,20,40,10 C:120,40,20,10";
        QTest::newRow("align top") << "A:0,30,10,10 B:20,10,10,20 C:40,20,10,30" << "" << L{"A", "B", "C"}
                                   << "alignTop" << "A:0,10,10,10 B:20,10,10,20 C:40,10,10,30";
        QTest::newRow("align bottom") << "A:0,90,10,10 B:20,100,10,40 C:40,100,10,20" << "" << L{"A", "B", "C"}
                                      << "alignBottom" << "A:0,130,10,10 B:20,100,10,40 C:40,120,10,20";
        // The mean of 10 and 15 is cut to 12, and both lefts become 12 - 5 = 7.
        QTest::newRow("align horizontal centres 10 and 15 at 12")
            << "A:5,0,10,10 B:10,20,10,10" << "" << L{"A", "B"} << "alignHCenter" << "A:7,0,10,10 B:7,20,10,10";
        // Half of an odd height is cut too: the centres are 0 + 5 and 20 + 10, their mean 35 / 2
        // is 17, and the tops become 17 - 5 = 12 and 17 - 10 = 7.
        QTest::newRow("align vertical centres, odd heights")
            << "A:0,0,10,11 B:20,20,10,21" << "" << L{"A", "B"} << "alignVCenter" << "A:0,12,10,11 B:20,7,10,21";
        // distribution
        QTest::newRow("distribute edges: 0, 15, 90 to 0, 45, 90")
            << "A:0,0,10,10 B:15,0,10,10 C:90,0,10,10" << "" << L{"C", "A", "B"} << "distH"
            << "A:0,0,10,10 B:45,0,10,10 C:90,0,10,10";
        // The free space is the span less the widths, 100 - 30 = 70. It is divided by the selected
        // elements less one, the link included: 70 / 3 = 23. So B starts at 10 + 23 = 33 and C at
        // 43 + 23 = 66, and C does not keep its place. Without the link the gap is 70 / 2 = 35,
        // which gives 45 and 90.
        QTest::newRow("distribute edges, a link selected too: 0, 33, 66")
            << "A:0,0,10,10 B:15,0,10,10 C:90,0,10,10" << "L:A-C" << L{"A", "B", "C", "L"} << "distH"
            << "A:0,0,10,10 B:33,0,10,10 C:66,0,10,10";
        // The centres are 30, 15 and 105, so B comes before A although A's left is smaller. The
        // free space is 110 - 80 = 30, a gap of 15: B at 0, A at 10 + 15 = 25, C at 85 + 15 = 100.
        QTest::newRow("distribute edges in the order of the centres")
            << "A:0,0,60,10 B:10,0,10,10 C:100,0,10,10" << "" << L{"A", "B", "C"} << "distH"
            << "A:25,0,60,10 B:0,0,10,10 C:100,0,10,10";
        QTest::newRow("distribute vertical edges")
            << "A:0,0,10,10 B:0,15,10,10 C:0,90,10,10" << "" << L{"A", "B", "C"} << "distV"
            << "A:0,0,10,10 B:0,45,10,10 C:0,90,10,10";
        // In the order of the centres C comes before B. The step is (50 - 5) / 2 = 22, cut from
        // 22.5, so the last centre lands on 49 and B moves by one.
        QTest::newRow("distribute centres 5, 50, 20 to 5, 27, 49")
            << "A:0,0,10,10 B:45,0,10,10 C:15,0,10,10" << "" << L{"A", "B", "C"} << "distHCenter"
            << "A:0,0,10,10 B:44,0,10,10 C:22,0,10,10";
        QTest::newRow("distribute vertical centres")
            << "A:0,0,10,10 B:0,45,10,10 C:0,15,10,10" << "" << L{"A", "B", "C"} << "distVCenter"
            << "A:0,0,10,10 B:0,44,10,10 C:0,22,10,10";
        // equal sizes
        QTest::newRow("same width: the widest") << "A:0,0,40,10 B:0,20,80,5 C:0,40,60,15" << "" << L{"A", "B", "C"}
                                                << "sameWidth" << "A:0,0,80,10 B:0,20,80,5 C:0,40,80,15";
        // The names begin with S, so all three are shapes, which take the height they are given.
        QTest::newRow("same height: the tallest") << "SA:0,0,40,10 SB:0,20,80,5 SC:0,40,60,15" << ""
                                                  << L{"SA", "SB", "SC"} << "sameHeight"
                                                  << "SA:0,0,40,15 SB:0,20,80,15 SC:0,40,60,15";
        // a note's height is the one its text needs: only the shape takes the tallest
        QTest::newRow("same height: notes keep theirs") << "A:0,0,40,10 SB:0,20,80,5 C:0,40,60,15" << ""
                                                        << L{"A", "SB", "C"} << "sameHeight"
                                                        << "A:0,0,40,10 SB:0,20,80,15 C:0,40,60,15";
        // only links: nothing to read, nothing to divide by, nothing moves
        for (const char *command : {"stackLeft", "alignLeft", "alignHCenter", "alignVCenter", "distH", "distHCenter",
                                    "sameWidth"}) {
            // Two links are enough for the command to apply, so it runs with an empty list of
            // nodes and still makes one undo step. Code that reads the first node without asking
            // would fail here.
            QTest::newRow(qPrintable(QString("two links only, %1").arg(command)))
                << "A:0,0,10,10 B:50,50,10,10 C:90,0,20,20" << "L1:A-B L2:B-C" << L{"L1", "L2"} << command
                << "A:0,0,10,10 B:50,50,10,10 C:90,0,20,20";
        }
        // far bounds: comparisons and sums in 64 bits
        QTest::newRow("align left, lefts at both ends of the range")
            << "A:-2147483600,0,10,10 B:2147483000,20,10,10" << "" << L{"B", "A"} << "alignLeft"
            << "A:-2147483600,0,10,10 B:-2147483600,20,10,10";
        // The centres add up to 4000000020, more than an int holds; half of it is 2000000010, less
        // 5 for each left.
        QTest::newRow("align centres near the top of the range")
            << "A:2000000000,0,10,10 B:2000000010,20,10,10" << "" << L{"A", "B"} << "alignHCenter"
            << "A:2000000005,0,10,10 B:2000000005,20,10,10";
        // The span is 4000000010 and the free space 3999999980, both beyond an int. The gap of
        // 1999999990 puts B back at 0 and C at 2000000000.
        QTest::newRow("distribute edges across the range")
            << "A:-2000000000,0,10,10 B:0,0,10,10 C:2000000000,0,10,10" << "" << L{"A", "B", "C"} << "distH"
            << "A:-2000000000,0,10,10 B:0,0,10,10 C:2000000000,0,10,10";
    }
    void commands()
    {
        QFETCH(QString, nodes);
        QFETCH(QString, links);
        QFETCH(QStringList, selection);
        QFETCH(QString, command);
        QFETCH(QString, expected);
        Scene s;
        build(s, nodes, links);
        s.select(selection);
        const QStringList names = nodeNames(nodes);
        // A transaction is already open when the command runs. One undo step and no open
        // transaction afterwards mean that the command commits the earlier change together with
        // its own.
        s.leaveAChangeOpen();
        fire(command);
        QCOMPARE(s.bounds(names), boundsText(expected));
        QCOMPARE(s.undoSteps(), 1);
        QVERIFY(!s.util.transaction);
        s.util.undo();
        QCOMPARE(s.bounds(names), boundsText(nodes));
        QCOMPARE(s.probe(), QString());
    }

    void tooFewSelected_data()
    {
        QTest::addColumn<QString>("command");
        // "fit" is missing from the list because it works on a single element; fitToContent()
        // covers it.
        for (const char *c : {"stackLeft", "stackRight", "stackCenter", "alignLeft", "alignRight", "alignTop",
                              "alignBottom", "alignHCenter", "alignVCenter", "distH", "distV", "distHCenter",
                              "distVCenter", "sameWidth", "sameHeight", "merge", "split"})
            QTest::newRow(c) << c;
    }
    // One selected node: nothing changes and an open change is not committed with it.
    void tooFewSelected()
    {
        QFETCH(QString, command);
        Scene s;
        build(s, "A:3,4,10,10 B:50,60,70,80", "");
        s.select({"B"});
        s.leaveAChangeOpen();
        fire(command);
        QCOMPARE(s.bounds({"A", "B"}), QString("A:3,4,10,10 B:50,60,70,80"));
        QCOMPARE(s.undoSteps(), 0);
        QVERIFY(s.util.transaction);
    }

    void sortSwapsOnlyOnAPositiveComparison_data()
    {
        QTest::addColumn<QList<int>>("tops");
        QTest::addColumn<QString>("sorted");
        QTest::newRow("empty") << QList<int>{} << "";
        QTest::newRow("one") << QList<int>{5} << "n0";
        QTest::newRow("reversed") << QList<int>{3, 2, 1} << "n2 n1 n0";
        QTest::newRow("equal keep their order") << QList<int>{1, 1, 1} << "n0 n1 n2";
        // The first place is compared with each later one: 2 and 2 stay, then 2 and 1 change
        // places, which puts n0 behind n1. A stable sort would give "n2 n0 n1", so replacing the
        // algorithm changes the result for equal tops.
        QTest::newRow("exchange sort, not stable") << QList<int>{2, 2, 1} << "n2 n1 n0";
        // The difference of the two ends does not fit an int, so a comparison by plain subtraction
        // would give the wrong sign.
        QTest::newRow("both ends of the range") << QList<int>{2147483647, -2147483647 - 1, 0} << "n1 n2 n0";
    }
    void sortSwapsOnlyOnAPositiveComparison()
    {
        QFETCH(QList<int>, tops);
        QFETCH(QString, sorted);
        Scene s;
        QList<GeNode *> list;
        // The name holds the place before the sort, so the joined names show where each element
        // went, also among equal tops.
        for (int i = 0; i < tops.size(); ++i)
            list << s.addNote(QString("n%1").arg(i), 0, tops[i], 10, 10);
        sortElements(list, [](GeNode *a, GeNode *b) { return compareCoordinates(a->bound()->top, b->bound()->top); });
        QStringList names;
        for (GeNode *n : list)
            names << s.nameOf(n);
        QCOMPARE(names.join(' '), sorted);
    }

    // Fitting needs no second element: a lone note takes the size its text asks, a shape that
    // scales keeps its size; both in one step. Only links: nothing at all.
    void fitToContent()
    {
        Scene s;
        NoteRef *a = s.addNote("A", 10, 10, 300, 200);
        NoteRef *twin = s.addNote("twin", 10, 300, 300, 200);
        // The twin has A's text and is fitted directly, so its size is the one expected of A and
        // no number here depends on the font.
        twin->note()->setText(a->note()->text());
        s.addShape("S", 400, 0, 30, 30)->setScalable(true);
        s.addLink("L", "A", "S");
        s.done();
        com::vorlen::utils::autofitNoteBound(twin);
        // Discarding drops the record of the twin's fit, not the fit itself, as the next check
        // shows. The twin therefore adds no undo step to the counts below.
        s.util.discardTransaction();
        QVERIFY(rectText(twin->bound()) != "10,300,300,200");
        const QString fitted = QString("%1,10,%2,%3").arg(twin->bound()->left).arg(twin->bound()->width).arg(twin->bound()->height);

        s.select({"L"});
        s.leaveAChangeOpen();
        fire("fit");
        QCOMPARE(s.undoSteps(), 0);
        com::vorlen::utils::deselectAll();
        // The change left open is committed and the history emptied, so that the counts below
        // start from 0.
        s.util.commit();
        s.util.clearHistory();
        s.select({"A"});
        fire("fit");
        QCOMPARE(rectText(a->bound()), fitted);
        QCOMPARE(s.undoSteps(), 1);
        s.select({"S"});
        s.leaveAChangeOpen("again");
        fire("fit");
        QCOMPARE(rectText(s.node("S")->bound()), QString("400,0,30,30"));
        QCOMPARE(s.undoSteps(), 2);
    }

    // Equal widths of notes that fit their text, as new notes do: a note given the width no
    // longer fits, so the next measure (at painting) keeps it; the widest is left as it is. The
    // command is one undo step with the fit.
    void sameWidthOfFittedNotes()
    {
        Scene s;
        NoteRef *narrow = s.addNote("N", 0, 0, 10, 10);
        NoteRef *wide = s.addNote("W", 0, 50, 10, 10);
        narrow->note()->setText("ab");
        wide->note()->setText("a much longer line of text");
        // Both notes are fitted before done(), so their fitted widths are the state that undo has
        // to bring back.
        for (NoteRef *n : {narrow, wide}) {
            n->setAutofit(true);
            com::vorlen::utils::autofitNoteBound(n);
        }
        s.done();
        const int widest = wide->bound()->width;
        const QString before = s.bounds({"N", "W"});
        QVERIFY(narrow->bound()->width < widest);
        s.select({"N", "W"});
        fire("sameWidth");
        QCOMPARE(s.undoSteps(), 1);
        // Only the note whose width changed stops fitting. The flag is part of the undo step: undo
        // below turns it on again.
        QVERIFY(!narrow->autofit());
        QVERIFY(wide->autofit());
        s.util.undo();
        QCOMPARE(s.bounds({"N", "W"}), before);
        QVERIFY(narrow->autofit());
        // Redo has to bring back the flag as well as the width. If `narrow` still fitted its text,
        // the measuring that follows would shrink it again.
        s.util.redo();
        for (NoteRef *n : {narrow, wide})
            measureNoteText(n);
        QCOMPARE(narrow->bound()->width, widest);
        QCOMPARE(wide->bound()->width, widest);
    }

    // A markup note keeps a width it was given beyond its text's ("同宽"); "最小宽度" gives it
    // back the width of its laid-out text, and it fits its text again from then on.
    void markupNoteWidths()
    {
        Scene s;
        NoteRef *markup = s.addNote("M", 0, 0, 10, 10);
        NoteRef *wide = s.addNote("W", 0, 50, 300, 10);
        markup->note()->setText("{b ab}");
        markup->setTextMode(int(TextMode::OX_TEXT));
        measureNoteText(markup);
        // The laid-out width depends on the font, so it is measured here and kept for the last
        // check; it has to be under W's 300 for the command to widen the note.
        const int natural = markup->bound()->width;
        QVERIFY(natural < 300);
        s.done();
        s.select({"M", "W"});
        fire("sameWidth");
        QVERIFY(!markup->autofit());
        measureNoteText(markup);
        QCOMPARE(markup->bound()->width, 300);
        QCOMPARE(wide->bound()->width, 300);
        s.select({"M"});
        fire("fit");
        QVERIFY(markup->autofit());
        QCOMPARE(markup->bound()->width, natural);
    }

    // B, A and C merged: B's note has the three texts, A and C go with their notes (and the link
    // between them), B alone is selected; one undo step brings the notes and links back.
    void mergeNotes()
    {
        Scene s;
        build(s, "A:0,0,40,20 B:100,0,40,20 C:200,0,40,20 D:300,0,40,20", "L:A-C M:B-D");
        s.select({"B", "A", "M", "C"});
        // The texts are joined in the order of the selection, so B, selected first, is the one
        // that stays. The selected link M adds no text and remains, since its ends B and D do; L
        // goes with A and C.
        fire("merge");
        QCOMPARE(s.root->noteList()->count(), 2);
        QCOMPARE(noteTexts(s.root), QString("B\r\nA\r\nC|D"));
        QCOMPARE(s.root->noteRefList()->count(), 2);
        QCOMPARE(s.order(), QString("B D M"));
        QCOMPARE(s.selection(), QString("B"));
        QCOMPARE(s.root->linkList()->count(), 1);
        QCOMPARE(s.undoSteps(), 1);

        s.util.undo();
        QCOMPARE(noteTexts(s.root), QString("A|B|C|D"));
        QCOMPARE(s.root->noteRefList()->count(), 4);
        // Four notes and two links: undo puts the links back in the paint order too.
        QCOMPARE(s.root->zOrderRefList()->count(), 6);
        QCOMPARE(s.root->linkList()->count(), 2);
    }

    // A merged placement whose note another placement still shows leaves the note.
    void mergeKeepsANoteShownElsewhere()
    {
        Scene s;
        NoteRef *a = s.addNote("A", 0, 0, 40, 20);
        s.addNote("B", 100, 0, 40, 20);
        // A second placement of the same note, so that after the merge A's text is still shown by
        // A2 and the note must stay in the list.
        NoteRef *again = s.noteRef(a->note());
        again->setBound(new Rect(0, 100, 40, 20));
        s.named["A2"] = again;
        s.done();
        s.select({"B", "A"});
        fire("merge");
        QCOMPARE(noteTexts(s.root), QString("A|B\r\nA"));
        QCOMPARE(s.order(), QString("B A2"));
        QCOMPARE(again->note(), s.root->noteList()->at(0));
    }

    void mergeNeedsTwoNotes_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::newRow("a note and a shape") << QStringList{"A", "S"};
        QTest::newRow("a note and a link") << QStringList{"L", "A"};
        QTest::newRow("a shape and a link") << QStringList{"S", "L"};
    }
    // Each row selects two elements but at most one note, so the count of notes decides here, not
    // that of elements. Nothing is merged, and the note, the shape and the link all stay in the
    // paint order.
    void mergeNeedsTwoNotes()
    {
        QFETCH(QStringList, selection);
        Scene s;
        build(s, "A:0,0,40,20 S1:100,0,40,20", "L:A-S1");
        // build() makes a shape only of a name with S in front, here S1; the rows select it by the
        // second name "S".
        s.named["S"] = s.named["S1"];
        s.select(selection);
        fire("merge");
        QCOMPARE(noteTexts(s.root), QString("A"));
        QCOMPARE(s.root->zOrderRefList()->count(), 3);
        QCOMPARE(s.undoSteps(), 0);
    }
};

// QTEST_MAIN creates the application object before the tests run, which measuring text with fonts
// needs. The moc file is included below because the Q_OBJECT class is defined in this source file
// and not in a header.
QTEST_MAIN(TestArrange)
#include "tst_arrange.moc"
