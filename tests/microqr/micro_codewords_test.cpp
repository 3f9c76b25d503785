/*
 * Drives the four Micro QR stream builders through one helper, Build, and compares the '0' and '1'
 * text they write with hand-written bits, with the version table and with MicroCapacity. Each test
 * feeds Build a data string, version, mode and level, and gets back the result code and the
 * stream. Accepted input must give a stream of the version's full length, data bits first and
 * error correction after them. Refused input must give MICRO_TOO_LONG and an empty stream.
 * Versions and levels count from 1, so table lookups subtract one.
 */
#include "microqr/micro_codewords.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_rs.h"
#include "microqr/micro_rs_reference.h"
#include "microqr/micro_versions.h"

namespace qrsym {
namespace {

// Writes each value as eight bits, highest first: 0x86 becomes 10000110. The cases use it for
// their error correction codewords.
std::string Bits(const std::vector<int>& bytes) {
    std::string bits;
    for (int b : bytes)
        for (int i = 7; i >= 0; --i) bits += ((b >> i) & 1) ? '1' : '0';
    return bits;
}

// Runs a builder into a buffer followed by a guard area, checking the guard.
struct Built {
    // On a refusal the stream is still read from the buffer, so it is empty only if the builder
    // put a terminator at the start.
    int code;
    std::string stream;
};

// The buffer is filled with '#' first, so a builder that writes too far changes one of the last 16
// characters and fails the check below. Data passes as a C string and so ends at its first zero
// byte. For version 1 the mode and level are ignored.
Built Build(const std::string& data, int version, int mode, int level) {
    char buffer[kMicroStreamCapacity + 16];
    std::memset(buffer, '#', sizeof(buffer));
    int code = 0;
    switch (version) {
        case 1:
            code = MicroQRCreateCodewordsM1(buffer, data.c_str());
            break;
        case 2:
            code = MicroQRCreateCodewordsM2(buffer, data.c_str(), mode, level);
            break;
        case 3:
            code = MicroQRCreateCodewordsM3(buffer, data.c_str(), mode, level);
            break;
        default:
            code = MicroQRCreateCodewordsM4(buffer, data.c_str(), mode, level);
            break;
    }
    // EXPECT_EQ records the failure and goes on, so the caller still gets the result to compare.
    for (int i = kMicroStreamCapacity; i < kMicroStreamCapacity + 16; ++i)
        EXPECT_EQ(buffer[i], '#') << "written past the stream buffer";
    // The conversion stops at the first zero character, so the builder has to terminate what it
    // wrote.
    return {code, std::string(buffer)};
}

// Appends whole units and then cuts, so the last unit may be partial: "abc" at length 5 gives
// "abcab". The unit must not be empty unless length is 0, or the loop would not end.
std::string Repeat(const std::string& unit, size_t length) {
    std::string s;
    while (s.size() < length) s += unit;
    s.resize(length);
    return s;
}

TEST(MicroCodewords, WholeStreams) {
    struct Case {
        const char* name;
        std::string data;
        int version, mode, level;
        std::string stream;
    };
    // In the first case 0 is the mode, 1000 the count of 8, and 012, 345 and 67 become 10, 10 and
    // 7 bits. With five terminator zeros and three padding zeros that makes 1 + 4 + 27 + 5 + 3 =
    // 40 bits, or five codewords, followed by the five for error correction.
    const Case cases[] = {
        {"M2-L 01234567", "01234567", 2, MICRO_MODE_NUMERIC, 1,
         "0"
         "1000"
         "0000001100"
         "0101011001"
         "1000011"
         "00000"
         "000" +
             Bits({0x86, 0x0D, 0x22, 0xAE, 0x30})},
        // The final data bits 0010 enter the coder as the byte 0x20.
        {"M1 01234", "01234", 1, MICRO_MODE_NUMERIC, 1,
         "101"
         "0000001100"
         "0100010" +
             Bits({0x7D, 0x9F})},
        {"M1 empty", "", 1, MICRO_MODE_NUMERIC, 1,
         "000"
         "000"
         "00"
         "11101100"
         "0000" +
             Bits({0xBE, 0x52})},
    };
    for (const Case& c : cases) {
        Built b = Build(c.data, c.version, c.mode, c.level);
        EXPECT_EQ(b.code, MICRO_OK) << c.name;
        EXPECT_EQ(b.stream, c.stream) << c.name;
    }
}

// The data part (up to D) of streams whose end of data falls at the edges of
// the terminator, padding and short final codeword rules.
TEST(MicroCodewords, TerminatorAndPadding) {
    struct Case {
        const char* name;
        std::string data;
        int version, mode, level;
        std::string dataBits;
    };
    // The number of bits left after the data decides each case. Nine digits in M2 use 1 + 4 + 30 =
    // 35 of 40 bits, so all five terminator zeros fit; ten use 39 and leave room for one. Twenty
    // digits in M3 use 74 of 84, so seven terminator zeros are followed by three more. Five digits
    // in M1 fill all 20 bits, and no terminator is written.
    const Case cases[] = {
        {"room equal to the terminator: terminator only", "123456789", 2, MICRO_MODE_NUMERIC, 1,
         "0"
         "1001"
         "0001111011"
         "0111001000"
         "1100010101"
         "00000"},
        {"room below the terminator: shortened", "0123456789", 2, MICRO_MODE_NUMERIC, 1,
         "0"
         "1010"
         "0000001100"
         "0101011001"
         "1010100110"
         "1001"
         "0"},
        {"M3-L nine bytes: six zeros, no final 0000 step", "ABCDEFGHI", 3, MICRO_MODE_BYTE, 1,
         "10"
         "1001"
         "010000010100001001000011010001000100010101000110010001110100100001001001"
         "000000"},
        {"M3 short room after the terminator", "12345678901234567890", 3, MICRO_MODE_NUMERIC, 1,
         "00"
         "10100"
         "0001111011"
         "0111001000"
         "1100010101"
         "0000001100"
         "0101011001"
         "1010100110"
         "1011010"
         "0000000"
         "000"},
        {"M1 full: five digits", "99999", 1, MICRO_MODE_NUMERIC, 1,
         "101"
         "1111100111"
         "1100011"},
    };
    for (const Case& c : cases) {
        Built b = Build(c.data, c.version, c.mode, c.level);
        // ASSERT_EQ leaves the whole test at the first refusal, so the cases after it do not run.
        ASSERT_EQ(b.code, MICRO_OK) << c.name;
        EXPECT_EQ(b.stream.size(), static_cast<size_t>(MicroDataModules(c.version))) << c.name;
        EXPECT_EQ(b.stream.substr(0, c.dataBits.size()), c.dataBits) << c.name;
        // Checks the case itself: the expected bits must fill the data part given by the table
        // exactly, so a mistyped row cannot pass as a shorter prefix.
        EXPECT_EQ(c.dataBits.size(),
                  static_cast<size_t>(microVersionTable[c.version - 1].nDataBits[c.level - 1]))
            << c.name;
    }
}

// Empty numeric text in every symbol: count and terminator, bit padding,
// then pad codewords alternating from 11101100, and in M1 and M3 a final
// 0000.
TEST(MicroCodewords, PadCodewordsAlternate) {
    for (int version = 1; version <= 4; ++version)
        for (int level = 1; level <= 3; ++level) {
            const MicroVersionInfo& info = microVersionTable[version - 1];
            const int d = info.nDataBits[level - 1];
            // Zero data bits mark a level the version does not have. M1 is built once, since its
            // builder takes no level.
            if (d == 0 || (version == 1 && level > 1)) continue;
            const std::string name =
                "M" + std::to_string(version) + " level " + std::to_string(level);
            Built b = Build("", version, MICRO_MODE_NUMERIC, level);
            ASSERT_EQ(b.code, MICRO_OK) << name;
            int header =
                info.nModeBits + info.nCountBits[MICRO_MODE_NUMERIC] + info.nTerminatorBits;
            // Rounds up to a whole codeword. In M3 the header is 2 + 5 + 7 = 14 bits, so the pads
            // start at bit 16.
            int at = (header + 7) / 8 * 8;
            EXPECT_EQ(b.stream.substr(0, at), std::string(static_cast<size_t>(at), '0')) << name;
            // The division drops a final half codeword: M3-L has 84 data bits, and (84 - 16) / 8
            // gives 8 pads with four bits left over for the check below.
            int pads = (d - at) / 8;
            for (int p = 0; p < pads; ++p)
                EXPECT_EQ(b.stream.substr(at + 8 * p, 8), p % 2 == 0 ? "11101100" : "00010001")
                    << name << " pad " << p;
            if (info.bHalfFinal) {
                EXPECT_EQ(b.stream.substr(d - 4, 4), "0000") << name;
            }
        }
}

TEST(MicroCodewords, KanjiCountReplacesThePlaceholder) {
    struct Case {
        const char* name;
        std::string data;
        int version;
        std::string head;
    };
    // The count is in characters, not bytes: the twelve bytes of the second case give 110, which
    // is 6. Each pair becomes 13 bits. For 0x935F, subtracting 0x8140 leaves 0x121F, and 0x12 *
    // 0xC0 + 0x1F = 3487, which is 0110110011111.
    const Case cases[] = {
        {"M3 one character", "\x93\x5F", 3,
         "11"
         "001"
         "0110110011111"},
        {"M3 six characters", Repeat("\xE4\xAA", 12), 3,
         "11"
         "110"
         "1101010101010"},
        {"M4 two characters", "\xE4\xAA\x93\x5F", 4,
         "011"
         "0010"
         "1101010101010"
         "0110110011111"},
        {"M4 nine characters", Repeat("\x93\x5F", 18), 4,
         "011"
         "1001"
         "0110110011111"},
    };
    for (const Case& c : cases) {
        Built b = Build(c.data, c.version, MICRO_MODE_KANJI, 1);
        ASSERT_EQ(b.code, MICRO_OK) << c.name;
        EXPECT_EQ(b.stream.substr(0, c.head.size()), c.head) << c.name;
        // No 'X' may be left anywhere in the stream, including the part after the compared head.
        EXPECT_EQ(b.stream.find('X'), std::string::npos) << c.name;
    }
}

// Every version, level and mode at its capacity, and one character more.
TEST(MicroCodewords, CapacityEdges) {
    // Indexed by the mode number, so the order has to match the mode constants: alphanumeric,
    // byte, numeric, Kanji.
    const std::string units[4] = {"A1 $%*+-./:Z", "\x01\xFFz~", "9081726354", "\x93\x5F\xEB\xBF"};
    for (int version = 1; version <= 4; ++version)
        for (int level = 1; level <= 3; ++level)
            for (int mode = 0; mode < 4; ++mode) {
                const int capacity = MicroCapacity(version, level, mode);
                const std::string name = "M" + std::to_string(version) + " level " +
                                         std::to_string(level) + " mode " + std::to_string(mode);
                // The M1 builder takes neither mode nor level: numeric, one level.
                if (version == 1 && (mode != MICRO_MODE_NUMERIC || level > 1)) continue;
                // A negative capacity means the version does not offer this level and mode
                // together, so even one character is refused.
                if (capacity < 0) {
                    EXPECT_EQ(Build("1", version, mode, level).code, MICRO_TOO_LONG) << name;
                    continue;
                }
                Built full =
                    Build(Repeat(units[mode], static_cast<size_t>(capacity)), version, mode, level);
                EXPECT_EQ(full.code, MICRO_OK) << name;
                EXPECT_EQ(full.stream.size(), static_cast<size_t>(MicroDataModules(version)))
                    << name;
                EXPECT_EQ(full.stream.find_first_not_of("01"), std::string::npos) << name;
                // Capacity is used as a length in bytes, and a Kanji character takes two. Adding
                // one byte would test an odd length instead of one character too many.
                int over = mode == MICRO_MODE_KANJI ? 2 : 1;
                Built longer = Build(Repeat(units[mode], static_cast<size_t>(capacity + over)),
                                     version, mode, level);
                EXPECT_EQ(longer.code, MICRO_TOO_LONG) << name;
                EXPECT_EQ(longer.stream, "") << name;
            }
}

TEST(MicroCodewords, RefusesWhatTheVersionCannotCarry) {
    struct Case {
        const char* name;
        std::string data;
        int version, mode, level;
    };
    const std::string huge(7100, '7');
    // Unsupported levels and modes, unfit characters and excess length all share one result code.
    // Most rows are short enough that length alone does not explain the refusal, while the 7100
    // digits also try the guard area in Build.
    const Case cases[] = {
        {"M1 with a letter", "12A", 1, MICRO_MODE_NUMERIC, 1},
        {"M1 six digits", "123456", 1, MICRO_MODE_NUMERIC, 1},
        {"M2 byte mode", "a", 2, MICRO_MODE_BYTE, 1},
        {"M2 Kanji mode", "\x93\x5F", 2, MICRO_MODE_KANJI, 1},
        {"M2 level Q", "1", 2, MICRO_MODE_NUMERIC, 3},
        {"M3 level Q", "1", 3, MICRO_MODE_NUMERIC, 3},
        {"M4 level H", "1", 4, MICRO_MODE_NUMERIC, 4},
        {"M4 level 0", "1", 4, MICRO_MODE_NUMERIC, 0},
        {"unknown mode", "1", 4, 4, 1},
        {"negative mode", "1", 4, -1, 1},
        {"letters in numeric mode", "12A", 4, MICRO_MODE_NUMERIC, 1},
        {"lower case in alphanumeric mode", "ab", 4, MICRO_MODE_ALPHANUMERIC, 1},
        {"odd Kanji byte count", "\x93\x5F\x93", 4, MICRO_MODE_KANJI, 1},
        {"pair outside the Kanji ranges", "AB", 4, MICRO_MODE_KANJI, 1},
        {"Kanji second byte below 0x40", "\x93\x3F", 4, MICRO_MODE_KANJI, 1},
        {"far too long", huge, 4, MICRO_MODE_NUMERIC, 1},
    };
    for (const Case& c : cases) {
        Built b = Build(c.data, c.version, c.mode, c.level);
        EXPECT_EQ(b.code, MICRO_TOO_LONG) << c.name;
        EXPECT_EQ(b.stream, "") << c.name;
    }
}

// The error correction codewords come from compile-time tables: building a
// stream allocates nothing and leaves the coder's state empty.
TEST(MicroCodewords, AllocatesNothing) {
    const long before = AllocationCount();
    // Armed just before the build and disarmed before the checks, so that it covers only the
    // builder's own work. The count is expected to stay the same although Built holds an
    // 80-character string, so it cannot include the allocations of std::string.
    SetAllocationFailureCountdown(1);
    Built b = Build("01234567", 2, MICRO_MODE_NUMERIC, 1);
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(b.code, MICRO_OK);
    EXPECT_EQ(AllocationCount(), before);
    // These compare with null and not with an earlier value, so tests that ran before in the same
    // program must have left the shared coder state empty too.
    EXPECT_EQ(g_microRs.pLog, nullptr);
    EXPECT_EQ(g_microRs.pExp, nullptr);
    EXPECT_EQ(g_microRs.pGenerator, nullptr);
}

}  // namespace
}  // namespace qrsym
