// What the markup editor proposes at the cursor.
#include "lang/text/oxtextword.h"

#include "typingfixture.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {

// Stands for a callback that did not run, as opposed to a call with an empty list: "abc" gives
// "3:", "abc}" gives this text.
const char *const NoCall = "no call";

// One run of the callback. The two lists are parallel: the offset at index i belongs to the text
// at index i.
struct Call {
    int start;
    QVector<QString> texts;
    // How many characters before the end of the inserted text the cursor goes. For \<.> it is 1,
    // which puts the cursor right after the dot.
    QVector<int> backOffsets;
};

// Copies both lists inside the callback, so a Call does not depend on how long the vectors behind
// the pointers live.
QVector<Call> complete(const QString &text, int cursor)
{
    QVector<QString> fonts{"Arial", "SimSun"};
    QVector<Call> calls;
    OxTextWord::instance()->completeAt(text, cursor, &fonts, [&calls](int start, QVector<QString> *t, QVector<int> *b) {
        calls.append({start, *t, *b});
    });
    return calls;
}

// The last call as "start: text(offset) ...".
QString answer(const QVector<Call> &calls)
{
    if (calls.isEmpty())
        return NoCall;
    const Call &last = calls.last();
    QString out = QString::number(last.start) + ':';
    // A missing offset prints as -1, so a list that is too short shows as a mismatch instead of an
    // access out of range.
    for (int i = 0; i < last.texts.size(); ++i)
        out += QString(" %1(%2)").arg(last.texts.at(i)).arg(last.backOffsets.value(i, -1));
    return out;
}

// Each entry begins with its blank, so the result can follow "3:" directly. Order counts, since
// answers are compared as whole strings.
QString allWithOffset(const QStringList &texts, int offset)
{
    QString out;
    for (const QString &t : texts)
        out += QString(" %1(%2)").arg(t).arg(offset);
    return out;
}

} // namespace

class TestOxTextCompletion : public QObject {
    Q_OBJECT
private slots:
    void candidates_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        const QString escapes = " \\<.>(1) \\<table> {}(1) \\<,>(0) \\<;>(0) \\<*>(1) \\<.+>(0) \\<.->(0) \\^(0) \\$(0) "
                                "\\<inc:\"\">(2)";
        // Once \< is typed, \^ and \$ no longer fit, so they drop out; the rest equals the list
        // above.
        const QString tags = " \\<.>(1) \\<table> {}(1) \\<,>(0) \\<;>(0) \\<*>(1) \\<.+>(0) \\<.->(0) \\<inc:\"\">(2)";
        const QString names = allWithOffset({"font:", "bold:", "italic:", "overline:", "underline:", "strike-out:",
                                             "size:", "letter-spacing:", "row-spacing:", "word-spacing:", "margin:",
                                             "border:", "padding:", "grid:", "color:", "bd-color:", "bk-color:",
                                             "bg-color:"},
                                            0);
        const QString digits = allWithOffset({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 0);
        QTest::newRow("lone backslash") << "\\" << "0:" + escapes;
        QTest::newRow("backslash after a run") << "abc\\" << "3:" + escapes;
        QTest::newRow("backslash after a blank") << "abc \\" << "4:" + escapes;
        // The start is where the candidate's own text begins: 0 here, because \<table> repeats the
        // opener, but 3 for "\<.bo", where the name begins after it.
        QTest::newRow("tag begun") << "\\<ta" << "0: \\<table> {}(1)";
        QTest::newRow("tag opener") << "\\<" << "0:" + tags;
        QTest::newRow("mark opener") << "\\<." << "3:" + names;
        QTest::newRow("name begun") << "\\<.bo" << "3: bold:(0) border:(0)";
        QTest::newRow("boolean expected") << "\\<.bold: " << "9: true(0) false(0)";
        QTest::newRow("boolean begun") << "\\<.bold:tr" << "8: true(0)";
        // The blank ends the word. Without it the start is 8 and "tr" narrows the list to true;
        // with it the start is 11 and both values return.
        QTest::newRow("blank after the letters") << "\\<.bold:tr " << "11: true(0) false(0)";
        QTest::newRow("number expected") << "\\<.size:" << "8:" + digits;
        QTest::newRow("number begun") << "\\<.size:1" << "8:" + digits;
        // The candidate has 11 characters, so an offset of 9 puts the cursor right after its first
        // 0.
        QTest::newRow("colour expected") << "\\<.color:" << "9: (0 0 0 255)(9)";
        QTest::newRow("colour opened") << "\\<.color:(" << "10:";
        QTest::newRow("component typed") << "\\<.color:(1" << "10:" + digits;
        QTest::newRow("blank after a component") << "\\<.color:(1 " << "12:";
        QTest::newRow("font expected") << "\\<.font:" << "8: \"\"(1) \"Arial\"(0) \"SimSun\"(0)";
        QTest::newRow("font begun") << "\\<.font:\"Ar" << "8: \"Arial\"(0)";
        QTest::newRow("string of another property") << "\\<.size:\"Ar" << "8:";
        // Position 10 is the backslash itself, so each candidate holds the whole escape.
        QTest::newRow("backslash in a string") << "\\<.font:\"A\\" << "10: \\\\(0) \\\"(0)";
        QTest::newRow("after a complete property") << "\\<.bold:true" << "12:" + names;
        QTest::newRow("unknown name") << "\\<.bald:" << "8:";
        QTest::newRow("run") << "abc" << "3:";
        QTest::newRow("block opened") << "{" << "1:";
        QTest::newRow("brace closing nothing") << "abc}" << NoCall;
        QTest::newRow("nothing typed") << "" << NoCall;
        QTest::newRow("comment only") << "/* c */ " << NoCall;
    }
    void candidates()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QVector<Call> calls = complete(text, text.length());
        QCOMPARE(answer(calls), expected);
        for (int i = 0; i + 1 < calls.size(); ++i)
            QVERIFY2(calls.at(i).texts.isEmpty(), "only the last call may carry candidates");
    }

    void onlyTheTextBeforeTheCursorCounts()
    {
        // The cursor cuts the text after "bo", so the unmatched brace further on has no effect.
        QCOMPARE(answer(complete("\\<.bo more text}", 5)), QString("3: bold:(0) border:(0)"));
        QCOMPARE(answer(complete("\\", 0)), QString(NoCall));
        // A cursor past the end counts as the end; a negative one gives no call, as 0 does.
        QCOMPARE(answer(complete("\\<.", 99)), answer(complete("\\<.", 3)));
        QCOMPARE(answer(complete("\\<.", -4)), QString(NoCall));
    }

    void resultSaysWhetherTheTextBeforeTheCursorMatched()
    {
        const auto ignore = [](int, QVector<QString> *, QVector<int> *) {};
        OxTextWord *word = OxTextWord::instance();
        QVERIFY(word->completeAt("\\<.bo", 5, nullptr, ignore));
        QVERIFY(word->completeAt("  ", 2, nullptr, ignore));
        // The same text fails at 2 and matches at 1, where the brace is cut off.
        QVERIFY(!word->completeAt("a}", 2, nullptr, ignore));
        QVERIFY(word->completeAt("a}", 1, nullptr, ignore));
        QVector<Call> calls;
        word->completeAt("\\<.font:", 8, nullptr, [&calls](int s, QVector<QString> *t, QVector<int> *b) {
            calls.append({s, *t, *b});
        });
        QCOMPARE(answer(calls), QString("8: \"\"(1)")); // no families given
    }

    // Completion runs on request while text is typed. Only the text before the cursor counts, so
    // each typed prefix stands for one cursor.
    void typedAndRandomTextIsCompletedSafely()
    {
        QStringList faulty;
        typing::forEachTypedText([&faulty](const QString &text) {
            const QVector<Call> calls = complete(text, text.length());
            for (int i = 0; i < calls.size(); ++i) {
                const Call &c = calls.at(i);
                // The start may equal the text's length, as candidates can belong at the very end.
                // Calls before the last must carry no candidates.
                const bool sound = c.start >= 0 && c.start <= text.length() &&
                                   c.texts.size() == c.backOffsets.size() &&
                                   (i + 1 == calls.size() || c.texts.isEmpty());
                if (!sound)
                    faulty << text;
            }
        });
        // For an empty list value(0) gives an empty string, so the message can be built even when
        // nothing failed.
        QVERIFY2(faulty.isEmpty(), qPrintable(faulty.value(0)));
    }
};

QTEST_MAIN(TestOxTextCompletion)
#include "tst_oxtextcompletion.moc"
