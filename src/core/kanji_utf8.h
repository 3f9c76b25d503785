// UTF-8 text for Kanji mode: the characters that have a Shift JIS double-byte
// code in the Kanji ranges, turned into those codes so that Kanji mode can
// carry them in 13 bits each instead of 16 to 32 bits of UTF-8.
#ifndef QRSYM_CORE_KANJI_UTF8_H
#define QRSYM_CORE_KANJI_UTF8_H

#include <cstddef>
#include <cstdint>

namespace qrsym {

// The Shift JIS code (0x8140..0xEBBF) Kanji mode writes for a Unicode code
// point, or 0 when Kanji mode has none for it (ASCII included).
int KanjiCodeOfCodePoint(uint32_t codePoint);

#if defined(QRSYM_HOST_KANJI_CHARACTERS)
// Builds where the host decodes Shift JIS: writes the codes of the Kanji
// ranges that have a character, in code order, as byte pairs (2 *
// kKanjiCodeCount bytes) into codes, and returns where the host puts their
// characters (a UTF-16 unit each, 0 for none) before the first conversion.
uint16_t* KanjiCodesForHost(unsigned char* codes);
#endif

// Marks of KanjiFromUtf8's output bytes.
enum : uint8_t {
    KANJI_FREE = 0,    // a byte of the text as it was (ASCII or UTF-8)
    KANJI_FIRST = 1,   // the first byte of a Shift JIS pair
    KANJI_SECOND = 2,  // its second byte
    // Added to both marks of a pair: the pair goes to Kanji mode only, never
    // into a byte segment (whose bytes a reader without ECI 20 might take
    // for another character set).
    KANJI_ONLY = 4,
};

// What KanjiFromUtf8 found.
struct KanjiConversion {
    int32_t nLength;        // output bytes
    int32_t nKanji;         // characters turned into Shift JIS pairs
    int32_t nHalfWidth;     // half-width katakana turned into Shift JIS single bytes
    int32_t nOtherUtf8;     // characters beyond ASCII left as UTF-8 (no Shift JIS code)
    int32_t nShiftedAscii;  // backslashes and tildes: a reader that takes the bytes as
                            // Shift JIS returns them as a yen sign and an overline
};

// Turns well-formed UTF-8 data[0 .. length) into Shift JIS for a stream read
// as Shift JIS: ASCII as it is, each character with a Kanji code as its pair
// (marked KANJI_FIRST, KANJI_SECOND), half-width katakana as their single
// bytes 0xA1..0xDF, every other character as its UTF-8 bytes (the counts
// tell whether the result is all Shift JIS). out and marks have room for
// length entries (the output is never longer). False for data that is no
// well-formed UTF-8.
bool KanjiFromUtf8(const unsigned char* data, std::size_t length, unsigned char* out,
                   uint8_t* marks, KanjiConversion* result);

}  // namespace qrsym

#endif
