// QR Code version, capacity and error correction block tables.
#ifndef QRSYM_QR_ECC_VERSION_TABLES_H
#define QRSYM_QR_ECC_VERSION_TABLES_H

#include <cstdint>

namespace qrsym {

// Character count indicator widths (ISO/IEC 18004 Table 3): each row starts
// with the last version of its group, then numeric, alphanumeric, byte, Kanji.
inline constexpr int qrCountBitsTable[3][5] = {
    {9, 10, 9, 8, 8},
    {26, 12, 11, 16, 10},
    {40, 14, 13, 16, 12},
};

// The count indicator width of a version for a column (1 numeric, 2
// alphanumeric, 3 byte, 4 Kanji; 0 gives the group's last version); 0 for
// any other column.
inline constexpr int QRCodeCountWidth(int version, int column) {
    if (column < 0 || column > 4) return 0;
    return qrCountBitsTable[version <= 9 ? 0 : version <= 26 ? 1 : 2][column];
}

// Level ids.
enum : int { LEVEL_L = 0, LEVEL_M = 1, LEVEL_Q = 2, LEVEL_H = 3 };

// Row v - 1: version, size, function modules, format/version modules, data
// modules, total codewords, remainder bits.
extern const int32_t (&versionTable)[40][7];

// Columns of a versionTable row.
enum VersionTableColumn : int {
    VERSION_ROW_NUMBER = 0,
    VERSION_ROW_SIZE = 1,
    VERSION_ROW_FUNCTION_MODULES = 2,
    VERSION_ROW_FORMAT_MODULES = 3,
    VERSION_ROW_DATA_MODULES = 4,
    VERSION_ROW_TOTAL_CODEWORDS = 5,
    VERSION_ROW_REMAINDER_BITS = 6,
};

// Row (v - 1) * 4 + level: version, level, data codewords, data bits, numeric,
// alphanumeric, byte and Kanji capacities.
extern const int32_t (&capacityTable)[160][8];

// Columns of a capacityTable row.
enum CapacityTableColumn : int {
    CAPACITY_VERSION = 0,
    CAPACITY_LEVEL = 1,
    CAPACITY_DATA_CODEWORDS = 2,
    CAPACITY_DATA_BITS = 3,
    CAPACITY_NUMERIC = 4,
    CAPACITY_ALPHANUMERIC = 5,
    CAPACITY_BYTE = 6,
    CAPACITY_KANJI = 7,
};

// The capacityTable row of a version (1..40) and level (0..3).
inline const int32_t* CapacityRow(int version, int level) {
    return capacityTable[(version - 1) * 4 + level];
}

// Slot (v - 1) * 8 + i: version, total codewords, level, EC codewords of the
// level, blocks b, codewords per block c, data codewords per block k, EC
// capacity r. Unused slots are zero.
extern const int32_t (&ecBlockTable)[320][8];

// Columns of an ecBlockTable slot.
enum EcBlockTableColumn : int {
    EC_BLOCK_VERSION = 0,
    EC_BLOCK_TOTAL_CODEWORDS = 1,
    EC_BLOCK_LEVEL = 2,
    EC_BLOCK_LEVEL_EC_CODEWORDS = 3,
    EC_BLOCK_COUNT = 4,
    EC_BLOCK_CODEWORDS = 5,
    EC_BLOCK_DATA_CODEWORDS = 6,
    EC_BLOCK_EC_CAPACITY = 7,
};

// Most error correction blocks of any version and level (version 40-H:
// 20 + 61).
constexpr int kMostEcBlocks = 81;

// Number of slots of a version to scan (0 outside 1..40).
int EcBlockRowCount(int version);

}  // namespace qrsym

#endif
