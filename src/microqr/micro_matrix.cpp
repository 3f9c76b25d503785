#include "microqr/micro_matrix.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <utility>

#include "core/mask_patterns.h"
#include "microqr/micro_qr.h"

namespace qrsym {

namespace {

// Rows of bits, bit c of row r for the module in column c, as a symbol's
// packed rows hold them.
using PackedRows = uint64_t[kMicroGridSide];

constexpr int kMostDataModules = 192;  // M4

// Where the stream bits of a version go, in stream order: the placement table
// read backwards, in runs of one or two bits. Two bits run together where
// consecutive stream bits take the right and the left module of a column pair
// in one row, which the stream does on every row that has both as data
// modules. Run k takes the bits at nBit (an even offset for a run of two) of
// the stream and puts them in row nRow from column nCol up, the first stream
// bit in the higher column.
constexpr int kMostRuns = kMostDataModules;

struct MicroStreamRuns {
    int32_t nRuns;
    bool bFirst[kMostRuns];  // the first run of its row
    uint8_t nBit[kMostRuns];
    uint8_t nWidth[kMostRuns];
    uint8_t nRow[kMostRuns];
    uint8_t nCol[kMostRuns];
};

struct MicroPackedTables {
    MicroStreamRuns runs[4];
    uint64_t dataRows[4][kMicroGridSide];      // by version: 1 on the data modules
    uint64_t functionRows[4][kMicroGridSide];  // by version: the dark finder and timing modules
    // By mask: 1 where the mask condition holds, on the whole 17 x 17 grid;
    // mask 3 also stands for any number outside 0 to 2.
    uint64_t maskRows[4][kMicroGridSide];
    // By version and mask: the mask's bits on the right column (bit k for row
    // k) and on the bottom row, data modules only, which the score reads.
    uint64_t maskColumn[4][4];
    uint64_t maskBottom[4][4];
};

constexpr MicroPackedTables MakePackedTables() {
    MicroPackedTables t{};
    for (int mask = 0; mask < 4; ++mask)
        for (int i = 0; i < kMicroGridSide; ++i)
            for (int j = 0; j < kMicroGridSide; ++j)
                if (MaskCondition(microQrCodeMask[mask], i, j)) t.maskRows[mask][i] |= 1ull << j;
    for (int v = 0; v < 4; ++v) {
        const int n = microVersionTable[v].nSize;
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j) {
                if (MicroIsDataModule(i, j, n)) t.dataRows[v][i] |= 1ull << j;
                const bool finder = i < 7 && j < 7 && microFinderPattern[i][j] == 1;
                const bool timing = (i == 0 && j % 2 == 0) || (j == 0 && i % 2 == 0);
                if (finder || timing) t.functionRows[v][i] |= 1ull << j;
            }
        // The module of each stream bit, then the runs.
        uint8_t row[kMostDataModules] = {};
        uint8_t col[kMostDataModules] = {};
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (MicroIsDataModule(i, j, n)) {
                    const int bit = microPlacementTables[v].nBit[i * kMicroGridSide + j];
                    row[bit] = static_cast<uint8_t>(i);
                    col[bit] = static_cast<uint8_t>(j);
                }
        MicroStreamRuns& runs = t.runs[v];
        const int bits = MicroDataModules(v + 1);
        for (int bit = 0; bit < bits;) {
            const bool pair = bit % 2 == 0 && bit + 1 < bits && row[bit + 1] == row[bit] &&
                              col[bit + 1] + 1 == col[bit];
            const int k = runs.nRuns++;
            runs.nBit[k] = static_cast<uint8_t>(bit);
            runs.nWidth[k] = pair ? 2 : 1;
            runs.nRow[k] = row[bit];
            runs.nCol[k] = pair ? col[bit + 1] : col[bit];
            runs.bFirst[k] = true;
            for (int earlier = 0; earlier < k; ++earlier)
                if (runs.nRow[earlier] == row[bit]) runs.bFirst[k] = false;
            bit += pair ? 2 : 1;
        }
        for (int mask = 0; mask < 4; ++mask) {
            for (int k = 1; k < n; ++k)
                t.maskColumn[v][mask] |= ((t.maskRows[mask][k] >> (n - 1)) & 1) << k;
            t.maskBottom[v][mask] = t.maskRows[mask][n - 1] & t.dataRows[v][n - 1];
        }
    }
    return t;
}

constexpr MicroPackedTables microPacked = MakePackedTables();

// The runs take every stream bit once, in order, and no run of two crosses
// from one 64-bit stream word into the next.
constexpr bool RunsCoverTheStream() {
    for (int v = 0; v < 4; ++v) {
        const MicroStreamRuns& runs = microPacked.runs[v];
        int next = 0;
        for (int k = 0; k < runs.nRuns; ++k) {
            if (runs.nBit[k] != next || (runs.nWidth[k] == 2 && runs.nBit[k] % 64 == 63))
                return false;
            next += runs.nWidth[k];
        }
        if (next != MicroDataModules(v + 1)) return false;
    }
    return true;
}
static_assert(RunsCoverTheStream(), "a stream bit is placed twice, never, or across two words");

int MaskIndex(int mask) {
    return mask >= 0 && mask <= 2 ? mask : 3;
}

// The edge score of SUM1 and SUM2: 16 * min + max (without a branch, as
// the sums of random data give no pattern to predict).
constexpr int EdgeScore(int sum1, int sum2) {
    const int low = sum1 < sum2 ? sum1 : sum2;
    return low * 15 + sum1 + sum2;
}

// Characters p[0..7] as one word, p[j] in byte j.
uint64_t EightCharacters(const char* p) {
    uint64_t chars = 0;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_BIG_ENDIAN__
    for (int j = 0; j < 8; ++j) chars |= uint64_t(static_cast<unsigned char>(p[j])) << (8 * j);
#else
    std::memcpy(&chars, p, 8);
#endif
    return chars;
}

// The stream's first Bits characters as bits, the first character in the
// highest bit of word 0; false when one of them is neither '0' nor '1'.
template <int Bits>
bool PackStream(const char* stream, uint64_t words[3]) {
    uint64_t notBits = 0;  // non-zero once a character is neither '0' nor '1'
    uint64_t value = 0;    // the bits not yet stored, the latest lowest
    int held = 0;
    int word = 0;
    auto take = [&](uint64_t more, int count) {
        value = (value << count) | more;
        held += count;
        if (held == 64) {
            words[word++] = value;
            value = 0;
            held = 0;
        }
    };
    words[0] = words[1] = words[2] = 0;
    int i = 0;
    for (; i + 8 <= Bits; i += 8) {
        const uint64_t chars = EightCharacters(stream + i);
        notBits |= (chars | 0x0101010101010101ull) ^ 0x3131313131313131ull;
        // Byte j's low bit to bit 7 - j: the characters in stream order.
        take(((chars & 0x0101010101010101ull) * 0x8040201008040201ull) >> 56, 8);
    }
    for (; i < Bits; ++i) {
        const unsigned char c = static_cast<unsigned char>(stream[i]);
        notBits |= (c | 1u) ^ '1';
        take(c & 1u, 1);
    }
    if (held > 0) words[word] = value << (64 - held);
    return notBits == 0;
}

// Run K of version V placed, every figure of it a constant.
template <int V, int K>
inline void PlaceRun(const uint64_t words[3], PackedRows rows) {
    constexpr const MicroStreamRuns& runs = microPacked.runs[V - 1];
    constexpr int bit = runs.nBit[K];
    constexpr int width = runs.nWidth[K];
    constexpr uint64_t mask = (1u << width) - 1;
    const uint64_t value = ((words[bit >> 6] >> (64 - width - (bit & 63))) & mask) << runs.nCol[K];
    if constexpr (runs.bFirst[K])
        rows[runs.nRow[K]] = value;
    else
        rows[runs.nRow[K]] |= value;
}

template <int V, std::size_t... K>
inline void PlaceRuns(const uint64_t words[3], PackedRows rows, std::index_sequence<K...>) {
    (PlaceRun<V, int(K)>(words, rows), ...);
}

// Every stream bit of version V on its data module, everything else light:
// the runs unrolled, so that each is a shift, a mask and an OR.
template <int V>
void PlaceStreamRows(const uint64_t words[3], PackedRows rows) {
    // Row 0 and the rows below the symbol hold no data module; every other
    // row starts with its first run.
    constexpr int n = microVersionTable[V - 1].nSize;
    rows[0] = 0;
    for (int r = n; r < kMicroGridSide; ++r) rows[r] = 0;
    PlaceRuns<V>(words, rows, std::make_index_sequence<microPacked.runs[V - 1].nRuns>{});
}

// SUM1 and SUM2 of one mask: the dark modules of the right column (bit k
// for row k) and of the bottom row, counted in one word.
constexpr int MaskScore(uint64_t column, uint64_t bottom) {
    uint64_t v = column | (bottom << 32);
    v = v - ((v >> 1) & 0x5555555555555555ull);
    v = (v & 0x3333333333333333ull) + ((v >> 2) & 0x3333333333333333ull);
    v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    const int sum1 = int(((v & 0xFFFFFFFFull) * 0x01010101ull >> 24) & 0xFF);
    const int sum2 = int(((v >> 32) * 0x01010101ull >> 24) & 0xFF);
    return EdgeScore(sum1, sum2);
}

// Scores the four masks on data rows (data modules only) of version V and
// returns the best, the lower mask on equal scores. The score reads only the
// right column and the bottom row, whose modules are all data modules.
template <int V>
int ChooseMaskRows(const PackedRows data, int scores[4]) {
    constexpr int n = microVersionTable[V - 1].nSize;
    uint64_t column = 0;
    for (int k = 1; k < n; ++k) column |= ((data[k] >> (n - 1)) & 1) << k;
    const uint64_t bottom = data[n - 1];
    int best = 0;
    for (int mask = 0; mask < 4; ++mask) {
        const int score = MaskScore(column ^ microPacked.maskColumn[V - 1][mask],
                                    bottom ^ microPacked.maskBottom[V - 1][mask]);
        scores[mask] = score;
        best = score > scores[best] ? mask : best;
    }
    return best;
}

template <int V>
void ApplyMaskRows(PackedRows rows, int mask) {
    const uint64_t* flip = microPacked.maskRows[MaskIndex(mask)];
    constexpr const uint64_t* data = microPacked.dataRows[V - 1];
    for (int r = 0; r < kMicroGridSide; ++r) rows[r] ^= flip[r] & data[r];
}

// Builds the symbol of version V from its stream: packing, placement, mask
// and function patterns, each with the version's figures as constants.
template <int V>
int BuildRows(MicroQrSymbol* symbol, const char* stream, int symbolNumber) {
    uint64_t words[3];
    if (!PackStream<MicroDataModules(V)>(stream, words)) return MICRO_TOO_LONG;

    PackedRows rows;
    PlaceStreamRows<V>(words, rows);
    int scores[4];
    const int mask = symbol->nMaskRequest >= 1 && symbol->nMaskRequest <= 4
                         ? symbol->nMaskRequest - 1
                         : ChooseMaskRows<V>(rows, scores);
    ApplyMaskRows<V>(rows, mask);

    // Format bit 0 at row 1 of column 8, bits 1..7 down to row 8, bits 8..14
    // leftward along row 8 from column 7 to column 1.
    const unsigned word = unsigned(microFormatInfo[symbolNumber * 4 + mask]);
    for (int b = 0; b < 8; ++b) rows[b + 1] |= uint64_t((word >> b) & 1) << 8;
    for (int b = 8; b < 15; ++b) rows[8] |= uint64_t((word >> b) & 1) << (15 - b);
    constexpr const uint64_t* function = microPacked.functionRows[V - 1];
    for (int r = 0; r < kMicroGridSide; ++r) symbol->nRowBits[r] = rows[r] | function[r];
    symbol->nSize = microVersionTable[V - 1].nSize;
    symbol->nMaskUsed = mask;
    return MICRO_OK;
}

}  // namespace

int MicroQRBuildSymbol(MicroQrSymbol* symbol, const char* stream, int version, int size) {
    if (version < 1 || version > 4 || size != microVersionTable[version - 1].nSize)
        return MICRO_TOO_LONG;
    const int symbolNumber = MicroSymbolNumber(version, symbol->nLevel);
    if (symbolNumber < 0) return MICRO_TOO_LONG;
    switch (version) {
        case 1:
            return BuildRows<1>(symbol, stream, symbolNumber);
        case 2:
            return BuildRows<2>(symbol, stream, symbolNumber);
        case 3:
            return BuildRows<3>(symbol, stream, symbolNumber);
        default:
            return BuildRows<4>(symbol, stream, symbolNumber);
    }
}

MicroQrSymbol MicroSymbolFor(const MicroQrRequest& request) {
    return MicroSymbolInputs(request.nLevel, request.nModeReq, request.nVersion,
                             request.bOptimalSegments, request.nMaskRequest);
}

void MicroQRWriteRows(const MicroQrSymbol& symbol, MicroQrRequest* request) {
    const int n = symbol.nSize;
    for (int r = 0; r < n; ++r) {
        for (int c = 0; c < n; ++c)
            request->szRows[r][c] = static_cast<char>('0' + ((symbol.nRowBits[r] >> c) & 1));
        request->szRows[r][n] = '\0';
    }
    request->nRows = n;
    request->nCols = n;
    request->nMaskUsed = symbol.nMaskUsed;
}

int MicroQRBuildSymbol(MicroQrRequest* request, const char* stream, int version, int size) {
    MicroQrSymbol symbol = MicroSymbolFor(*request);
    const int code = MicroQRBuildSymbol(&symbol, stream, version, size);
    if (code == MICRO_OK) MicroQRWriteRows(symbol, request);
    return code;
}

}  // namespace qrsym
