// Characters of a segment that fit in a number of data bits, the same for
// every symbol kind.
#ifndef QRSYM_CORE_CAPACITY_H
#define QRSYM_CORE_CAPACITY_H

namespace qrsym {

// Characters of one segment that fit in `bits` after its mode indicator and
// count: numeric 10 bits per 3 digits (4 or 7 for a last 1 or 2), alphanumeric
// 11 bits per 2 characters (6 for a last one); byte and Kanji data take 8 and
// 13 bits per character. Shared by every symbol kind of the QR family.
inline constexpr int NumericCapacity(int bits) {
    int n = bits / 10 * 3;
    int rest = bits % 10;
    return n + (rest >= 7 ? 2 : rest >= 4 ? 1 : 0);
}
inline constexpr int AlnumCapacity(int bits) {
    return bits / 11 * 2 + (bits % 11 >= 6 ? 1 : 0);
}

}  // namespace qrsym

#endif
