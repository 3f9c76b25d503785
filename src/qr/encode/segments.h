// QR Code segment encoders: numeric, alphanumeric, byte and Kanji data
// segments, and the Structured Append and ECI headers.
#ifndef QRSYM_QR_ENCODE_SEGMENTS_H
#define QRSYM_QR_ENCODE_SEGMENTS_H

#include "base/bit_string.h"
#include "qr/encode/request.h"

namespace qrsym {

// Mode ids, shared by nMode and the segment kinds.
enum : int {
    MODE_ALPHANUMERIC = 0,
    MODE_BYTE = 1,
    MODE_NUMERIC = 2,
    MODE_KANJI = 3,
    MODE_AUTOMATIC = 4,
};

// Character count indicator width for a version and a column
// (1 numeric, 2 alphanumeric, 3 byte, 4 Kanji; 0 gives the group's last version).
int QRCodeCountBits(int version, int column);

// Alphanumeric values of ISO/IEC 18004 Table 5 by character, -1 outside the
// set. The class tests below are inline: the segmentation asks them several
// times per data byte.
struct AlnumValueTable {
    signed char value[256];
};

constexpr AlnumValueTable MakeAlnumValueTable() {
    AlnumValueTable t{};
    for (int c = 0; c < 256; ++c) t.value[c] = -1;
    for (int c = '0'; c <= '9'; ++c) t.value[c] = static_cast<signed char>(c - '0');
    for (int c = 'A'; c <= 'Z'; ++c) t.value[c] = static_cast<signed char>(c - 'A' + 10);
    const char specials[] = " $%*+-./:";
    for (int i = 0; specials[i] != '\0'; ++i)
        t.value[static_cast<unsigned char>(specials[i])] = static_cast<signed char>(36 + i);
    return t;
}

inline constexpr AlnumValueTable alnumValueTable = MakeAlnumValueTable();

// The digits "0" to "9".
inline bool IsNumeric(int value) {
    return value >= '0' && value <= '9';
}

// The 45 characters of the alphanumeric set (no lower case).
inline bool IsAlphanumeric(int value) {
    return static_cast<unsigned>(value) < 256u && alnumValueTable.value[value] >= 0;
}

// Under FNC1 a single '%' in an alphanumeric segment reads as the field
// separator GS (0x1D), so such a segment carries GS too (written '%') and a
// '%' of the data is written "%%". A GS right before a '%' or another GS
// stays out: readers take "%%" as a '%' from the left, so "%%%" (GS, '%')
// would read back as '%' and GS, and "%%" (GS, GS) as one '%'.
constexpr int kGroupSeparator = 0x1D;
template <typename Unit>
inline bool Fnc1AlphanumericAt(const Unit* values, int i, int count) {
    if (values[i] != kGroupSeparator) return IsAlphanumeric(values[i]);
    return i + 1 == count || (values[i + 1] != '%' && values[i + 1] != kGroupSeparator);
}

// A double-byte value in one of the Kanji ranges 0x8140-0x9FFC and
// 0xE040-0xEBBF whose second byte is 0x40 or more, i.e. one that Kanji mode
// can represent (a pair such as 0x8200 would read back as another character).
inline bool IsKanji(int value) {
    // Range tests as unsigned differences, joined without branches: the
    // segmentation asks this of every byte pair of mixed data.
    const unsigned v = static_cast<unsigned>(value);
    const bool second = (v & 0xFFu) >= 0x40u;
    const bool first = v - 0x8140u <= 0x9FFCu - 0x8140u;
    const bool upper = v - 0xE040u <= 0xEBBFu - 0xE040u;
    return second & (first | upper);
}

// Value 0..44 of a character of the alphanumeric set; -1 for any other.
inline int QRCodeAlnumValue(int character) {
    return static_cast<unsigned>(character) < 256u ? alnumValueTable.value[character] : -1;
}

// Data bits of n characters (no mode indicator, no count): numeric 10 per
// three digits and 4 or 7 for a last one or two, alphanumeric 11 per pair and
// 6 for a last one.
inline constexpr int NumericDataBits(int n) {
    return 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0);
}
inline constexpr int AlphanumericDataBits(int n) {
    return 11 * (n / 2) + 6 * (n % 2);
}

// The 13-bit Kanji-mode value of a pair that passes IsKanji.
inline int KanjiValue(int pair) {
    const int t = pair <= 0x9FFC ? pair - 0x8140 : pair - 0xC140;
    return (t >> 8) * 192 + (t & 0xFF);
}

// Data packers shared by the symbol kinds: append(value, bits) receives the
// data bits of n characters in stream order. Numeric takes digit characters,
// alphanumeric characters of the set; Unit is any integer type.
template <typename Unit, typename Append>
void PackNumeric(const Unit* v, int n, Append&& append) {
    int i = 0;
    for (; i + 3 <= n; i += 3)
        append((v[i] - '0') * 100 + (v[i + 1] - '0') * 10 + (v[i + 2] - '0'), 10);
    if (n - i == 2)
        append((v[i] - '0') * 10 + (v[i + 1] - '0'), 7);
    else if (n - i == 1)
        append(v[i] - '0', 4);
}

template <typename Unit, typename Append>
void PackAlphanumeric(const Unit* v, int n, Append&& append) {
    const signed char* value = alnumValueTable.value;
    int i = 0;
    for (; i + 2 <= n; i += 2) append(45 * value[v[i]] + value[v[i + 1]], 11);
    if (i < n) append(value[v[i]], 6);
}

// The same under FNC1: every '%' is written "%%" and a GS byte (0x1D) as one
// '%'. Characters are paired as written, so a doubled '%' may straddle pairs.
template <typename Unit, typename Append>
void PackAlphanumericFnc1(const Unit* v, int n, Append&& append) {
    const signed char* value = alnumValueTable.value;
    const int percent = value[static_cast<unsigned char>('%')];
    int pending = -1;
    auto put = [&](int character) {
        if (pending < 0) {
            pending = character;
        } else {
            append(45 * pending + character, 11);
            pending = -1;
        }
    };
    for (int i = 0; i < n; ++i) {
        if (v[i] == kGroupSeparator) {
            put(percent);
            continue;
        }
        put(value[v[i]]);
        if (v[i] == '%') put(value[v[i]]);
    }
    if (pending >= 0) append(pending, 6);
}

// Decimal number spelt by n (1..3) digit characters; 0 for any other n.
int DigitsToNumber(const char* digits, int n);

// Data encoders: take values from `start` while fewer than `count` are taken
// and each passes the encoder's class (the byte encoder takes exactly count),
// write mode indicator, count and data bits, and return start + taken.
int QRCodeEncodeNumeric(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeAlphanumeric(const int* values, int start, int count, int version, BitString* bits);

// The alphanumeric encoder for a symbol with FNC1 (first or second
// position), where readers take a single '%' as the field separator (GS):
// every '%' of the data is written as "%%" and counted as two characters,
// and a GS byte (0x1D) is written as one '%'.
int QRCodeEncodeAlphanumericFnc1(const int* values, int start, int count, int version,
                                 BitString* bits);

// Characters an alphanumeric segment spends on the values [start, start +
// count): one each, two for a '%' when FNC1 doubles it.
int QRCodeAlphanumericChars(const int* values, int start, int count, bool fnc1);
int QRCodeEncodeByte(const int* values, int start, int count, int version, BitString* bits);
int QRCodeEncodeKanji(const int* values, int start, int count, int version, BitString* bits);

// Structured Append header (when bStructuredAppend is set): 0011, index - 1,
// total - 1, parity of the first `count` values (nSaParity instead when
// bExplicitParity is set).
void QRCodeEncodeStructuredAppend(const QrRequest* request, BitString* bits, const int* values,
                                  int count);
// The same header with a parity given by the caller (low 8 bits).
void QRCodeEncodeStructuredAppendParity(const QrRequest* request, BitString* bits, int parity);

// ECI header (when nEci >= 0).
void QRCodeEncodeEci(const QrRequest* request, BitString* bits);

// ECI header for an explicit assignment number (0..999999).
void QRCodeEncodeEciNumber(int eci, BitString* bits);

}  // namespace qrsym

#endif
