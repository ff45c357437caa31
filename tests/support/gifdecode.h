// A small GIF reader for the tests of written animations: the header, the loop extension and,
// per frame, its delay, its colour table and the colour index of every pixel as coded, so that a
// test can see which pixels a frame left transparent. Frames are composed as a viewer shows
// them (each left in place, transparent pixels keeping what was there).
#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <QVector>

namespace gifdecode {

struct Frame {
    int delay = 0;
    int disposal = 0;
    bool transparency = false;
    int transparentIndex = 0;
    int left = 0, top = 0, width = 0, height = 0;
    QVector<QRgb> colours; // the local table, else the global one
    QByteArray indices;    // width x height, rows top to bottom
};

struct File {
    QString error; // empty when the whole file was read
    int width = 0, height = 0;
    int flags = 0; // the logical screen's packed byte
    QVector<QRgb> global;
    int loops = -1; // the loop extension's count; -1 without one
    QVector<Frame> frames;
    bool trailer = false;
};

namespace detail {

class Reader {
public:
    explicit Reader(const QByteArray &b) : bytes(b) {}
    bool has(int n) const { return at + n <= bytes.size(); }
    int byte() { return has(1) ? uchar(bytes[at++]) : (failed = true, 0); }
    int word()
    {
        const int lo = byte();
        return lo | (byte() << 8);
    }
    QByteArray take(int n)
    {
        if (!has(n)) {
            failed = true;
            return QByteArray();
        }
        const QByteArray r = bytes.mid(at, n);
        at += n;
        return r;
    }
    // The data of a run of sub-blocks up to its terminator.
    QByteArray subBlocks()
    {
        QByteArray out;
        for (;;) {
            const int n = byte();
            if (failed || n == 0)
                return out;
            out += take(n);
        }
    }
    QVector<QRgb> table(int entries)
    {
        QVector<QRgb> t;
        for (int i = 0; i < entries; ++i) {
            const int r = byte();
            const int g = byte();
            const int b = byte();
            t << qRgb(r, g, b);
        }
        return t;
    }
    const QByteArray &bytes;
    int at = 0;
    bool failed = false;
};

// The indices of `count` pixels from LZW data; an error text on a fault.
inline QByteArray lzw(const QByteArray &data, int minCodeSize, int count, QString *error)
{
    const int clear = 1 << minCodeSize;
    const int end = clear + 1;
    int size = minCodeSize + 1;
    QVector<QByteArray> table;
    const auto reset = [&] {
        table.clear();
        for (int i = 0; i < clear + 2; ++i)
            table << QByteArray(1, char(i < clear ? i : 0));
        size = minCodeSize + 1;
    };
    reset();
    QByteArray out;
    qint64 bitAt = 0;
    const qint64 bits = qint64(data.size()) * 8;
    int previous = -1;
    for (;;) {
        if (bitAt + size > bits) {
            *error = "the image data ended without an end code";
            return out;
        }
        int code = 0;
        for (int i = 0; i < size; ++i, ++bitAt)
            code |= ((uchar(data[int(bitAt / 8)]) >> (bitAt % 8)) & 1) << i;
        if (code == clear) {
            reset();
            previous = -1;
            continue;
        }
        if (code == end)
            break;
        QByteArray entry;
        if (code < table.size()) {
            entry = table[code];
        } else if (code == table.size() && previous >= 0) {
            entry = table[previous] + table[previous].left(1);
        } else {
            *error = QString("code %1 beyond the table (%2 entries)").arg(code).arg(table.size());
            return out;
        }
        out += entry;
        if (previous >= 0 && table.size() < 4096)
            table << table[previous] + entry.left(1);
        if (table.size() == (1 << size) && size < 12)
            ++size;
        previous = code;
    }
    if (out.size() != count)
        *error = QString("%1 pixels coded, %2 expected").arg(out.size()).arg(count);
    return out;
}

} // namespace detail

inline File read(const QByteArray &bytes)
{
    File f;
    detail::Reader r(bytes);
    if (r.take(6) != "GIF89a") {
        f.error = "no GIF89a signature";
        return f;
    }
    f.width = r.word();
    f.height = r.word();
    f.flags = r.byte();
    r.byte(); // background
    r.byte(); // aspect
    if (f.flags & 0x80)
        f.global = r.table(2 << (f.flags & 7));
    Frame pending;
    while (!r.failed && r.has(1)) {
        const int block = r.byte();
        if (block == 0x3b) {
            f.trailer = true;
            break;
        }
        if (block == 0x21) {
            const int label = r.byte();
            if (label == 0xf9) {
                const QByteArray c = r.subBlocks();
                if (c.size() != 4) {
                    f.error = "a graphic control extension of the wrong size";
                    return f;
                }
                pending.disposal = (uchar(c[0]) >> 2) & 7;
                pending.transparency = uchar(c[0]) & 1;
                pending.delay = uchar(c[1]) | (uchar(c[2]) << 8);
                pending.transparentIndex = uchar(c[3]);
            } else if (label == 0xff) {
                const QByteArray app = r.subBlocks();
                if (app.startsWith("NETSCAPE2.0") && app.size() == 14)
                    f.loops = uchar(app[12]) | (uchar(app[13]) << 8);
            } else {
                r.subBlocks();
            }
            continue;
        }
        if (block != 0x2c) {
            f.error = QString("unknown block 0x%1").arg(block, 2, 16, QChar('0'));
            return f;
        }
        Frame frame = pending;
        pending = Frame();
        frame.left = r.word();
        frame.top = r.word();
        frame.width = r.word();
        frame.height = r.word();
        const int packed = r.byte();
        frame.colours = (packed & 0x80) ? r.table(2 << (packed & 7)) : f.global;
        const int minCodeSize = r.byte();
        QString error;
        frame.indices = detail::lzw(r.subBlocks(), minCodeSize, frame.width * frame.height, &error);
        if (!error.isEmpty()) {
            f.error = QString("frame %1: %2").arg(f.frames.size()).arg(error);
            return f;
        }
        f.frames << frame;
    }
    if (r.failed)
        f.error = "the file ended early";
    else if (!f.trailer)
        f.error = "no trailer";
    else if (r.at != bytes.size())
        f.error = "bytes after the trailer";
    return f;
}

// What a viewer shows after frames 0 to `last`: each frame left in place, its transparent pixels
// keeping what was there (transparent black at first).
inline QImage compose(const File &f, int last)
{
    QImage shown(f.width, f.height, QImage::Format_ARGB32);
    shown.fill(Qt::transparent);
    for (int i = 0; i <= last && i < f.frames.size(); ++i) {
        const Frame &frame = f.frames[i];
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 0; x < frame.width; ++x) {
                const int index = uchar(frame.indices[y * frame.width + x]);
                if (frame.transparency && index == frame.transparentIndex)
                    continue;
                shown.setPixel(frame.left + x, frame.top + y, index < frame.colours.size() ? frame.colours[index] : 0);
            }
        }
    }
    return shown;
}

} // namespace gifdecode
