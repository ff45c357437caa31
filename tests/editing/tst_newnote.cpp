// New notes at a window point: an ordinary note laid out for the default text in the document
// font around the point and fitted to the text it ends with, styled from the document; a
// connection point one edge width up and left of the point, at least 20 square; one undo step
// for note, placement and paint-order entry; the editor that opens afterwards, by text mode.
#include "editing/newnote.h"
#include "shell/events/crudevents.h"
#include "shell/events/docevents.h"
#include "canvas/geometry/elementgeometry.h"
#include "editingtest.h"

#include <QFontMetrics>
#include <QtTest>

using namespace canvastest;
using namespace editingtest;
using namespace com::vorlen::pinwell::ui::crud;

namespace {

QString colour(const QColor *c) { return c ? c->name(QColor::HexArgb) : "null"; }

// The document style the tests give: a font of 16 pixels, edge width e and its own colours.
void styleDocument(Canvas &c, int edgeWidth)
{
    SingleDocProps *p = c.root->props();
    p->setEdgeWidth(edgeWidth);
    p->setFontSize(16);
    p->setTextColor(new QColor(10, 20, 30));
    p->setBackgroundColor(new QColor(200, 210, 220));
    p->setBorderColor(new QColor(90, 80, 70));
    p->setBorder(2);
    p->setAlignment(0);
    p->setOutline(1);
    p->setCascadeOffset(7);
}

} // namespace

class TestNewNote : public QObject {
    Q_OBJECT
    QStringList log;
    Subscriptions events;

private slots:
    void initTestCase()
    {
        registerNewNote();
        registerNewNoteOnly();
        QStringList *l = &log;
        events.listen(OnStartEditNote::create([l](MainWindow *, NoteRef *n, bool all) {
            *l << QString("plain editor %1 %2").arg(n && n->note() ? n->note()->text() : "?").arg(all ? "all" : "");
        }));
        events.listen(OnStartEditOxTextNote::create([l](MainWindow *, NoteRef *n, bool all) {
            *l << QString("markup editor %1 %2").arg(n && n->note() ? n->note()->text() : "?").arg(all ? "all" : "");
        }));
        events.listen(OnFunctionStart::create([l](MainWindow *, QString name) { *l << name; }));
    }
    void cleanupTestCase() { events.clear(); }
    void init() { log.clear(); }

    // The box is laid out for "新记录" whatever the text, so its place does not depend on it.
    void ordinaryNoteAroundThePoint_data()
    {
        QTest::addColumn<QString>("given");
        QTest::addColumn<bool>("keep");
        QTest::addColumn<QString>("text");
        QTest::newRow("default text") << "" << true << "新记录";
        QTest::newRow("default text kept over a given one") << "plan" << true << "新记录";
        QTest::newRow("given text") << "a much longer pasted text" << false << "a much longer pasted text";
        QTest::newRow("given empty text") << "" << false << "";
    }
    void ordinaryNoteAroundThePoint()
    {
        QFETCH(QString, given);
        QFETCH(bool, keep);
        QFETCH(QString, text);
        Canvas c;
        styleDocument(c, 4);
        setView(100, 100, 50); // window (x, y) shows document (x - 100, y - 50)
        const int steps = c.util.undoList.size();
        createNoteAt(nullptr, 400.4, 250.6, false, given, keep);
        NoteRef *n = newNoteOnlyCtx()->createdNoteRef;
        QVERIFY(n && n->note());
        QCOMPARE(n->note()->text(), text);
        QFont font(c.root->props()->fontName());
        font.setPixelSize(16);
        const QFontMetrics m(font);
        const int w = com::vorlen::utils::textWidth(&m, "新记录");
        QCOMPARE(n->bound()->left, 300 - w / 2 - 4);
        QCOMPARE(n->bound()->top, 201 - m.height() / 2 - 4);
        QVERIFY(n->bound()->width > 0 && n->bound()->height > 0);
        QVERIFY(!n->connector());
        QCOMPARE(n->outline(), 1);
        QCOMPARE(n->cascadeOffset(), 7);
        QCOMPARE(n->fontSize(), 16);
        QCOMPARE(n->border(), 2);
        QCOMPARE(colour(n->textColor()), colour(c.root->props()->textColor()));
        QCOMPARE(colour(n->backgroundColor()), colour(c.root->props()->backgroundColor()));
        QCOMPARE(colour(n->borderColor()), colour(c.root->props()->borderColor()));
        QCOMPARE(n->textMode(), 0);
        QCOMPARE(c.root->zOrderRefList()->list().last()->geRef(), n);
        QCOMPARE(c.util.undoList.size(), steps + 1);
        // nothing opens an editor and nothing announces itself
        QVERIFY(log.isEmpty());
    }

    void connectionPointCornerBesideThePoint_data()
    {
        QTest::addColumn<int>("edgeWidth");
        QTest::addColumn<QString>("bound");
        QTest::newRow("5 e below 20") << 2 << "298,199,20,20";
        QTest::newRow("5 e above 20") << 6 << "294,195,30,30";
    }
    void connectionPointCornerBesideThePoint()
    {
        QFETCH(int, edgeWidth);
        QFETCH(QString, bound);
        Canvas c;
        styleDocument(c, edgeWidth);
        setView(100, 100, 50);
        createNoteAt(nullptr, 400, 251, true, "ignored", false);
        NoteRef *n = newNoteOnlyCtx()->createdNoteRef;
        QVERIFY(n && n->note());
        QCOMPARE(n->note()->text(), QString("连接点"));
        QVERIFY(n->connector());
        QCOMPARE(n->outline(), 3);
        QCOMPARE(rectText(n->bound()), bound);
    }

    // One undo removes the note, its placement and its paint-order entry together.
    void oneUndoStep()
    {
        Canvas c;
        c.noteAt(0, 0, 50, 20, "old");
        registerElementsOf(c);
        const int notes = c.root->noteList()->count();
        const int placements = c.root->noteRefList()->count();
        const int order = c.root->zOrderRefList()->count();
        createNoteAt(nullptr, 10, 10, false, QString(), true);
        QCOMPARE(c.root->noteList()->count(), notes + 1);
        QCOMPARE(c.root->noteRefList()->count(), placements + 1);
        QCOMPARE(c.root->zOrderRefList()->count(), order + 1);
        c.util.undo();
        QCOMPARE(c.root->noteList()->count(), notes);
        QCOMPARE(c.root->noteRefList()->count(), placements);
        QCOMPARE(c.root->zOrderRefList()->count(), order);
    }

    // The new note opens with its whole text selected, in the editor of its text mode.
    void editorByTextMode_data()
    {
        QTest::addColumn<int>("configTextMode");
        QTest::addColumn<bool>("point");
        QTest::addColumn<QStringList>("fired");
        QTest::newRow("plain") << 0 << false << QStringList({"new-note", "plain editor 新记录 all"});
        QTest::newRow("markup") << 1 << false << QStringList({"new-note", "markup editor 新记录 all"});
        QTest::newRow("connection point") << 0 << true << QStringList({"new-note", "plain editor 连接点 all"});
    }
    void editorByTextMode()
    {
        QFETCH(int, configTextMode);
        QFETCH(bool, point);
        QFETCH(QStringList, fired);
        Canvas c;
        view()->setTextMode(configTextMode);
        OnNewNote::fire(nullptr, 50, 60, point, QString(), !point);
        QCOMPARE(log, fired);
        QCOMPARE(c.root->noteRefList()->count(), 1);
        QCOMPARE(c.root->noteRefList()->list().first()->textMode(), configTextMode);
    }
};

QTEST_MAIN(TestNewNote)
#include "tst_newnote.moc"
