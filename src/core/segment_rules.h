// The segment rules every symbol kind shares: mode ids, the character
// classes, the alphanumeric value table, the Kanji pair rule, the data bits a
// segment's characters take and the packers that turn characters into those
// bits. Nothing here knows where the bits go: a
// packer hands each field to the caller's append(value, width).
#ifndef QRSYM_CORE_SEGMENT_RULES_H
#define QRSYM_CORE_SEGMENT_RULES_H

namespace qrsym {

// Mode ids, shared by nMode and the segment kinds.
enum : int {
    MODE_ALPHANUMERIC = 0,
    MODE_BYTE = 1,
    MODE_NUMERIC = 2,
    MODE_KANJI = 3,
    MODE_AUTOMATIC = 4,
};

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

// Value 0..44 of a character of the alphanumeric set; -1 for any other.
inline int QRCodeAlnumValue(int character) {
    return static_cast<unsigned>(character) < 256u ? alnumValueTable.value[character] : -1;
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

// Characters an alphanumeric segment of n values counts: one each, two for
// a '%' when FNC1 doubles it.
template <typename Unit>
inline int AlphanumericCharacters(const Unit* values, int n, bool fnc1) {
    int chars = n;
    if (fnc1)
        for (int i = 0; i < n; ++i) chars += values[i] == '%' ? 1 : 0;
    return chars;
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

// Offset of the first byte pair of data[0 .. length) that Kanji mode cannot
// carry, or of a lone last byte; -1 when every pair is a Kanji character.
template <typename Unit>
inline int FirstNonKanjiPair(const Unit* data, int length) {
    for (int i = 0; i + 1 < length; i += 2)
        if (!IsKanji(static_cast<unsigned char>(data[i]) << 8 |
                     static_cast<unsigned char>(data[i + 1])))
            return i;
    return length % 2 != 0 ? length - 1 : -1;
}

// The first byte of data[0 .. length) a fixed mode (MODE_* id) cannot carry,
// or -1: numeric digits, alphanumeric characters of the set (under FNC1
// also GS, written as '%'), Kanji whole pairs (FirstNonKanjiPair); byte mode
// carries every byte.
template <typename Unit>
inline int FirstUncarried(int mode, const Unit* data, int length, bool fnc1) {
    switch (mode) {
        case MODE_NUMERIC:
            for (int i = 0; i < length; ++i)
                if (!IsNumeric(data[i])) return i;
            return -1;
        case MODE_ALPHANUMERIC:
            for (int i = 0; i < length; ++i)
                if (!(fnc1 ? Fnc1AlphanumericAt(data, i, length) : IsAlphanumeric(data[i])))
                    return i;
            return -1;
        case MODE_KANJI:
            return FirstNonKanjiPair(data, length);
        default:
            return -1;
    }
}

// The 13-bit Kanji-mode value of a pair that passes IsKanji. (Of any other
// pair the low 13 bits are what a 13-bit field receives.)
inline int KanjiValue(int pair) {
    const int t = pair <= 0x9FFC ? pair - 0x8140 : pair - 0xC140;
    return (t >> 8) * 192 + (t & 0xFF);
}

// Data bits of n characters (no mode indicator, no count): numeric 10 per
// three digits and 4 or 7 for a last one or two, alphanumeric 11 per pair and
// 6 for a last one, byte 8 and Kanji 13 per character.
inline constexpr int NumericDataBits(int n) {
    return 10 * (n / 3) + (n % 3 == 2 ? 7 : n % 3 == 1 ? 4 : 0);
}
inline constexpr int AlphanumericDataBits(int n) {
    return 11 * (n / 2) + 6 * (n % 2);
}
// By mode id; 0 for an id outside MODE_ALPHANUMERIC .. MODE_KANJI.
inline constexpr int SegmentDataBits(int mode, int n) {
    switch (mode) {
        case MODE_NUMERIC:
            return NumericDataBits(n);
        case MODE_ALPHANUMERIC:
            return AlphanumericDataBits(n);
        case MODE_BYTE:
            return 8 * n;
        case MODE_KANJI:
            return 13 * n;
        default:
            return 0;
    }
}

// Data packers: append(value, bits) receives the data bits of n characters
// in stream order. Numeric takes digit characters, alphanumeric characters
// of the set; Unit is any integer type (a signed char is read as its byte).
template <typename Unit, typename Append>
void PackNumeric(const Unit* v, int n, Append&& append) {
    auto group = [v](int i) {
        return (v[i] - '0') * 100 + (v[i + 1] - '0') * 10 + (v[i + 2] - '0');
    };
    int i = 0;
    // Two groups of three digits go out as one 20-bit field: the same bits,
    // half the appends (each group keeps its low 10 bits, as its own field
    // would).
    for (; i + 6 <= n; i += 6) {
        const unsigned first = static_cast<unsigned>(group(i)) << 10;
        append(
            static_cast<int>((first | (static_cast<unsigned>(group(i + 3)) & 0x3FFu)) & 0xFFFFFu),
            20);
    }
    for (; i + 3 <= n; i += 3) append(group(i), 10);
    if (n - i == 2)
        append((v[i] - '0') * 10 + (v[i + 1] - '0'), 7);
    else if (n - i == 1)
        append(v[i] - '0', 4);
}

template <typename Unit>
inline int AlnumValueOf(Unit c) {
    return alnumValueTable.value[static_cast<unsigned char>(c)];
}

template <typename Unit, typename Append>
void PackAlphanumeric(const Unit* v, int n, Append&& append) {
    int i = 0;
    for (; i + 2 <= n; i += 2) append(45 * AlnumValueOf(v[i]) + AlnumValueOf(v[i + 1]), 11);
    if (i < n) append(AlnumValueOf(v[i]), 6);
}

// The same under FNC1: every '%' is written "%%" and a GS byte (0x1D) as one
// '%'. Characters are paired as written, so a doubled '%' may straddle pairs.
template <typename Unit, typename Append>
void PackAlphanumericFnc1(const Unit* v, int n, Append&& append) {
    const int percent = AlnumValueOf('%');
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
        put(AlnumValueOf(v[i]));
        if (v[i] == '%') put(percent);
    }
    if (pending >= 0) append(pending, 6);
}

// Byte: the low 8 bits of each of n values.
template <typename Unit, typename Append>
void PackBytes(const Unit* v, int n, Append&& append) {
    for (int i = 0; i < n; ++i) append(static_cast<int>(v[i]) & 0xFF, 8);
}

// Kanji from n pair values (high byte first), 13 bits each.
template <typename Unit, typename Append>
void PackKanji(const Unit* pairs, int n, Append&& append) {
    for (int i = 0; i < n; ++i) append(KanjiValue(static_cast<int>(pairs[i])), 13);
}

// Kanji from `length` bytes taken two at a time; an odd last byte is paired
// with a zero byte. Returns the characters packed, (length + 1) / 2.
template <typename Unit, typename Append>
int PackKanjiBytes(const Unit* bytes, int length, Append&& append) {
    int count = 0;
    for (int i = 0; i < length; i += 2, ++count) {
        const int hi = static_cast<unsigned char>(bytes[i]);
        const int lo = i + 1 < length ? static_cast<unsigned char>(bytes[i + 1]) : 0;
        append(KanjiValue(hi << 8 | lo), 13);
    }
    return count;
}

}  // namespace qrsym

#endif
