#include "qr/matrix/masking.h"

#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "base/allocation.h"
#include "base/processor_features.h"
#include "core/mask_patterns.h"
#include "qr/matrix/format_info.h"

namespace qrsym {

namespace {

// Every condition repeats after 12 rows and after 12 columns.
constexpr int kMaskPeriod = 12;

struct MaskTables {
    // row[mask][y % 12][k % 3]: the condition along row y for the 64 columns
    // 64k .. 64k + 63 (bit b is column 64k + b); 64k mod 12 is 4 (k mod 3).
    uint64_t row[8][kMaskPeriod][3];
};

constexpr MaskTables BuildMaskTables() {
    MaskTables t{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int a = 0; a < kMaskPeriod; ++a) {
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

static_assert(((BuildMaskTables().row[4][3][1] >> 2) & 1) == MaskCondition(4, 3, 66 % kMaskPeriod),
              "row table is [y % 12][x / 64 % 3], bit x % 64");

#if defined(__wasm__)
// WebAssembly: computed when the module starts instead of stored (a
// module's bytes are what a page downloads).
MaskTables g_maskTables;
struct BuildMaskTablesAtStart {
    BuildMaskTablesAtStart() { g_maskTables = BuildMaskTables(); }
};
__attribute__((init_priority(101))) BuildMaskTablesAtStart g_buildMaskTables;
const MaskTables& kMaskTables = g_maskTables;
#else
constexpr MaskTables kMaskTables = BuildMaskTables();
#endif

// Written without branches: the cells of a data area are as good as random,
// so a branch on them would be mispredicted half the time.
inline int32_t IsDataCell(int32_t value) {
    return (value == MODULE_EMPTY) | (value == DATA_LIGHT) | (value == DATA_DARK);
}

inline int32_t IsDarkBit(int32_t value) {
    return (value != MODULE_EMPTY) & ((value & 0xF0) != 0);
}

// Inverts the data modules of packed rows where the mask's condition holds:
// rows[y] ^= data[y] & condition, h rows of `stride` words. The one masking
// of the encoder's rows and of a cell matrix's view.
inline void MaskDataRows(uint64_t* rows, const uint64_t* data, int stride, int h, int mask) {
    const uint64_t(*pattern)[3] = kMaskTables.row[mask];
    for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
        for (int k = 0; k < stride; ++k)
            rows[long(y) * stride + k] ^= data[long(y) * stride + k] & pattern[ym][k % 3];
    }
}

// Level id (L, M, Q, H = 0..3) to the format information level bits
// (L = 1, M = 0, Q = 3, H = 2).
constexpr int kLevelBits[4] = {1, 0, 3, 2};

}  // namespace

int QRCodeFormatIndex(int ecLevel, int mask) {
    return mask | kLevelBits[ecLevel] << 3;
}

namespace {

int BalanceScore(long dark, long total) {
    int d = static_cast<int>(dark * 100 / total) - 50;
    if (d < 0) d = -d;
    // An exact multiple of 5 falls into the lower step.
    if (d > 0 && d % 5 == 0) --d;
    return (d / 5) * 10;
}

// ---- Packed scoring -------------------------------------------------------
//
// A masked symbol is held as one bit row per module row (bit x of row y set
// when (x, y) is dark), NW 64-bit words per row. Patterns along a row are found
// with shifts of the row, patterns along a column by combining neighbouring
// rows word by word, so one mask costs a few word operations per 64 modules.

// Population counts: with a count instruction known at build time (WebAssembly
// always has one) it is used directly; on x86-64 builds without it, the
// instruction is still used when the processor has it (checked once at run
// time); otherwise words are counted in software.
#if (defined(__GNUC__) || defined(__clang__)) && \
    (defined(__POPCNT__) || defined(__aarch64__) || defined(__ARM_NEON) || defined(__wasm__))
#define QRSYM_POPCOUNT_BUILT_IN 1
#else
#define QRSYM_POPCOUNT_BUILT_IN 0
#endif
#if !QRSYM_POPCOUNT_BUILT_IN && (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define QRSYM_POPCOUNT_DISPATCH 1
#define QRSYM_TARGET_POPCNT __attribute__((target("popcnt")))
#else
#define QRSYM_POPCOUNT_DISPATCH 0
#endif
#if defined(__GNUC__) || defined(__clang__)
#define QRSYM_ALWAYS_INLINE inline __attribute__((always_inline))
#else
#define QRSYM_ALWAYS_INLINE inline
#endif

// Sum of the set bits of many words. Counted in software, each word is
// reduced to eight byte-wide partial counts, which are added up and folded
// into the total only every 31 words (before a byte can overflow).
struct BitTally {
    long total = 0;
    uint64_t bytes = 0;
    int pending = 0;
};

inline void TallyFold(BitTally* t) {
    const uint64_t lanes =
        (t->bytes & 0x00FF00FF00FF00FFULL) + ((t->bytes >> 8) & 0x00FF00FF00FF00FFULL);
    t->total += static_cast<long>((lanes * 0x0001000100010001ULL) >> 48);
    t->bytes = 0;
    t->pending = 0;
}

template <bool kInstruction>
QRSYM_ALWAYS_INLINE void TallyAdd(BitTally* t, uint64_t v) {
#if defined(__GNUC__) || defined(__clang__)
    if (kInstruction) {
        t->total += __builtin_popcountll(v);
        return;
    }
#endif
    v = v - ((v >> 1) & 0x5555555555555555ULL);
    v = (v & 0x3333333333333333ULL) + ((v >> 2) & 0x3333333333333333ULL);
    t->bytes += (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0FULL;
    if (++t->pending == 31) TallyFold(t);
}

inline long TallyTotal(BitTally* t) {
    TallyFold(t);
    return t->total;
}

template <int NW>
struct Bits {
    uint64_t w[NW];
};

template <int NW>
QRSYM_ALWAYS_INLINE Bits<NW> operator&(const Bits<NW>& a, const Bits<NW>& b) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = a.w[k] & b.w[k];
    return r;
}

// a & ~b
template <int NW>
QRSYM_ALWAYS_INLINE Bits<NW> AndNot(const Bits<NW>& a, const Bits<NW>& b) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = a.w[k] & ~b.w[k];
    return r;
}

// Bits where a and b agree, restricted to valid.
template <int NW>
QRSYM_ALWAYS_INLINE Bits<NW> Same(const Bits<NW>& a, const Bits<NW>& b, const Bits<NW>& valid) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) r.w[k] = ~(a.w[k] ^ b.w[k]) & valid.w[k];
    return r;
}

// Bit x of the result is bit x + s of a (0 past the end), 1 <= s <= 63.
template <int NW>
QRSYM_ALWAYS_INLINE Bits<NW> Next(const Bits<NW>& a, int s) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) {
        r.w[k] = a.w[k] >> s;
        if (k + 1 < NW) r.w[k] |= a.w[k + 1] << (64 - s);
    }
    return r;
}

// Bit x of the result is bit x - 1 of a (0 at x = 0).
template <int NW>
QRSYM_ALWAYS_INLINE Bits<NW> Previous(const Bits<NW>& a) {
    Bits<NW> r;
    for (int k = 0; k < NW; ++k) {
        r.w[k] = a.w[k] << 1;
        if (k > 0) r.w[k] |= a.w[k - 1] >> 63;
    }
    return r;
}

template <bool kInstruction, int NW>
QRSYM_ALWAYS_INLINE void Tally(BitTally* t, const Bits<NW>& a) {
    for (int k = 0; k < NW; ++k) TallyAdd<kInstruction>(t, a.w[k]);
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

// A symbol to score: bit x % 64 of word x / 64 of dark + y * stride is the
// colour of (x, y), of data + y * stride whether (x, y) is a data cell
// (remainder cells included); w x h modules.
struct ScoreInput {
    const uint64_t* dark;
    const uint64_t* data;
    int stride;
    int w, h;
};

// The work rows of the mask being scored: the masked rows rows[-1 .. h + 7]
// (zero outside the symbol) and the vertical agreement of rows y and y + 1
// in vsame[0 .. h + 3] (zero from h - 1 on).
template <int NW>
struct ScoreRows {
    Bits<NW>* rows;
    Bits<NW>* vsame;
};

template <int NW>
Bits<NW>* AllocateScoreRows(int h, ScoreRows<NW>* p) {
    Bits<NW>* block = static_cast<Bits<NW>*>(AllocateZeroed((h + 9) + (h + 4), sizeof(Bits<NW>)));
    if (block == nullptr) return nullptr;
    p->rows = block + 1;
    p->vsame = p->rows + h + 8;
    return block;
}

// The four scores of one mask.
template <bool kInstruction, int NW>
QRSYM_ALWAYS_INLINE MaskScore ScoreMask(const ScoreInput& in, const ScoreRows<NW>& p, int mask) {
    const int w = in.w;
    const int h = in.h;
    Bits<NW>* rows = p.rows;
    Bits<NW>* vsame = p.vsame;
    const uint64_t(*pattern)[3] = kMaskTables.row[mask];
    for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
        const uint64_t* dark = in.dark + static_cast<long>(y) * in.stride;
        const uint64_t* data = in.data + static_cast<long>(y) * in.stride;
        for (int k = 0; k < NW; ++k) rows[y].w[k] = dark[k] ^ (data[k] & pattern[ym][k % 3]);
    }
    const Bits<NW> inRow = LowBits<NW>(w);
    const Bits<NW> pairInRow = LowBits<NW>(w - 1);
    for (int y = 0; y + 1 < h; ++y) vsame[y] = Same(rows[y], rows[y + 1], inRow);

    // A run of r >= 6 cells holds r - 5 windows of six equal cells and one
    // window start: windows + 3 * starts gives its r - 2 points.
    BitTally darkCells, windows, starts, finders, blocks;
    Bits<NW> hsamePrev{};
    Bits<NW> vrunPrev{};
    for (int y = 0; y < h; ++y) {
        const Bits<NW>& c = rows[y];
        Tally<kInstruction>(&darkCells, c);

        // Along the row.
        const Bits<NW> c1 = Next(c, 1);
        const Bits<NW> hsame = Same(c, c1, pairInRow);
        const Bits<NW> same3 = hsame & Next(hsame, 1);
        const Bits<NW> hrun = same3 & Next(same3, 2) & Next(hsame, 4);
        Tally<kInstruction>(&windows, hrun);
        Tally<kInstruction>(&starts, AndNot(hrun, Previous(hrun)));
        // 1011101 with light or the edge on both sides, as "101" at x and at
        // x + 4, dark at x + 3. The shifts bring in zeros (light) past the
        // edges, and the dark ends keep the pattern inside the row.
        const Bits<NW> darkLight = AndNot(c, c1);
        const Bits<NW> lightDark = AndNot(c1, c);
        const Bits<NW> tri = darkLight & Next(lightDark, 1);
        Bits<NW> f = tri & Next(tri, 4) & Next(c, 3) & Next(darkLight, 6);
        f = AndNot(f, Previous(c));
        Tally<kInstruction>(&finders, f);

        // Along the columns.
        const Bits<NW> vrun = vsame[y] & vsame[y + 1] & vsame[y + 2] & vsame[y + 3] & vsame[y + 4];
        Tally<kInstruction>(&windows, vrun);
        Tally<kInstruction>(&starts, AndNot(vrun, vrunPrev));
        vrunPrev = vrun;
        Bits<NW> fv = AndNot(c, rows[y + 1]) & rows[y + 2] & rows[y + 3] & rows[y + 4];
        fv = AndNot(fv, rows[y + 5]) & rows[y + 6];
        fv = AndNot(AndNot(fv, rows[y + 7]), rows[y - 1]);
        Tally<kInstruction>(&finders, fv);

        // 2 x 2 squares with their top row on y - 1.
        if (y > 0) Tally<kInstruction>(&blocks, hsamePrev & hsame & vsame[y - 1]);
        hsamePrev = hsame;
    }
    return {static_cast<int>(TallyTotal(&windows) + 3 * TallyTotal(&starts)),
            static_cast<int>(3 * TallyTotal(&blocks)), static_cast<int>(40 * TallyTotal(&finders)),
            BalanceScore(TallyTotal(&darkCells), static_cast<long>(w) * h)};
}

template <bool kInstruction, int NW>
QRSYM_ALWAYS_INLINE bool ScoreAllMasks(const ScoreInput& in, MaskScore scores[8]) {
    ScoreRows<NW> p;
    Bits<NW>* block = AllocateScoreRows<NW>(in.h, &p);
    if (block == nullptr) return false;
    for (int mask = 0; mask < 8; ++mask) scores[mask] = ScoreMask<kInstruction, NW>(in, p, mask);
    ReleaseBlock(block);
    return true;
}

// Rows of up to 64, 128, ... 320 modules (the matrix stride is 300).
template <bool kInstruction>
QRSYM_ALWAYS_INLINE bool ScoreMasksBySize(const ScoreInput& in, MaskScore scores[8]) {
    switch ((in.w + 63) / 64) {
        case 1:
            return ScoreAllMasks<kInstruction, 1>(in, scores);
        case 2:
            return ScoreAllMasks<kInstruction, 2>(in, scores);
        case 3:
            return ScoreAllMasks<kInstruction, 3>(in, scores);
        case 4:
            return ScoreAllMasks<kInstruction, 4>(in, scores);
        default:
            return ScoreAllMasks<kInstruction, (kMatrixStride + 63) / 64>(in, scores);
    }
}

bool g_softwareBitCount = false;
bool g_vectorScoring = true;

// ---- The same scoring on 256-bit vectors ------------------------------------
//
// On x86-64 processors with AVX2, a row of up to 256 modules is one vector
// and each step of ScoreMask above is one or a few instructions for the
// whole row. Bits are counted a byte at a time with a 16-entry table and
// summed into 64-bit lanes once per row; the weighted counts of rule 1 are
// added up in the bytes first (at most 8 + 8 + 3 * (8 + 8) per byte).
#if (defined(__GNUC__) || defined(__clang__)) && defined(__x86_64__)
#define QRSYM_VECTOR_SCORING 1
#define QRSYM_TARGET_AVX2 __attribute__((target("avx2")))
#else
#define QRSYM_VECTOR_SCORING 0
#endif

#if QRSYM_VECTOR_SCORING
namespace vector_scoring {

using V = __m256i;

QRSYM_TARGET_AVX2 inline V And(V a, V b) {
    return _mm256_and_si256(a, b);
}
// a & ~b
QRSYM_TARGET_AVX2 inline V AndNot(V a, V b) {
    return _mm256_andnot_si256(b, a);
}

// Bit x of the result is bit x + S of a (0 past the end), 1 <= S <= 63.
template <int S>
QRSYM_TARGET_AVX2 inline V Next(V a) {
    // Lane k + 1 moved to lane k, the top lane emptied.
    const V up =
        _mm256_blend_epi32(_mm256_permute4x64_epi64(a, 0xF9), _mm256_setzero_si256(), 0xC0);
    return _mm256_or_si256(_mm256_srli_epi64(a, S), _mm256_slli_epi64(up, 64 - S));
}

// Bit x of the result is bit x - 1 of a (0 at x = 0).
QRSYM_TARGET_AVX2 inline V Previous(V a) {
    // Lane k - 1 moved to lane k, the bottom lane emptied.
    const V down =
        _mm256_blend_epi32(_mm256_permute4x64_epi64(a, 0x90), _mm256_setzero_si256(), 0x03);
    return _mm256_or_si256(_mm256_slli_epi64(a, 1), _mm256_srli_epi64(down, 63));
}

// Bits where a and b agree, restricted to valid.
QRSYM_TARGET_AVX2 inline V Same(V a, V b, V valid) {
    return _mm256_andnot_si256(_mm256_xor_si256(a, b), valid);
}

// The set bits of each byte.
QRSYM_TARGET_AVX2 inline V ByteCounts(V a) {
    const V table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1, 2, 1,
                                     2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const V low = _mm256_set1_epi8(0x0F);
    return _mm256_add_epi8(
        _mm256_shuffle_epi8(table, _mm256_and_si256(a, low)),
        _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(a, 4), low)));
}

// The byte counts summed into the four 64-bit lanes of total.
QRSYM_TARGET_AVX2 inline void AddCounts(V* total, V counts) {
    *total = _mm256_add_epi64(*total, _mm256_sad_epu8(counts, _mm256_setzero_si256()));
}

QRSYM_TARGET_AVX2 inline long LaneSum(V a) {
    alignas(32) int64_t lanes[4];
    _mm256_store_si256(reinterpret_cast<V*>(lanes), a);
    return static_cast<long>(lanes[0] + lanes[1] + lanes[2] + lanes[3]);
}

// Bits 0 .. n - 1 set.
QRSYM_TARGET_AVX2 inline V LowBitsV(int n) {
    const Bits<4> b = LowBits<4>(n);
    return _mm256_loadu_si256(reinterpret_cast<const V*>(b.w));
}

// ScoreMask on vectors; rows and vsame as there.
QRSYM_TARGET_AVX2 MaskScore ScoreMask(const ScoreInput& in, V* rows, V* vsame, int mask) {
    const int w = in.w;
    const int h = in.h;
    // The condition's words of each row class, the fourth lane repeating
    // the first (256 mod 12 is 4, as 64 is).
    const uint64_t(*pattern)[3] = kMaskTables.row[mask];
    V conditions[kMaskPeriod];
    for (int ym = 0; ym < kMaskPeriod; ++ym) {
        const uint64_t* p = pattern[ym];
        conditions[ym] =
            _mm256_setr_epi64x(static_cast<long long>(p[0]), static_cast<long long>(p[1]),
                               static_cast<long long>(p[2]), static_cast<long long>(p[0]));
    }
    // The input rows are read through a lane mask, so that a row of fewer
    // than four words is not read past its end.
    const V lanes =
        _mm256_cmpgt_epi64(_mm256_set1_epi64x(in.stride), _mm256_setr_epi64x(0, 1, 2, 3));
    for (int y = 0, ym = 0; y < h; ++y, ym = (ym + 1 == kMaskPeriod) ? 0 : ym + 1) {
        const auto* dark =
            reinterpret_cast<const long long*>(in.dark + static_cast<long>(y) * in.stride);
        const auto* data =
            reinterpret_cast<const long long*>(in.data + static_cast<long>(y) * in.stride);
        rows[y] = _mm256_xor_si256(_mm256_maskload_epi64(dark, lanes),
                                   And(_mm256_maskload_epi64(data, lanes), conditions[ym]));
    }
    const V inRow = LowBitsV(w);
    const V pairInRow = LowBitsV(w - 1);
    for (int y = 0; y + 1 < h; ++y) vsame[y] = Same(rows[y], rows[y + 1], inRow);

    V darkCells = _mm256_setzero_si256(), rule1 = darkCells, finders = darkCells,
      blocks = darkCells;
    V hsamePrev = darkCells, vrunPrev = darkCells;
    for (int y = 0; y < h; ++y) {
        const V c = rows[y];
        AddCounts(&darkCells, ByteCounts(c));

        // Along the row.
        const V c1 = Next<1>(c);
        const V hsame = Same(c, c1, pairInRow);
        const V same3 = And(hsame, Next<1>(hsame));
        const V hrun = And(And(same3, Next<2>(same3)), Next<4>(hsame));
        const V darkLight = AndNot(c, c1);
        const V lightDark = AndNot(c1, c);
        const V tri = And(darkLight, Next<1>(lightDark));
        V f = And(And(tri, Next<4>(tri)), And(Next<3>(c), Next<6>(darkLight)));
        f = AndNot(f, Previous(c));

        // Along the columns.
        const V vrun =
            And(And(And(vsame[y], vsame[y + 1]), And(vsame[y + 2], vsame[y + 3])), vsame[y + 4]);
        V fv = And(And(AndNot(c, rows[y + 1]), rows[y + 2]), And(rows[y + 3], rows[y + 4]));
        fv = And(AndNot(fv, rows[y + 5]), rows[y + 6]);
        fv = AndNot(AndNot(fv, rows[y + 7]), rows[y - 1]);

        const V windows = _mm256_add_epi8(ByteCounts(hrun), ByteCounts(vrun));
        const V starts = _mm256_add_epi8(ByteCounts(AndNot(hrun, Previous(hrun))),
                                         ByteCounts(AndNot(vrun, vrunPrev)));
        AddCounts(&rule1, _mm256_add_epi8(
                              windows, _mm256_add_epi8(starts, _mm256_add_epi8(starts, starts))));
        AddCounts(&finders, _mm256_add_epi8(ByteCounts(f), ByteCounts(fv)));
        vrunPrev = vrun;

        // 2 x 2 squares with their top row on y - 1.
        if (y > 0) AddCounts(&blocks, ByteCounts(And(And(hsamePrev, hsame), vsame[y - 1])));
        hsamePrev = hsame;
    }
    return {static_cast<int>(LaneSum(rule1)), static_cast<int>(3 * LaneSum(blocks)),
            static_cast<int>(40 * LaneSum(finders)),
            BalanceScore(LaneSum(darkCells), static_cast<long>(w) * h)};
}

QRSYM_TARGET_AVX2 bool ScoreAllMasks(const ScoreInput& in, MaskScore scores[8]) {
    // rows[-1 .. h + 7] and vsame[0 .. h + 3], zero where not written; one
    // vector more, so that they can start on a 32-byte boundary.
    const int h = in.h;
    void* block = AllocateZeroed((h + 9) + (h + 4) + 1, sizeof(V));
    if (block == nullptr) return false;
    const uintptr_t at = (reinterpret_cast<uintptr_t>(block) + 31) & ~uintptr_t{31};
    V* rows = reinterpret_cast<V*>(at) + 1;
    V* vsame = rows + h + 8;
    for (int mask = 0; mask < 8; ++mask) scores[mask] = ScoreMask(in, rows, vsame, mask);
    ReleaseBlock(block);
    return true;
}

}  // namespace vector_scoring
#endif

#if QRSYM_POPCOUNT_DISPATCH
QRSYM_TARGET_POPCNT bool ScoreMasksWithInstruction(const ScoreInput& in, MaskScore scores[8]) {
    return ScoreMasksBySize<true>(in, scores);
}
#endif

bool ScoreMasksInSoftware(const ScoreInput& in, MaskScore scores[8]) {
    return ScoreMasksBySize<false>(in, scores);
}

bool ScoreMasks(const ScoreInput& in, MaskScore scores[8]) {
#if QRSYM_VECTOR_SCORING
    static const bool hasVectors = ProcessorHasAvx2();
    // Rows of one word are scored faster on words: a vector would be three
    // quarters empty.
    if (g_vectorScoring && !g_softwareBitCount && hasVectors && in.w > 64 && in.w <= 256)
        return vector_scoring::ScoreAllMasks(in, scores);
#endif
    if (!g_softwareBitCount) {
#if QRSYM_POPCOUNT_BUILT_IN
        return ScoreMasksBySize<true>(in, scores);
#elif QRSYM_POPCOUNT_DISPATCH
        static const bool hasInstruction = ProcessorHasPopcnt();
        if (hasInstruction) return ScoreMasksWithInstruction(in, scores);
#endif
    }
    return ScoreMasksInSoftware(in, scores);
}

// A cell matrix seen as packed rows: its colours (IsDarkModule) in dark and
// its data cells (remainder cells included) in data, `stride` words a row:
// as many as the width needs up to 256 modules, and the widest row's beyond
// (or for an empty matrix), as the scoring takes them.
struct MatrixView {
    uint64_t* dark;
    uint64_t* data;
    int stride;
};

int ViewStride(int width) {
    const int words = (width + 63) / 64;
    return words >= 1 && words <= 4 ? words : kMatrixRowWords;
}

void PackView(const ModuleMatrix& m, MatrixView* view) {
    uint64_t* const out[2] = {view->dark, view->data};
    PackModuleMatrix(m, out, view->stride, [](int32_t value, int j) {
        return static_cast<unsigned>(j == 0 ? IsDarkBit(value) : IsDataCell(value));
    });
}

// A view of the matrix in one heap block (ReleaseBlock(view->dark)); false
// when no memory.
bool NewView(const ModuleMatrix& m, MatrixView* view) {
    view->stride = ViewStride(m.nWidth);
    const long words = long(m.nHeight) * view->stride;
    view->dark = static_cast<uint64_t*>(AllocateBlock(std::size_t(2 * words) * sizeof(uint64_t)));
    if (view->dark == nullptr) return false;
    view->data = view->dark + words;
    PackView(m, view);
    return true;
}

// Bits 0..7 of a byte spread into the bytes 0..7 of a word, as 0 or 1: each
// byte of the copies keeps its own bit, and adding 0x7F carries a set bit
// into the byte's top bit.
inline uint64_t SpreadBits(uint64_t byte) {
    const uint64_t kept = (byte * 0x0101010101010101ULL) & 0x8040201008040201ULL;
    return ((kept + 0x7F7F7F7F7F7F7F7FULL) >> 7) & 0x0101010101010101ULL;
}

// Writes the n x n block (32 or 64) of cells whose top-left module is
// (x0, y0), `columns` by `rows` of them, from the view's rows: see
// WriteMaskedCells.
template <typename T>
void WriteMaskedBlock(const ModuleMatrix& m, const MatrixView& view, int x0, int y0, int columns,
                      int rows, int32_t* out, long xStride) {
    constexpr int n = 8 * int(sizeof(T));
    T block[n];
    for (int i = 0; i < n; ++i) {
        const uint64_t word = i < rows ? view.dark[long(y0 + i) * view.stride + (x0 >> 6)] : 0;
        block[i] = static_cast<T>(word >> (x0 & 63));
    }
    TransposeBits(block);
    uint8_t dark[n];
    for (int j = 0; j < columns; ++j) {
        for (int q = 0; 8 * q < rows; ++q) {
            const uint64_t spread = SpreadBits((block[j] >> (8 * q)) & 0xFF);
            for (int i = 0; i < 8; ++i) dark[8 * q + i] = static_cast<uint8_t>(spread >> (8 * i));
        }
        const int32_t* in = m.cells[x0 + j] + y0;
        int32_t* column = out + (x0 + j) * xStride + y0;
        for (int y = 0; y < rows; ++y) {
            const int32_t value = in[y];
            const int32_t select = -IsDataCell(value);
            column[y] = (dark[y] * DATA_DARK & select) | (value & ~select);
        }
    }
}

// The view's rows masked and written back as cells: the data cells as
// DATA_DARK / DATA_LIGHT into out[x * xStride + y], the function cells
// copied (out may be the matrix's own cells: each cell is read before it is
// written). The rows are turned into columns a block of modules at a time
// (32 x 32 for the smallest symbols, else 64 x 64), and each column's bits
// into bytes, so that a column is written in one plain loop.
void WriteMaskedCells(const ModuleMatrix& m, const MatrixView& view, int mask, int32_t* out,
                      long xStride) {
    const int w = m.nWidth;
    const int h = m.nHeight;
    MaskDataRows(view.dark, view.data, view.stride, h, mask);
    if (w <= 32 && h <= 32) {
        WriteMaskedBlock<uint32_t>(m, view, 0, 0, w, h, out, xStride);
        return;
    }
    for (int x0 = 0; x0 < w; x0 += 64)
        for (int y0 = 0; y0 < h; y0 += 64)
            WriteMaskedBlock<uint64_t>(m, view, x0, y0, w - x0 < 64 ? w - x0 : 64,
                                       h - y0 < 64 ? h - y0 : 64, out, xStride);
}

// Final format and version information into the cells, then the mask.
void FinishWithMask(ModuleMatrix* m, const MatrixView& view, int ecLevel, int mask) {
    QRCodeWriteFormatInfo(m, QRCodeFormatIndex(ecLevel, mask));
    QRCodeWriteVersionInfo(m, m->nVersion, 0);
    WriteMaskedCells(*m, view, mask, m->cells[0], kMatrixStride);
}

}  // namespace

void SetSoftwareBitCount(bool on) {
    g_softwareBitCount = on;
}

void SetVectorScoring(bool on) {
    g_vectorScoring = on;
}

int* QRCodeApplyMask(const ModuleMatrix* m, int mask) {
    if (mask < 0 || mask > 7) return nullptr;
    const int w = m->nWidth;
    const int h = m->nHeight;
    int* grid = static_cast<int*>(
        AllocateBlock(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * sizeof(int)));
    if (grid == nullptr) return nullptr;
    uint64_t dark[kMatrixStride * kMatrixRowWords], data[kMatrixStride * kMatrixRowWords];
    MatrixView view{dark, data, ViewStride(w)};
    PackView(*m, &view);
    WriteMaskedCells(*m, view, mask, grid, h);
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

namespace {

// Appends the decimal text of value, as "%d" prints it.
char* AppendDecimal(char* out, int value) {
    char digits[12];
    int n = 0;
    unsigned magnitude = value < 0 ? 0u - unsigned(value) : unsigned(value);
    do {
        digits[n++] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (value < 0) *out++ = '-';
    while (n > 0) *out++ = digits[--n];
    return out;
}

}  // namespace

int QRCodeSelectMask(const ModuleMatrix* m) {
    return QRCodeSelectMask(m, StdoutDiagnostics());
}

namespace {

// Prints the eight score lines to sink and returns the mask with the lowest
// total (ties to the lower mask).
int ReportScores(const MaskScore scores[8], const DiagnosticSink& sink) {
    // The eight lines "%d %d %d %d\t\n" go out in one print: the bytes of
    // eight prints, at the cost of one.
    char text[8 * (4 * 12 + 2) + 1];
    char* out = text;
    int best = 0;
    int bestTotal = 0;
    // Without a sink (the qrsym API without a callback) no text is made.
    const bool print = sink.write != nullptr;
    for (int mask = 0; mask < 8; ++mask) {
        const MaskScore& s = scores[mask];
        if (print) {
            // The score fields end in a tab, then the line ends.
            const int fields[4] = {s.n1, s.n2, s.n3, s.n4};
            for (int f = 0; f < 4; ++f) {
                out = AppendDecimal(out, fields[f]);
                *out++ = f < 3 ? ' ' : '\t';
            }
            *out++ = '\n';
        }
        const int total = s.n1 + s.n2 + s.n3 + s.n4;
        if (mask == 0 || total < bestTotal) {
            best = mask;
            bestTotal = total;
        }
    }
    if (print) {
        *out = '\0';
        Report(sink, DiagnosticKind::kMaskScores, text);
    }
    return best;
}

}  // namespace

namespace {

bool ScoreView(const ModuleMatrix& m, const MatrixView& view, MaskScore scores[8]) {
    return ScoreMasks(ScoreInput{view.dark, view.data, view.stride, m.nWidth, m.nHeight}, scores);
}

}  // namespace

int QRCodeSelectMask(const ModuleMatrix* m, const DiagnosticSink& sink) {
    MatrixView view;
    if (!NewView(*m, &view)) return -1;
    MaskScore scores[8];
    const bool scored = ScoreView(*m, view, scores);
    ReleaseBlock(view.dark);
    return scored ? ReportScores(scores, sink) : -1;
}

void QRCodeApplyChosenMask(ModuleMatrix* m, int ecLevel, int mask) {
    if (ecLevel < 0 || ecLevel > 3 || mask < 0 || mask > 7) return;
    uint64_t dark[kMatrixStride * kMatrixRowWords], data[kMatrixStride * kMatrixRowWords];
    MatrixView view{dark, data, ViewStride(m->nWidth)};
    PackView(*m, &view);
    FinishWithMask(m, view, ecLevel, mask);
}

bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel) {
    int mask = 0;
    return QRCodeMaskSymbol(m, ecLevel, -1, StdoutDiagnostics(), &mask);
}

bool QRCodeMaskSymbol(ModuleMatrix* m, int ecLevel, int forcedMask, const DiagnosticSink& sink,
                      int* maskUsed) {
    if (ecLevel < 0 || ecLevel > 3 || forcedMask < -1 || forcedMask > 7) return false;
    if (forcedMask >= 0) {
        QRCodeApplyChosenMask(m, ecLevel, forcedMask);
        *maskUsed = forcedMask;
        return true;
    }
    // One view serves the scoring and the final mask.
    MatrixView view;
    if (!NewView(*m, &view)) return false;
    MaskScore scores[8];
    const bool scored = ScoreView(*m, view, scores);
    if (scored) {
        const int mask = ReportScores(scores, sink);
        FinishWithMask(m, view, ecLevel, mask);
        *maskUsed = mask;
    }
    ReleaseBlock(view.dark);
    return scored;
}

// ---- Packed rows ------------------------------------------------------------

int QRCodeSelectMaskRows(const SymbolRows& rows, const SymbolLayout& layout,
                         const DiagnosticSink& sink) {
    MaskScore scores[8];
    const ScoreInput in{rows.dark[0], layout.data[0], kSymbolRowWords, rows.side, rows.side};
    if (!ScoreMasks(in, scores)) return -1;
    return ReportScores(scores, sink);
}

void QRCodeApplyMaskRows(SymbolRows* rows, const SymbolLayout& layout, int ecLevel, int mask) {
    if (ecLevel < 0 || ecLevel > 3 || mask < 0 || mask > 7) return;
    WriteFormatInfoRows(rows, QRCodeFormatIndex(ecLevel, mask));
    WriteVersionInfoRows(rows, 0);
    // Data modules only (remainder bits as light ones).
    MaskDataRows(rows->dark[0], layout.data[0], kSymbolRowWords, rows->side, mask);
}

bool QRCodeMaskSymbolRows(SymbolRows* rows, const SymbolLayout& layout, int ecLevel, int forcedMask,
                          const DiagnosticSink& sink, int* maskUsed) {
    if (ecLevel < 0 || ecLevel > 3 || forcedMask < -1 || forcedMask > 7) return false;
    const int mask = forcedMask >= 0 ? forcedMask : QRCodeSelectMaskRows(*rows, layout, sink);
    if (mask < 0) return false;
    QRCodeApplyMaskRows(rows, layout, ecLevel, mask);
    *maskUsed = mask;
    return true;
}

}  // namespace qrsym
