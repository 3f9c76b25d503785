// The rMQR encoder's requests: capacities at every size and level, the
// automatic size, and the failures with their causes.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "rmqr/rmqr_encode.h"
#include "rmqr/rmqr_rows.h"

namespace {

using namespace qrsym;
using qrsym_test::RmqrVersionName;

// One encoding attempt with everything it can report. The tests read symbol once status is RMQR_OK
// and failure otherwise, since each test checks status first.
struct Outcome {
    int status;
    RmqrSymbol symbol;
    RmqrFailure failure;
};

// The request comes in by value, so filling in pData and nLength leaves the caller's copy alone
// and one request can be reused with several strings, as the header test does. pData points into
// data, which only has to outlive the RmqrEncode call inside.
Outcome Encode(RmqrRequest r, const std::string& data) {
    Outcome o;
    r.pData = reinterpret_cast<const uint8_t*>(data.data());
    r.nLength = static_cast<int32_t>(data.size());
    o.status = RmqrEncode(&r, &o.symbol, &o.failure);
    return o;
}

// Defaults give automatic size, level M and automatic mode. Versions count from 1 while
// symbol.nIndex counts from 0, so a table index goes in as index + 1. RmqrRequestInit must run
// first, because it sets the fields not assigned here.
RmqrRequest Request(int version = 0, int level = RMQR_LEVEL_M, int mode = 0) {
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.nVersion = version;
    r.nLevel = level;
    r.nMode = mode;
    return r;
}

std::string Name(int index) {
    // The longest name, "R17x139", needs 8 bytes with its terminator.
    char text[16];
    RmqrVersionName(index, text, sizeof text);
    return text;
}

// Most numeric, alphanumeric, byte and Kanji characters of one segment.
struct Capacity {
    const char* name;
    // Indexed by mode - 1, because the mode numbers used here run from 1 (numeric) to 4 (Kanji).
    int most[4];
};

// The order matters: rows follow the version index, with M before H for each size, which makes 64
// rows for 32 sizes. The capacity test walks the table with a running counter and compares each
// name, so a new or moved row has to keep this order.
const Capacity kCapacities[] = {
    {"R7x43-M", {12, 7, 5, 3}},         {"R7x43-H", {5, 3, 2, 1}},
    {"R7x59-M", {26, 16, 11, 6}},       {"R7x59-H", {14, 8, 6, 3}},
    {"R7x77-M", {45, 27, 19, 11}},      {"R7x77-H", {21, 13, 9, 5}},
    {"R7x99-M", {64, 39, 27, 16}},      {"R7x99-H", {30, 18, 13, 8}},
    {"R7x139-M", {102, 62, 42, 26}},    {"R7x139-H", {54, 33, 22, 14}},
    {"R9x43-M", {26, 16, 11, 6}},       {"R9x43-H", {14, 8, 6, 3}},
    {"R9x59-M", {47, 29, 20, 12}},      {"R9x59-H", {23, 14, 10, 6}},
    {"R9x77-M", {71, 43, 30, 18}},      {"R9x77-H", {37, 23, 16, 9}},
    {"R9x99-M", {97, 59, 40, 25}},      {"R9x99-H", {49, 30, 20, 12}},
    {"R9x139-M", {147, 89, 61, 38}},    {"R9x139-H", {75, 46, 31, 19}},
    {"R11x27-M", {14, 8, 6, 3}},        {"R11x27-H", {9, 6, 4, 2}},
    {"R11x43-M", {42, 26, 18, 11}},     {"R11x43-H", {23, 14, 10, 6}},
    {"R11x59-M", {71, 43, 30, 18}},     {"R11x59-H", {33, 20, 14, 8}},
    {"R11x77-M", {100, 60, 41, 25}},    {"R11x77-H", {52, 31, 21, 13}},
    {"R11x99-M", {133, 81, 55, 34}},    {"R11x99-H", {66, 40, 27, 17}},
    {"R11x139-M", {198, 120, 82, 51}},  {"R11x139-H", {97, 59, 40, 25}},
    {"R13x27-M", {26, 16, 11, 6}},      {"R13x27-H", {14, 8, 6, 3}},
    {"R13x43-M", {62, 37, 26, 16}},     {"R13x43-H", {28, 17, 12, 7}},
    {"R13x59-M", {88, 53, 36, 22}},     {"R13x59-H", {45, 27, 18, 11}},
    {"R13x77-M", {124, 75, 51, 31}},    {"R13x77-H", {66, 40, 27, 17}},
    {"R13x99-M", {171, 104, 71, 44}},   {"R13x99-H", {80, 49, 33, 20}},
    {"R13x139-M", {251, 152, 104, 64}}, {"R13x139-H", {126, 76, 52, 32}},
    {"R15x43-M", {76, 46, 31, 19}},     {"R15x43-H", {33, 20, 13, 8}},
    {"R15x59-M", {112, 68, 46, 28}},    {"R15x59-H", {59, 36, 24, 15}},
    {"R15x77-M", {157, 95, 65, 40}},    {"R15x77-H", {71, 43, 29, 18}},
    {"R15x99-M", {207, 126, 86, 53}},   {"R15x99-H", {111, 68, 46, 28}},
    {"R15x139-M", {301, 182, 125, 77}}, {"R15x139-H", {162, 98, 67, 41}},
    {"R17x43-M", {90, 55, 37, 23}},     {"R17x43-H", {47, 28, 19, 12}},
    {"R17x59-M", {131, 79, 54, 33}},    {"R17x59-H", {63, 38, 26, 16}},
    {"R17x77-M", {183, 111, 76, 47}},   {"R17x77-H", {87, 53, 36, 22}},
    {"R17x99-M", {236, 143, 98, 60}},   {"R17x99-H", {131, 79, 54, 33}},
    {"R17x139-M", {361, 219, 150, 92}}, {"R17x139-H", {178, 108, 74, 46}},
};

// Builds n characters that belong to the wanted mode and not to a denser one, so that automatic
// mode picks the same mode in a single segment. '7' is a digit, 'Q' is alphanumeric but no digit,
// and 'q' is outside the alphanumeric set.
std::string Characters(int mode, int n) {
    switch (mode) {
        case RMQR_NUMERIC:
            return std::string(static_cast<size_t>(n), '7');
        case RMQR_ALPHANUMERIC:
            return std::string(static_cast<size_t>(n), 'Q');
        case RMQR_BYTE:
            return std::string(static_cast<size_t>(n), 'q');
        default: {
            std::string s;
            // Each Kanji is the Shift JIS pair 0x93 0x5F, so n characters give 2n bytes.
            for (int i = 0; i < n; ++i) s += "\x93\x5F";
            return s;
        }
    }
}

// Tests both sides of every limit in the table: the listed count must encode in the requested
// size, and one character more must be refused with figures that match. Each limit is tried with
// automatic mode and with the mode fixed.
TEST(RmqrEncode, EveryCapacityHoldsAndOneMoreIsRefused) {
    int k = 0;
    for (int index = 0; index < kRmqrVersionCount; ++index) {
        for (int level : {RMQR_LEVEL_M, RMQR_LEVEL_H}) {
            const Capacity& cap = kCapacities[k++];
            // Stops at once if the table and the loops fall out of step; otherwise every later
            // figure would be compared with the wrong size.
            ASSERT_EQ(Name(index) + (level == RMQR_LEVEL_M ? "-M" : "-H"), cap.name);
            for (int mode = RMQR_NUMERIC; mode <= RMQR_KANJI; ++mode) {
                SCOPED_TRACE(std::string(cap.name) + " mode " + std::to_string(mode));
                // The loop over modes and this index both need the mode constants to be
                // consecutive and to start at 1.
                const int most = cap.most[mode - 1];
                // The mode as chosen from the data, and as asked for.
                for (int asked : {0, mode}) {
                    Outcome fits = Encode(Request(index + 1, level, asked), Characters(mode, most));
                    ASSERT_EQ(fits.status, RMQR_OK);
                    EXPECT_EQ(fits.symbol.nIndex, index);
                    // Fatal, because segments[0] is read next.
                    ASSERT_EQ(fits.symbol.nSegmentCount, 1);
                    EXPECT_EQ(fits.symbol.segments[0].nMode, mode);
                    Outcome over =
                        Encode(Request(index + 1, level, asked), Characters(mode, most + 1));
                    ASSERT_EQ(over.status, RMQR_ERR_TOO_LONG);
                    EXPECT_EQ(over.failure.nIndex, index);
                    EXPECT_EQ(over.failure.nLevel, level);
                    // The failure reports the mode that was requested, so it is 0 for automatic
                    // even though all the data suits one mode.
                    EXPECT_EQ(over.failure.nMode, asked);
                    // Automatic mode counts bytes, and finds the longest prefix.
                    const int unit = asked == 0 && mode == RMQR_KANJI ? 2 : 1;
                    // For Kanji in R7x43-M the table says 3. Four characters are 8 bytes, so
                    // automatic mode reports 8 given and 6 as capacity, while fixed Kanji mode
                    // reports 4 and 3.
                    EXPECT_EQ(over.failure.nGiven, unit * (most + 1));
                    EXPECT_EQ(over.failure.nCapacity, unit * most);
                }
            }
        }
    }
}

// Checks which size is chosen when no version is given. Candidates are ranked by area (height
// times width) after the height and width limits have removed some. For 70 bytes at M, R13x99 has
// 1287 modules and holds 71 bytes, and R17x77 has 1309 and holds 76. The first wins until a width
// limit of 98 rules it out.
TEST(RmqrEncode, AutomaticSizeIsTheSmallestAreaAllowed) {
    struct Case {
        const char* name;
        std::string data;
        // A height of 0 leaves the height free, and a maxWidth of 0 sets no limit on the width.
        // The limit need not be an existing width.
        int level, height, maxWidth;
        const char* size;
    };
    const Case cases[] = {
        {"one digit", "1", RMQR_LEVEL_M, 0, 0, "R11x27"},
        {"R11x27-M full", std::string(14, '1'), RMQR_LEVEL_M, 0, 0, "R11x27"},
        {"past R11x27-M: R7x43 is smaller than its needs", std::string(15, '1'), RMQR_LEVEL_M, 0, 0,
         "R13x27"},
        {"HELLO WORLD", "HELLO WORLD", RMQR_LEVEL_M, 0, 0, "R13x27"},
        {"height 7", "1", RMQR_LEVEL_M, 7, 0, "R7x43"},
        {"height 7, past R7x43", std::string(13, '1'), RMQR_LEVEL_M, 7, 0, "R7x59"},
        {"height 9", "1", RMQR_LEVEL_H, 9, 0, "R9x43"},
        {"height 17", "1", RMQR_LEVEL_M, 17, 0, "R17x43"},
        {"30 bytes, width at most 43", std::string(30, 'a'), RMQR_LEVEL_M, 0, 43, "R15x43"},
        {"30 bytes at H, height 13", std::string(30, 'a'), RMQR_LEVEL_H, 13, 0, "R13x99"},
        {"70 bytes", std::string(70, 'a'), RMQR_LEVEL_M, 0, 0, "R13x99"},
        {"70 bytes, width bound between widths", std::string(70, 'a'), RMQR_LEVEL_M, 0, 98,
         "R17x77"},
        {"largest", std::string(361, '9'), RMQR_LEVEL_M, 0, 0, "R17x139"},
        {"empty data", "", RMQR_LEVEL_H, 0, 0, "R11x27"},
    };
    for (const Case& c : cases) {
        RmqrRequest r = Request(0, c.level);
        r.nHeight = c.height;
        r.nMaxWidth = c.maxWidth;
        const Outcome o = Encode(r, c.data);
        // Fatal, since nIndex is only meaningful for a symbol that was made.
        ASSERT_EQ(o.status, RMQR_OK) << c.name;
        EXPECT_EQ(Name(o.symbol.nIndex), c.size) << c.name;
    }
}

// FNC1 and ECI headers take bits from the same budget as the data, so the reported capacity is
// what remains for data behind them.
TEST(RmqrEncode, HeadersComeFirstAndCountAgainstTheCapacity) {
    RmqrRequest r = Request(1, RMQR_LEVEL_M);  // R7x43-M: 48 bits
    r.nFnc1 = 2;
    // A letter as application indicator is passed as its character code plus 100, here 97 + 100 =
    // 197.
    r.nAppIndicator = 'a' + 100;
    r.nEci = 9;
    // 11 + 11 header bits, 3 + 4 of mode and count: 19 bits hold 5 digits.
    const Outcome o = Encode(r, "12345");
    ASSERT_EQ(o.status, RMQR_OK);
    ASSERT_EQ(o.symbol.nSegmentCount, 3);
    EXPECT_EQ(o.symbol.segments[0].nMode, RMQR_FNC1_SECOND);
    // For header segments nStart carries the header's value, here the indicator and below it the
    // ECI number.
    EXPECT_EQ(o.symbol.segments[0].nStart, 'a' + 100);
    EXPECT_EQ(o.symbol.segments[1].nMode, RMQR_ECI);
    EXPECT_EQ(o.symbol.segments[1].nStart, 9);
    EXPECT_EQ(o.symbol.segments[2].nMode, RMQR_NUMERIC);
    // Six digits take 20 bits where 19 are left, while five take 10 + 7 = 17. The capacity is
    // therefore 5 instead of the 12 digits this size holds without headers.
    const Outcome over = Encode(r, "123456");
    ASSERT_EQ(over.status, RMQR_ERR_TOO_LONG);
    EXPECT_EQ(over.failure.nCapacity, 5);
    // 3 + 27 header bits: 11 bits left for digits, three of them.
    r.nFnc1 = 1;
    // An ECI number this large takes 24 bits after the 3 mode bits. Three digits need 10 of the
    // remaining 11 bits and four need 14. The application indicator set earlier stays in the
    // request, and the encoding still succeeds with FNC1 in first position.
    r.nEci = 20000;
    EXPECT_EQ(Encode(r, "123").status, RMQR_OK);
    const Outcome over24 = Encode(r, "1234");
    ASSERT_EQ(over24.status, RMQR_ERR_TOO_LONG);
    EXPECT_EQ(over24.failure.nCapacity, 3);
}

// What a failure reports: for mode data the byte (and pair), for too long
// the size, the unit's mode and the counts.
struct Expect {
    int64_t offset = -1;
    int value = 0;
    // Stays -1 when the failure concerns a single byte and no pair can be formed.
    int pair = -1;
    // Null unless the row expects RMQR_ERR_TOO_LONG, so it must not be compared for other
    // statuses.
    const char* size = nullptr;
    int mode = 0;
    int64_t given = 0;
    int64_t capacity = 0;
};

// Expectation for RMQR_ERR_MODE_DATA. In Kanji mode value is the first byte of the pair and pair
// is both bytes with the first one high: 0x93 and 0x20 give 0x9320.
Expect At(int64_t offset, int value, int pair = -1) {
    Expect e;
    e.offset = offset;
    e.value = value;
    e.pair = pair;
    return e;
}

// Expectation for RMQR_ERR_TOO_LONG. Mode 0 means automatic, where the counts are bytes; a
// capacity of -1 means that no fitting length is reported.
Expect Long(const char* size, int mode, int64_t given, int64_t capacity) {
    Expect e;
    e.size = size;
    e.mode = mode;
    e.given = given;
    e.capacity = capacity;
    return e;
}

// Each row breaks one rule and states the status and the details that must come back. The too-long
// rows also pin which size is named: the requested version, or the largest one that the height
// leaves open.
TEST(RmqrEncode, FailuresNameTheirCause) {
    struct Case {
        const char* name;
        RmqrRequest request;
        std::string data;
        int status;
        Expect expect;
    };
    // Applies a change to a default level M request and returns the result by value, so each row
    // shows just the fields that depart from the defaults.
    auto with = [](auto change) {
        RmqrRequest r = Request();
        change(r);
        return r;
    };
    const Case cases[] = {
        {"level L", with([](RmqrRequest& r) { r.nLevel = 2; }), "1", RMQR_ERR_LEVEL, {}},
        {"level -1", with([](RmqrRequest& r) { r.nLevel = -1; }), "1", RMQR_ERR_LEVEL, {}},
        {"version 33", with([](RmqrRequest& r) { r.nVersion = 33; }), "1", RMQR_ERR_VERSION, {}},
        {"lowest version 33",
         with([](RmqrRequest& r) { r.nMinVersion = 33; }),
         "1",
         RMQR_ERR_VERSION,
         {}},
        {"height 8", with([](RmqrRequest& r) { r.nHeight = 8; }), "1", RMQR_ERR_SIZE, {}},
        {"height 19", with([](RmqrRequest& r) { r.nHeight = 19; }), "1", RMQR_ERR_SIZE, {}},
        {"width below 27", with([](RmqrRequest& r) { r.nMaxWidth = 26; }), "1", RMQR_ERR_SIZE, {}},
        {"height 7 at most 42 wide",
         with([](RmqrRequest& r) {
             // Both values are accepted alone, but the narrowest symbol of height 7 is 43 wide, so
             // together they leave no size.
             r.nHeight = 7;
             r.nMaxWidth = 42;
         }),
         "1",
         RMQR_ERR_SIZE,
         {}},
        {"mode 5", with([](RmqrRequest& r) { r.nMode = 5; }), "1", RMQR_ERR_MODE, {}},
        {"ECI 1000000", with([](RmqrRequest& r) { r.nEci = 1000000; }), "1", RMQR_ERR_ECI, {}},
        {"FNC1 3", with([](RmqrRequest& r) { r.nFnc1 = 3; }), "1", RMQR_ERR_FNC1, {}},
        {"application indicator 100",
         with([](RmqrRequest& r) {
             // The indicator counts here because FNC1 is in second position. 100 is refused,
             // although 197 for a letter is accepted in the header test.
             r.nFnc1 = 2;
             r.nAppIndicator = 100;
         }),
         "1",
         RMQR_ERR_APP_INDICATOR,
         {}},
        {"numeric with a letter", with([](RmqrRequest& r) { r.nMode = RMQR_NUMERIC; }), "12a4",
         RMQR_ERR_MODE_DATA, At(2, 'a')},
        {"alphanumeric with lower case", with([](RmqrRequest& r) { r.nMode = RMQR_ALPHANUMERIC; }),
         "AB c", RMQR_ERR_MODE_DATA, At(3, 'c')},
        {"Kanji with a bad second byte", with([](RmqrRequest& r) { r.nMode = RMQR_KANJI; }),
         "\x93\x5F\x93\x20", RMQR_ERR_MODE_DATA, At(2, 0x93, 0x9320)},
        {"Kanji with a bad first byte", with([](RmqrRequest& r) { r.nMode = RMQR_KANJI; }),
         "\x41\x5F", RMQR_ERR_MODE_DATA, At(0, 0x41, 0x415F)},
        {"Kanji with an odd length", with([](RmqrRequest& r) { r.nMode = RMQR_KANJI; }),
         "\x93\x5F\x93", RMQR_ERR_MODE_DATA, At(2, 0x93)},
        {"too long for R7x43-M", with([](RmqrRequest& r) { r.nVersion = 1; }), std::string(13, '5'),
         RMQR_ERR_TOO_LONG, Long("R7x43", 0, 13, 12)},
        {"too long for any size", with([](RmqrRequest& r) { r.nLevel = RMQR_LEVEL_H; }),
         std::string(75, 'b'), RMQR_ERR_TOO_LONG, Long("R17x139", 0, 75, 74)},
        {"too long for height 9", with([](RmqrRequest& r) { r.nHeight = 9; }), std::string(90, 'B'),
         RMQR_ERR_TOO_LONG, Long("R9x139", 0, 90, 89)},
        {"too long in a fixed mode", with([](RmqrRequest& r) {
             r.nHeight = 9;
             r.nMode = RMQR_ALPHANUMERIC;
         }),
         std::string(90, 'B'), RMQR_ERR_TOO_LONG, Long("R9x139", RMQR_ALPHANUMERIC, 90, 89)},
        {"Kanji counted in characters", with([](RmqrRequest& r) {
             // With the mode fixed, the 8 bytes count as 4 characters against a capacity of 3.
             r.nVersion = 1;
             r.nMode = RMQR_KANJI;
         }),
         "\x93\x5F\x93\x5F\x93\x5F\x93\x5F", RMQR_ERR_TOO_LONG, Long("R7x43", RMQR_KANJI, 4, 3)},
        {"without the prefix search", with([](RmqrRequest& r) {
             // The same 13 digits as in the R7x43-M row above, which reports 12. With the search
             // switched off the capacity comes back as -1.
             r.nVersion = 1;
             r.bLongestPrefix = false;
         }),
         std::string(13, '5'), RMQR_ERR_TOO_LONG, Long("R7x43", 0, 13, -1)},
        {"headers alone too long", with([](RmqrRequest& r) {
             // This ECI header takes 3 + 24 = 27 bits. R7x43-H holds 5 digits in 3 + 4 + 17 = 24
             // bits but not 6, which would need 27, so the header does not fit even with no data.
             // That is why the capacity is -1 and not 0.
             r.nVersion = 1;
             r.nLevel = RMQR_LEVEL_H;
             r.nEci = 20000;
         }),
         "", RMQR_ERR_TOO_LONG, Long("R7x43", 0, 0, -1)},
        {"far too long", with([](RmqrRequest& r) { (void)r; }), std::string(100000, 'x'),
         RMQR_ERR_TOO_LONG, Long("R17x139", 0, 100000, 150)},
    };
    for (const Case& c : cases) {
        const Outcome o = Encode(c.request, c.data);
        EXPECT_EQ(o.status, c.status) << c.name;
        EXPECT_EQ(o.failure.nStatus, c.status) << c.name;
        const Expect& e = c.expect;
        // Offset, value and pair are compared only for this status; the rows for other statuses
        // leave them at their defaults.
        if (c.status == RMQR_ERR_MODE_DATA) {
            EXPECT_EQ(o.failure.nOffset, e.offset) << c.name;
            EXPECT_EQ(o.failure.nValue, e.value) << c.name;
            EXPECT_EQ(o.failure.nPair, e.pair) << c.name;
        }
        // The guard is needed: size is null in the rows with an empty expectation, and comparing a
        // std::string with a null pointer is undefined.
        if (c.status == RMQR_ERR_TOO_LONG) {
            EXPECT_EQ(Name(o.failure.nIndex), e.size) << c.name;
            EXPECT_EQ(o.failure.nMode, e.mode) << c.name;
            EXPECT_EQ(o.failure.nGiven, e.given) << c.name;
            EXPECT_EQ(o.failure.nCapacity, e.capacity) << c.name;
        }
    }
}

}  // namespace
