// The in-place JSON views against QJsonDocument over the same bytes: a text the strict pass takes
// must be one Qt takes, and every value must read alike (types, numbers to the bit, strings,
// the last of repeated keys); a text Qt refuses must be refused.
#include <QtTest>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <cstring>
#include <random>

#include "docmodel/framework/jsonview.h"

using com::vorlen::doc::JsonArrayView;
using com::vorlen::doc::JsonObjectView;
using com::vorlen::doc::JsonText;
using com::vorlen::doc::JsonView;

namespace {

// Compares the bytes, because == would take -0.0 for 0.0 and would call two equal NaNs different.
bool sameBits(double a, double b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// Empty when the view reads as the Qt value, else where they differ.
QString difference(const JsonView &view, const QJsonValue &qt, const QString &where)
{
    // The kind is settled first, so each message below means a different value of one and the same
    // kind.
    if (view.isNull() != qt.isNull() || view.isBool() != qt.isBool() || view.isDouble() != qt.isDouble()
        || view.isString() != qt.isString() || view.isObject() != qt.isObject() || view.isArray() != qt.isArray())
        return where + ": another type";
    // The three plain readings are compared for values of every kind, so what the view gives for
    // the wrong kind is checked as well: where Qt says false, 0 or a null string for an array, the
    // view must too.
    if (view.toBool() != qt.toBool())
        return where + ": another truth value";
    if (!sameBits(view.toDouble(), qt.toDouble()))
        return where + QStringLiteral(": %1 against %2").arg(view.toDouble(), 0, 'g', 17).arg(qt.toDouble(), 0, 'g', 17);
    // A null and an empty QString are equal under !=, hence the second test: a JSON "" must not be
    // confused with the reading of a value that is no string.
    if (view.toString() != qt.toString() || view.toString().isNull() != qt.toString().isNull())
        return where + ": another text";
    if (qt.isObject()) {
        // The walk follows Qt's keys and looks each one up in the view by name. Qt's object holds
        // one value for a repeated key, so value() has to find that same one.
        const QJsonObject o = qt.toObject();
        const JsonObjectView v = view.toObject();
        for (auto it = o.begin(); it != o.end(); ++it) {
            if (!v.contains(it.key()))
                return where + "." + it.key() + ": missing";
            // The path grows with the recursion, so a failure deep inside names its place, as in
            // "top.list[3].name: another text".
            const QString d = difference(v.value(it.key()), it.value(), where + "." + it.key());
            if (!d.isEmpty())
                return d;
        }
        // No test text has this key. Its absence must show both ways, in contains() and as an
        // undefined value.
        if (v.contains(QStringLiteral("\x01no such key")) || !v.value(QStringLiteral("\x01no such key")).isUndefined())
            return where + ": a key that is not there";
    }
    if (qt.isArray()) {
        const QJsonArray a = qt.toArray();
        // The view is walked by its iterator and Qt's array by index. The bound is therefore
        // checked before at(i), and the count once more at the end: two items against Qt's three
        // leave i at 2, "fewer items".
        int i = 0;
        for (const JsonView &item : view.toArray()) {
            if (i >= a.size())
                return where + ": more items";
            const QString d = difference(item, a.at(i), where + QStringLiteral("[%1]").arg(i));
            if (!d.isEmpty())
                return d;
            ++i;
        }
        if (i != a.size())
            return where + ": fewer items";
    }
    return QString();
}

// Empty when the strict pass and Qt agree on the bytes, else what differs.
QString compare(const QByteArray &bytes)
{
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(bytes, &error);
    JsonText text;
    text.hold(bytes);
    const bool indexed = text.index();
    // Here the strict pass must have refused as well. Taking a text that Qt refuses is the one
    // difference that needs no look at the values.
    if (error.error != QJsonParseError::NoError)
        return indexed ? QStringLiteral("taken, while Qt refuses it: ") + error.errorString() : QString();
    // Refusing more than Qt does counts as agreement, so a pass that refused everything would get
    // through here. That is why readsAsQt() also checks the strict column and
    // damagedTextsReadAsQt() counts the texts taken.
    if (!indexed)
        return QString(); // Qt's parser reads it instead
    // A QJsonDocument holds an object or an array at the top; either is wrapped as a value so that
    // difference() can start there.
    const QJsonValue top = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    return difference(text.root(), top, QStringLiteral("top"));
}

} // namespace

// Tests the views in three ways: fixed rows with a known verdict of the strict pass, random damage
// to one text, and a mapped file. The first two go through compare(); the last checks the numbers
// against its own count.
class TestJsonView : public QObject {
    Q_OBJECT

private slots:
    void readsAsQt_data()
    {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("strict"); // whether the streaming pass itself takes it
        const auto row = [](const char *name, const QByteArray &json, bool strict) {
            QTest::newRow(name) << json << strict;
        };
        // Edge numbers of double and of 64-bit integers. 9007199254740993 is 2^53 + 1, which no
        // double holds, so it must round to 9007199254740992 in both readers; 1e-310 and 4.9e-324
        // lie in the subnormal range.
        row("numbers", "{\"a\":[0,-0,-0.0,1,-1,0.1,1e5,1E+2,-1.5e-3,123456789012345678,9007199254740993,"
                       "12345678901234567890,-9223372036854775808,1e308,4.9e-324,1e-310]}", true);
        row("overflow", "{\"a\":1e400}", false);
        // The smallest double above zero is about 4.9e-324. 2e-324 is less than half of that and
        // would round to zero, so the strict pass leaves it alone.
        row("underflow", "{\"a\":[2e-324]}", false);
        row("bare fraction", "{\"a\":.5}", false);
        row("dot without digits", "{\"a\":1.}", false);
        // The escaped pair d83d de00 and the raw bytes f0 9f 98 80 are the same character,
        // U+1F600. A low surrogate standing alone is taken, unlike the lone high one in the next
        // row.
        row("strings", "{\"a\":[\"\",\"plain\",\"\\\"\\\\\\/\\b\\f\\n\\r\\t\",\"\\u0041\\u00e9\\u4e2d\",\"\\ud83d\\ude00\","
                       "\"\xe4\xb8\xad\xe6\x96\x87\",\"\xf0\x9f\x98\x80\",\"\\u0000x\",\"\\udc00\",\"\xef\xbf\xbf\"]}",
            true);
        row("lone high surrogate", "{\"a\":\"\\ud800x\"}", false);
        row("unknown escape", "{\"a\":\"\\x\"}", false);
        row("control character", "{\"a\":\"tab\there\"}", false);
        // The length is passed because a QByteArray made from a plain literal would end at the
        // zero byte; the count of 11 includes that byte.
        row("zero byte in a string", QByteArray("{\"a\":\"x\0y\"}", 11), false);
        row("zero byte after", QByteArray("{\"a\":1}\0", 8), false);
        row("invalid UTF-8", "{\"a\":\"\xff\"}", false);
        // These bytes would decode to U+D800, a surrogate, which UTF-8 may not carry. The next two
        // rows are a two-byte form of U+0000 and U+110000, one past the last code point.
        row("encoded surrogate", "{\"a\":\"\xed\xa0\x80\"}", false);
        row("overlong", "{\"a\":\"\xc0\x80\"}", false);
        row("above the last code point", "{\"a\":\"\xf4\x90\x80\x80\"}", false);
        row("repeated key", "{\"a\":1,\"b\":{\"c\":1},\"a\":2,\"b\":{\"c\":3}}", true);
        // Qt keeps one of the repeated keys after a sort that is not stable
        for (int keys : {10, 15, 16, 17, 26, 40}) {
            for (int at : {0, 1, 5}) {
                QList<QByteArray> members;
                for (int i = 0; i < keys; ++i)
                    members << "\"k" + QByteArray::number(100 + i) + "\":[" + QByteArray::number(i) + "]";
                // Lands before the generated k105, even at place 5, so [5] is the last of the two
                // and [] must lose.
                members.insert(at, "\"k105\":[]");
                // Lands behind the generated k103, which sits at index 3 or 4 while keys / 2 is at
                // least 5. Here the inserted {} is the last, and its kind tells it from [3].
                members.insert(keys / 2, "\"k103\":{}");
                QTest::newRow(qPrintable(QStringLiteral("%1 keys, one repeated at %2").arg(keys).arg(at)))
                    << "{" + members.join(",") + "}" << true;
            }
        }
        row("escaped key", "{\"\\u0061\":5,\"b\\\"c\":6}", true);
        row("byte order mark", "\xef\xbb\xbf{\"a\":1}", true);
        row("stray byte order mark byte", "\xbb{\"a\":1}", false);
        row("blanks", " \t\r\n{ \"a\" : [ 1 , { } , [ ] , null , true , false ] }\n ", true);
        row("top-level array", "[1,{\"a\":[]}]", true);
        row("top-level number", "3", false);
        row("top-level string", "\"x\"", false);
        row("empty", "", false);
        row("garbage after", "{\"a\":1} x", false);
        row("trailing comma", "{\"a\":1,}", false);
        row("truncated", "{\"a\":[1,2", false);
        row("literal cut", "{\"a\":tru}", false);
        // The deepest nesting the strict pass takes; one level more, in the next row, is refused.
        row("nested 1024", QByteArray(1024, '[') + QByteArray(1024, ']'), true);
        row("nested 1025", QByteArray(1025, '[') + QByteArray(1025, ']'), false);
        // Each item has a string with brackets and an escaped quote in it. A pass that counted
        // those as structure would lose its place before it reached "after" behind the 3000 items.
        QByteArray big = "{\"list\":[";
        for (int i = 0; i < 3000; ++i)
            big += QByteArray(i ? "," : "") + "{\"oid\":" + QByteArray::number(i) + ",\"name\":\"item " + QByteArray::number(i)
                   + "\",\"inner\":{\"x\":[1,2,{\"y\":\"}]\\\"{[\"}]}}";
        big += "],\"after\":true}";
        row("long list", big, true);
    }
    void readsAsQt()
    {
        QFETCH(QByteArray, json);
        QFETCH(bool, strict);
        JsonText text;
        text.hold(json);
        // Pins the verdict itself; compare() then indexes the bytes again in a text of its own and
        // looks at the values.
        QCOMPARE(text.index(), strict);
        const QString d = compare(json);
        QVERIFY2(d.isEmpty(), qPrintable(d));
    }

    // Damaged texts: every one the strict pass takes must read as Qt reads it.
    void damagedTextsReadAsQt()
    {
        QByteArray base = "{\"majorVersion\": 1, \"list\": [{\"oid\": 12, \"type\": \"Note\", \"text\": {\"value\": \"a \\\"b\\\" \\u4e2d\"}},"
                          " {\"oid\": 13, \"rect\": {\"left\": -5, \"top\": 0.5, \"width\": 1e3}}, [], {}, null, true],"
                          " \"z\": \"end\"}";
        // The seed is fixed, so a failure comes back when the same build runs again.
        std::mt19937 random(60);
        // The zero byte is added apart, as a literal would end at it. Edits put in single bytes
        // from here, so the two bytes of a UTF-8 character mostly arrive alone and make the text
        // invalid.
        const QByteArray tricky = QByteArray("0123456789-.eE+\"\\{}[],: \t\nutfnaxz\x01\x7f") + QByteArray(1, '\0')
                                  + "\xc3\xa9\xff\xed";
        int strictCount = 0;
        for (int n = 0; n < 4000; ++n) {
            QByteArray b = base;
            const int edits = 1 + int(random() % 3);
            // The length changes from edit to edit, so the place is drawn anew from the current
            // size; an empty text would mean a remainder by zero.
            for (int e = 0; e < edits && !b.isEmpty(); ++e) {
                const int at = int(random() % uint(b.size()));
                switch (random() % 4) {
                case 0: b[at] = tricky[int(random() % uint(tricky.size()))]; break;
                case 1: b.remove(at, 1 + int(random() % 4)); break;
                case 2: b.insert(at, tricky.mid(int(random() % uint(tricky.size())), 1)); break;
                // Copies up to 11 bytes of the text to another place, which yields repeated keys
                // and doubled brackets that single bytes seldom make.
                default: b.insert(at, b.mid(int(random() % uint(b.size())), int(random() % 12))); break;
                }
            }
            JsonText text;
            text.hold(b);
            strictCount += text.index() ? 1 : 0;
            const QString d = compare(b);
            // Percent encoding keeps control and non-ASCII bytes readable in the message, while
            // the JSON punctuation stays as it is.
            QVERIFY2(d.isEmpty(), qPrintable(d + "\n" + QString::fromLatin1(b.toPercentEncoding(" {}[]\":,"))));
        }
        // the streaming pass must take a good share, or the comparison proves little
        QVERIFY2(strictCount > 400, qPrintable(QString::number(strictCount)));
    }

    // A mapped file reads like held bytes, also after its pages were let go.
    void mappedFileReadsAfterRelease()
    {
        // Declared before the texts, so it is destroyed after them and the file is deleted last.
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QByteArray json = "{\"items\":[";
        // Makes about 1.2 MB, so the file spans many pages.
        for (int i = 0; i < 100000; ++i)
            json += QByteArray(i ? "," : "") + "{\"n\":" + QByteArray::number(i) + "}";
        json += "]}";
        const QString path = dir.filePath("big.json");
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        QCOMPARE(f.write(json), qint64(json.size()));
        // Closing writes out what QFile still buffers; the mapping below needs the whole file on
        // disk.
        f.close();
        JsonText text;
        QVERIFY(text.map(path));
        QVERIFY(text.index());
        // Let go between index() and the first read, so all values below are read after the
        // release.
        text.release(0, text.size());
        int expected = 0;
        for (const JsonView &item : text.root().toObject().value("items").toArray()) {
            QCOMPARE(item.toObject().value("n").toDouble(), double(expected));
            ++expected;
        }
        // The loop alone would also pass with no items at all; the count shows that the walk
        // reached the end.
        QCOMPARE(expected, 100000);
        JsonText missing;
        QVERIFY(!missing.map(dir.filePath("none.json")));
    }
};

QTEST_GUILESS_MAIN(TestJsonView)
#include "tst_jsonview.moc"
