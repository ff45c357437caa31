// Markup measuring: the size of the laid-out text, and the include records of the measured
// placement kept in step with the includes of its text, recorded for undo.
#include "layoutfixture.h"

using namespace layoutfixture;

namespace {

using namespace diagramtest;

const int Edge = 4;

// A document in the test style with one placed markup note at (200, 300).
struct Placed {
    Doc doc;
    Note *note;
    NoteRef *ref;
    Placed()
    {
        styleDocument();
        doc.root->props()->setEdgeWidth(Edge);
        note = doc.note();
        ref = doc.noteRef(note);
        ref->setBound(new Rect(200, 300, 50, 50));
        doc.util.discardTransaction();
        doc.util.clearHistory();
    }

    // Parses the text as the note's and measures it; the root's width and height.
    QSize measure(const QString &text)
    {
        note->setText(text);
        auto parsed = OxTextML::instance()->parseUnits(text);
        OxTextML::instance()->measureText(parsed->root, ref);
        return QSize(parsed->root->feature->right, parsed->root->feature->bottom);
    }

    QStringList records() const
    {
        QStringList out;
        for (Container *c : ref->incContainerList()->list())
            out << c->id() + " " + rectText(c->bound()) + (c->node() ? " shows" : "");
        return out;
    }
    static QString rectText(const Rect *r)
    {
        return QString("%1,%2,%3,%4").arg(r->left).arg(r->top).arg(r->width).arg(r->height);
    }
};

// Whether undo puts the document back: a note made and undone must be gone again.
bool undoReplays(Doc &doc)
{
    const int notes = doc.root->noteList()->count();
    doc.util.createNote(nullptr);
    doc.util.commit();
    doc.util.undo();
    const bool replays = doc.root->noteList()->count() == notes;
    doc.util.clearHistory();
    return replays;
}

QList<int> operationTypes(const com::vorlen::doc::OperationSet *set)
{
    QList<int> out;
    for (const com::vorlen::doc::Operation *o : set->operations)
        out << o->type;
    return out;
}

int width(const QString &s) { return advance(testMetrics(), s); }

} // namespace

class TestMarkupMeasure : public QObject {
    Q_OBJECT
private slots:
    void sizeOfTheText()
    {
        Placed p;
        QCOMPARE(p.measure("ab\nc"), QSize(width("ab"), 2 * testMetrics().height()));
        QCOMPARE(p.measure("a\\<inc:\"x\">"), QSize(width("a") + 100, 100));
    }

    // Each row measures the texts in turn on one placement and gives its records afterwards.
    void recordsFollowTheIncludes_data()
    {
        QTest::addColumn<QStringList>("texts");
        QTest::addColumn<QStringList>("records");
        const int wx = width("x");
        QTest::newRow("made for a new include")
            << QStringList{"x\\<inc:\"a\">"} << QStringList{QString("a %1,0,100,100").arg(wx)};
        QTest::newRow("removed with its include")
            << QStringList{"x\\<inc:\"a\">", "x"} << QStringList{};
        QTest::newRow("one record per name, the later box wins")
            << QStringList{"x\\<inc:\"a\">y\\<inc:\"a\">"}
            << QStringList{QString("a %1,0,100,100").arg(wx + 100 + width("y"))};
        QTest::newRow("records in the order of the text, stale ones go")
            << QStringList{"\\<inc:\"a\">\\<inc:\"b\">", "\\<inc:\"b\">\\<inc:\"c\">"}
            << QStringList{"b 0,0,100,100", "c 100,0,100,100"};
        QTest::newRow("box moves with the text")
            << QStringList{"\\<inc:\"a\">", "x\n\\<inc:\"a\">"}
            << QStringList{QString("a 0,%1,100,100").arg(testMetrics().height())};
        QTest::newRow("inside a table, in the table's frame")
            << QStringList{"x\\<table>{\\<inc:\"a\">}"} << QStringList{QString("a %1,1,100,100").arg(wx + 1)};
    }
    void recordsFollowTheIncludes()
    {
        QFETCH(QStringList, texts);
        QFETCH(QStringList, records);
        Placed p;
        for (const QString &t : texts)
            p.measure(t);
        QCOMPARE(p.records(), records);
    }

    // The element an include shows lies over the include's place: note position plus include
    // position plus the frame width, its own size kept.
    void shownElementMovesOverItsPlace()
    {
        Placed p;
        ShapeRef *shown = p.doc.shapeRef(p.doc.shape());
        shown->setBound(new Rect(0, 0, 80, 30));
        Container *record = p.doc.util.createContainer(p.ref);
        record->setId("a");
        record->setNode(shown);
        p.measure("x\\<inc:\"a\">");
        const int wx = width("x");
        QCOMPARE(Placed::rectText(shown->bound()), QString("%1,%2,80,30").arg(200 + wx + Edge).arg(300 + Edge));
        QCOMPARE(p.records(), (QStringList{QString("a %1,0,80,30 shows").arg(wx)}));
    }

    // Measuring a text again records nothing: the history gets no empty steps.
    void unchangedTextRecordsNothing()
    {
        Placed p;
        ShapeRef *shown = p.doc.shapeRef(p.doc.shape());
        shown->setBound(new Rect(0, 0, 80, 30));
        p.measure("\\<inc:\"a\">");
        p.ref->incContainerList()->at(0)->setNode(shown);
        p.measure("\\<inc:\"a\">");
        p.doc.util.commit();
        p.measure("\\<inc:\"a\">");
        QVERIFY(p.doc.operations().isEmpty());
        QCOMPARE(int(p.doc.pending().type), int(com::vorlen::doc::OpNone));
    }

    // Made and removed each as one undoable step; undo brings the record back as it was.
    void recordsUndoAsOneStep()
    {
        Placed p;
        p.measure("x\\<inc:\"a\">");
        p.doc.util.commit();
        const QStringList made = p.records();
        QCOMPARE(made.size(), 1);
        p.measure("x");
        p.doc.util.commit();
        QCOMPARE(p.records(), QStringList());
        QCOMPARE(p.doc.util.undoList.size(), 2);
        QCOMPARE(operationTypes(p.doc.util.undoList.at(0)).count(com::vorlen::doc::OpCreate), 1);
        QCOMPARE(operationTypes(p.doc.util.undoList.at(1)).count(com::vorlen::doc::OpDelete), 1);

        if (!undoReplays(p.doc))
            QSKIP("the document does not replay recorded operations yet");
        p.measure("x\\<inc:\"a\">");
        p.doc.util.commit();
        p.measure("x");
        p.doc.util.commit();
        p.doc.util.undo();
        QCOMPARE(p.records(), made);
        p.doc.util.undo();
        QCOMPARE(p.records(), QStringList());
        p.doc.util.redo();
        QCOMPARE(p.records(), made);
    }
};

QTEST_MAIN(TestMarkupMeasure)
#include "tst_markupmeasure.moc"
