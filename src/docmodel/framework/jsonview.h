// Reading a JSON file without building a tree of its values: the bytes are mapped (or held), one
// streaming pass checks them and notes where each object and array ends, and a view then
// reads any value in place when it is asked for. The views answer as QJsonValue, QJsonObject and
// QJsonArray would for the same text, so one reader serves both.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QVarLengthArray>

#include <vector>

namespace com { namespace vorlen { namespace doc {

class JsonView;

// The bytes of one JSON text and where its large containers end.
class JsonText {
public:
    JsonText() = default;
    ~JsonText();
    JsonText(const JsonText &) = delete;
    JsonText &operator=(const JsonText &) = delete;

    // Maps the file (read-only); false when it cannot be opened or mapped. An empty file maps to
    // an empty text.
    bool map(const QString &path);
    // Holds the given bytes instead.
    void hold(const QByteArray &bytes);
    qint64 size() const { return m_size; }

    // Checks the text in one streaming pass and notes the ends of its large containers. True
    // when it is a JSON object or array whose every value QJsonDocument reads alike; false when
    // the strict pass refuses it (not JSON, or a spelling only Qt's lenient parser takes: ask
    // QJsonDocument then).
    bool index();
    // The top-level value; valid after index() answered true.
    JsonView root() const;

    // Lets the pages of [from, to) go from memory while they are not read: a mapped file reads
    // them again when they are touched. Nothing for held bytes.
    void release(qint64 from, qint64 to) const;

    // Helpers of the views (offsets into the text).
    const char *data() const { return m_data; }
    qint64 skipSpace(qint64 at) const;
    // Just past the value starting at `at`.
    qint64 skipValue(qint64 at) const;

    // Where an object or array starts and just past its end.
    struct Span {
        quint32 start;
        quint32 end;
    };

private:
    qint64 endOfContainer(qint64 at) const;

    QFile m_file;
    uchar *m_map = nullptr;
    QByteArray m_bytes;
    const char *m_data = nullptr;
    qint64 m_size = 0;
    qint64 m_start = 0;
    // Every container in the order of its start.
    std::vector<Span> m_spans;
    mutable size_t m_hint = 0;
};

class JsonObjectView;
class JsonArrayView;

// One value of a JsonText; undefined when default-constructed (as a missing member is).
class JsonView {
public:
    JsonView() = default;
    JsonView(const JsonText *text, qint64 at) : m_text(text), m_at(at) {}

    bool isUndefined() const { return !m_text; }
    bool isNull() const { return first() == 'n'; }
    bool isBool() const { return first() == 't' || first() == 'f'; }
    bool isString() const { return first() == '"'; }
    bool isObject() const { return first() == '{'; }
    bool isArray() const { return first() == '['; }
    bool isDouble() const;
    bool toBool() const { return first() == 't'; }
    double toDouble() const;
    // A null text for a value that is not a string.
    QString toString() const;
    JsonObjectView toObject() const;
    JsonArrayView toArray() const;

    const JsonText *text() const { return m_text; }
    qint64 offset() const { return m_at; }

private:
    char first() const { return m_text ? m_text->data()[m_at] : '\0'; }
    const JsonText *m_text = nullptr;
    qint64 m_at = 0;
};

// The members of one object, found once; a key given twice takes its last value.
class JsonObjectView {
public:
    JsonObjectView() = default;
    explicit JsonObjectView(const JsonView &object);
    JsonView value(const QString &key) const;
    bool contains(const QString &key) const { return find(key) >= 0; }
    int size() const { return m_members.size(); }

private:
    struct Member {
        qint64 key;     // first byte after the opening quote
        qint64 keyEnd;  // the closing quote
        qint64 value;
        uint hash;
        bool plain;     // ASCII without escapes: the bytes are the key's characters
    };
    int find(const QString &key) const;
    bool keyEquals(const Member &m, const QString &key) const;
    QString keyAt(int i) const;
    void keepQtsSurvivors();
    const JsonText *m_text = nullptr;
    QVarLengthArray<Member, 48> m_members;
    // Open addressing over the members by key hash, -1 for a free slot.
    QVarLengthArray<int, 128> m_slots;
};

// The values of one array in order.
class JsonArrayView {
public:
    class const_iterator {
    public:
        const_iterator(const JsonText *text, qint64 at, qint64 start) : m_text(text), m_at(at), m_start(start) {}
        JsonView operator*() const { return JsonView(m_text, m_at); }
        const_iterator &operator++();
        bool operator!=(const const_iterator &o) const { return m_at != o.m_at; }

    private:
        const JsonText *m_text;
        qint64 m_at;      // the current value, or -1 at the end
        qint64 m_start;   // the array's first value
        qint64 m_released = -1;
    };
    JsonArrayView() = default;
    explicit JsonArrayView(const JsonView &array);
    const_iterator begin() const;
    const_iterator end() const { return const_iterator(m_text, -1, -1); }

private:
    const JsonText *m_text = nullptr;
    qint64 m_first = -1;
};

}}} // namespace com::vorlen::doc
