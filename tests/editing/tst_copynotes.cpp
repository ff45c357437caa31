// The clipboard and the delete: what a copy writes, what a paste re-creates and where, the text
// and picture paths, data from other programs refused whole, cut and delete taking contents
// along, and undo and redo around them.
#include "shell/events/actionevents.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "shell/events/mainwinevents.h"
#include "shell/events/menuevents.h"
#include "canvas/geometry/selection.h"
#include "canvas/state/editnotestate.h"
#include "canvas/view/viewtransform.h"
#include "editing/copynotes.h"
#include "editing/deletenote.h"
#include "editing/undoredo.h"
#include "interaction/arrangetest.h"
#include "interaction/clipboardjson.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QMimeData>

#include <functional>

using namespace arrangetest;
using namespace com::vorlen::pinwell::ui::crud;
using com::vorlen::pinwell::ui::OnMainWinKeyPress;
using com::vorlen::pinwell::ui::OnMainWinInitComplete;
using com::vorlen::pinwell::ui::framework::OnCopyAction;
using com::vorlen::pinwell::ui::framework::OnDeleteAction;

namespace {

// A, B and C linked A->B and B->C; D alone; a shape S.
struct Board : Scene {
    // A fresh board counts as "4/4/2/2/7": four notes with one placement each, two links with one
    // placement each, and seven entries in the paint order. The seventh is S, which shows in no
    // other field, so the expected strings further down are all offsets from this base. cut() also
    // relies on building the board leaving no undo step behind.
    Board()
    {
        addNote("A", 10, 20, 40, 30)->note()->setText("a");
        // The LF inside this text tells a line break within a note from the CR LF that a copy puts
        // between notes, and shows what a paste does to the breaks of a plain note.
        addNote("B", 100, 20, 40, 30)->note()->setText("b\nsecond");
        addNote("C", 200, 20, 40, 30)->note()->setText("c");
        addNote("D", 10, 200, 40, 30)->note()->setText("d");
        addShape("S", 300, 20, 60, 40)->shape()->setNotation("x+1");
        addLink("L", "A", "B");
        addLink("L2", "B", "C");
        done();
    }
    // "notes/placements/links/link placements/paint order"
    QString counts() const
    {
        return QString("%1/%2/%3/%4/%5")
            .arg(root->noteList()->count())
            .arg(root->noteRefList()->count())
            .arg(root->linkList()->count())
            .arg(root->linkRefList()->count())
            .arg(root->zOrderRefList()->count());
    }
    // The texts of the notes of the selected note placements, in selection order.
    QString selectedTexts() const
    {
        // Anything selected that is no note placement adds a "?", so a link or shape selected by
        // mistake breaks the comparison instead of dropping out unseen.
        QStringList out;
        for (GraphicElement *e : root->selectedRefList()->list()) {
            if (auto *n = dynamic_cast<NoteRef *>(e))
                out << n->note()->text();
            else
                out << "?";
        }
        return out.join('|');
    }
};

// The document as its file holds it, without the selection (undo and redo leave none).
QJsonObject savedForm(Board &b)
{
    // Removing the selection is needed because a paste leaves its copies selected while undo and
    // redo clear it; the two forms would otherwise differ for a reason that is not under test.
    QJsonObject o = b.util.singleDocToJson(b.root).toObject();
    o.remove("selectedRefList");
    return o;
}

QJsonObject clipboardJson()
{
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    // Missing data, a missing format and broken JSON all end as an empty object, so jolist() then
    // gives an empty array and a test fails on its comparison rather than on a null pointer.
    return data ? QJsonDocument::fromJson(data->data("pinwell-objs")).object() : QJsonObject();
}
QJsonArray jolist() { return clipboardJson().value("jolist").toArray(); }

// Null and empty differ here: a null argument leaves its format off the clipboard, while an empty
// but non-null text is still set as text. The row "empty" of pasteText_data depends on that.
void putOnClipboard(const QByteArray &json, const QString &text = QString())
{
    auto *data = new QMimeData;
    if (!json.isNull())
        data->setData("pinwell-objs", json);
    if (!text.isNull())
        data->setText(text);
    // The clipboard takes ownership of the data object, which is why it is neither kept nor
    // deleted here.
    QGuiApplication::clipboard()->setMimeData(data);
}

// Fires the key event straight at the handlers, so no window or focus is needed. Ctrl is the
// default; a plain key such as Delete has to be given Qt::NoModifier explicitly.
void key(int k, Qt::KeyboardModifiers m = Qt::ControlModifier)
{
    QKeyEvent e(QEvent::KeyPress, k, m);
    OnMainWinKeyPress::fire(nullptr, &e);
}

// The last click at a document point, in window coordinates (the view is at zoom 100 around 0).
void lastClickAt(int x, int y)
{
    // The view stores the click in window coordinates while the tests reason in document points,
    // hence the conversion. pasteText() sets the window values directly instead, since those are
    // what it expects back.
    canvastest::view()->setLastOx(com::vorlen::utils::documentToScreenXRounded(x));
    canvastest::view()->setLastOy(com::vorlen::utils::documentToScreenYRounded(y));
}

} // namespace

// Each test builds its own Board, acts through key() or a fired event, and reads the result from
// the counts, the selection, the clipboard or the undo steps. Clipboard, view and the recorded
// events outlive a single test, so init() resets them.
class TestCopyNotes : public QObject {
    Q_OBJECT

    QStringList m_newNotes;
    // Started once in initTestCase() and ended in cleanupTestCase(). Their callbacks capture this
    // object, so they must not run on after it.
    QVector<com::vorlen::utils::GU *> m_listeners;
    // Number of times a paste offered a picture to the shapes since the last init().
    int m_pictures = 0;

private slots:
    void initTestCase()
    {
        // All registration comes before the init event is fired, and the module pointers are
        // checked only after it. If that check fails, Qt Test runs none of the test functions.
        registerDeleteNote();
        registerCopyNotes();
        com::vorlen::pinwell::ui::basic::registerRedoMenu();
        com::vorlen::pinwell::ui::basic::registerUndoMenu();
        com::vorlen::pinwell::ui::basic::registerRedoKey();
        com::vorlen::pinwell::ui::basic::registerUndoKey();
        OnMainWinInitComplete::fire(nullptr);
        QVERIFY(copyNotesModule && deleteNoteModule);
        // the note and picture modules are others': what reaches them is heard here
        auto *note = com::vorlen::utils::makeLoop(
            OnNewNote::create([this](MainWindow *, double x, double y, bool connector, QString text, bool edit) {
                // One entry reads "x,y connector text edit" with the flags as 0 or 1: a paste of
                // "t" after a click at 70,80 gives "70,80 0 t 0".
                m_newNotes << QString("%1,%2 %3 %4 %5").arg(x).arg(y).arg(connector).arg(text).arg(edit);
            }));
        auto *picture = com::vorlen::utils::makeLoop(OnPasteImageToShape::create([this](MainWindow *) { ++m_pictures; }));
        for (auto *unit : {note, picture}) {
            unit->start();
            m_listeners << unit;
        }
    }
    void cleanupTestCase()
    {
        for (auto *unit : m_listeners)
            com::vorlen::utils::deleteFlow(unit);
    }
    // Qt Test calls this before each test function and again before each data row, so no row sees
    // the notes, pictures or clipboard of the one before.
    void init()
    {
        m_newNotes.clear();
        m_pictures = 0;
        QGuiApplication::clipboard()->clear();
        canvastest::setView(100, 0, 0);
    }

    // Nothing selected: the clipboard is replaced by an empty list and an empty text.
    void copyOfNothing()
    {
        Board b;
        // Old content goes in first so that a copy which merely did nothing would fail: both the
        // list and the text have to be replaced.
        putOnClipboard("{\"jolist\": [1]}", "old");
        key(Qt::Key_C);
        QCOMPARE(QJsonDocument(clipboardJson()).toJson(QJsonDocument::Compact), QByteArray("{\"jolist\":[]}"));
        QCOMPARE(QGuiApplication::clipboard()->text(), QString());
    }

    // Two linked notes: the first placement in full with the link, its placement and the second
    // placement nested; then reference objects; then the root. The text joins the notes by CR LF.
    void copyOfTwoLinkedNotes()
    {
        Board b;
        b.select({"A", "B"});
        OnCopyAction::fire(nullptr);
        const QJsonArray list = jolist();
        QStringList types;
        for (const QJsonValue &v : list)
            types << v.toObject().value("type").toString();
        // B and the link placement appear at the top level as references only, because the first
        // entry has already written them in full by way of A's outgoing link.
        QCOMPARE(types.join(' '), QString("NoteRef ref-NoteRef ref-LinkRef SingleDoc"));
        // written in full inside the first entry: its note, the link, the link placement, the
        // second placement and its note
        QStringList nested;
        // Collects the type of each object that carries a "pid", which marks one written in full;
        // references and plain values such as a Rect have none. It is a std::function because the
        // lambda has to call itself by name.
        std::function<void(const QJsonValue &)> walk = [&](const QJsonValue &v) {
            if (v.isArray()) {
                for (const QJsonValue &item : v.toArray())
                    walk(item);
            } else if (v.isObject()) {
                const QJsonObject o = v.toObject();
                if (o.contains("pid"))
                    nested << o.value("type").toString();
                for (const QJsonValue &member : o)
                    walk(member);
            }
        };
        walk(list.at(0));
        // Sorted so that the check states which objects are nested and not the order in which the
        // JSON members are visited.
        nested.sort();
        // Six objects: the placements and notes of A and B, plus L and its placement. L2 would add
        // a second Link and LinkRef.
        QCOMPARE(nested.join(' '), QString("Link LinkRef Note Note NoteRef NoteRef"));
        // the link to the unselected C stays out
        const QString whole = QString::fromUtf8(QJsonDocument(list).toJson());
        // The quotes make this a search for C's text as a whole JSON string; a bare c would match
        // inside other words.
        QVERIFY(!whole.contains("\"c\""));
        // Only the separator between the notes is CR LF. The LF inside B's text is copied as it
        // stands.
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("a\r\nb\nsecond"));
    }

    // The text column follows the order of selection, not the position or the paint order, and a
    // selected link adds no text of its own.
    void copiedLinks_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("links");
        QTest::addColumn<QString>("text");
        // L2 is selected itself, but its end B is not, and a link travels only together with both
        // of its ends.
        QTest::newRow("a link to an unselected note is not copied") << QStringList{"C", "L2"} << 0 << "c";
        QTest::newRow("a link between two selected notes, itself unselected") << QStringList{"A", "B"} << 1 << "a\r\nb\nsecond";
        QTest::newRow("three in a row: both links") << QStringList{"C", "A", "B"} << 2 << "c\r\na\r\nb\nsecond";
        QTest::newRow("a shape gives its notation") << QStringList{"S", "D"} << 0 << "x+1\r\nd";
    }
    void copiedLinks()
    {
        QFETCH(QStringList, selection);
        QFETCH(int, links);
        QFETCH(QString, text);
        Board b;
        b.select(selection);
        key(Qt::Key_C);
        QCOMPARE(QGuiApplication::clipboard()->text(), text);
        // pasted into an empty selection, the links come back with their ends
        com::vorlen::utils::deselectAll();
        // Counted between copy and paste, so the difference is what the paste alone added. The
        // deselection before it matters, since nothing but a picture is pasted while something is
        // selected.
        const int before = b.root->linkList()->count();
        key(Qt::Key_V);
        QCOMPARE(b.root->linkList()->count() - before, links);
    }

    // The paste re-creates notes, placements and the link, the first placement's centre on the
    // last click, both selected, in one undo step; the originals stay.
    void pasteOfTwoLinkedNotes()
    {
        Board b;
        b.select({"A", "B"});
        key(Qt::Key_C);
        com::vorlen::utils::deselectAll();
        lastClickAt(500, 300);
        const int steps = b.undoSteps();
        key(Qt::Key_V);
        // From 4/4/2/2/7: two notes, two placements, one link and one link placement more, and
        // three new entries in the paint order.
        QCOMPARE(b.counts(), QString("6/6/3/3/10"));
        // The LF in B's text has become CR LF, because B is a plain note; pastedNoteTexts() covers
        // the other cases.
        QCOMPARE(b.selectedTexts(), QString("a|b\r\nsecond"));
        auto *a = static_cast<NoteRef *>(b.root->selectedRefList()->at(0));
        auto *bb = static_cast<NoteRef *>(b.root->selectedRefList()->at(1));
        // the second placement came inside the first: the first one's centre is on the click
        QCOMPARE(rectText(a->bound()), QString("480,285,40,30"));
        // The whole copy moves by one offset. Centring A's 40 by 30 box on 500,300 puts its corner
        // at 480,285, a shift of 470,265 from 10,20; the same shift takes B from 100,20 to
        // 570,285.
        QCOMPARE(rectText(bb->bound()), QString("570,285,40,30"));
        // Pasted link placements are appended, so the last one in the list is the copy. Its ends
        // have to be the new placements, not the originals that it was copied from.
        LinkRef *copy = b.root->linkRefList()->list().last();
        QCOMPARE(copy->fromNoteRef(), a);
        QCOMPARE(copy->toNoteRef(), bb);
        QVERIFY(a->outGeList()->contains(copy));
        QCOMPARE(b.bounds({"A", "B"}), QString("A:10,20,40,30 B:100,20,40,30"));
        QCOMPARE(b.undoSteps(), steps + 1);
        b.util.undo();
        // A single undo has to take back everything that the paste made, links included.
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
        b.util.redo();
        QCOMPARE(b.counts(), QString("6/6/3/3/10"));
    }

    // Markup is a language whose line breaks are LF: a pasted markup note holds the copied text
    // byte for byte; a plain note's breaks become CR LF.
    void pastedNoteTexts_data()
    {
        QTest::addColumn<int>("textMode");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("pasted");
        const QString markup = QString::fromUtf8("\\<.size: 20 bold: true>标题\\<.->\n正文{\\<.color: (255 0 0 255)>红色}");
        QTest::newRow("markup with a line feed") << int(TextMode::OX_TEXT) << markup << markup;
        // Converting the breaks would turn the lone LF after the backslash into CR LF and change
        // the markup, so this row mixes both kinds of break in one text.
        QTest::newRow("markup with a CR LF and a backslash before LF") << int(TextMode::OX_TEXT) << "a\r\nb\\\nc"
                                                                        << "a\r\nb\\\nc";
        // A lone LF and a lone CR each become one CR LF.
        QTest::newRow("plain with LF and CR") << int(TextMode::PURE_TEXT) << "a\nb\rc" << "a\r\nb\r\nc";
    }
    void pastedNoteTexts()
    {
        QFETCH(int, textMode);
        QFETCH(QString, text);
        QFETCH(QString, pasted);
        Board b;
        auto *d = static_cast<NoteRef *>(b.node("D"));
        // The text mode belongs to the placement while the text belongs to the note, so choosing
        // the line breaks takes both.
        d->setTextMode(textMode);
        d->note()->setText(text);
        b.select({"D"});
        key(Qt::Key_C);
        com::vorlen::utils::deselectAll();
        key(Qt::Key_V);
        QCOMPARE(b.selectedTexts(), pasted);
        // The conversion applies to the pasted copy only; the note that was copied keeps its text.
        QCOMPARE(d->note()->text(), text);
    }

    // Groups are not pasted: the copy of a group member is in no group, and not marked grouped.
    void pastedCopyIsUngrouped()
    {
        Board b;
        // Membership is held twice, in the group's member list and as a flag on each node, so both
        // are set up here.
        auto *g = b.attached(new Group());
        b.root->appendToGroupList(g);
        for (const char *name : {"A", "S"}) {
            g->appendToMemberList(b.named[name]);
            b.node(name)->setGrouped(true);
        }
        b.done();
        b.select({"A", "S"});
        key(Qt::Key_C);
        com::vorlen::utils::deselectAll();
        key(Qt::Key_V);
        // Checked before the loop, which would pass without testing anything if the paste had made
        // nothing.
        QCOMPARE(b.root->selectedRefList()->count(), 2);
        for (GraphicElement *e : b.root->selectedRefList()->list())
            QVERIFY(!static_cast<GeNode *>(e)->grouped());
        // The originals must stay grouped: the flag is dropped on the copies, not on what was
        // copied.
        QVERIFY(b.node("A")->grouped() && b.node("S")->grouped());
    }

    // Undo and redo of a paste give back exactly what it made, also what its placements own: the
    // saved form after paste, undo and redo is the one after the paste.
    void pasteUndoneAndRedone_data()
    {
        // Annotations and containers are owned by a placement and do not show in counts(), which
        // is why this test compares the whole saved form.
        QTest::addColumn<QString>("extra");
        QTest::newRow("a note annotating a link") << "annotation";
        QTest::newRow("a markup note's container holding a placement") << "container";
        QTest::newRow("linked notes and a shape") << "";
    }
    void pasteUndoneAndRedone()
    {
        QFETCH(QString, extra);
        Board b;
        if (extra == "annotation") {
            b.addNote("N", 60, 60, 30, 20)->note()->setText("n");
            // N annotates the link L, so the copy has to carry the annotation with its ratio and
            // point it at the pasted N.
            b.annotate(static_cast<LinkRef *>(b.named["L"]), b.node("N"))->setAnnotationRatio(0.25);
        } else if (extra == "container") {
            NoteRef *k = b.addNote("K", 10, 300, 60, 40);
            k->note()->setText("\\<inc:\"m\">");
            k->setTextMode(int(TextMode::OX_TEXT));
            NoteRef *m = b.addNote("M", 200, 300, 30, 20);
            // The container is tied up from three sides: K owns it, its id "m" matches the name in
            // K's markup, and it and M refer to each other. Undo and redo have to restore all of
            // these ties.
            auto *c = b.attached(new Container());
            k->appendToIncContainerList(c);
            c->setId("m");
            c->setNode(m);
            m->setContainer(c);
        }
        b.done();
        // Selects all the named elements, so that the links, the annotation and the contained
        // placement have everything they refer to in the copy.
        b.select(b.named.keys());
        key(Qt::Key_C);
        com::vorlen::utils::deselectAll();
        lastClickAt(600, 400);
        key(Qt::Key_V);
        // Taken straight after the paste as the reference; the comparison below then needs no
        // expected text of its own.
        const QJsonObject pasted = savedForm(b);
        b.util.undo();
        b.util.redo();
        QCOMPARE(QString::fromUtf8(QJsonDocument(savedForm(b)).toJson()), QString::fromUtf8(QJsonDocument(pasted).toJson()));
    }

    // An empty newNote means that no note may be requested at all.
    void pasteText_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("newNote");
        QTest::newRow("LF text from another program") << QByteArray() << "one\ntwo" << "70,80 0 one\r\ntwo 0";
        // Each kind of break counts once: the CR, the CR LF and the closing LF give three CR LF,
        // with no doubling of the one that was already right.
        QTest::newRow("CR and CR LF breaks") << QByteArray() << "a\rb\r\nc\n" << "70,80 0 a\r\nb\r\nc\r\n 0";
        // Blanks decide only whether there is anything to paste; as the next row shows, text made
        // of nothing else gives no note. Otherwise the text is passed on as it is.
        QTest::newRow("kept untrimmed") << QByteArray() << "  x " << "70,80 0   x  0";
        QTest::newRow("blanks only") << QByteArray() << " \n\t " << "";
        QTest::newRow("empty") << QByteArray() << "" << "";
        // JSON that does not parse falls back to the text beside it. Well-formed JSON with
        // unacceptable entries does not, as foreignData() checks.
        QTest::newRow("our format broken: the text") << QByteArray("{\"jolist\": [") << "t" << "70,80 0 t 0";
    }
    // Text takes the note path at the last click (window coordinates), not opened for editing.
    void pasteText()
    {
        QFETCH(QByteArray, json);
        QFETCH(QString, text);
        QFETCH(QString, newNote);
        Board b;
        canvastest::view()->setLastOx(70);
        canvastest::view()->setLastOy(80);
        putOnClipboard(json, text);
        key(Qt::Key_V);
        QCOMPARE(m_newNotes.join('|'), newNote);
        // The board is unchanged even when a note was requested: the paste only fires the event,
        // and the listener here records it without making a note.
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
    }

    // A picture goes to the shapes whatever is selected; with a selection nothing else pastes.
    void pasteWithSelection()
    {
        // D stays selected throughout, so three pastes in turn, of our own format, of text and of
        // a picture, meet a selection. Only the picture gets through.
        Board b;
        b.select({"D"});
        key(Qt::Key_C);
        key(Qt::Key_V);
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
        QCOMPARE(m_pictures, 0);
        putOnClipboard(QByteArray(), "text");
        key(Qt::Key_V);
        QVERIFY(m_newNotes.isEmpty());
        QImage picture(4, 4, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Setting the image replaces the text put on the clipboard before, so the third paste sees
        // a picture alone.
        QGuiApplication::clipboard()->setImage(picture);
        key(Qt::Key_V);
        QCOMPARE(m_pictures, 1);
        QVERIFY(m_newNotes.isEmpty());
    }

    // Only the exact Ctrl combination counts: one more modifier, or none, must leave the clipboard
    // alone.
    void keys_data()
    {
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<bool>("copied");
        QTest::newRow("Ctrl+C") << int(Qt::Key_C) << int(Qt::ControlModifier) << true;
        QTest::newRow("Ctrl+Shift+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::ShiftModifier) << false;
        QTest::newRow("Ctrl+Alt+C") << int(Qt::Key_C) << int(Qt::ControlModifier | Qt::AltModifier) << false;
        QTest::newRow("C") << int(Qt::Key_C) << int(Qt::NoModifier) << false;
        QTest::newRow("Ctrl+X") << int(Qt::Key_X) << int(Qt::ControlModifier) << true;
    }
    void keys()
    {
        // This variable hides the helper of the same name, which is why the call below is written
        // ::key.
        QFETCH(int, key);
        QFETCH(int, modifiers);
        QFETCH(bool, copied);
        Board b;
        b.select({"D"});
        // The marker text shows whether a copy took place: it survives if the key was ignored and
        // gives way to D's text "d" otherwise.
        putOnClipboard(QByteArray(), "before");
        ::key(key, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(QGuiApplication::clipboard()->text(), copied ? QString("d") : QString("before"));
    }

    // While a note is edited in place its editor has the keys.
    void keysWhileEditing()
    {
        Board b;
        b.select({"D"});
        // A is the note being edited while D is selected, so copy, cut and delete would each have
        // something to act on if they did not hold back.
        b.root->setEditingNoteRef(static_cast<NoteRef *>(b.node("A")));
        putOnClipboard(QByteArray(), "before");
        key(Qt::Key_C);
        key(Qt::Key_X);
        key(Qt::Key_Delete, Qt::NoModifier);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
        // Ends the editing state before the board goes out of scope.
        b.root->setEditingNoteRef(nullptr);
    }

    // Ctrl+X with nothing selected does not even copy; with a selection it removes as one step.
    void cut()
    {
        Board b;
        putOnClipboard(QByteArray(), "before");
        key(Qt::Key_X);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("before"));
        QCOMPARE(b.undoSteps(), 0);
        b.select({"B"});
        key(Qt::Key_X);
        QCOMPARE(QGuiApplication::clipboard()->text(), QString("b\nsecond"));
        // B sits between both links, so they go with it: one note, one placement and two links
        // leave 3/3/0/0, and the paint order falls from 7 to 4.
        QCOMPARE(b.counts(), QString("3/3/0/0/4"));
        QCOMPARE(b.undoSteps(), 1);
        // and pastes back with nothing selected
        lastClickAt(0, 0);
        key(Qt::Key_V);
        // The note returns without its links. A and C were not selected when B was cut, so neither
        // link was on the clipboard. That the paste works at all shows that the cut left nothing
        // selected.
        QCOMPARE(b.counts(), QString("4/4/0/0/5"));
    }

    void deleting_data()
    {
        QTest::addColumn<QStringList>("selection");
        QTest::addColumn<int>("modifiers");
        QTest::addColumn<QString>("counts");
        QTest::newRow("a note takes its links") << QStringList{"B"} << int(Qt::NoModifier) << "3/3/0/0/4";
        // This row and the next hold the same pair in opposite orders. L is reached both as a
        // selected element and as a link of A, yet must be removed once: 7 less A and L leaves 5
        // in the paint order.
        QTest::newRow("a note and its link: each once") << QStringList{"L", "A"} << int(Qt::NoModifier) << "3/3/1/1/5";
        QTest::newRow("the link first") << QStringList{"A", "L"} << int(Qt::NoModifier) << "3/3/1/1/5";
        QTest::newRow("a link placement: its ends stay") << QStringList{"L2"} << int(Qt::NoModifier) << "4/4/1/1/6";
        QTest::newRow("Shift+Delete") << QStringList{"D"} << int(Qt::ShiftModifier) << "3/3/2/2/6";
        QTest::newRow("Ctrl+Delete") << QStringList{"D"} << int(Qt::ControlModifier) << "3/3/2/2/6";
        // Unlike Ctrl+X, which records nothing without a selection, Delete leaves one undo step
        // even when it removes nothing.
        QTest::newRow("nothing selected: still one step") << QStringList{} << int(Qt::NoModifier) << "4/4/2/2/7";
    }
    // Delete is one undo step; undo brings everything back.
    void deleting()
    {
        QFETCH(QStringList, selection);
        QFETCH(int, modifiers);
        QFETCH(QString, counts);
        Board b;
        b.select(selection);
        b.leaveAChangeOpen();
        key(Qt::Key_Delete, Qt::KeyboardModifiers(modifiers));
        QCOMPARE(b.counts(), counts);
        // The key must leave exactly one step despite the call to leaveAChangeOpen() before it,
        // and the one undo that follows has to bring back the full board.
        QCOMPARE(b.undoSteps(), 1);
        key(Qt::Key_Z);
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
        QCOMPARE(b.root->selectedRefList()->count(), 0);
    }

    // Two placements of one note: deleting one removes both; undo restores all in one step.
    void deleteOneOfTwoPlacements()
    {
        Board b;
        // A second placement of D's existing note, so the board starts with four notes but five
        // placements, and eight entries in the paint order.
        NoteRef *second = b.noteRef(static_cast<NoteRef *>(b.node("D"))->note());
        second->setBound(new Rect(500, 500, 10, 10));
        // Entered under a name so that select() can find it.
        b.named["D2"] = second;
        b.done();
        b.select({"D2"});
        OnDeleteAction::fire(nullptr);
        // Deleting D2 takes D's note with it and so D's first placement too: 4/5 becomes 3/3, and
        // the paint order falls from 8 to 6.
        QCOMPARE(b.counts(), QString("3/3/2/2/6"));
        b.util.undo();
        QCOMPARE(b.counts(), QString("4/5/2/2/8"));
    }

    // After undo and redo the selection is empty and nothing is drawn selected; the editor's
    // own steps are taken while a note is edited; Ctrl+Shift+Z and Ctrl+Alt+Z do nothing.
    void undoAndRedo()
    {
        Board b;
        b.select({"D"});
        key(Qt::Key_Delete, Qt::NoModifier);
        // A selection is made after the deletion so that the undo has something to clear; on an
        // empty one the check below would prove nothing.
        b.select({"A", "C"});
        key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
        key(Qt::Key_Z, Qt::ControlModifier | Qt::AltModifier);
        QCOMPARE(b.counts(), QString("3/3/2/2/6"));
        QStringList functions;
        auto *listener = com::vorlen::utils::makeLoop(com::vorlen::pinwell::doc::OnFunctionStart::create(
            [&functions](MainWindow *, QString name) { functions << name; }));
        // Started only after the two ignored key presses, so the list holds just the functions of
        // the real undo and redo.
        listener->start();
        key(Qt::Key_Z);
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
        QCOMPARE(b.selection(), QString());
        // The selected flag sits on each element apart from the selection list, so an empty list
        // alone does not show that nothing is drawn selected.
        for (ZOrderRef *z : b.root->zOrderRefList()->list())
            QVERIFY(!z->geRef()->selected());
        key(Qt::Key_Y);
        QCOMPARE(b.counts(), QString("3/3/2/2/6"));
        QCOMPARE(b.selection(), QString());
        // The callback holds a reference to the local list, so the listener has to end before this
        // function returns.
        com::vorlen::utils::deleteFlow(listener);
        QCOMPARE(functions.join(' '), QString("undo redo"));
    }

    void undoWhileEditing()
    {
        Board b;
        auto *edited = static_cast<NoteRef *>(b.node("A"));
        b.root->setEditingNoteRef(edited);
        com::vorlen::pinwell::ui::crud::EditNoteState *st = com::vorlen::pinwell::ui::crud::editNoteState();
        // The editor's steps live in a state object that is reached without the board, so they are
        // cleared both before and after the test.
        st->clearSteps(st->undoSteps);
        st->clearSteps(st->currentSteps);
        // Two steps are recorded, one with the text "a" and one with "ab", which gives undo and
        // redo one move each.
        st->recordStep();
        edited->note()->setText("ab");
        st->recordStep();
        b.select({"D"});
        int started = 0;
        auto *listener = com::vorlen::utils::makeLoop(com::vorlen::pinwell::ui::framework::OnStartAction::create(
            [&started](QString) { ++started; }));
        listener->start();
        key(Qt::Key_Z);
        QCOMPARE(edited->note()->text(), QString("a"));
        key(Qt::Key_Y);
        QCOMPARE(edited->note()->text(), QString("ab"));
        com::vorlen::utils::deleteFlow(listener);
        // No framework action may start: the keys go to the editor's steps, not to the document's
        // undo. D staying selected shows the same, since a document undo would clear the
        // selection.
        QCOMPARE(started, 0);
        QCOMPARE(b.selection(), QString("D"));
        b.root->setEditingNoteRef(nullptr);
        st->clearSteps(st->undoSteps);
        st->clearSteps(st->currentSteps);
    }

    // Data from any program: only what our copy writes is pasted; anything else is refused whole,
    // with nothing created, recorded or selected, and no note of the text.
    void foreignData_data()
    {
        QTest::addColumn<QByteArray>("entries");
        QTest::addColumn<QString>("counts");
        // The smallest acceptable entry: placement 1 with its box 3, holding note 2 with text 4,
        // and the note referring back to the placement. The other rows mostly add to it or change
        // it.
        const QByteArray note = R"({"oid":1,"pid":0,"type":"NoteRef","bound":{"oid":3,"type":"Rect","value":{"left":0,"top":0,"width":20,"height":10}},
                                   "note":{"oid":2,"pid":0,"type":"Note","text":{"oid":4,"type":"String","value":"p"},"noteRefList":[{"oid":1,"type":"ref-NoteRef"}]}})";
        const QString refused = "4/4/2/2/7";
        QTest::newRow("a note placement") << note << "5/5/2/2/8";
        QTest::newRow("and the closing root, ignored") << note + R"(,{"oid":9,"pid":0,"type":"SingleDoc","layerList":[{"oid":10,"type":"Layer"}]})" << "5/5/2/2/8";
        QTest::newRow("and a reference entry, ignored") << note + R"(,{"oid":1,"type":"ref-NoteRef"})" << "5/5/2/2/8";
        // A reference that dangles is tolerated where the element can do without it; the rows on
        // link ends below show where it is not. The replacement works on a copy, as it changes the
        // array in place.
        QTest::newRow("a reference to what was not pasted becomes empty")
            << QByteArray(note).replace(R"("note":)", R"("outGeList":[{"oid":40,"type":"ref-LinkRef"}],"linkToAnnotation":{"oid":41,"type":"ref-LinkRef"},"note":)")
            << "5/5/2/2/8";
        QTest::newRow("no entries") << QByteArray() << "4/4/2/2/7";
        // The good placement comes first here, so the row also shows that nothing is created
        // before all the entries have been checked.
        QTest::newRow("an unknown class") << note + R"(,{"oid":20,"type":"Gadget"})" << refused;
        QTest::newRow("a layer") << R"({"oid":20,"type":"Layer"},)" + note << refused;
        QTest::newRow("a group") << note + R"(,{"oid":20,"type":"Group","memberList":[{"oid":1,"type":"ref-NoteRef"}]})" << refused;
        QTest::newRow("a scheme") << note + R"(,{"oid":20,"type":"Schema"})" << refused;
        QTest::newRow("a reference to a layer") << note + R"(,{"oid":20,"type":"ref-Layer"})" << refused;
        QTest::newRow("an entry that is no object") << note + ",17" << refused;
        QTest::newRow("an entry without class") << note + R"(,{"oid":20})" << refused;
        // The root is ignored as an entry of its own, but not when it stands where a note belongs.
        QTest::newRow("a root nested as content")
            << QByteArray(R"({"oid":1,"type":"NoteRef","note":{"oid":2,"type":"SingleDoc","noteList":[]}})") << refused;
        QTest::newRow("a group nested in a list")
            << QByteArray(note).replace(R"("note":)", R"("upperNodeList":[{"oid":30,"type":"Group"}],"note":)") << refused;
        QTest::newRow("a class in a reference that names nothing")
            << QByteArray(note).replace(R"("note":)", R"("linkToAnnotation":{"oid":30},"note":)") << refused;
        // A placement must bring its note written in full; a mere reference to one that is not in
        // the data is not enough.
        QTest::newRow("a content not pasted")
            << QByteArray(R"({"oid":1,"type":"NoteRef","note":{"oid":2,"type":"ref-Note"}})") << refused;
        QTest::newRow("a placement without content") << QByteArray(R"({"oid":1,"type":"NoteRef"})") << refused;
        QTest::newRow("a shape placement holding a note")
            << QByteArray(R"({"oid":1,"type":"ShapeRef","shape":{"oid":2,"type":"Note","noteRefList":[]}})") << refused;
        // The number 2 is used for a note and again for a placement with its own note, so
        // references to it would be ambiguous.
        QTest::newRow("an element written twice")
            << note + R"(,{"oid":2,"type":"NoteRef","note":{"oid":2,"type":"Note"}})" << refused;
        // The notes at both ends are there, but the target placement 99 is not. The next row turns
        // this round, with the placements present and note 98 absent.
        QTest::newRow("a link end not pasted")
            << note + R"(,{"oid":5,"type":"LinkRef","link":{"oid":6,"type":"Link","fromNote":{"oid":2,"type":"ref-Note"},"toNote":{"oid":2,"type":"ref-Note"}},
                          "fromNoteRef":{"oid":1,"type":"ref-NoteRef"},"toNoteRef":{"oid":99,"type":"ref-NoteRef"}})"
            << refused;
        QTest::newRow("a link's content end not pasted")
            << note + R"(,{"oid":5,"type":"LinkRef","link":{"oid":6,"type":"Link","fromNote":{"oid":2,"type":"ref-Note"},"toNote":{"oid":98,"type":"ref-Note"}},
                          "fromNoteRef":{"oid":1,"type":"ref-NoteRef"},"toNoteRef":{"oid":1,"type":"ref-NoteRef"}})"
            << refused;
        QTest::newRow("an annotation of a node not pasted")
            << note + R"(,{"oid":5,"type":"LinkRef","link":{"oid":6,"type":"Link","fromNote":{"oid":2,"type":"ref-Note"},"toNote":{"oid":2,"type":"ref-Note"}},
                          "fromNoteRef":{"oid":1,"type":"ref-NoteRef"},"toNoteRef":{"oid":1,"type":"ref-NoteRef"},
                          "annotationList":[{"oid":7,"type":"Annotation","annotationNoteRef":{"oid":97,"type":"ref-NoteRef"}}]})"
            << refused;
        // The link runs from the note to itself and is annotated by that same note, so all its
        // ends exist. Compared with the plain note, one link, one link placement and one paint
        // order entry come on top: 5/5/3/3/9.
        QTest::newRow("a link joining what was pasted")
            << note + R"(,{"oid":5,"type":"LinkRef","link":{"oid":6,"type":"Link","fromNote":{"oid":2,"type":"ref-Note"},"toNote":{"oid":2,"type":"ref-Note"}},
                          "fromNoteRef":{"oid":1,"type":"ref-NoteRef"},"toNoteRef":{"oid":1,"type":"ref-NoteRef"},
                          "annotationList":[{"oid":7,"type":"Annotation","annotationNoteRef":{"oid":1,"type":"ref-NoteRef"}}]})"
            << "5/5/3/3/9";
    }
    void foreignData()
    {
        QFETCH(QByteArray, entries);
        QFETCH(QString, counts);
        Board b;
        const int layers = b.root->layerList()->count();
        // The text goes along with each row, so a refused paste that fell back to it would show up
        // in m_newNotes.
        putOnClipboard("{\"jolist\": [" + entries + "]}", "the text beside");
        lastClickAt(0, 0);
        key(Qt::Key_V);
        QCOMPARE(b.counts(), counts);
        QCOMPARE(b.root->layerList()->count(), layers);
        QCOMPARE(b.root->groupList()->count(), 0);
        QVERIFY(m_newNotes.isEmpty());
        // A row counts as refused when its expected counts equal those of the untouched board; the
        // steps, the selection and the later checks all follow from this.
        const bool pasted = counts != "4/4/2/2/7";
        QCOMPARE(b.undoSteps(), pasted ? 1 : 0);
        // No transaction may stay open after a paste, whether it was accepted or refused.
        QCOMPARE(b.util.transaction != nullptr, false);
        // Just the note placement is selected, even in the row that also pastes a link, which
        // makes the cast below valid.
        QCOMPARE(b.root->selectedRefList()->count(), pasted ? 1 : 0);
        if (!pasted)
            return;
        auto *n = static_cast<NoteRef *>(b.root->selectedRefList()->at(0));
        // The row with the dangling reference 41 needs this: the unresolved reference has to end
        // up null.
        QVERIFY(!n->linkToAnnotation());
        QCOMPARE(n->note()->text(), QString("p"));
        b.util.undo();
        QCOMPARE(b.counts(), QString("4/4/2/2/7"));
    }
};

// Supplies the application object that the clipboard needs. The moc output is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestCopyNotes)
#include "tst_copynotes.moc"
