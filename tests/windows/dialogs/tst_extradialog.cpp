// The key/value dialog driven as a user does while editJson runs it: cells typed into through
// the table's own editor, then "确定", "取消", Escape or the window's close button.
#include "windows/dialogs/extradialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// Drives the modal key/value dialog from inside its own event loop and compares the JSON text that
// editJson returns. A data row names the input, the cells to type and the way out; runEditJson
// queues those steps on a timer, then blocks in editJson until leave() ends the dialog. The
// editJson rows check the returned text, while the cells rows read the table through a hook that
// runs before any typing. Expected texts are mostly built by indented(), so they share Qt's own
// JSON layout.
enum class Exit { Ok, Cancel, Escape, CloseButton };

// One typed cell: row, column, text ("" clears the cell).
struct Edit {
    int row;
    int column;
    QString text;
};

// toJson() writes the indented layout by default, with keys sorted and a line break at the end, so
// results can be compared as whole strings whatever order the members were listed in.
QString indented(const QJsonObject &o) { return QString::fromUtf8(QJsonDocument(o).toJson()); }

QLineEdit *openEditor(QTableWidget *table)
{
    // An item view parents its cell editors to the viewport. Hidden ones are passed over because a
    // closed editor may linger until its deferred deletion.
    for (QLineEdit *e : table->viewport()->findChildren<QLineEdit *>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// Types into one cell through the editor the table opens, and confirms with Return; false when
// the cell did not take the text.
bool type(QTableWidget *table, const Edit &edit)
{
    QTableWidgetItem *item = table->item(edit.row, edit.column);
    // item() is null for a position outside the table as well as for a cell that has no item.
    if (!item)
        return false;
    table->setCurrentItem(item);
    table->editItem(item);
    QLineEdit *editor = openEditor(table);
    if (!editor)
        return false;
    // With the old text selected, the first typed character replaces it, and a single Delete
    // empties the cell.
    editor->selectAll();
    if (edit.text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        QTest::keyClicks(editor, edit.text);
    QTest::keyClick(editor, Qt::Key_Return);
    // The table takes the text on its next turn of the event loop.
    return QTest::qWaitFor([&] { return item->text() == edit.text; });
}

// Call this only while the dialog is open under editJson: it is what makes the blocked call
// return.
void leave(ExtraDialog *d, Exit exit)
{
    switch (exit) {
    case Exit::Ok:
        QTest::mouseClick(d->buttons()->button(QDialogButtonBox::Ok), Qt::LeftButton);
        break;
    case Exit::Cancel:
        QTest::mouseClick(d->buttons()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case Exit::Escape:
        QTest::keyClick(d, Qt::Key_Escape);
        break;
    case Exit::CloseButton:
        d->close();
        break;
    }
}

// Runs editJson on `input`; `look` sees the open dialog before the edits are typed.
QString runEditJson(const QString &input, const QList<Edit> &edits, Exit exit, bool *typed,
                    const std::function<void(ExtraDialog *)> &look = nullptr)
{
    ExtraDialog dialog(nullptr);
    *typed = true;
    // The timer must be set before editJson blocks. Capturing by reference works because the
    // locals stay alive until editJson returns, after the steps have run.
    QTimer::singleShot(0, &dialog, [&] {
        if (look)
            look(&dialog);
        // type() stands first so that later cells are still typed after a failure; the other order
        // would short-circuit past them. One failure keeps the flag false.
        for (const Edit &e : edits)
            *typed = type(dialog.table(), e) && *typed;
        leave(&dialog, exit);
    });
    return dialog.editJson(input);
}

// Needs an item in each row of the column, blank rows included, since the pointer is used
// unchecked.
QStringList column(ExtraDialog *d, int c)
{
    QStringList texts;
    for (int r = 0; r < d->table()->rowCount(); ++r)
        texts << d->table()->item(r, c)->text();
    return texts;
}

QJsonObject twelveMembers()
{
    QJsonObject o;
    // Padding to two digits makes sorted order match numeric order: k01, k02 up to k12. Without it
    // k10 would sort before k2, and row 9 would not hold k10.
    for (int i = 1; i <= 12; ++i)
        o.insert(QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("v%1").arg(i));
    return o;
}

} // namespace

// QTest columns carry values as QVariant, which needs these types registered. The macro
// specialises a Qt template, so it has to stand outside the unnamed namespace.
Q_DECLARE_METATYPE(Exit)
Q_DECLARE_METATYPE(QList<Edit>)

class TestExtraDialog : public QObject {
    Q_OBJECT

private slots:
    void form()
    {
        ExtraDialog d(nullptr);
        QCOMPARE(d.objectName(), QStringLiteral("ExtraDialog"));
        QCOMPARE(d.windowTitle(), QStringLiteral("附加属性"));
        QCOMPARE(d.size(), QSize(829, 485));
        QCOMPARE(d.table()->rowCount(), 10);
        QCOMPARE(d.table()->columnCount(), 2);
        QCOMPARE(d.table()->horizontalHeaderItem(0)->text(), QStringLiteral("键"));
        QCOMPARE(d.table()->horizontalHeaderItem(1)->text(), QStringLiteral("值"));
        QCOMPARE(d.table()->styleSheet(), QStringLiteral("QHeaderView::section{background:rgb(220, 220, 220);}\n"
                                                         "font: 9pt \"宋体\";"));
        QVERIFY(d.table()->horizontalHeader()->stretchLastSection());
        QVERIFY(!d.table()->verticalHeader()->stretchLastSection());
        QCOMPARE(d.buttons()->button(QDialogButtonBox::Ok)->text(), QStringLiteral("确定"));
        QCOMPARE(d.buttons()->button(QDialogButtonBox::Cancel)->text(), QStringLiteral("取消"));
    }

    void editJson_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QList<Edit>>("edits");
        QTest::addColumn<Exit>("exit");
        QTest::addColumn<QString>("expected");

        const QString typed = QStringLiteral("{\"a\": 1, \"b\": \"x\"}");
        // An empty input still gives an object on OK, while Cancel in the next row hands the empty
        // string back.
        QTest::newRow("empty, OK") << QString() << QList<Edit>{} << Exit::Ok << QStringLiteral("{\n}\n");
        QTest::newRow("empty, Cancel") << QString() << QList<Edit>{} << Exit::Cancel << QString();
        // Rows follow sorted keys, so {1, 1} is the value of "b". On leaving without OK the input
        // returns as typed, with its own spacing, not reformatted.
        QTest::newRow("edited, Cancel") << typed << QList<Edit>{{1, 1, "y"}} << Exit::Cancel << typed;
        QTest::newRow("edited, Escape") << typed << QList<Edit>{{0, 0, "c"}} << Exit::Escape << typed;
        QTest::newRow("edited, close button") << typed << QList<Edit>{{2, 0, "c"}} << Exit::CloseButton << typed;
        QTest::newRow("unedited number stays a number")
            << typed << QList<Edit>{} << Exit::Ok << indented({{"a", 1}, {"b", "x"}});
        // Typing into a value cell makes it a string: 1 becomes "2" in quotes, not the number 2.
        QTest::newRow("edited number becomes text")
            << typed << QList<Edit>{{0, 1, "2"}} << Exit::Ok << indented({{"a", "2"}, {"b", "x"}});
        // Only the key cell is touched, so the value keeps its type and stays the number 1.
        QTest::newRow("renamed key keeps its value")
            << typed << QList<Edit>{{0, 0, "c"}} << Exit::Ok << indented({{"c", 1}, {"b", "x"}});
        // The value cell still shows 1, but a row with an empty key and a value yields no member.
        QTest::newRow("cleared key drops its member")
            << typed << QList<Edit>{{0, 0, ""}} << Exit::Ok << indented({{"b", "x"}});
        const QJsonObject kinds{{"f", 1.5}, {"n", QJsonValue::Null}, {"t", true},
                                {"l", QJsonArray{1, "x"}}, {"o", QJsonObject{{"k", false}}}};
        QTest::newRow("every kind of value comes back unchanged")
            << indented(kinds) << QList<Edit>{} << Exit::Ok << indented(kinds);
        QTest::newRow("twelve members all come back")
            << indented(twelveMembers()) << QList<Edit>{} << Exit::Ok << indented(twelveMembers());
        // Row 9 is the last of the ten and holds k10. The members k11 and k12 have no row, yet
        // must be in the result beside the edit.
        QJsonObject tenthEdited = twelveMembers();
        tenthEdited.insert("k10", "new");
        QTest::newRow("members past the table survive an edit")
            << indented(twelveMembers()) << QList<Edit>{{9, 1, "new"}} << Exit::Ok << indented(tenthEdited);
        // Blank keys from the input are kept, unlike a key the user clears.
        const QJsonObject blankKeys{{"", "e"}, {"  ", "s"}, {"a", 1}};
        QTest::newRow("members with a blank key come back")
            << indented(blankKeys) << QList<Edit>{} << Exit::Ok << indented(blankKeys);
        // Row 2 is left untouched and adds nothing, without ending the reading: "d" in row 3 still
        // counts. Row 1 has a key but no value, which gives "b" an empty string.
        QTest::newRow("a blank row is skipped")
            << QString() << QList<Edit>{{0, 0, "a"}, {0, 1, "1"}, {1, 0, "b"}, {3, 0, "d"}, {3, 1, "4"}} << Exit::Ok
            << indented({{"a", "1"}, {"b", ""}, {"d", "4"}});
        QTest::newRow("a key keeps its spaces")
            << QString() << QList<Edit>{{0, 0, " k "}, {0, 1, "v"}} << Exit::Ok << indented({{" k ", "v"}});
        QTest::newRow("a later row with the same key wins")
            << QString() << QList<Edit>{{0, 0, "k"}, {0, 1, "1"}, {1, 0, "k"}, {1, 1, "2"}} << Exit::Ok
            << indented({{"k", "2"}});
        // Unreadable input starts as a blank table, so OK returns just what was typed and the old
        // text is gone.
        QTest::newRow("invalid JSON, OK returns the table")
            << QStringLiteral("{oops") << QList<Edit>{{0, 0, "a"}} << Exit::Ok << indented({{"a", ""}});
        QTest::newRow("invalid JSON, Cancel returns it")
            << QStringLiteral("{oops") << QList<Edit>{{0, 0, "a"}} << Exit::Cancel << QStringLiteral("{oops");
    }

    void editJson()
    {
        QFETCH(QString, input);
        QFETCH(QList<Edit>, edits);
        QFETCH(Exit, exit);
        QFETCH(QString, expected);
        bool typed = false;
        const QString result = runEditJson(input, edits, exit, &typed);
        // Checked before the result, so that a cell that refused its text is reported as such and
        // not as a wrong JSON text.
        QVERIFY2(typed, "a cell did not take the typed text");
        QCOMPARE(result, expected);
    }

    // Typed into a cell and straight to "确定", without Return: the text counts.
    void typedWithoutReturnCounts()
    {
        ExtraDialog dialog(nullptr);
        QTimer::singleShot(0, &dialog, [&] {
            QTableWidget *table = dialog.table();
            table->setCurrentItem(table->item(0, 0));
            table->editItem(table->item(0, 0));
            if (QLineEdit *editor = openEditor(table))
                QTest::keyClicks(editor, QStringLiteral("k"));
            // The editor is still open here, so the click on OK has to bring its text into the
            // cell before the table is read. The value cell was never touched, hence the empty
            // string expected below.
            leave(&dialog, Exit::Ok);
        });
        QCOMPARE(dialog.editJson(QString()), indented({{"k", ""}}));
    }

    // What the table shows: keys in sorted order, values as text, no more than ten rows, and
    // nothing of an unreadable text.
    void cells_data()
    {
        QTest::addColumn<QString>("input");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("values");
        QStringList empty;
        for (int i = 0; i < 10; ++i)
            empty << QString();
        QStringList keys = empty, values = empty;
        // The input lists "f" first, but the rows are sorted, and its member with the empty key
        // gets no row. Six rows are filled, b to g, and rows 6 to 9 stay blank. Strings appear
        // without quotes, arrays and objects as compact JSON.
        keys.replace(0, "b"), values.replace(0, "3");
        keys.replace(1, "c"), values.replace(1, "[1,\"x\"]");
        keys.replace(2, "d"), values.replace(2, "null");
        keys.replace(3, "e"), values.replace(3, "true");
        keys.replace(4, "f"), values.replace(4, "text");
        keys.replace(5, "g"), values.replace(5, "{\"k\":0.5}");
        QTest::newRow("values as JSON text")
            << QStringLiteral("{\"f\": \"text\", \"b\": 3, \"c\": [1, \"x\"], \"d\": null, \"e\": true, "
                              "\"g\": {\"k\": 0.5}, \"\": 1}")
            << keys << values;
        QStringList firstTen, firstValues;
        for (int i = 1; i <= 10; ++i)
            firstTen << QStringLiteral("k%1").arg(i, 2, 10, QLatin1Char('0')), firstValues << QStringLiteral("v%1").arg(i);
        QTest::newRow("the first ten of twelve") << indented(twelveMembers()) << firstTen << firstValues;
        QTest::newRow("not JSON") << QStringLiteral("a=1") << empty << empty;
        // This is valid JSON, but an array has no keys to show, so it leaves ten blank rows just
        // as unreadable text does.
        QTest::newRow("not an object") << QStringLiteral("[1, 2]") << empty << empty;
    }

    void cells()
    {
        QFETCH(QString, input);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, values);
        QStringList shownKeys, shownValues;
        bool typed = false;
        // The cells are copied out while the dialog is open, because it is destroyed when
        // runEditJson returns. Cancel is enough, as the returned text is not looked at.
        runEditJson(input, {}, Exit::Cancel, &typed, [&](ExtraDialog *d) {
            shownKeys = column(d, 0);
            shownValues = column(d, 1);
        });
        QCOMPARE(shownKeys, keys);
        QCOMPARE(shownValues, values);
    }
};

QTEST_MAIN(TestExtraDialog)
#include "tst_extradialog.moc"
