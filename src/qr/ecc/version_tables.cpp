#include "qr/ecc/version_tables.h"

#include "core/capacity.h"

namespace qrsym {

namespace {

constexpr int kVersions = 40;
constexpr int kLevels = 4;
constexpr int kSlotsPerVersion = 8;

// Error correction block structure of one version and level (ISO/IEC 18004
// Table 9): EC codewords per block, then the blocks of the first group and
// their data codewords, then the blocks of the second group, whose blocks hold
// one data codeword more (0, 0 when the level has one block size).
struct EcLevelSpec {
    int32_t ecPerBlock;
    int32_t blocks1;
    int32_t data1;
    int32_t blocks2;
    int32_t data2;
};

// Rows per version in level order L, M, Q, H.
// clang-format off
constexpr EcLevelSpec kEcSpec[kVersions][kLevels] = {
    {{7, 1, 19, 0, 0}, {10, 1, 16, 0, 0}, {13, 1, 13, 0, 0}, {17, 1, 9, 0, 0}},  // 1
    {{10, 1, 34, 0, 0}, {16, 1, 28, 0, 0}, {22, 1, 22, 0, 0}, {28, 1, 16, 0, 0}},  // 2
    {{15, 1, 55, 0, 0}, {26, 1, 44, 0, 0}, {18, 2, 17, 0, 0}, {22, 2, 13, 0, 0}},  // 3
    {{20, 1, 80, 0, 0}, {18, 2, 32, 0, 0}, {26, 2, 24, 0, 0}, {16, 4, 9, 0, 0}},  // 4
    {{26, 1, 108, 0, 0}, {24, 2, 43, 0, 0}, {18, 2, 15, 2, 16}, {22, 2, 11, 2, 12}},  // 5
    {{18, 2, 68, 0, 0}, {16, 4, 27, 0, 0}, {24, 4, 19, 0, 0}, {28, 4, 15, 0, 0}},  // 6
    {{20, 2, 78, 0, 0}, {18, 4, 31, 0, 0}, {18, 2, 14, 4, 15}, {26, 4, 13, 1, 14}},  // 7
    {{24, 2, 97, 0, 0}, {22, 2, 38, 2, 39}, {22, 4, 18, 2, 19}, {26, 4, 14, 2, 15}},  // 8
    {{30, 2, 116, 0, 0}, {22, 3, 36, 2, 37}, {20, 4, 16, 4, 17}, {24, 4, 12, 4, 13}},  // 9
    {{18, 2, 68, 2, 69}, {26, 4, 43, 1, 44}, {24, 6, 19, 2, 20}, {28, 6, 15, 2, 16}},  // 10
    {{20, 4, 81, 0, 0}, {30, 1, 50, 4, 51}, {28, 4, 22, 4, 23}, {24, 3, 12, 8, 13}},  // 11
    {{24, 2, 92, 2, 93}, {22, 6, 36, 2, 37}, {26, 4, 20, 6, 21}, {28, 7, 14, 4, 15}},  // 12
    {{26, 4, 107, 0, 0}, {22, 8, 37, 1, 38}, {24, 8, 20, 4, 21}, {22, 12, 11, 4, 12}},  // 13
    {{30, 3, 115, 1, 116}, {24, 4, 40, 5, 41}, {20, 11, 16, 5, 17}, {24, 11, 12, 5, 13}},  // 14
    {{22, 5, 87, 1, 88}, {24, 5, 41, 5, 42}, {30, 5, 24, 7, 25}, {24, 11, 12, 7, 13}},  // 15
    {{24, 5, 98, 1, 99}, {28, 7, 45, 3, 46}, {24, 15, 19, 2, 20}, {30, 3, 15, 13, 16}},  // 16
    {{28, 1, 107, 5, 108}, {28, 10, 46, 1, 47}, {28, 1, 22, 15, 23}, {28, 2, 14, 17, 15}},  // 17
    {{30, 5, 120, 1, 121}, {26, 9, 43, 4, 44}, {28, 17, 22, 1, 23}, {28, 2, 14, 19, 15}},  // 18
    {{28, 3, 113, 4, 114}, {26, 3, 44, 11, 45}, {26, 17, 21, 4, 22}, {26, 9, 13, 16, 14}},  // 19
    {{28, 3, 107, 5, 108}, {26, 3, 41, 13, 42}, {30, 15, 24, 5, 25}, {28, 15, 15, 10, 16}},  // 20
    {{28, 4, 116, 4, 117}, {26, 17, 42, 0, 0}, {28, 17, 22, 6, 23}, {30, 19, 16, 6, 17}},  // 21
    {{28, 2, 111, 7, 112}, {28, 17, 46, 0, 0}, {30, 7, 24, 16, 25}, {24, 34, 13, 0, 0}},  // 22
    {{30, 4, 121, 5, 122}, {28, 4, 47, 14, 48}, {30, 11, 24, 14, 25}, {30, 16, 15, 14, 16}},  // 23
    {{30, 6, 117, 4, 118}, {28, 6, 45, 14, 46}, {30, 11, 24, 16, 25}, {30, 30, 16, 2, 17}},  // 24
    {{26, 8, 106, 4, 107}, {28, 8, 47, 13, 48}, {30, 7, 24, 22, 25}, {30, 22, 15, 13, 16}},  // 25
    {{28, 10, 114, 2, 115}, {28, 19, 46, 4, 47}, {28, 28, 22, 6, 23}, {30, 33, 16, 4, 17}},  // 26
    {{30, 8, 122, 4, 123}, {28, 22, 45, 3, 46}, {30, 8, 23, 26, 24}, {30, 12, 15, 28, 16}},  // 27
    {{30, 3, 117, 10, 118}, {28, 3, 45, 23, 46}, {30, 4, 24, 31, 25}, {30, 11, 15, 31, 16}},  // 28
    {{30, 7, 116, 7, 117}, {28, 21, 45, 7, 46}, {30, 1, 23, 37, 24}, {30, 19, 15, 26, 16}},  // 29
    {{30, 5, 115, 10, 116}, {28, 19, 47, 10, 48}, {30, 15, 24, 25, 25}, {30, 23, 15, 25, 16}},  // 30
    {{30, 13, 115, 3, 116}, {28, 2, 46, 29, 47}, {30, 42, 24, 1, 25}, {30, 23, 15, 28, 16}},  // 31
    {{30, 17, 115, 0, 0}, {28, 10, 46, 23, 47}, {30, 10, 24, 35, 25}, {30, 19, 15, 35, 16}},  // 32
    {{30, 17, 115, 1, 116}, {28, 14, 46, 21, 47}, {30, 29, 24, 19, 25}, {30, 11, 15, 46, 16}},  // 33
    {{30, 13, 115, 6, 116}, {28, 14, 46, 23, 47}, {30, 44, 24, 7, 25}, {30, 59, 16, 1, 17}},  // 34
    {{30, 12, 121, 7, 122}, {28, 12, 47, 26, 48}, {30, 39, 24, 14, 25}, {30, 22, 15, 41, 16}},  // 35
    {{30, 6, 121, 14, 122}, {28, 6, 47, 34, 48}, {30, 46, 24, 10, 25}, {30, 2, 15, 64, 16}},  // 36
    {{30, 17, 122, 4, 123}, {28, 29, 46, 14, 47}, {30, 49, 24, 10, 25}, {30, 24, 15, 46, 16}},  // 37
    {{30, 4, 122, 18, 123}, {28, 13, 46, 32, 47}, {30, 48, 24, 14, 25}, {30, 42, 15, 32, 16}},  // 38
    {{30, 20, 117, 4, 118}, {28, 40, 47, 7, 48}, {30, 43, 24, 22, 25}, {30, 10, 15, 67, 16}},  // 39
    {{30, 19, 118, 6, 119}, {28, 18, 47, 31, 48}, {30, 34, 24, 34, 25}, {30, 20, 15, 61, 16}},  // 40
};
// clang-format on

constexpr int SymbolSize(int v) {
    return 17 + 4 * v;
}

// Alignment patterns per side of the grid they sit on (0 for version 1).
constexpr int AlignmentPerSide(int v) {
    return v == 1 ? 0 : v / 7 + 2;
}

// Finder patterns with their separators (3 x 8 x 8), both timing patterns
// between the separators, and the 5x5 alignment patterns; the patterns whose
// centres lie on a timing line share 5 modules with it, and the three
// positions under the finder patterns hold none.
constexpr int FunctionModules(int v) {
    int size = SymbolSize(v);
    int n = AlignmentPerSide(v);
    int alignment = n == 0 ? 0 : (n * n - 3) * 25 - 2 * (n - 2) * 5;
    return 3 * 64 + 2 * (size - 16) + alignment;
}

// Two copies of the 15 format bits and the dark module; from version 7 on
// also two 6 x 3 version information blocks.
constexpr int FormatVersionModules(int v) {
    return v < 7 ? 31 : 67;
}

constexpr int DataModules(int v) {
    return SymbolSize(v) * SymbolSize(v) - FunctionModules(v) - FormatVersionModules(v);
}

constexpr int TotalCodewords(int v) {
    return DataModules(v) / 8;
}

constexpr int DataCodewords(int v, int level) {
    const EcLevelSpec& s = kEcSpec[v - 1][level];
    return s.blocks1 * s.data1 + s.blocks2 * s.data2;
}

constexpr int EcCodewords(int v, int level) {
    const EcLevelSpec& s = kEcSpec[v - 1][level];
    return (s.blocks1 + s.blocks2) * s.ecPerBlock;
}

// Errors one block corrects: half its EC codewords, less where misdecode
// protection reserves some of them (versions 1-L, 1-M and 2-L).
constexpr int EcCapacity(int v, int level, int ecPerBlock) {
    if (v == 1 && level == LEVEL_L) return 2;
    if (v == 1 && level == LEVEL_M) return 4;
    if (v == 2 && level == LEVEL_L) return 4;
    return ecPerBlock / 2;
}

// Capacity columns in table order.
enum CapacityMode : int { kNumeric = 0, kAlnum = 1, kByte = 2, kKanji = 3 };

// Character count indicator widths of the version groups 1-9, 10-26, 27-40,
// in the order of CapacityMode.
constexpr int CountWidth(int v, int mode) {
    return QRCodeCountWidth(v, mode + 1);
}

constexpr int MaxCount(int v, int mode) {
    return (1 << CountWidth(v, mode)) - 1;
}

constexpr int Min(int a, int b) {
    return a < b ? a : b;
}

constexpr int Max(int a, int b) {
    return a > b ? a : b;
}

constexpr int SegmentCapacity(int v, int level, int mode) {
    int bits = 8 * DataCodewords(v, level) - 4 - CountWidth(v, mode);
    constexpr int kSegmentMode[4] = {MODE_NUMERIC, MODE_ALPHANUMERIC, MODE_BYTE, MODE_KANJI};
    return Min(CharactersInBits(kSegmentMode[mode], bits), MaxCount(v, mode));
}

struct VersionRows {
    int32_t cell[kVersions][7];
};

constexpr VersionRows BuildVersionRows() {
    VersionRows t{};
    for (int v = 1; v <= kVersions; ++v) {
        int32_t* r = t.cell[v - 1];
        r[VERSION_ROW_NUMBER] = v;
        r[VERSION_ROW_SIZE] = SymbolSize(v);
        r[VERSION_ROW_FUNCTION_MODULES] = FunctionModules(v);
        r[VERSION_ROW_FORMAT_MODULES] = FormatVersionModules(v);
        r[VERSION_ROW_DATA_MODULES] = DataModules(v);
        r[VERSION_ROW_TOTAL_CODEWORDS] = DataModules(v) / 8;
        r[VERSION_ROW_REMAINDER_BITS] = DataModules(v) % 8;
    }
    return t;
}

struct CapacityRows {
    int32_t cell[kVersions * kLevels][8];
};

constexpr CapacityRows BuildCapacityRows() {
    CapacityRows t{};
    for (int v = 1; v <= kVersions; ++v) {
        for (int level = 0; level < kLevels; ++level) {
            int32_t* r = t.cell[(v - 1) * kLevels + level];
            r[CAPACITY_VERSION] = v;
            r[CAPACITY_LEVEL] = level;
            r[CAPACITY_DATA_CODEWORDS] = DataCodewords(v, level);
            r[CAPACITY_DATA_BITS] = 8 * DataCodewords(v, level);
            r[CAPACITY_NUMERIC] = SegmentCapacity(v, level, kNumeric);
            r[CAPACITY_ALPHANUMERIC] = SegmentCapacity(v, level, kAlnum);
            r[CAPACITY_BYTE] = SegmentCapacity(v, level, kByte);
            r[CAPACITY_KANJI] = SegmentCapacity(v, level, kKanji);
        }
    }
    return t;
}

struct EcBlockRows {
    int32_t cell[kVersions * kSlotsPerVersion][8];
};

constexpr EcBlockRows BuildEcBlockRows() {
    EcBlockRows t{};
    for (int v = 1; v <= kVersions; ++v) {
        int slot = (v - 1) * kSlotsPerVersion;
        for (int level = 0; level < kLevels; ++level) {
            const EcLevelSpec& s = kEcSpec[v - 1][level];
            const int32_t groups[2][2] = {{s.blocks1, s.data1}, {s.blocks2, s.data2}};
            for (const auto& g : groups) {
                if (g[0] == 0) continue;
                int32_t* r = t.cell[slot++];
                r[EC_BLOCK_VERSION] = v;
                r[EC_BLOCK_TOTAL_CODEWORDS] = TotalCodewords(v);
                r[EC_BLOCK_LEVEL] = level;
                r[EC_BLOCK_LEVEL_EC_CODEWORDS] = EcCodewords(v, level);
                r[EC_BLOCK_COUNT] = g[0];
                r[EC_BLOCK_CODEWORDS] = g[1] + s.ecPerBlock;
                r[EC_BLOCK_DATA_CODEWORDS] = g[1];
                r[EC_BLOCK_EC_CAPACITY] = EcCapacity(v, level, s.ecPerBlock);
            }
        }
    }
    return t;
}

constexpr VersionRows kVersionRows = BuildVersionRows();
constexpr CapacityRows kCapacityRows = BuildCapacityRows();
constexpr EcBlockRows kEcBlockRows = BuildEcBlockRows();

constexpr bool EveryGroupFitsItsVersion() {
    for (int v = 1; v <= kVersions; ++v)
        for (int level = 0; level < kLevels; ++level)
            if (DataCodewords(v, level) + EcCodewords(v, level) != TotalCodewords(v)) return false;
    return true;
}
static_assert(EveryGroupFitsItsVersion(), "block structure disagrees with the symbol geometry");

constexpr int MostBlocks() {
    int most = 0;
    for (int v = 1; v <= kVersions; ++v)
        for (int level = 0; level < kLevels; ++level)
            most = Max(most, kEcSpec[v - 1][level].blocks1 + kEcSpec[v - 1][level].blocks2);
    return most;
}
static_assert(MostBlocks() == kMostEcBlocks,
              "kMostEcBlocks is not the table's largest block count");

}  // namespace

#if defined(__wasm__)
// WebAssembly: a module's bytes are what a page downloads, so the tables
// (16 KiB) are computed when the module starts instead of stored.
namespace {
VersionRows g_versionRows;
CapacityRows g_capacityRows;
EcBlockRows g_ecBlockRows;
struct BuildTables {
    BuildTables() {
        g_versionRows = BuildVersionRows();
        g_capacityRows = BuildCapacityRows();
        g_ecBlockRows = BuildEcBlockRows();
    }
};
__attribute__((init_priority(101))) BuildTables g_buildTables;
}  // namespace
const int32_t (&versionTable)[40][7] = g_versionRows.cell;
const int32_t (&capacityTable)[160][8] = g_capacityRows.cell;
const int32_t (&ecBlockTable)[320][8] = g_ecBlockRows.cell;
#else
// The exported tables are the compile-time records above, under their
// table names.

// ISO/IEC 18004 Table 1: codeword capacity of every version.
constexpr const int32_t (&versionTable)[40][7] = kVersionRows.cell;

// ISO/IEC 18004 Table 7: data codewords, data bits and the character
// capacities of one segment for every version and level.
constexpr const int32_t (&capacityTable)[160][8] = kCapacityRows.cell;

// ISO/IEC 18004 Table 9: error correction characteristics, 8 slots per
// version, levels L, M, Q, H in order, smaller blocks first, unused slots 0.
constexpr const int32_t (&ecBlockTable)[320][8] = kEcBlockRows.cell;
#endif

int EcBlockRowCount(int version) {
    if (version < 1 || version > kVersions) return 0;
    // Filled rows, except version 11, which keeps answering 8 as it always has
    // (a caller may rely on the figure): its zero eighth slot reads as level L
    // with b = 0, so scanning it adds no blocks.
    if (version == 11) return 8;
    int count = 0;
    const int32_t(*slots)[8] = ecBlockTable + (version - 1) * kSlotsPerVersion;
    while (count < kSlotsPerVersion && slots[count][EC_BLOCK_VERSION] != 0) ++count;
    return count;
}

}  // namespace qrsym
