// QR Code version, capacity and error correction block tables.
#ifndef QRSYM_QR_ECC_VERSION_TABLES_H
#define QRSYM_QR_ECC_VERSION_TABLES_H

#include <cstdint>

namespace qrsym {

// Level ids.
enum : int { LEVEL_L = 0, LEVEL_M = 1, LEVEL_Q = 2, LEVEL_H = 3 };

// Row v - 1: version, size, function modules, format/version modules, data
// modules, total codewords, remainder bits.
extern const int32_t versionTable[40][7];

// Row (v - 1) * 4 + level: version, level, data codewords, data bits, numeric,
// alphanumeric, byte and Kanji capacities.
extern const int32_t capacityTable[160][8];

// Slot (v - 1) * 8 + i: version, total codewords, level, EC codewords of the
// level, blocks b, codewords per block c, data codewords per block k, EC
// capacity r. Unused slots are zero.
extern const int32_t ecBlockTable[320][8];

// Number of slots of a version to scan (0 outside 1..40).
int EcBlockRowCount(int version);

}  // namespace qrsym

#endif
