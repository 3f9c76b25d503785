#include "rmqr/rmqr_matrix.h"

#include <cstring>
#include <initializer_list>

#include "core/bch_words.h"
#include "core/mask_patterns.h"

namespace qrsym {

namespace {

// Masks of the two format copies; the left one is the word of R7x43 at M.
constexpr int32_t kLeftFormatMask = 0x1FAB2;
constexpr int32_t kRightFormatMask = 0x20A7B;

// rMQR's single data mask is QR Code's mask 4 with i = row, j = column.
constexpr int kRmqrMask = 4;

class Painter {
   public:
    explicit Painter(RmqrMatrix* m) : m_(m) {}
    void Set(int r, int c, bool dark) {
        m_->cell[r * m_->nWidth + c] = static_cast<uint8_t>(RMQR_FUNCTION | (dark ? RMQR_DARK : 0));
    }
    // A square pattern around (r0, c0), dark but for the ring just inside
    // its border: the finder (radius 3) and the sub-pattern (radius 2).
    void Rings(int r0, int c0, int radius) {
        for (int r = r0 - radius; r <= r0 + radius; ++r)
            for (int c = c0 - radius; c <= c0 + radius; ++c) {
                const int dr = r > r0 ? r - r0 : r0 - r;
                const int dc = c > c0 ? c - c0 : c0 - c;
                const int ring = dr > dc ? dr : dc;
                Set(r, c, ring != radius - 1);
            }
    }

   private:
    RmqrMatrix* m_;
};

// Left copy: bit i (0..14) at (1 + i % 5, 8 + i / 5), bits 15..17 at rows
// 1..3 of column 11. Right copy: bit i at (H - 6 + i % 5, W - 8 + i / 5),
// bits 15..17 along row H - 6 at columns W - 5 .. W - 3.
void FormatCell(int height, int width, bool right, int bit, int* r, int* c) {
    if (!right) {
        *r = bit < 15 ? 1 + bit % 5 : bit - 14;
        *c = bit < 15 ? 8 + bit / 5 : 11;
    } else {
        *r = bit < 15 ? height - 6 + bit % 5 : height - 6;
        *c = bit < 15 ? width - 8 + bit / 5 : width - 5 + (bit - 15);
    }
}

}  // namespace

int32_t RmqrFormatWord(int index, int level, bool right) {
    return Bch18Word(level << 5 | index) ^ (right ? kRightFormatMask : kLeftFormatMask);
}

void RmqrInitMatrix(RmqrMatrix* m, int index) {
    const int h = rmqrVersions[index].nHeight;
    const int w = rmqrVersions[index].nWidth;
    m->nHeight = h;
    m->nWidth = w;
    std::memset(m->cell, 0, static_cast<size_t>(h * w));
    Painter p(m);
    // Timing along the four edges (all four corners dark: both sides odd).
    for (int c = 0; c < w; ++c) {
        p.Set(0, c, c % 2 == 0);
        p.Set(h - 1, c, c % 2 == 0);
    }
    for (int r = 0; r < h; ++r) {
        p.Set(r, 0, r % 2 == 0);
        p.Set(r, w - 1, r % 2 == 0);
    }
    // Alignment patterns on the top and bottom edges, joined by a timing
    // line down their column; the column's parity gives their middle column.
    const RmqrAlignment a = RmqrAlignmentOf(w);
    for (int k = 0; k < a.nCount; ++k) {
        const int x = a.column[k];
        for (int r = 0; r < h; ++r) p.Set(r, x, r % 2 == 0);
        for (int r : {1, 2, h - 3, h - 2}) {
            p.Set(r, x - 1, true);
            p.Set(r, x + 1, true);
        }
    }
    p.Rings(3, 3, 3);
    p.Rings(h - 3, w - 3, 2);
    // Corner patterns: top right, and bottom left (inside the finder when
    // the symbol is 7 high).
    p.Set(0, w - 2, true);
    p.Set(1, w - 1, true);
    p.Set(1, w - 2, false);
    p.Set(h - 2, 0, true);
    p.Set(h - 1, 1, true);
    p.Set(h - 2, 1, false);
    // Separator: the column right of the finder, and the row below it when
    // there is one (in 9-high symbols it takes the corner pattern's (7, 0)).
    for (int r = 0; r < 7; ++r) p.Set(r, 7, false);
    if (h > 7)
        for (int c = 0; c < 8; ++c) p.Set(7, c, false);
    // Format areas, reserved light.
    for (int bit = 0; bit < 18; ++bit)
        for (bool right : {false, true}) {
            int r = 0;
            int c = 0;
            FormatCell(h, w, right, bit, &r, &c);
            p.Set(r, c, false);
        }
}

void RmqrPlaceCodewords(RmqrMatrix* m, const uint8_t* codewords, int count) {
    const int h = m->nHeight;
    const int w = m->nWidth;
    const int bits = 8 * count;
    int at = 0;
    bool up = true;
    // Strips (W - 2, W - 3), (W - 4, W - 5), ..., (1, 0): the right edge's
    // timing column belongs to none.
    for (int right = w - 2; right >= 1; right -= 2, up = !up) {
        for (int step = 0; step < h; ++step) {
            const int r = up ? h - 1 - step : step;
            uint8_t* row = m->cell + r * w;
            for (int c = right; c >= right - 1; --c) {
                if (row[c] & RMQR_FUNCTION) continue;
                const bool dark = at < bits && ((codewords[at >> 3] >> (7 - (at & 7))) & 1);
                row[c] = dark ? RMQR_DARK : 0;
                ++at;
            }
        }
    }
}

namespace {

// The mask repeats every 4 rows: each of them as a row of RMQR_DARK bits.
struct MaskRows {
    uint8_t row[4][kRmqrMaxWidth];
};

constexpr MaskRows BuildMaskRows() {
    MaskRows t{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < kRmqrMaxWidth; ++c)
            t.row[r][c] = MaskCondition(kRmqrMask, r, c) ? RMQR_DARK : 0;
    return t;
}

constexpr MaskRows kMaskRows = BuildMaskRows();

}  // namespace

void RmqrApplyMask(RmqrMatrix* m) {
    const int h = m->nHeight;
    const int w = m->nWidth;
    for (int r = 0; r < h; ++r) {
        uint8_t* row = m->cell + r * w;
        const uint8_t* mask = kMaskRows.row[r % 4];
        // Function cells keep their value: their RMQR_FUNCTION bit, shifted
        // onto RMQR_DARK, clears the mask bit.
        for (int c = 0; c < w; ++c)
            row[c] = static_cast<uint8_t>(row[c] ^ (mask[c] & ~(row[c] >> 1)));
    }
}

void RmqrWriteFormatInfo(RmqrMatrix* m, int index, int level) {
    for (bool right : {false, true}) {
        const int32_t word = RmqrFormatWord(index, level, right);
        for (int bit = 0; bit < 18; ++bit) {
            int r = 0;
            int c = 0;
            FormatCell(m->nHeight, m->nWidth, right, bit, &r, &c);
            m->cell[r * m->nWidth + c] =
                static_cast<uint8_t>(RMQR_FUNCTION | ((word >> bit) & 1 ? RMQR_DARK : 0));
        }
    }
}

void RmqrBuildMatrix(RmqrMatrix* m, int index, int level, const uint8_t* codewords) {
    RmqrInitMatrix(m, index);
    RmqrPlaceCodewords(m, codewords, rmqrVersions[index].nCodewords);
    RmqrApplyMask(m);
    RmqrWriteFormatInfo(m, index, level);
}

}  // namespace qrsym
