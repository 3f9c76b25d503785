// The parts of a data stream that are the same in every symbol kind: the ECI
// header's designator, which ECI assignments read Kanji mode, and the pad
// codewords that fill the data codewords after the terminator.
#ifndef QRSYM_CORE_STREAM_RULES_H
#define QRSYM_CORE_STREAM_RULES_H

#include <cstdint>

namespace qrsym {

// The largest ECI assignment number a designator holds.
constexpr int kMaxEci = 999999;

// The assignment number of Shift JIS.
constexpr int kEciShiftJis = 20;

// Width of the ECI designator of an assignment number 0..999999: 8 bits up
// to 127, 16 up to 16383, 24 above.
inline constexpr int EciDesignatorBits(int eci) {
    return eci <= 127 ? 8 : eci <= 16383 ? 16 : 24;
}

// The designator's value in EciDesignatorBits(eci) bits: the number with
// the prefix bits 10 (16 bits) or 110 (24 bits) of its width.
inline constexpr uint32_t EciDesignator(int eci) {
    const uint32_t n = static_cast<uint32_t>(eci);
    return eci <= 127 ? n : eci <= 16383 ? 0x8000u | n : 0xC00000u | (n & 0x1FFFFFu);
}

// Kanji mode writes Shift JIS characters, so byte pairs go to it only where
// the data is read as Shift JIS: no ECI (negative), or ECI 20.
inline constexpr bool EciReadsKanji(int eci) {
    return eci < 0 || eci == kEciShiftJis;
}

// The pad codewords, in turn from the first: 11101100, 00010001.
inline constexpr int PadCodeword(int i) {
    return (i & 1) == 0 ? 0xEC : 0x11;
}

}  // namespace qrsym

#endif
