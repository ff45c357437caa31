// The run-time language base: prefix parsing, hooks, visitors and the walk.
#include "lang/parser/baselang.h"
#include "lang/parser/ruleelement.h"
#include "lang/parser/mynode.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;

namespace {
// Any number of "a" keywords.
class Letters : public DynamicLang {
public:
    // The language owns this element and frees it when it is destroyed, so the tests delete
    // nothing.
    Letters() { startRule = new Key(RepeatMode::ZeroOrMore, QStringLiteral("a")); }
};
} // namespace

class TestBaseLang : public QObject {
    Q_OBJECT
private slots:
    void emptyTextFails()
    {
        Letters lang;
        int visits = 0;
        // Starts true, so the check also fails if the hook is not called. Zero letters would
        // satisfy the rule, yet empty text counts as a failed parse.
        bool afterOk = true;
        lang.visitors.append([&](QString, MyNode *) { ++visits; });
        lang.afterParse = [&](QString, ParseResult *r) { afterOk = r->ok; };
        lang.parse(QString(), QString());
        QVERIFY(!lang.tree);
        QCOMPARE(visits, 0);
        QVERIFY(!afterOk);
    }

    void prefixIsAccepted()
    {
        Letters lang;
        QStringList seen;
        lang.visitors.append([&](QString name, MyNode *n) {
            QCOMPARE(name, QStringLiteral("label"));
            seen << QString::number(n->kind);
        });
        // Parsing stops at b, so the a behind it is not read: three leaves, and the parse still
        // succeeds.
        lang.parse(QStringLiteral("label"), QStringLiteral("a a a b a"));
        QVERIFY(lang.tree);
        // The list first, then its three leaves; the rest is ignored.
        QCOMPARE(seen, QStringList({"4", "1", "1", "1"}));
    }

    void hooksAndOrder()
    {
        Letters lang;
        QStringList log;
        lang.beforeParse = [&](QString) { log << (lang.tree ? "before:tree" : "before:none"); };
        lang.afterParse = [&](QString, ParseResult *r) { log << (r->ok ? "after:ok" : "after:fail"); };
        lang.visitors.append([&](QString, MyNode *) {
            // The text "a" gives two nodes, the list and its leaf, so repeated visits are folded
            // into one entry. The log is not empty here, since beforeParse has already written to
            // it.
            if (log.last() != "visit")
                log << "visit";
            // Appended during a parse: first runs on the next one.
            if (lang.visitors.size() == 1)
                lang.visitors.append([&](QString, MyNode *) { log << "late"; });
        });
        lang.parse(QString(), QStringLiteral("a"));
        QCOMPARE(log, QStringList({"before:none", "visit", "after:ok"}));
        log.clear();
        // The previous tree is gone before the hook runs.
        lang.parse(QString(), QStringLiteral("a"));
        // "late" comes twice in a row, once per node, so the first visitor goes through the whole
        // tree before the second begins. Visitors taking turns at each node would log another
        // "visit" in between.
        QCOMPARE(log, QStringList({"before:none", "visit", "late", "late", "after:ok"}));
    }

    void walkVisitsPreOrder()
    {
        Letters lang;
        lang.parse(QString(), QStringLiteral("a a a"));
        int calls = 0;
        MyNode *firstSeen = nullptr;
        lang.walk(QString(), lang.tree, [&](QString, MyNode *n) {
            if (!firstSeen)
                firstSeen = n;
            ++calls;
        });
        QCOMPARE(calls, 4);
        QCOMPARE(firstSeen, lang.tree);

        calls = 0;
        // The walk counts the node it starts from: a leaf gives one call, the list with its three
        // leaves four.
        MyNode *leaf = static_cast<ListNode *>(lang.tree)->children->first();
        lang.walk(QString(), leaf, [&](QString, MyNode *) { ++calls; });
        QCOMPARE(calls, 1);
    }

    void settingsAndChars()
    {
        Letters lang;
        lang.setSetting(QStringLiteral("k"), QStringLiteral("1"));
        lang.setSetting(QStringLiteral("k"), QStringLiteral("2"));
        QCOMPARE(lang.settings.size(), 1);
        QCOMPARE(lang.settings.value(QStringLiteral("k")), QStringLiteral("2"));
        QCOMPARE(lang.toChar(65), QChar('A'));
        // The highest 16-bit value passes through unchanged.
        QCOMPARE(lang.toChar(65535).unicode(), ushort(0xFFFF));
    }

    // A language frees the elements of its grammar that it does not share, all
    // of them (a reference's exclusions too) and each as what it is; the
    // shared ones die with their last holder.
    void ownGrammarFreedAroundSharedElements()
    {
        auto *shared = new Key(RepeatMode::Once, QStringLiteral("s"));
        auto *excluded = new NamedRuleRef(QStringLiteral("x"));
        auto *ref = new NamedRuleRef(QStringLiteral("r"), new QVector<RuleElement *>{excluded});
        auto *lang = new DynamicLang;
        lang->sharedElements = std::make_shared<SharedRuleElements>(QVector<RuleElement *>{shared});
        lang->startRule = new TheSeq(RepeatMode::Once, new QVector<RuleElement *>{shared, new RuleElement, ref});
        // A QPointer turns null once its object is deleted, which lets the test ask about elements
        // after the language is gone.
        QPointer<Key> sharedAlive(shared);
        QPointer<NamedRuleRef> excludedAlive(excluded);
        // A second holder keeps the shared key alive past the language; giving it up below is what
        // deletes the key.
        std::shared_ptr<SharedRuleElements> keep = lang->sharedElements;
        delete lang;
        QVERIFY(sharedAlive);
        QVERIFY(!excludedAlive);
        keep.reset();
        QVERIFY(!sharedAlive);
    }

    void noGrammarParsesNothing()
    {
        DynamicLang lang;
        // Becomes true when the hook runs with a failed result, so the check covers both the call
        // and the failure.
        bool after = false;
        lang.afterParse = [&](QString, ParseResult *r) { after = !r->ok; };
        lang.parse(QString(), QStringLiteral("anything"));
        QVERIFY(!lang.tree);
        QVERIFY(after);
        // Without a start rule this has to return as well; reaching the end of the test is the
        // check.
        lang.loadProgram();
    }
};

QTEST_GUILESS_MAIN(TestBaseLang)
#include "tst_baselang.moc"
