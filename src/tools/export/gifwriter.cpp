/*
 * Encodes a run of equally sized RGBA frames as an animated GIF. Calls go begin, writeFrame for
 * each picture, then end, after which begin may start another file. For a frame, makePalette
 * builds a colour tree, thresholdImage or ditherImage maps the pixels to its entries, and
 * writeLzwImage codes the resulting indices. These steps meet in m_previous, which holds the last
 * output before the mapping and the new colours and indices after it. Bytes gather in m_out until
 * flush hands them on.
 */
#include "tools/export/gifwriter.h"

#include "tools/export/pictures.h"

#include <QSaveFile>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

namespace {

void swapPixels(uint8_t *pixels, int64_t a, int64_t b)
{
    uint8_t t[4];
    std::memcpy(t, pixels + a * 4, 4);
    std::memcpy(pixels + a * 4, pixels + b * 4, 4);
    std::memcpy(pixels + b * 4, t, 4);
}

// One partition step around the pixel at `pivot`; returns where the pivot lands. Pixels equal to
// the pivot go to either side in turn, so a range of one value still splits in the middle.
int64_t partition(uint8_t *pixels, int64_t left, int64_t right, int channel, int64_t pivot)
{
    const int value = pixels[pivot * 4 + channel];
    // The pivot waits in the last place while the loop runs. Pixels before store are at most value
    // and those from store up to i at least value, so the final swap puts the pivot between the
    // two groups.
    swapPixels(pixels, pivot, right - 1);
    int64_t store = left;
    bool split = false;
    for (int64_t i = left; i < right - 1; ++i) {
        const int v = pixels[i * 4 + channel];
        if (v < value) {
            swapPixels(pixels, i, store);
            ++store;
        } else if (v == value) {
            if (split) {
                swapPixels(pixels, i, store);
                ++store;
            }
            split = !split;
        }
    }
    swapPixels(pixels, store, right - 1);
    return store;
}

// The codes of one image, packed least significant bit first into sub-blocks of 255 bytes.
class BitWriter {
public:
    explicit BitWriter(QByteArray *out) : m_out(out) {}
    void write(uint32_t code, int length)
    {
        for (int i = 0; i < length; ++i) {
            // Writing 256 in 9 bits to an empty writer gives one zero byte and then sets bit 0 of
            // the next.
            m_byte |= uint8_t((code & 1u) << m_bit);
            code >>= 1;
            if (++m_bit > 7) {
                m_chunk[m_count++] = char(m_byte);
                m_bit = 0;
                m_byte = 0;
                if (m_count == 255)
                    writeChunk();
            }
        }
    }
    // Pads the last byte with zero bits and writes what is left.
    void finish()
    {
        if (m_bit > 0) {
            m_chunk[m_count++] = char(m_byte);
            m_bit = 0;
            m_byte = 0;
        }
        // An empty sub-block must not be written here, since a length of 0 ends the image data.
        if (m_count > 0)
            writeChunk();
    }

private:
    void writeChunk()
    {
        m_out->append(char(m_count));
        m_out->append(m_chunk, m_count);
        m_count = 0;
    }
    QByteArray *m_out;
    char m_chunk[256];
    int m_count = 0;
    int m_bit = 0;
    uint8_t m_byte = 0;
};

void put16(QByteArray &out, int value)
{
    out.append(char(value & 0xff));
    out.append(char((value >> 8) & 0xff));
}

constexpr int DictionarySize = 4096;

} // namespace

GifWriter::GifWriter() = default;

// Defined here, where QSaveFile is a complete type, as the unique_ptr needs. Destroying a
// QSaveFile without a commit discards what was written to it.
GifWriter::~GifWriter() = default;

bool GifWriter::begin(const QString &path, int width, int height, int delay)
{
    // An animation still open is refused; it must be ended first. The upper bound is what the
    // 16-bit size fields can hold.
    if (m_file || width < 1 || height < 1 || width > 0xffff || height > 0xffff)
        return false;
    auto file = std::make_unique<QSaveFile>(path);
    if (!file->open(QIODevice::WriteOnly))
        return false;
    m_file = std::move(file);
    m_width = width;
    m_height = height;
    m_firstFrame = true;
    m_failed = false;
    m_previous.assign(size_t(width) * size_t(height) * 4, 0);
    m_out.clear();

    m_out.append("GIF89a", 6);
    put16(m_out, width);
    put16(m_out, height);
    // a global colour table of two entries, 8 bits of colour resolution, not sorted
    m_out.append(char(0xf0));
    m_out.append(char(0)); // background colour index
    m_out.append(char(0)); // pixel aspect
    m_out.append(6, char(0)); // two black entries
    if (delay != 0) {
        // loop for ever
        m_out.append(char(0x21));
        m_out.append(char(0xff));
        m_out.append(char(0x0b));
        m_out.append("NETSCAPE2.0", 11);
        m_out.append(char(0x03));
        m_out.append(char(0x01));
        put16(m_out, 0);
        m_out.append(char(0));
    }
    flush();
    return true;
}

bool GifWriter::writeFrame(const uint8_t *rgba, int width, int height, int delay, int bitDepth, bool dither)
{
    if (!m_file || !rgba || width != m_width || height != m_height || bitDepth < 1 || bitDepth > 8)
        return false;
    // The zeroed buffer would pass for a black frame, and black pixels of the first frame would
    // turn transparent with nothing beneath them. Null makes every pixel count as changed.
    const uint8_t *previous = m_firstFrame ? nullptr : m_previous.data();
    m_firstFrame = false;
    const int64_t count = int64_t(width) * height;

    // The palette comes from the pixels that changed (all of them for the first frame, and when
    // dithering, which may change any pixel).
    Palette palette;
    {
        // A copy, because the splitting reorders the pixels.
        std::vector<uint8_t> pixels(rgba, rgba + count * 4);
        int64_t n = count;
        if (previous && !dither) {
            n = 0;
            for (int64_t i = 0; i < count; ++i) {
                const uint8_t *p = rgba + i * 4;
                const uint8_t *q = previous + i * 4;
                // The comparison is with the palette colour written last, not with the last source
                // pixel. A source value of 101 that was stored as 100 therefore counts as changed
                // in the next frame too, even if the source stands still.
                if (p[0] != q[0] || p[1] != q[1] || p[2] != q[2]) {
                    std::memcpy(pixels.data() + n * 4, p, 4);
                    ++n;
                }
            }
        }
        makePalette(pixels.data(), n, bitDepth, dither, &palette);
    }

    if (dither)
        ditherImage(previous, rgba, width, height, palette);
    else
        thresholdImage(previous, rgba, count, palette);
    writeLzwImage(0, 0, width, height, delay, palette);
    // A short write does not show in this method's result; it sets m_failed, which end reports.
    flush();
    return true;
}

bool GifWriter::end()
{
    if (!m_file)
        return false;
    m_out.append(char(0x3b));
    flush();
    // After a failed write the file is not committed, and the reset below discards it.
    const bool written = !m_failed && commitWhole(m_file.get());
    m_file.reset();
    std::vector<uint8_t>().swap(m_previous);
    std::vector<uint16_t>().swap(m_codes);
    m_out.clear();
    return written;
}

void GifWriter::flush()
{
    if (!m_out.isEmpty() && m_file->write(m_out) != m_out.size())
        m_failed = true;
    m_out.clear();
}

void GifWriter::makePalette(uint8_t *pixels, int64_t n, int bitDepth, bool dither, Palette *palette)
{
    *palette = Palette();
    palette->bitDepth = bitDepth;
    // With depth 8, entries 1 to 255 are shared out: last is 256 and excluded, and the first split
    // falls at 128 with a distance of 64 to the next.
    const int last = 1 << bitDepth;
    const int splitEntry = last / 2;
    const int splitDistance = splitEntry / 2;
    splitPalette(pixels, n, 1, last, splitEntry, splitDistance, 1, dither, palette);
    // The node above entries 0 and 1 is never split (entry 0 gets no pixels): it sends every
    // search to entry 1 first.
    palette->splitChannel[last / 2] = 0;
    palette->splitValue[last / 2] = 0;
    palette->r[0] = palette->g[0] = palette->b[0] = 0;
}

void GifWriter::splitPalette(uint8_t *pixels, int64_t n, int first, int last, int splitEntry, int splitDistance,
                             int node, bool dither, Palette *palette)
{
    if (last <= first || n == 0)
        return;

    if (last == first + 1) {
        // Dithering needs a colour as dark as any and one as bright as any, or the error it
        // carries on grows without bound.
        const int top = (1 << palette->bitDepth) - 1;
        if (dither && (first == 1 || first == top)) {
            const bool darkest = first == 1;
            uint8_t c[3];
            for (int ch = 0; ch < 3; ++ch) {
                // Each channel is taken by itself, so the resulting colour need not occur in any
                // pixel.
                uint8_t v = pixels[ch];
                for (int64_t i = 1; i < n; ++i)
                    v = darkest ? std::min(v, pixels[i * 4 + ch]) : std::max(v, pixels[i * 4 + ch]);
                c[ch] = v;
            }
            palette->r[first] = c[0];
            palette->g[first] = c[1];
            palette->b[first] = c[2];
            return;
        }
        uint64_t sum[3] = {0, 0, 0};
        for (int64_t i = 0; i < n; ++i) {
            for (int ch = 0; ch < 3; ++ch)
                sum[ch] += pixels[i * 4 + ch];
        }
        // Adding half of n rounds to nearest: 10, 11 and 11 sum to 32, and (32 + 1) / 3 gives 11
        // where 32 / 3 would give 10.
        const uint64_t half = uint64_t(n) / 2;
        palette->r[first] = uint8_t((sum[0] + half) / uint64_t(n));
        palette->g[first] = uint8_t((sum[1] + half) / uint64_t(n));
        palette->b[first] = uint8_t((sum[2] + half) / uint64_t(n));
        return;
    }

    int lo[3] = {255, 255, 255};
    int hi[3] = {0, 0, 0};
    for (int64_t i = 0; i < n; ++i) {
        for (int ch = 0; ch < 3; ++ch) {
            const int v = pixels[i * 4 + ch];
            lo[ch] = std::min(lo[ch], v);
            hi[ch] = std::max(hi[ch], v);
        }
    }
    const int rRange = hi[0] - lo[0];
    const int gRange = hi[1] - lo[1];
    const int bRange = hi[2] - lo[2];
    // The widest channel is split. Green wins a tie for widest, and blue wins one with red alone.
    int channel = 1;
    if (bRange > gRange)
        channel = 2;
    if (rRange > bRange && rRange > gRange)
        channel = 0;

    // Pixels are shared in proportion to the entries on each side: at the root with depth 8, 255
    // pixels give 127 to entries 1 to 127 and 128 to the rest. a stays below n, so the pixel read
    // for the split value exists; it may be 0, which leaves the left side empty.
    const int64_t a = n * (splitEntry - first) / (last - first);
    partitionByMedian(pixels, 0, n, channel, a);
    palette->splitChannel[node] = uint8_t(channel);
    palette->splitValue[node] = pixels[a * 4 + channel];

    // Children keep heap order, so the leaf for entry i is node 2^bitDepth + i. With depth 2,
    // entry 2 is reached through nodes 1, 3 and 6, and 6 = 4 + 2.
    splitPalette(pixels, a, first, splitEntry, splitEntry - splitDistance, splitDistance / 2, node * 2, dither,
                 palette);
    splitPalette(pixels + a * 4, n - a, splitEntry, last, splitEntry + splitDistance, splitDistance / 2,
                 node * 2 + 1, dither, palette);
}

void GifWriter::partitionByMedian(uint8_t *pixels, int64_t left, int64_t right, int channel, int64_t wanted)
{
    // A quickselect: only the side that holds wanted is partitioned further, and the pivot's final
    // place shrinks the range in every round.
    while (left < right - 1) {
        const int64_t pivot = partition(pixels, left, right, channel, left + (right - left) / 2);
        if (pivot > wanted)
            right = pivot;
        else if (pivot == wanted)
            return;
        else
            left = pivot + 1;
    }
}

void GifWriter::closestPaletteColor(const Palette &palette, int r, int g, int b, int &bestIndex, int &bestDifference,
                                    int node)
{
    const int leaves = 1 << palette.bitDepth;
    if (node >= leaves) {
        const int index = node - leaves;
        if (index == TransparentIndex)
            return;
        const int difference = std::abs(r - palette.r[index]) + std::abs(g - palette.g[index])
                               + std::abs(b - palette.b[index]);
        if (difference < bestDifference) {
            bestIndex = index;
            bestDifference = difference;
        }
        return;
    }
    const int channels[3] = {r, g, b};
    const int x = channels[palette.splitChannel[node]];
    const int v = palette.splitValue[node];
    if (v > x) {
        closestPaletteColor(palette, r, g, b, bestIndex, bestDifference, node * 2);
        // Colours taken from the right half's pixels are at least v in this channel, so they
        // differ by v - x or more. With v = 100 and x = 90, that side is searched only while the
        // best difference exceeds 10.
        if (bestDifference > v - x)
            closestPaletteColor(palette, r, g, b, bestIndex, bestDifference, node * 2 + 1);
    } else {
        closestPaletteColor(palette, r, g, b, bestIndex, bestDifference, node * 2 + 1);
        if (bestDifference > x - v)
            closestPaletteColor(palette, r, g, b, bestIndex, bestDifference, node * 2);
    }
}

void GifWriter::thresholdImage(const uint8_t *previous, const uint8_t *next, int64_t count, const Palette &palette)
{
    // previous serves only as a flag here, since the caller passes this same buffer or null.
    uint8_t *out = m_previous.data();
    for (int64_t i = 0; i < count; ++i, next += 4, out += 4) {
        // out is the previous frame's pixel until written
        if (previous && out[0] == next[0] && out[1] == next[1] && out[2] == next[2]) {
            out[3] = TransparentIndex;
            continue;
        }
        int best = 1;
        int difference = 1000000;
        closestPaletteColor(palette, next[0], next[1], next[2], best, difference);
        out[0] = palette.r[best];
        out[1] = palette.g[best];
        out[2] = palette.b[best];
        out[3] = uint8_t(best);
    }
}

void GifWriter::ditherImage(const uint8_t *previous, const uint8_t *next, int width, int height,
                            const Palette &palette)
{
    const int64_t count = int64_t(width) * height;
    // colour x 256: the extra bits carry errors below one step of colour
    std::vector<int32_t> quant(size_t(count) * 4);
    for (int64_t i = 0; i < count * 4; ++i)
        quant[size_t(i)] = int32_t(next[i]) * 256;

    const auto spread = [&](int64_t at, const int32_t error[3], int k) {
        if (at >= count)
            return;
        int32_t *p = quant.data() + at * 4;
        // Limits a negative share so that no channel falls below 0: with p at 100, a share of -150
        // adds only -100.
        for (int ch = 0; ch < 3; ++ch)
            p[ch] += std::max(-p[ch], error[ch] * k / 16);
    };
    for (int64_t y = 0; y < height; ++y) {
        for (int64_t x = 0; x < width; ++x) {
            const int64_t at = y * width + x;
            int32_t *p = quant.data() + at * 4;
            const uint8_t *last = previous ? previous + at * 4 : nullptr;
            // Back to whole colour steps, rounded: 25700 (about 100.4) gives 100 and 25800 (about
            // 100.8) gives 101.
            const int32_t rr = (p[0] + 127) / 256;
            const int32_t gg = (p[1] + 127) / 256;
            const int32_t bb = (p[2] + 127) / 256;
            // A pixel that already shows the rounded colour passes no error on; its rounding
            // remainder is dropped.
            if (last && last[0] == rr && last[1] == gg && last[2] == bb) {
                p[0] = rr;
                p[1] = gg;
                p[2] = bb;
                p[3] = TransparentIndex;
                continue;
            }
            int best = TransparentIndex;
            int difference = 1000000;
            closestPaletteColor(palette, rr, gg, bb, best, difference);
            const int32_t error[3] = {p[0] - int32_t(palette.r[best]) * 256, p[1] - int32_t(palette.g[best]) * 256,
                                      p[2] - int32_t(palette.b[best]) * 256};
            p[0] = palette.r[best];
            p[1] = palette.g[best];
            p[2] = palette.b[best];
            p[3] = best;
            // The four shares, 7 + 3 + 5 + 1 sixteenths, add up to the whole error.
            spread(at + 1, error, 7);
            spread(at + width - 1, error, 3);
            spread(at + width, error, 5);
            spread(at + width + 1, error, 1);
        }
    }
    // Written only now, because previous points into this same buffer and the loop above compares
    // against it.
    uint8_t *out = m_previous.data();
    for (int64_t i = 0; i < count * 4; ++i)
        out[i] = uint8_t(quant[size_t(i)]);
}

void GifWriter::writeLzwImage(int left, int top, int width, int height, int delay, const Palette &palette)
{
    // graphic control extension: leave the frame in place, with a transparent colour
    m_out.append(char(0x21));
    m_out.append(char(0xf9));
    m_out.append(char(0x04));
    m_out.append(char(0x05));
    put16(m_out, delay);
    m_out.append(char(TransparentIndex));
    m_out.append(char(0));

    // image descriptor with a local colour table of 2^bitDepth entries, not interlaced
    const int depth = palette.bitDepth;
    m_out.append(char(0x2c));
    put16(m_out, left);
    put16(m_out, top);
    put16(m_out, width);
    put16(m_out, height);
    m_out.append(char(0x80 + depth - 1));
    m_out.append(3, char(0)); // entry 0: transparent
    for (int i = 1; i < (1 << depth); ++i) {
        m_out.append(char(palette.r[i]));
        m_out.append(char(palette.g[i]));
        m_out.append(char(palette.b[i]));
    }

    const uint32_t clear = 1u << depth;
    m_out.append(char(depth)); // minimum code size
    // Zero can mean "no link" because links start at clear + 2, above the single-pixel codes.
    m_codes.assign(size_t(DictionarySize) * 256, 0);
    int64_t current = -1;
    int codeSize = depth + 1;
    uint32_t nextCode = clear + 1;

    BitWriter bits(&m_out);
    bits.write(clear, codeSize);
    const int64_t count = int64_t(width) * height;
    const uint8_t *pixels = m_previous.data();
    for (int64_t i = 0; i < count; ++i) {
        const uint8_t value = pixels[i * 4 + 3];
        if (current < 0) {
            current = value;
            continue;
        }
        uint16_t &link = m_codes[size_t(current) * 256 + value];
        if (link) {
            current = link;
            continue;
        }
        bits.write(uint32_t(current), codeSize);
        // With depth 8, the indices 1, 1, 1 go like this: the second pixel finds no link, so 1 is
        // written and 258 is made to stand for the pair; the third follows that link, and 258 is
        // written after the loop.
        link = uint16_t(++nextCode);
        // Codes widen as soon as the newest one needs it: with depth 8, making code 512 takes the
        // width from 9 to 10 bits.
        if (nextCode >= (1u << codeSize))
            ++codeSize;
        // Stopping at 4095 keeps every code within 12 bits, the widest GIF allows.
        if (nextCode == DictionarySize - 1) {
            // the dictionary is full: start a new one
            bits.write(clear, codeSize);
            std::fill(m_codes.begin(), m_codes.end(), uint16_t(0));
            codeSize = depth + 1;
            nextCode = clear + 1;
        }
        current = value;
    }
    if (current >= 0)
        bits.write(uint32_t(current), codeSize);
    bits.write(clear, codeSize);
    // The clear code just written puts the width back to depth + 1, so the end code goes out at
    // that width.
    bits.write(clear + 1, depth + 1);
    bits.finish();
    m_out.append(char(0)); // block terminator
}

}}}}} // namespace com::vorlen::pinwell::ui::impexp
