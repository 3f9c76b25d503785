// Characters of a segment that fit in a number of data bits, the same for
// every symbol kind.
#ifndef QRSYM_CORE_CAPACITY_H
#define QRSYM_CORE_CAPACITY_H

#include "core/segment_rules.h"

namespace qrsym {

// Characters of one segment that fit in `bits` after its mode indicator and
// count: numeric 10 bits per 3 digits (4 or 7 for a last 1 or 2), alphanumeric
// 11 bits per 2 characters (6 for a last one); byte and Kanji data take 8 and
// 13 bits per character.
inline constexpr int NumericCapacity(int bits) {
    int n = bits / 10 * 3;
    int rest = bits % 10;
    return n + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0);
}
inline constexpr int AlnumCapacity(int bits) {
    return bits / 11 * 2 + (bits % 11 >= 6 ? 1 : 0);
}

// The most characters of the mode (MODE_ALPHANUMERIC .. MODE_KANJI) whose
// data bits (SegmentDataBits) fit in `bits`; 0 when bits is negative. Count
// indicator limits are the caller's.
inline constexpr int CharactersInBits(int mode, int bits) {
    if (bits < 0) return 0;
    switch (mode) {
        case MODE_NUMERIC:
            return NumericCapacity(bits);
        case MODE_ALPHANUMERIC:
            return AlnumCapacity(bits);
        case MODE_BYTE:
            return bits / 8;
        default:
            return bits / 13;
    }
}

}  // namespace qrsym

#endif
