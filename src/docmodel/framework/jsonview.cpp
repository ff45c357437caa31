#include "docmodel/framework/jsonview.h"

#if defined(__SSE2__)
#define RAPIDJSON_SSE2
#include <emmintrin.h>
#endif
#include <rapidjson/encodedstream.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <algorithm>
#include <cstring>
#include <limits>

#ifdef Q_OS_UNIX
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace com { namespace vorlen { namespace doc {

namespace {

// QJsonDocument refuses deeper nesting.
constexpr int MaxDepth = 1024;

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

// The first position from `at` on that holds no blank, or `size`. Indented files are mostly blanks:
// sixteen bytes are looked at together.
qint64 firstNonSpace(const char *data, qint64 at, qint64 size)
{
    // most often there is no blank, or the one after a colon
    if (at < size && !isSpace(data[at]))
        return at;
    if (at + 1 < size && data[at] == ' ' && !isSpace(data[at + 1]))
        return at + 1;
#if defined(__SSE2__)
    const __m128i space = _mm_set1_epi8(' ');
    const __m128i tab = _mm_set1_epi8('\t');
    const __m128i lf = _mm_set1_epi8('\n');
    const __m128i cr = _mm_set1_epi8('\r');
    while (at + 16 <= size) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const __m128i blank = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(b, space), _mm_cmpeq_epi8(b, tab)),
                                           _mm_or_si128(_mm_cmpeq_epi8(b, lf), _mm_cmpeq_epi8(b, cr)));
        const unsigned other = ~unsigned(_mm_movemask_epi8(blank)) & 0xffffu;
        if (other)
            return at + __builtin_ctz(other);
        at += 16;
    }
#endif
    while (at < size && isSpace(data[at]))
        ++at;
    return at;
}

// A number's text as QJsonDocument reads it: an integer that fits 64 bits exactly, anything else
// through Qt's own conversion, which refuses what overflows or vanishes; a zero has no sign.
bool qtNumber(const char *s, qint64 length, double *out)
{
    bool integer = length <= 18;
    for (qint64 i = 0; integer && i < length; ++i)
        integer = (s[i] >= '0' && s[i] <= '9') || (i == 0 && s[i] == '-' && length > 1);
    double d = 0;
    if (integer) {
        qint64 n = 0;
        for (qint64 i = s[0] == '-' ? 1 : 0; i < length; ++i)
            n = n * 10 + (s[i] - '0');
        d = double(s[0] == '-' ? -n : n);
    } else {
        bool ok = false;
        const QByteArray text(s, int(length));
        d = text.toLongLong(&ok);
        if (!ok) {
            d = text.toDouble(&ok);
            if (!ok || !qIsFinite(d))
                return false;
        }
    }
    if (out)
        *out = d == 0 ? 0.0 : d;
    return true;
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The text of a string whose bytes run from `from` to the closing quote at `to` (a checked text:
// valid UTF-8, valid escapes). A \u escape gives its UTF-16 unit as it stands, as Qt's parser does.
QString decodeString(const char *data, qint64 from, qint64 to)
{
    const char *p = data + from;
    const char *end = data + to;
    const char *slash = static_cast<const char *>(std::memchr(p, '\\', size_t(end - p)));
    if (!slash)
        return QString::fromUtf8(p, int(end - p));
    QString out;
    out.reserve(int(end - p));
    while (p < end) {
        const char *run = slash ? slash : end;
        if (run > p)
            out += QString::fromUtf8(p, int(run - p));
        p = run;
        if (p >= end)
            break;
        const char c = p[1];
        p += 2;
        switch (c) {
        case 'b': out += QChar(0x08); break;
        case 'f': out += QChar(0x0c); break;
        case 'n': out += QChar(0x0a); break;
        case 'r': out += QChar(0x0d); break;
        case 't': out += QChar(0x09); break;
        case 'u': {
            ushort unit = 0;
            for (int i = 0; i < 4; ++i)
                unit = ushort(unit * 16 + hexValue(p[i]));
            out += QChar(unit);
            p += 4;
            break;
        }
        default: out += QLatin1Char(c); break; // " \ /
        }
        slash = static_cast<const char *>(std::memchr(p, '\\', size_t(end > p ? end - p : 0)));
    }
    return out;
}

// The position of a string's closing quote; `at` is just after its opening one.
qint64 stringEnd(const char *data, qint64 at, qint64 size)
{
#if defined(__SSE2__)
    const __m128i quote = _mm_set1_epi8('"');
    const __m128i slash = _mm_set1_epi8('\\');
    while (at + 16 <= size) {
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i *>(data + at));
        const unsigned mask =
            unsigned(_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(b, quote), _mm_cmpeq_epi8(b, slash))));
        if (!mask) {
            at += 16;
            continue;
        }
        at += __builtin_ctz(mask);
        if (data[at] == '"')
            return at;
        at += 2; // an escape: the next byte is taken as it is
    }
#endif
    while (at < size) {
        if (data[at] == '"')
            return at;
        at += data[at] == '\\' ? 2 : 1;
    }
    return size;
}

uint hashUnit(uint h, ushort unit) { return (h ^ unit) * 16777619u; }
constexpr uint HashStart = 2166136261u;

uint hashOf(const QString &key)
{
    uint h = HashStart;
    for (const QChar c : key)
        h = hashUnit(h, c.unicode());
    return h;
}

// The streaming pass: RapidJSON checks the grammar and the UTF-8, the handler what Qt's parser
// adds (nesting depth, numbers it can hold, a container at the top) and notes the large spans.
class Scanner : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, Scanner> {
public:
    using Stream = rapidjson::EncodedInputStream<rapidjson::UTF8<>, rapidjson::MemoryStream>;
    Scanner(const Stream &stream, const JsonText &text, qint64 base, std::vector<JsonText::Span> &spans)
        : m_stream(stream), m_text(text), m_base(base), m_spans(spans)
    {
    }
    bool Default() { return m_depth > 0; }
    bool RawNumber(const char *s, rapidjson::SizeType length, bool)
    {
        if (m_depth == 0)
            return false;
        // Plain integers always fit a double; only the others can overflow or vanish.
        if (length <= 18 && !std::memchr(s, '.', length) && !std::memchr(s, 'e', length)
            && !std::memchr(s, 'E', length))
            return true;
        return qtNumber(s, length, nullptr);
    }
    bool StartObject() { return open(); }
    bool StartArray() { return open(); }
    bool EndObject(rapidjson::SizeType) { return close(); }
    bool EndArray(rapidjson::SizeType) { return close(); }

private:
    qint64 here() const { return m_base + qint64(m_stream.Tell()); }
    bool open()
    {
        if (++m_depth > MaxDepth)
            return false;
        // the reader calls once it has taken the bracket
        Q_ASSERT(m_text.data()[here() - 1] == '{' || m_text.data()[here() - 1] == '[');
        m_open.push_back(m_spans.size());
        m_spans.push_back({quint32(here() - 1), 0});
        return true;
    }
    bool close()
    {
        JsonText::Span &span = m_spans[m_open.back()];
        m_open.pop_back();
        Q_ASSERT(m_text.data()[here() - 1] == '}' || m_text.data()[here() - 1] == ']');
        const qint64 end = here();
        span.end = quint32(end);
        --m_depth;
        // What has been checked is not needed until the reader comes to it.
        if (end - m_released >= (8 << 20)) {
            m_text.release(m_released, end);
            m_released = end;
        }
        return true;
    }

    const Stream &m_stream;
    const JsonText &m_text;
    qint64 m_base;
    std::vector<JsonText::Span> &m_spans;
    int m_depth = 0;
    std::vector<size_t> m_open;
    qint64 m_released = 0;
};

} // namespace

// --- the text ----------------------------------------------------------------------------

JsonText::~JsonText()
{
    if (m_map)
        m_file.unmap(m_map);
}

bool JsonText::map(const QString &path)
{
    m_file.setFileName(path);
    if (!m_file.open(QIODevice::ReadOnly))
        return false;
    m_size = m_file.size();
    if (m_size == 0) {
        m_data = "";
        return true;
    }
    m_map = m_file.map(0, m_size);
    m_data = reinterpret_cast<const char *>(m_map);
    return m_map != nullptr;
}

void JsonText::hold(const QByteArray &bytes)
{
    m_bytes = bytes;
    m_data = m_bytes.constData();
    m_size = m_bytes.size();
}

bool JsonText::index()
{
    m_spans.clear();
    m_start = 0;
    // Qt's parser passes over a byte order mark.
    if (m_size >= 3 && std::memcmp(m_data, "\xEF\xBB\xBF", 3) == 0)
        m_start = 3;
    // Offsets are kept in 32 bits; a larger text is left to Qt's parser.
    if (m_size >= qint64(std::numeric_limits<quint32>::max()))
        return false;
    // The stream below would pass over stray bytes of a byte order mark, which Qt's parser refuses.
    if (m_start < m_size && (uchar(m_data[m_start]) == 0xEF || uchar(m_data[m_start]) == 0xBB
                             || uchar(m_data[m_start]) == 0xBF))
        return false;
    rapidjson::MemoryStream bytes(m_data + m_start, size_t(m_size - m_start));
    // This stream type gets RapidJSON's bounded SIMD pass over blanks.
    Scanner::Stream stream(bytes);
    Scanner scanner(stream, *this, m_start, m_spans);
    rapidjson::Reader reader;
    // Recursive: the handler refuses more than MaxDepth levels before the stack could run short.
    constexpr unsigned flags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    const bool parsed = !reader.Parse<flags>(stream, scanner).IsError();
    // The reader stops at a zero byte as at the end; Qt's parser calls what follows garbage.
    if (!parsed || m_start + qint64(stream.Tell()) != m_size)
        return false;
    m_spans.shrink_to_fit();
    m_hint = 0;
    return true;
}

JsonView JsonText::root() const { return JsonView(this, skipSpace(m_start)); }

void JsonText::release(qint64 from, qint64 to) const
{
#ifdef Q_OS_UNIX
    if (!m_map)
        return;
    static const qint64 page = sysconf(_SC_PAGESIZE);
    const qint64 first = (from + page - 1) / page * page;
    const qint64 last = to / page * page;
    if (last > first)
        madvise(m_map + first, size_t(last - first), MADV_DONTNEED);
#else
    Q_UNUSED(from)
    Q_UNUSED(to)
#endif
}

qint64 JsonText::skipSpace(qint64 at) const { return firstNonSpace(m_data, at, m_size); }

qint64 JsonText::endOfContainer(qint64 at) const
{
    // The reader mostly goes on from where it last was.
    const quint32 start = quint32(at);
    for (size_t i = m_hint; i < m_spans.size() && i < m_hint + 4; ++i) {
        if (m_spans[i].start == start) {
            m_hint = i + 1;
            return m_spans[i].end;
        }
    }
    auto it = std::lower_bound(m_spans.begin(), m_spans.end(), start,
                               [](const Span &s, quint32 v) { return s.start < v; });
    if (it == m_spans.end() || it->start != start)
        return m_size;
    m_hint = size_t(it - m_spans.begin()) + 1;
    return it->end;
}

qint64 JsonText::skipValue(qint64 at) const
{
    const char c = m_data[at];
    if (c == '{' || c == '[')
        return endOfContainer(at);
    if (c == '"')
        return stringEnd(m_data, at + 1, m_size) + 1;
    while (at < m_size && !isSpace(m_data[at]) && m_data[at] != ',' && m_data[at] != '}' && m_data[at] != ']')
        ++at;
    return at;
}

// --- values ------------------------------------------------------------------------------

bool JsonView::isDouble() const
{
    const char c = first();
    return c == '-' || (c >= '0' && c <= '9');
}

double JsonView::toDouble() const
{
    if (!isDouble())
        return 0;
    const qint64 end = m_text->skipValue(m_at);
    double d = 0;
    qtNumber(m_text->data() + m_at, end - m_at, &d);
    return d;
}

QString JsonView::toString() const
{
    if (!isString())
        return QString();
    const qint64 close = stringEnd(m_text->data(), m_at + 1, m_text->size());
    QString s = decodeString(m_text->data(), m_at + 1, close);
    // an empty string is not a null one
    if (s.isNull())
        s = QLatin1String("");
    return s;
}

JsonObjectView JsonView::toObject() const { return JsonObjectView(*this); }

JsonArrayView JsonView::toArray() const { return JsonArrayView(*this); }

// --- objects -----------------------------------------------------------------------------

JsonObjectView::JsonObjectView(const JsonView &object)
{
    if (!object.isObject())
        return;
    m_text = object.text();
    const char *data = m_text->data();
    qint64 at = m_text->skipSpace(object.offset() + 1);
    while (data[at] == '"') {
        Member m;
        m.key = at + 1;
        m.keyEnd = stringEnd(data, m.key, m_text->size());
        m.plain = true;
        uint h = HashStart;
        for (qint64 i = m.key; i < m.keyEnd && m.plain; ++i) {
            const uchar c = uchar(data[i]);
            m.plain = c < 0x80 && c != '\\';
            h = hashUnit(h, c);
        }
        m.hash = m.plain ? h : hashOf(decodeString(data, m.key, m.keyEnd));
        at = m_text->skipSpace(m.keyEnd + 1) + 1; // the colon
        m.value = m_text->skipSpace(at);
        m_members.append(m);
        at = m_text->skipSpace(m_text->skipValue(m.value));
        if (data[at] != ',')
            break;
        at = m_text->skipSpace(at + 1);
    }
    int capacity = 8;
    while (capacity < 2 * m_members.size())
        capacity *= 2;
    bool repeated = false;
    m_slots.resize(capacity);
    std::fill(m_slots.begin(), m_slots.end(), -1);
    for (int i = 0; i < m_members.size(); ++i) {
        const Member &m = m_members[i];
        int slot = int(m.hash & uint(capacity - 1));
        for (;; slot = (slot + 1) & (capacity - 1)) {
            const int held = m_slots[slot];
            if (held < 0) {
                m_slots[slot] = i;
                break;
            }
            const Member &o = m_members[held];
            // the same key again: the later value counts for now
            if (o.hash == m.hash
                && (o.plain && m.plain
                        ? o.keyEnd - o.key == m.keyEnd - m.key
                              && std::memcmp(data + o.key, data + m.key, size_t(m.keyEnd - m.key)) == 0
                        : decodeString(data, o.key, o.keyEnd) == decodeString(data, m.key, m.keyEnd))) {
                m_slots[slot] = i;
                repeated = true;
                break;
            }
        }
    }
    if (repeated)
        keepQtsSurvivors();
}

QString JsonObjectView::keyAt(int i) const
{
    return decodeString(m_text->data(), m_members[i].key, m_members[i].keyEnd);
}

void JsonObjectView::keepQtsSurvivors()
{
    // QJsonDocument sorts an object's members by key with std::sort, which is not stable, and
    // keeps the last of each run of equal keys in that order: for more than sixteen members that
    // need not be the one given last. The same sort over the same sequence picks the same one.
    QVector<QString> keys;
    keys.reserve(m_members.size());
    for (int i = 0; i < m_members.size(); ++i)
        keys.append(keyAt(i));
    std::vector<int> order(size_t(m_members.size()));
    for (int i = 0; i < m_members.size(); ++i)
        order[size_t(i)] = i;
    std::sort(order.begin(), order.end(), [&keys](int a, int b) { return keys[a] < keys[b]; });
    for (size_t i = 0; i < order.size(); ++i) {
        if (i + 1 < order.size() && keys[order[i]] == keys[order[i + 1]])
            continue; // not the last of its run
        const int survivor = order[i];
        const int found = find(keys[survivor]);
        const int mask = m_slots.size() - 1;
        for (int slot = int(m_members[survivor].hash & uint(mask));; slot = (slot + 1) & mask) {
            if (m_slots[slot] == found) {
                m_slots[slot] = survivor;
                break;
            }
        }
    }
}

bool JsonObjectView::keyEquals(const Member &m, const QString &key) const
{
    const char *data = m_text->data();
    if (!m.plain)
        return decodeString(data, m.key, m.keyEnd) == key;
    if (m.keyEnd - m.key != key.size())
        return false;
    const QChar *k = key.constData();
    for (qint64 i = 0; i < key.size(); ++i) {
        if (k[i].unicode() != ushort(uchar(data[m.key + i])))
            return false;
    }
    return true;
}

int JsonObjectView::find(const QString &key) const
{
    if (m_members.isEmpty())
        return -1;
    const uint h = hashOf(key);
    const int mask = m_slots.size() - 1;
    for (int slot = int(h & uint(mask));; slot = (slot + 1) & mask) {
        const int held = m_slots[slot];
        if (held < 0)
            return -1;
        const Member &m = m_members[held];
        if (m.hash == h && keyEquals(m, key))
            return held;
    }
}

JsonView JsonObjectView::value(const QString &key) const
{
    const int i = find(key);
    return i < 0 ? JsonView() : JsonView(m_text, m_members[i].value);
}

// --- arrays ------------------------------------------------------------------------------

JsonArrayView::JsonArrayView(const JsonView &array)
{
    if (!array.isArray())
        return;
    m_text = array.text();
    const qint64 at = m_text->skipSpace(array.offset() + 1);
    m_first = m_text->data()[at] == ']' ? -1 : at;
}

JsonArrayView::const_iterator JsonArrayView::begin() const { return const_iterator(m_text, m_first, m_first); }

JsonArrayView::const_iterator &JsonArrayView::const_iterator::operator++()
{
    const char *data = m_text->data();
    const qint64 next = m_text->skipSpace(m_text->skipValue(m_at));
    if (data[next] != ',') {
        m_at = -1;
        return *this;
    }
    m_at = m_text->skipSpace(next + 1);
    // A long list is read once from front to back: what lies behind goes from memory.
    if (m_released < 0)
        m_released = m_start;
    if (m_at - m_released >= (1 << 20)) {
        m_text->release(m_released, m_at);
        m_released = m_at;
    }
    return *this;
}

}}} // namespace com::vorlen::doc
