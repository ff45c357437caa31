// Our own GIF89a animation writer. Every frame gets a palette of its own, made by median splits of
// its colours over a k-d tree (entry 0 stays transparent black); a pixel whose colour equals what
// the frame before left there is written transparent, so later frames code only their changes;
// the indices are LZW-coded. The file is written under a temporary name and takes its own only
// when end() finishes it, so a failed or abandoned export leaves an earlier file of that name whole.
#pragma once

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

QT_BEGIN_NAMESPACE
class QSaveFile;
QT_END_NAMESPACE

namespace com { namespace vorlen { namespace pinwell { namespace ui { namespace impexp {

class GifWriter {
public:
    GifWriter();
    ~GifWriter();
    GifWriter(const GifWriter &) = delete;
    GifWriter &operator=(const GifWriter &) = delete;

    // Opens the file and writes the header for frames of width x height (1 to 65535 each); a delay
    // other than 0 makes the animation loop for ever. False when the file cannot be opened.
    bool begin(const QString &path, int width, int height, int delay);
    // Appends one frame: width x height pixels of R, G, B, A bytes, rows top to bottom (the alpha
    // byte is not read), shown for `delay` hundredths of a second, with a palette of 2^bitDepth
    // entries (1 to 8). False without an open file or for a frame of another size than begun.
    bool writeFrame(const uint8_t *rgba, int width, int height, int delay, int bitDepth = 8, bool dither = false);
    // Writes the trailer and gives the file its name. False without an open file, or when any
    // byte could not be written (the file is then left as it was).
    bool end();

    // The transparent index: a pixel unchanged since the frame before.
    static constexpr int TransparentIndex = 0;

    // One frame's palette and the k-d tree over it: internal nodes 1 to 2^bitDepth - 1 in heap
    // order (children 2n and 2n + 1), each splitting `splitChannel` (0 red, 1 green, 2 blue) at
    // `splitValue`; node 2^bitDepth + i is entry i. Everything starts black and 0, so entries
    // and nodes that the splits leave alone are still defined.
    struct Palette {
        int bitDepth = 8;
        uint8_t r[256] = {};
        uint8_t g[256] = {};
        uint8_t b[256] = {};
        uint8_t splitChannel[256] = {};
        uint8_t splitValue[256] = {};
    };

    // The building blocks, open to tests.
    // The palette of `pixels` (n pixels of 4 bytes; reordered) for a frame of that depth.
    static void makePalette(uint8_t *pixels, int64_t n, int bitDepth, bool dither, Palette *palette);
    static void splitPalette(uint8_t *pixels, int64_t n, int first, int last, int splitEntry, int splitDistance,
                             int node, bool dither, Palette *palette);
    // Orders [left, right) by `channel` only so far that the pixel at `wanted` is the one a sort
    // would put there, none before it greater and none after it smaller.
    static void partitionByMedian(uint8_t *pixels, int64_t left, int64_t right, int channel, int64_t wanted);
    // The closest entry (sum of the channel differences; the earlier entry on a tie), searched
    // from `node` down; entry 0 is never chosen.
    static void closestPaletteColor(const Palette &palette, int r, int g, int b, int &bestIndex, int &bestDifference,
                                    int node = 1);

private:
    void thresholdImage(const uint8_t *previous, const uint8_t *next, int64_t count, const Palette &palette);
    void ditherImage(const uint8_t *previous, const uint8_t *next, int width, int height, const Palette &palette);
    void writeLzwImage(int left, int top, int width, int height, int delay, const Palette &palette);
    // Hands what was collected to the file.
    void flush();

    std::unique_ptr<QSaveFile> m_file;
    int m_width = 0;
    int m_height = 0;
    bool m_firstFrame = true;
    // A write fell short: the file will not take its name.
    bool m_failed = false;
    // After each frame: per pixel the palette colour written and, in the fourth byte, its index.
    std::vector<uint8_t> m_previous;
    // The LZW dictionary: 4096 codes x 256 links to the code that continues them (0: none).
    std::vector<uint16_t> m_codes;
    QByteArray m_out;
};

}}}}} // namespace com::vorlen::pinwell::ui::impexp
