// Format and version information of QR Code symbols.
#ifndef QRSYM_QR_MATRIX_FORMAT_INFO_H
#define QRSYM_QR_MATRIX_FORMAT_INFO_H

#include <cstdint>

#include "qr/matrix/module_matrix.h"

namespace qrsym {

// Index (level bits << 3) | mask; level bits L = 1, M = 0, Q = 3, H = 2.
extern const char (&formatInfoStrings)[32][16];
// Entry v - 7 for versions 7..40.
extern const int32_t (&versionInfoWords)[34];

// The 15-bit format word of index 0..31 (bit 14 first in the table's text),
// 0 for -1, the all-light reserving word.
int32_t FormatInfoWord(int index);

// Hands each module of format information `index` (0..31, or -1 for the
// all-light reserving word) in a symbol of sx x sy modules to put(x, y, dark):
// both copies of the 15 bits and the dark module at (8, sy - 8); the timing
// cells (8, 6) and (6, 8) are left out. The cell matrix and the packed rows
// are both written through it, so the positions are kept in one place.
template <typename Put>
void PutFormatInfo(int index, int sx, int sy, Put put) {
    const int32_t word = FormatInfoWord(index);
    for (int k = 0; k < 15; ++k) {
        const bool dark = (word >> k) & 1;
        if (k < 8) {
            // Copy 1 down column 8 from the top (skipping the timing row 6),
            // copy 2 along row 8 leftwards from the right edge.
            put(8, k <= 5 ? k : k + 1, dark);
            put(sx - 1 - k, 8, dark);
        } else {
            // Copy 2 down column 8 to the bottom edge, copy 1 along row 8
            // leftwards to the left edge (skipping the timing column 6).
            put(8, sy - 15 + k, dark);
            put(k == 8 ? 7 : 14 - k, 8, dark);
        }
    }
    put(8, sy - 8, true);
}

// Hands each module of the version information to put(x, y, dark): versions
// 7..40, reserve != 0 all light, else the version word, in the 6 x 3 blocks
// beside the top-right and bottom-left finders. Versions below 7: nothing.
template <typename Put>
void PutVersionInfo(int version, int reserve, int sx, int sy, Put put) {
    if (version < 7) return;
    const int32_t word = reserve != 0 ? 0 : versionInfoWords[version - 7];
    for (int k = 0; k < 18; ++k) {
        const bool dark = (word >> k) & 1;
        put(k / 3, sy - 11 + k % 3, dark);
        put(sx - 11 + k % 3, k / 3, dark);
    }
}

// index 0..31 writes that word, -1 the all-light reserving word; both copies
// (FORMAT_DARK / FORMAT_LIGHT) and the dark module at (8, nHeight - 8) are
// written, the timing cells (8, 6) and (6, 8) are left alone.
void QRCodeWriteFormatInfo(ModuleMatrix* m, int index);
// Versions 7..40: reserve != 0 writes all light, else the version word, into
// the 6 x 3 blocks beside the top-right and bottom-left finders. Versions
// below 7: nothing.
void QRCodeWriteVersionInfo(ModuleMatrix* m, int version, int reserve);

}  // namespace qrsym

#endif
