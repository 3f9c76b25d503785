// The data mask conditions that QR Code, Micro QR and rMQR symbols draw
// their masks from.
#ifndef QRSYM_CORE_MASK_PATTERNS_H
#define QRSYM_CORE_MASK_PATTERNS_H

namespace qrsym {

// The eight data mask conditions of ISO/IEC 18004 with i = row (y), j = column
// (x); a data module is inverted where the condition holds.
inline constexpr bool MaskCondition(int mask, int i, int j) {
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

}  // namespace qrsym

#endif
