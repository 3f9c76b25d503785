// Micro QR symbol parameters: mode ids, the version table and the data
// capacities derived from it.
#ifndef QRSYM_MICROQR_MICRO_VERSIONS_H
#define QRSYM_MICROQR_MICRO_VERSIONS_H

#include "core/capacity.h"
#include "core/segment_rules.h"

namespace qrsym {

// Mode ids of the encoder (the requested mode of MicroQrRequest is one more):
// the shared segment mode ids.
enum : int {
    MICRO_MODE_ALPHANUMERIC = MODE_ALPHANUMERIC,
    MICRO_MODE_BYTE = MODE_BYTE,
    MICRO_MODE_NUMERIC = MODE_NUMERIC,
    MICRO_MODE_KANJI = MODE_KANJI,
};

// Characters of the stream buffer the driver hands to a stream builder,
// terminating zero included; the longest stream (M4) has 192 bits.
constexpr int kMicroStreamCapacity = 200;

struct MicroVersionInfo {
    int nSize;            // modules per side
    int nModeBits;        // width of the mode indicator
    int nCountBits[4];    // character count width by mode id; 0: mode not carried
    int nTerminatorBits;  // length of the terminator
    int nDataBits[3];     // data capacity D in bits at L, M, Q; 0: level not offered
    int nEcCodewords[3];  // error correction codewords at L, M, Q
    bool bHalfFinal;      // the last data codeword has 4 bits (D = 8k + 4)
};

// ISO/IEC 18004 Micro QR parameters (mode indicators, character count
// widths, data capacities, error correction codewords), by version - 1.
constexpr MicroVersionInfo microVersionTable[4] = {
    {11, 0, {0, 0, 3, 0}, 3, {20, 0, 0}, {2, 0, 0}, true},
    {13, 1, {3, 0, 4, 0}, 5, {40, 32, 0}, {5, 6, 0}, false},
    {15, 2, {4, 4, 5, 3}, 7, {84, 68, 0}, {6, 8, 0}, true},
    {17, 3, {5, 5, 6, 4}, 9, {128, 112, 80}, {8, 10, 14}, false},
};

// Mode indicator values by mode id (numeric 0, alphanumeric 1, byte 2, Kanji 3).
constexpr int microModeIndicator[4] = {1, 2, 0, 3};

// Data modules of a version: everything but the finder, separator, format
// and timing modules, which fill row 0, column 0 and the 9 x 9 corner.
constexpr int MicroDataModules(int version) {
    int n = microVersionTable[version - 1].nSize;
    return (n - 1) * (n - 1) - 64;
}

// Largest data length in bytes (Kanji: twice the characters) that the
// version (1..4) holds at the level (1..3) in the mode, counted from the bit
// budget; -1 when the version does not carry that level or mode. M1 has a
// single level, taken as L.
constexpr int MicroCountCapacity(int version, int level, int mode) {
    const MicroVersionInfo& v = microVersionTable[version - 1];
    int width = v.nCountBits[mode];
    int dataBits = v.nDataBits[level - 1];
    if (width == 0 || dataBits == 0) return -1;
    const int most = (1 << width) - 1;
    const int fits = CharactersInBits(mode, dataBits - v.nModeBits - width);
    const int count = fits < most ? fits : most;
    return mode == MICRO_MODE_KANJI ? 2 * count : count;
}

// Every capacity, by version - 1, level - 1 and mode id, counted once when
// the library is compiled.
struct MicroCapacities {
    int nBytes[4][3][4];
};

constexpr MicroCapacities MicroMakeCapacities() {
    MicroCapacities table{};
    for (int version = 1; version <= 4; ++version)
        for (int level = 1; level <= 3; ++level)
            for (int mode = 0; mode < 4; ++mode)
                table.nBytes[version - 1][level - 1][mode] =
                    MicroCountCapacity(version, level, mode);
    return table;
}

constexpr MicroCapacities microCapacities = MicroMakeCapacities();

// The capacity of MicroCountCapacity, looked up; -1 also for a version,
// level or mode out of range.
constexpr int MicroCapacity(int version, int level, int mode) {
    if (version < 1 || version > 4 || level < 1 || level > 3 || mode < 0 || mode > 3) return -1;
    return microCapacities.nBytes[version - 1][level - 1][mode];
}

// Symbol number (0 M1, 1 M2-L, 2 M2-M, 3 M3-L, 4 M3-M, 5 M4-L, 6 M4-M,
// 7 M4-Q) of the format information; -1 for a combination that has none.
// M1 has no level and is symbol 0 whatever the level.
constexpr int MicroSymbolNumber(int version, int level) {
    constexpr int numbers[4][3] = {{0, 0, 0}, {1, 2, -1}, {3, 4, -1}, {5, 6, 7}};
    if (version < 1 || version > 4 || level < 1 || level > 3) return -1;
    return numbers[version - 1][level - 1];
}

}  // namespace qrsym

#endif
