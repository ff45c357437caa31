// The markup editor's source operations: the normalised rewrite, where parsing stops, and the
// element before, around or after a selection.
#include "lang/text/oxtextml.h"

#include "typingfixture.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {

// Marks that the callback was not called, which keeps "no selection" apart from any pair of
// positions.
const char *const Nothing = "nothing";

// What selectElement selects, as "first-last", or Nothing; a second call would show as a list.
QString selected(const QString &text, int key, int start, int end)
{
    QStringList calls;
    // The list is read as soon as the call returns, so the selection has to be reported during the
    // call and not later.
    OxTextML::instance()->selectElement(text, key, start, end,
                                        [&calls](int first, int last) { calls << QString("%1-%2").arg(first).arg(last); });
    return calls.isEmpty() ? QString(Nothing) : calls.join(' ');
}

} // namespace

class TestOxTextSource : public QObject {
    Q_OBJECT
private slots:
    // The expected layout puts each property on a line of its own, sorted by name, and closes each
    // run with its end marker. The line feed added after a run then lies outside it and does not
    // change its text.
    void formatSource_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("formatted");
        QTest::newRow("mark and run") << "\\<.size:20 bold:true>Hi" << "\\<.\n\tbold: true\n\tsize: 20\n>\nHi\\$\n";
        QTest::newRow("block") << "{a}" << "{\na\\$\n}\n";
        // Tabs follow the depth: one for the mark in the block, two for its properties. The run
        // starts at the beginning of its line.
        QTest::newRow("mark in a block is indented, its run is not")
            << "{\\<.color:(1 2 3 4)>x}" << "{\n\t\\<.\n\t\tcolor: (1 2 3 4)\n\t>\nx\\$\n}\n";
        QTest::newRow("run already closed") << "ab\\$" << "ab\\$\n";
        // The first backslash escapes the second, which leaves the dollar as plain text. The run
        // therefore has no end marker yet and gets one.
        QTest::newRow("dollar after an escaped backslash is text") << "a\\\\$" << "a\\\\$\\$\n";
        QTest::newRow("run with its start marker") << "\\^  x" << "\\^  x\\$\n";
        QTest::newRow("runs split by their markers") << "ab\\$cd" << "ab\\$\ncd\\$\n";
        // A component of 300 makes the colour invalid, and it is written as opaque black. The
        // rewritten mark is valid, so a second pass leaves it alone.
        QTest::newRow("invalid colour") << "\\<.bk-color:(300 0 0 9)>" << "\\<.\n\tbk-color: (0 0 0 255)\n>\n";
        QTest::newRow("font keeps its escapes") << "\\<.font:\"A \\\"B\\\"\" italic:false>"
                                                << "\\<.\n\tfont: \"A \\\"B\\\"\"\n\titalic: false\n>\n";
        QTest::newRow("names sorted, first occurrence kept")
            << "\\<.word-spacing:3 bg-color:(1 2 3 4) size:1 size:2 strike-out:true>"
            << "\\<.\n\tbg-color: (1 2 3 4)\n\tsize: 1\n\tstrike-out: true\n\tword-spacing: 3\n>\n";
        QTest::newRow("number too large") << "\\<.margin:99999999999>" << "\\<.\n\tmargin: 0\n>\n";
        // Marks inside the table are indented by a tab while the cells' runs are not, and a blank
        // is put between the table keyword and its brace.
        QTest::newRow("table") << "\\<table>{\\<**>a\\<,>b\\<;>c}"
                               << "\\<table> {\n\t\\<**>\na\\$\n\t\\<,>\nb\\$\n\t\\<;>\nc\\$\n}\n";
        QTest::newRow("include and marks") << "\\<inc:\"p\\\\\">\\<.+>\\<.->" << "\\<inc:\"p\\\\\">\n\\<.+>\n\\<.->\n";
        QTest::newRow("comments dropped") << "{a} /* c */ // d\n{b}" << "{\na\\$\n}\n{\nb\\$\n}\n";
        // Text that does not parse comes back unchanged, so pressing the button on half-typed
        // markup loses nothing.
        QTest::newRow("unparseable") << "a}" << "a}";
        QTest::newRow("unterminated mark") << "\\<.size:20 x" << "\\<.size:20 x";
        // At top level an open comment counts as blank up to the end, so the text still parses and
        // the comment is dropped. Inside a block it would swallow the closing brace.
        QTest::newRow("comment left open runs to the end") << "{a}/* c" << "{\na\\$\n}\n";
        QTest::newRow("empty") << "" << "";
    }
    void formatSource()
    {
        QFETCH(QString, text);
        QFETCH(QString, formatted);
        OxTextML *ml = OxTextML::instance();
        QCOMPARE(ml->formatSource(text), formatted);
        // Formatting has to settle after one pass: its own output must come back unchanged. For
        // the rows that do not parse this repeats the first check.
        QCOMPARE(ml->formatSource(formatted), formatted);
    }

    // A count of zero or below gives an empty string, so a caller need not guard a computed depth.
    void repeatText()
    {
        OxTextML *ml = OxTextML::instance();
        QCOMPARE(ml->repeatText("ab", 3), QString("ababab"));
        QCOMPARE(ml->repeatText("ab", 0), QString());
        QCOMPARE(ml->repeatText("ab", -2), QString());
    }

    // The position is the offset just after the last thing matched, from 0 up to the length looked
    // at. Blanks after the last element are not counted: "a{b} " gives 4, not 5.
    void errorPosition_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("length");
        QTest::addColumn<int>("position");
        QTest::newRow("parses: end of the last element") << "a{b} " << 5 << 4;
        // The missing brace is noticed at the end of the text, so the position equals the length
        // and is no valid character index.
        QTest::newRow("unclosed block") << "ab{cd" << 5 << 5;
        QTest::newRow("stray brace") << "ab}cd" << 5 << 2;
        // The position is where the value should begin, offset 16. The three letters of "tru" that
        // agree with "true" do not move it on.
        QTest::newRow("property without its value") << "\\<.size:20 bold:tru>x" << 21 << 16;
        // Only the first character is looked at, so the stray brace at offset 2 plays no part.
        QTest::newRow("only the first characters") << "ab}cd" << 1 << 1;
        // A length beyond the text is cut to the text's own length, and a negative one, in the
        // next row, counts as 0.
        QTest::newRow("length beyond the text") << "ab}" << 99 << 2;
        QTest::newRow("negative length") << "ab" << -1 << 0;
        QTest::newRow("nothing matches") << "}" << 1 << 0;
        QTest::newRow("empty") << "" << 0 << 0;
    }
    void errorPosition()
    {
        QFETCH(QString, text);
        QFETCH(int, length);
        QFETCH(int, position);
        // Starts at -1, which no reported position can be, so a missing callback shows. stacks
        // stays 0 for a null list too, so the last check demands a real, non-empty list whenever
        // something was reached.
        int heard = -1;
        int stacks = 0;
        const int reached = OxTextML::instance()->errorPosition(text, length, [&](int p, QVector<QStack<NamedRule *> *> *s) {
            heard = p;
            stacks = s ? s->size() : 0;
        });
        QCOMPARE(reached, position);
        QCOMPARE(heard, position > 0 ? position : -1); // nothing reached: no callback
        QCOMPARE(stacks > 0, position > 0);
    }

    // Start and end are inclusive. A range inside a run or mark selects that unit, whatever the
    // key. A range that is exactly a unit moves left or right to a neighbour, or up to the parent.
    // Anywhere else, up alone selects the enclosing element.
    void selectElement_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<QString>("range");
        const int left = Qt::Key_Left;
        const int up = Qt::Key_Up;
        const int right = Qt::Key_Right;
        // ab 0-1, block 2-20 holding cd 3-4, mark 5-17, ef 18-19; gh 21-22
        const QString t = "ab{cd\\<.bold:true>ef}gh";
        const QString no = Nothing;
        QTest::newRow("cursor in a run, left") << t << left << 3 << 3 << "3-4";
        QTest::newRow("cursor in a run, up") << t << up << 0 << 0 << "0-1";
        QTest::newRow("cursor in a run, right") << t << right << 22 << 22 << "21-22";
        QTest::newRow("cursor in a mark") << t << right << 9 << 9 << "5-17";
        QTest::newRow("selection inside a mark") << t << up << 6 << 8 << "5-17";
        // 3-4 is exactly the run "cd", so left looks for the unit before it. There is none in the
        // block, and the search does not go on outside the block.
        QTest::newRow("first unit, left") << t << left << 3 << 4 << no;
        QTest::newRow("first unit, right") << t << right << 3 << 4 << "5-17";
        QTest::newRow("first unit, up") << t << up << 3 << 4 << "2-20";
        QTest::newRow("middle unit, left") << t << left << 5 << 17 << "3-4";
        QTest::newRow("middle unit, right") << t << right << 5 << 17 << "18-19";
        QTest::newRow("last unit, right") << t << right << 18 << 19 << no;
        QTest::newRow("block, left") << t << left << 2 << 20 << "0-1";
        QTest::newRow("block, right") << t << right << 2 << 20 << "21-22";
        QTest::newRow("block, up: the whole text") << t << up << 2 << 20 << "0-22";
        QTest::newRow("top level, left at the first") << t << left << 0 << 1 << no;
        QTest::newRow("top level, up") << t << up << 21 << 22 << "0-22";
        // The brace belongs to the block and to none of its children, so up selects the block,
        // while left and right have no unit to start from.
        QTest::newRow("opening brace, up") << t << up << 2 << 2 << "2-20";
        QTest::newRow("opening brace, left") << t << left << 2 << 2 << no;
        QTest::newRow("closing brace, right") << t << right << 20 << 20 << no;
        // The range begins in the run "cd" and ends in the mark, so the smallest element holding
        // both ends is the block.
        QTest::newRow("selection across two units, up") << t << up << 4 << 6 << "2-20";
        QTest::newRow("selection across two units, left") << t << left << 4 << 6 << no;
        // The whole text is already selected and has no parent to move up to.
        QTest::newRow("whole text") << t << up << 0 << 22 << no;
        QTest::newRow("other key in a run") << t << int(Qt::Key_Down) << 3 << 3 << "3-4";
        QTest::newRow("other key on a unit") << t << int(Qt::Key_Down) << 3 << 4 << no;
        QTest::newRow("unparseable") << "ab}" << up << 0 << 0 << no;
        // a 9, "\<,>" 10-13, b 14 inside a table 0-15
        const QString table = "\\<table>{a\\<,>b}";
        // Separators are units beside the cells, so one step left from "b" reaches the column mark
        // and not "a".
        QTest::newRow("table cell, left") << table << left << 14 << 14 << "10-13";
        QTest::newRow("table mark, up") << table << up << 10 << 13 << "0-15";
        // blank between two blocks 0-2 and 4-6
        QTest::newRow("blank at top level, up") << "{a} {b}" << up << 3 << 3 << "0-6";
        QTest::newRow("blank at top level, right") << "{a} {b}" << right << 3 << 3 << no;
        // The blank lies between two inner blocks but inside the outer one, so up selects the
        // outer block, 0 to 8.
        QTest::newRow("blank in a block, up") << "{{a} {b}}" << up << 4 << 4 << "0-8";
    }
    void selectElement()
    {
        QFETCH(QString, text);
        QFETCH(int, key);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(QString, range);
        QCOMPARE(selected(text, key, start, end), range);
    }

    // The editor's buttons work on whatever has been typed so far.
    void typedAndRandomTextIsHandledSafely()
    {
        OxTextML *ml = OxTextML::instance();
        QStringList faulty;
        int formatted = 0;
        // Faults are collected in a list because a QVERIFY inside the lambda would return from the
        // lambda alone and let the test go on.
        typing::forEachTypedText([&](const QString &text) {
            const QString once = ml->formatSource(text);
            if (once != text) {
                ++formatted;
                if (ml->formatSource(once) != once)
                    faulty << "formatting again changes: " + text;
            }
            // The callback may be null. The text's length is an allowed result, since the position
            // can lie just past the last character.
            const int reached = ml->errorPosition(text, text.length(), nullptr);
            if (reached < 0 || reached > text.length())
                faulty << "error position out of the text: " + text;
            // One parse serves all keys and cursor positions below, as selectInTree works on a
            // tree that already exists.
            std::unique_ptr<OxTextParse> parsed = ml->parseUnits(text);
            if (!parsed->root)
                return;
            for (int key : {int(Qt::Key_Left), int(Qt::Key_Up), int(Qt::Key_Right)}) {
                // Tries at most three cursor positions: a text of 10 characters gives a step of 4
                // and the positions 0, 4 and 8. The + 1 keeps the step above zero for texts
                // shorter than three characters, where the loop would not end.
                for (int at = 0; at < text.length(); at += text.length() / 3 + 1) {
                    int calls = 0;
                    ml->selectInTree(parsed->root, key, at, at, [&](int first, int last) {
                        ++calls;
                        if (first < 0 || first > last || last >= text.length())
                            faulty << "selection out of the text: " + text;
                    });
                    if (calls > 1)
                        faulty << "selected twice: " + text;
                }
            }
        });
        // value(0) gives an empty string for an empty list, so the message can be built even when
        // nothing was faulty.
        QVERIFY2(faulty.isEmpty(), qPrintable(faulty.value(0)));
        QVERIFY(formatted > 50); // many typed prefixes parse and change
    }
};

QTEST_MAIN(TestOxTextSource)
#include "tst_oxtextsource.moc"
