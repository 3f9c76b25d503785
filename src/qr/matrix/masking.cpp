#include "qr/matrix/masking.h"

#include <cstdio>

#include "api/allocation.h"
#include "qr/matrix/format_info.h"

namespace qrsym {

namespace {

// The eight data mask conditions of ISO/IEC 18004 with i = row (y), j = column
// (x); a data module is inverted where the condition holds.
constexpr bool MaskCondition(int mask, int i, int j) {
    switch (mask) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

// Every condition repeats after 12 rows and after 12 columns.
constexpr int kMaskPeriod = 12;

struct MaskTables {
    // cell[mask][x % 12][y % 12]
    bool cell[8][kMaskPeriod][kMaskPeriod];
    // row[mask][y % 12][k % 3]: the condition along row y for the 64 columns
    // 64k .. 64k + 63 (bit b is column 64k + b); 64k mod 12 is 4 (k mod 3).
    uint64_t row[8][kMaskPeriod][3];
};

constexpr MaskTables BuildMaskTables() {
    MaskTables t{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int a = 0; a < kMaskPeriod; ++a) {
            for (int b = 0; b < kMaskPeriod; ++b) t.cell[mask][a][b] = MaskCondition(mask, b, a);
            for (int phase = 0; phase < 3; ++phase) {
                uint64_t bits = 0;
                for (int b = 0; b < 64; ++b) {
                    if (MaskCondition(mask, a, (4 * phase + b) % kMaskPeriod))
                        bits |= uint64_t{1} << b;
                }
                t.row[mask][a][phase] = bits;
            }
        }
    }
    return t;
}

constexpr MaskTables kMaskTables = BuildMaskTables();

static_assert(kMaskTables.cell[4][3][2] == MaskCondition(4, 2, 3), "cell table is [x][y]");

inline bool IsDataCell(int32_t value) {
    return value == MODULE_EMPTY || value == DATA_LIGHT || value == DATA_DARK;
}

// The masked value of one cell: data cells (remainder cells as light) become
// DATA_DARK or DATA_LIGHT, function cells keep their value.
inline int32_t MaskedValue(int32_t value, bool invert) {
    if (!IsDataCell(value)) return value;
    return ((value == DATA_DARK) != invert) ? DATA_DARK : DATA_LIGHT;
}

// Level id (L, M, Q, H = 0..3) to the format information level bits
// (L = 1, M = 0, Q = 3, H = 2).
constexpr int kLevelBits[4] = {1, 0, 3, 2};

int BalanceScore(long dark, long total) {
    int d = static_cast<int>(dark * 100 / total) - 50;
    if (d < 0) d = -d;
    // An exact multiple of 5 falls into the lower step.
    if (d > 0 && d % 5 == 0) --d;
    return (d / 5) * 10;
}

inline bool CellDark(const ModuleMatrix* m, const int* grid, int x, int y) {
    return IsDarkModule(grid[x * m->nHeight + y]);
}

// ---- Packed scoring -------------------------------------------------------
//
// A masked symbol is held as one bit row per module row (bit x of row y set
// when (x, y) is dark), NW 64-bit words per row. Patterns along a row are found
// with shifts of the row, patterns along a column by combining neighbouring
// rows word by word, so one mask costs a few word operations per 64 modules.

inline int Popcount(uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    return __builtin_popcountll(v);
#else
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    return static_cast<int>((v * 0x0101010101010101ULL) >> 56);
#endif
}

template <int NW>
struct Bits {
    uint64_t w[NW];
};

template <int NW>
inline Bits<NW> operator&(const Bits<NW>& a, const Bits<NW>& b) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = a.w[k] & b.w[k];
    return r;
}

// a & ~b
template <int NW>
inline Bits<NW> AndNot(const Bits<NW>& a, const Bits<NW>& b) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = a.w[k] & ~b.w[k];
    return r;
}

// Bits where a and b agree, restricted to valid.
template <int NW>
inline Bits<NW> Same(const Bits<NW>& a, const Bits<NW>& b, const Bits<NW>& valid) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = ~(a.w[k] ^ b.w[k]) & valid.w[k];
    return r;
}

// Bit x of the result is bit x + s of a (0 past the end), 1 <= s <= 63.
template <int NW>
inline Bits<NW> Next(const Bits<NW>& a, int s) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) {
        r.w[k] = a.w[k] >> s;
        if (k + 1 < NW) r.w[k] |= a.w[k + 1] << (64 - s);
    }
    return r;
}

// Bit x of the result is bit x - 1 of a (0 at x = 0).
template <int NW>
inline Bits<NW> Previous(const Bits<NW>& a) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) {
        r.w[k] = a.w[k] << 1;
        if (k > 0) r.w[k] |= a.w[k - 1] >> 63;
    }
    return r;
}

template <int NW>
inline int Count(const Bits<NW>& a) {
    int n = 0;
    for (int k = 0; k < NW; ++k) n += Popcount(a.w[k]);
    return n;
}

// Bits 0 .. n - 1 set.
template <int NW>
inline Bits<NW> LowBits(int n) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) {
        const int left = n - 64 * k;
        r.w[k] = left >= 64 ? ~uint64_t{0} : left <= 0 ? 0 : (uint64_t{1} << left) - 1;
    }
    return r;
}

struct MaskScore {
    int n1, n2, n3, n4;
};

// Run score of one line given `same` (bit x set when cells x and x + 1 have
// one colour, only inside the line) for a run direction along the bits.
// A run of r >= 6 cells holds r - 5 windows of six equal cells and one window
// start, so counting windows plus 3 per start gives its r - 2 points.
template <int NW>
inline int RunPoints(const Bits<NW>& windows) {
    return Count(windows) + 3 * Count(AndNot(windows, Previous(windows)));
}

template <int NW>
bool ScoreAllMasks(const ModuleMatrix* m, MaskScore scores[8]) {
    const int w = m->nWidth;
    const int h = m->nHeight;
    // dark and data rows (h each), masked rows with one zero row before and
    // eight after, vertical agreement rows with four zero rows after.
    const long count = 2L * h + (h + 9) + (h + 4);
    Bits<NW>* block = static_cast<Bits<NW>*>(AllocateZeroed(count, sizeof(Bits<NW>)));
    if (block == nullptr) return false;
    Bits<NW>* dark = block;
    Bits<NW>* data = dark + h;
    Bits<NW>* rows = data + h + 1;  // rows[-1] .. rows[h + 7]
    Bits<NW>* vsame = rows + h + 8;

    for (int x = 0; x < w; ++x) {
        const int32_t* column = m->cells[x];
        const uint64_t bit = uint64_t{1} << (x & 63);
        const int k = x >> 6;
        for (int y = 0; y < h; ++y) {
            const int32_t v = column[y];
            if (IsDarkModule(v)) dark[y].w[k] |= bit;
            if (IsDataCell(v)) data[y].w[k] |= bit;
        }
    }

    const Bits<NW> inRow = LowBits<NW>(w);
    const Bits<NW> pairInRow = LowBits<NW>(w - 1);
    for (int mask = 0; mask < 8; ++mask) {
        const uint64_t(*pattern)[3] = kMaskTables.row[mask];
        for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
            for (int k = 0; k < NW; ++k) {
                rows[y].w[k] = dark[y].w[k] ^ (data[y].w[k] & pattern[ym][k % 3]);
            }
        }
        for (int y = 0; y + 1 < h; ++y) vsame[y] = Same(rows[y], rows[y + 1], inRow);

        long darkCount = 0;
        int n1 = 0, blocks = 0, finders = 0;
        Bits<NW> hsamePrev{};
        Bits<NW> vrunPrev{};
        for (int y = 0; y < h; ++y) {
            const Bits<NW>& c = rows[y];
            darkCount += Count(c);

            // Along the row.
            const Bits<NW> c1 = Next(c, 1);
            const Bits<NW> hsame = Same(c, c1, pairInRow);
            const Bits<NW> same3 = hsame & Next(hsame, 1);
            const Bits<NW> hrun = same3 & Next(same3, 2) & Next(hsame, 4);
            n1 += RunPoints(hrun);
            // 1011101 with light or the edge on both sides; the shifts bring in
            // zeros (light) past the edges, and the dark ends keep it inside.
            Bits<NW> f = AndNot(c, c1) & Next(c, 2) & Next(c, 3) & Next(c, 4);
            f = AndNot(f, Next(c, 5)) & Next(c, 6);
            f = AndNot(AndNot(f, Next(c, 7)), Previous(c));
            finders += Count(f);

            // Along the columns.
            const Bits<NW> vrun =
                vsame[y] & vsame[y + 1] & vsame[y + 2] & vsame[y + 3] & vsame[y + 4];
            n1 += Count(vrun) + 3 * Count(AndNot(vrun, vrunPrev));
            vrunPrev = vrun;
            Bits<NW> fv = AndNot(c, rows[y + 1]) & rows[y + 2] & rows[y + 3] & rows[y + 4];
            fv = AndNot(fv, rows[y + 5]) & rows[y + 6];
            fv = AndNot(AndNot(fv, rows[y + 7]), rows[y - 1]);
            finders += Count(fv);

            // 2 x 2 squares with their top row on y - 1.
            if (y > 0) blocks += Count(hsamePrev & hsame & vsame[y - 1]);
            hsamePrev = hsame;
        }
        scores[mask] = {n1, 3 * blocks, 40 * finders,
                        BalanceScore(darkCount, static_cast<long>(w) * h)};
    }
    ReleaseBlock(block);
    return true;
}

bool ScoreMasks(const ModuleMatrix* m, MaskScore scores[8]) {
    switch ((m->nWidth + 63) / 64) {
        case 1:
            return ScoreAllMasks<1>(m, scores);
        case 2:
            return ScoreAllMasks<2>(m, scores);
        case 3:
            return ScoreAllMasks<3>(m, scores);
        case 4:
            return ScoreAllMasks<4>(m, scores);
        default:
            return ScoreAllMasks<(kMatrixStride + 63) / 64>(m, scores);
    }
}

void ApplyMaskInPlace(ModuleMatrix* m, int mask) {
    const int w = m->nWidth;
    const int h = m->nHeight;
    for (int x = 0, xm = 0; x < w; ++x, xm = (xm + 1 == kMaskPeriod) ? 0 : xm + 1) {
        const bool* invert = kMaskTables.cell[mask][xm];
        int32_t* column = m->cells[x];
        for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
            column[y] = MaskedValue(column[y], invert[ym]);
        }
    }
}

}  // namespace

int RunLengthAlongX(int x, int y, const ModuleMatrix* m, const int* grid) {
    const bool dark = CellDark(m, grid, x, y);
    if (x >= 1 && CellDark(m, grid, x - 1, y) == dark) return 0;
    int n = 1;
    while (x + n < m->nWidth && CellDark(m, grid, x + n, y) == dark) ++n;
    return n;
}

int RunLengthAlongY(int x, int y, const ModuleMatrix* m, const int* grid) {
    const bool dark = CellDark(m, grid, x, y);
    if (y >= 1 && CellDark(m, grid, x, y - 1) == dark) return 0;
    int n = 1;
    while (y + n < m->nHeight && CellDark(m, grid, x, y + n) == dark) ++n;
    return n;
}

namespace {
constexpr bool kFinderLike[7] = {true, false, true, true, true, false, true};
}  // namespace

bool FinderLikeAlongX(int x, int y, const ModuleMatrix* m, const int* grid) {
    if (x >= m->nWidth - 6) return false;
    for (int i = 0; i < 7; ++i) {
        if (CellDark(m, grid, x + i, y) != kFinderLike[i]) return false;
    }
    if (x > 0 && CellDark(m, grid, x - 1, y)) return false;
    return x + 7 >= m->nWidth || !CellDark(m, grid, x + 7, y);
}

bool FinderLikeAlongY(int x, int y, const ModuleMatrix* m, const int* grid) {
    if (y >= m->nHeight - 6) return false;
    for (int i = 0; i < 7; ++i) {
        if (CellDark(m, grid, x, y + i) != kFinderLike[i]) return false;
    }
    if (y > 0 && CellDark(m, grid, x, y - 1)) return false;
    return y + 7 >= m->nHeight || !CellDark(m, grid, x, y + 7);
}

bool IsUniformBlock(int x, int y, const ModuleMatrix* m, const int* grid) {
    if (x >= m->nWidth - 1 || y >= m->nHeight - 1) return false;
    const bool dark = CellDark(m, grid, x, y);
    return CellDark(m, grid, x + 1, y) == dark && CellDark(m, grid, x, y + 1) == dark &&
           CellDark(m, grid, x + 1, y + 1) == dark;
}

int* QRCodeApplyMask(const ModuleMatrix* m, int mask) {
    if (mask < 0 || mask > 7) return nullptr;
    const int w = m->nWidth;
    const int h = m->nHeight;
    int* grid = static_cast<int*>(
        AllocateBlock(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * sizeof(int)));
    if (grid == nullptr) return nullptr;
    int* out = grid;
    for (int x = 0, xm = 0; x < w; ++x, xm = (xm + 1 == kMaskPeriod) ? 0 : xm + 1) {
        const bool* invert = kMaskTables.cell[mask][xm];
        const int32_t* column = m->cells[x];
        for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
            *out++ = MaskedValue(column[y], invert[ym]);
        }
    }
    return grid;
}

void CopyMaskedGrid(ModuleMatrix* m, int* grid) {
    if (grid == nullptr) return;
    const int h = m->nHeight;
    for (int x = 0; x < m->nWidth; ++x) {
        for (int y = 0; y < h; ++y) m->cells[x][y] = grid[x * h + y];
    }
    ReleaseBlock(grid);
}

int QRCodeSelectMask(const ModuleMatrix* m) {
    MaskScore scores[8];
    if (!ScoreMasks(m, scores)) return -1;
    int best = 0;
    int bestTotal = 0;
    for (int mask = 0; mask < 8; ++mask) {
        const MaskScore& s = scores[mask];
        std::printf("%d %d %d %d\t", s.n1, s.n2, s.n3, s.n4);
        std::printf("\n");
        const int total = s.n1 + s.n2 + s.n3 + s.n4;
        if (mask == 0 || total < bestTotal) {
            best = mask;
            bestTotal = total;
        }
    }
    return best;
}

void QRCodeApplyChosenMask(ModuleMatrix* m, int ecLevel, int mask) {
    if (ecLevel < 0 || ecLevel > 3 || mask < 0 || mask > 7) return;
    QRCodeWriteFormatInfo(m, mask | kLevelBits[ecLevel] << 3);
    QRCodeWriteVersionInfo(m, m->nVersion, 0);
    ApplyMaskInPlace(m, mask);
}

bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel) {
    if (ecLevel < 0 || ecLevel > 3) return false;
    const int mask = QRCodeSelectMask(m);
    if (mask < 0) return false;
    QRCodeApplyChosenMask(m, ecLevel, mask);
    return true;
}

}  // namespace qrsym
