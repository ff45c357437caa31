// Value cells, scopes and escape resolution of the drawing-script interpreter.
#include "lang/parser/dataunit.h"

#include <QtTest>

using namespace com::vorlen::lang::parser;

// Pins down three pieces of the interpreter without running a script: the value cell, the scope
// that maps names to cells, and the function that resolves escapes in literals. Each slot builds
// its own objects, so no state passes between slots. The escape cases are table driven: Qt Test
// calls unescape once for each row that unescape_data adds.
class TestDataUnit : public QObject {
    Q_OBJECT
private slots:
    void newCellDefaults()
    {
        DataUnit d;
        QCOMPARE(d.type, int(DataUnitType::UInt));
        QCOMPARE(d.text, QStringLiteral("0"));
        QVERIFY(!d.target);
        QVERIFY(!d.funcNode);
        QVERIFY(d.list->isEmpty());
        QVERIFY(d.map->isEmpty());
        QVERIFY(d.members->isEmpty());
    }

    void assignSharesCellsNotContainers()
    {
        DataUnit a, b, c1, c2, t, extra;
        a.type = DataUnitType::Ref;
        a.text = QStringLiteral("x");
        a.target = &t;
        a.list->append(&c1);
        a.list->append(&c2);
        a.map->insert(QStringLiteral("k"), &c1);
        a.members->insert(QStringLiteral("m"), &c2);
        // Gives the destination an entry of its own, so the list comparison below fails if assign
        // appends instead of replacing.
        b.list->append(&extra); // emptied by the copy

        b.assign(&a);
        QCOMPARE(b.type, int(DataUnitType::Ref));
        QCOMPARE(b.text, QStringLiteral("x"));
        QCOMPARE(b.target, &t);
        QCOMPARE(*b.list, (QVector<DataUnit *>{&c1, &c2}));
        QCOMPARE(b.map->value(QStringLiteral("k")), &c1);
        QCOMPARE(b.members->value(QStringLiteral("m")), &c2);

        // Growing b must leave a at two entries, while the new text of c1 must show through b,
        // because both lists point to the same cell.
        b.list->append(&extra);
        QCOMPARE(a.list->size(), 2);
        c1.text = QStringLiteral("seen");
        QCOMPARE(b.list->at(0)->text, QStringLiteral("seen"));

        // Copying a cell onto itself keeps it intact.
        a.assign(&a);
        // Here source and destination are the same list, so emptying the destination before
        // reading the source would leave 0 entries.
        QCOMPARE(a.list->size(), 2);
    }

    void blockVarsLeavesCells()
    {
        auto *cell = new DataUnit();
        auto *vars = new QMap<QString, DataUnit *>{{QStringLiteral("x"), cell}};
        auto *scope = new BlockVars(QStringLiteral("func"), vars);
        QCOMPARE(scope->name, QStringLiteral("func"));
        // The scope does not own its cells: cell is written to after this delete and has to be
        // freed by the test itself.
        delete scope;
        cell->text = QStringLiteral("alive");
        QCOMPARE(cell->text, QStringLiteral("alive"));
        delete cell;

        // A scope built without arguments still has a map to look into, so callers need no null
        // check.
        BlockVars anonymous;
        QVERIFY(anonymous.name.isEmpty());
        QVERIFY(anonymous.vars->isEmpty());
    }

    void unescape_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<QString>("expected");
        QTest::newRow("tab") << QStringLiteral("a\\tb") << QStringLiteral("a\tb");
        // Both the backslash and the letter after it vanish, so four characters become two.
        QTest::newRow("unknown escape dropped") << QStringLiteral("a\\qb") << QStringLiteral("ab");
        QTest::newRow("backslash") << QStringLiteral("\\\\") << QStringLiteral("\\");
        QTest::newRow("trailing backslash kept") << QStringLiteral("ab\\") << QStringLiteral("ab\\");
        QTest::newRow("empty") << QString() << QString();
        // The surrounding quotes survive; only the escaped quote between them is resolved.
        QTest::newRow("quoted literal") << QStringLiteral("\"a\\\"b\"") << QStringLiteral("\"a\"b\"");
        QTest::newRow("all ten") << QStringLiteral("\\\"\\'\\\\\\a\\b\\f\\n\\r\\t\\v")
                                 << QString::fromLatin1("\"'\\\a\b\f\n\r\t\v");
    }

    void unescape()
    {
        QFETCH(QString, raw);
        QFETCH(QString, expected);
        QCOMPARE(unescapeString(raw), expected);
    }
};

QTEST_GUILESS_MAIN(TestDataUnit)
#include "tst_dataunit.moc"
