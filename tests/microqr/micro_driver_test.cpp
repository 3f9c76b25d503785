/*
 * Sends whole requests through MicroQREncodeSymbol and compares the returned rows with a symbol
 * built directly by MicroQRCreateCodewords and MicroQRBuildSymbol. Encode makes the request and
 * keeps it for the checks, while Reference fixes version, mode and level, so equal rows show which
 * of them the driver picked. Both sides are expected to share the stream and matrix steps, so
 * these tests judge the driver's choices, refusals and error texts rather than the module pattern
 * itself.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "microqr/micro_codewords.h"
#include "microqr/micro_matrix.h"
#include "microqr/micro_qr.h"
#include "microqr/micro_versions.h"

namespace qrsym {
namespace {

// sizeof of these arrays counts the closing zero byte, so ErrorIs also checks that the message
// ends where it should.
constexpr char kTooLong[] = "Input data too long";
constexpr char kLevelH[] = "Error correction level H not available for Micro QR symbols";

constexpr int kAuto = -1;
// Requested modes are numbered one above the MICRO_MODE_ values: DataOf finds its Kanji string at
// index 3, while a request for Kanji is 4.
constexpr int kModeAuto = 5;
constexpr int kModeKanji = 4;

// The request is returned with the code because the checks read its rows, level and error text
// after the call.
struct Encoded {
    int code;
    std::unique_ptr<MicroQrRequest> request;
};

Encoded Encode(const std::string& data, int level, int modeReq = kModeAuto, int version = kAuto) {
    auto request = std::make_unique<MicroQrRequest>();
    std::memset(request.get(), 0, sizeof(MicroQrRequest));
    request->nLevel = level;
    request->nModeReq = modeReq;
    request->nVersion = version;
    // The data goes in as a C string, so the driver sees it up to its first zero byte.
    int code = MicroQREncodeSymbol(request.get(), data.c_str());
    return {code, std::move(request)};
}

// The rows of the symbol of exactly this version, mode and level.
std::vector<std::string> Reference(const std::string& data, int version, int mode, int level) {
    char stream[kMicroStreamCapacity];
    EXPECT_EQ(MicroQRCreateCodewords(stream, data.c_str(), version, mode, level), MICRO_OK);
    // The parentheses zero the request. nMaskRequest is then 0 and the builder chooses the mask
    // itself, as for the zeroed request in Encode; a forced mask could give other rows.
    MicroQrRequest* request = new MicroQrRequest();
    request->nLevel = level;
    EXPECT_EQ(MicroQRBuildSymbol(request, stream, version, 9 + 2 * version), MICRO_OK);
    // Copies each row up to its zero byte into a string, which has to happen before the request is
    // deleted.
    std::vector<std::string> rows(request->szRows, request->szRows + request->nRows);
    delete request;
    return rows;
}

// Rows are read up to their zero byte, so comparing two results compares the width of the symbol
// as well as its modules.
std::vector<std::string> Rows(const MicroQrRequest& r) {
    return std::vector<std::string>(r.szRows, r.szRows + r.nRows);
}

bool ErrorIs(const MicroQrRequest& r, const char* text, size_t bytes) {
    return std::memcmp(r.szError, text, bytes) == 0;
}

// Data of `length` bytes that the content test classes as the mode (Kanji:
// valid pairs).
std::string DataOf(int mode, int length) {
    // Indexed by mode, so the order of the strings must follow the MICRO_MODE_ values. The first
    // two start with a letter that settles their class at once: a single byte gives "A" or "a",
    // whereas a leading digit would count as numeric.
    const std::string units[4] = {"A9 $%*+-./:Z", "a1~", "8374650192", "\x93\x5F\xE4\xAA"};
    std::string s;
    while (static_cast<int>(s.size()) < length) s += units[mode];
    // The loop adds whole units and may overshoot. For 14 Kanji bytes it collects four units, 16
    // bytes, and the cut drops one full pair; an odd length would split a pair.
    s.resize(static_cast<size_t>(length));
    return s;
}

// The smallest version that holds L bytes, by level and mode (ISO/IEC 18004
// capacities of M1 to M3, and M4 as the limit); 0 where a version does not
// carry the combination.
TEST(MicroDriver, AutomaticVersionAtEveryThreshold) {
    struct Row {
        int level;
        int mode;
        int largest[4];  // largest L of M1..M4
    };
    // Kanji limits are in bytes too: 12 for M3 at level 1 means six characters.
    const Row rows[] = {
        {1, MICRO_MODE_NUMERIC, {5, 10, 23, 35}}, {1, MICRO_MODE_ALPHANUMERIC, {0, 6, 14, 21}},
        {1, MICRO_MODE_BYTE, {0, 0, 9, 15}},      {1, MICRO_MODE_KANJI, {0, 0, 12, 18}},
        {2, MICRO_MODE_NUMERIC, {0, 8, 18, 30}},  {2, MICRO_MODE_ALPHANUMERIC, {0, 5, 11, 18}},
        {2, MICRO_MODE_BYTE, {0, 0, 7, 13}},      {2, MICRO_MODE_KANJI, {0, 0, 8, 16}},
        {3, MICRO_MODE_NUMERIC, {0, 0, 0, 21}},   {3, MICRO_MODE_ALPHANUMERIC, {0, 0, 0, 13}},
        {3, MICRO_MODE_BYTE, {0, 0, 0, 9}},       {3, MICRO_MODE_KANJI, {0, 0, 0, 10}},
    };
    for (const Row& row : rows) {
        const bool kanji = row.mode == MICRO_MODE_KANJI;
        // Empty text is classed as numeric, so the alphanumeric and byte rows start at one byte.
        // Kanji can start at 0 because the request names the mode.
        const int first = row.mode == MICRO_MODE_NUMERIC || kanji ? 0 : 1;
        // Runs past the M4 limit so that the refusal is reached as well: at level 1 digits go on
        // to 36 and 37, Kanji from 18 to 20.
        for (int length = first; length <= row.largest[3] + 2; length += kanji ? 2 : 1) {
            const std::string name = "level " + std::to_string(row.level) + " mode " +
                                     std::to_string(row.mode) + " length " + std::to_string(length);
            const std::string data = DataOf(row.mode, length);
            Encoded e = Encode(data, row.level, kanji ? kModeKanji : kModeAuto);
            if (length > row.largest[3]) {
                EXPECT_EQ(e.code, MICRO_TOO_LONG) << name;
                EXPECT_TRUE(ErrorIs(*e.request, kTooLong, sizeof(kTooLong))) << name;
                EXPECT_EQ(e.request->nRows, 0) << name;
                continue;
            }
            // Walks up to the first version that offers the combination and is large enough. At
            // level 2, eight digits stop at M2 and nine go on to M3. The test for 0 matters for
            // length 0, which would otherwise stop at a version without the combination.
            int version = 1;
            while (row.largest[version - 1] < length || row.largest[version - 1] == 0) ++version;
            ASSERT_EQ(e.code, MICRO_OK) << name;
            EXPECT_EQ(e.request->nRows, 9 + 2 * version) << name;
            EXPECT_EQ(e.request->nCols, 9 + 2 * version) << name;
            EXPECT_EQ(Rows(*e.request), Reference(data, version, row.mode, row.level)) << name;
        }
    }
}

TEST(MicroDriver, ModeLevelAndVersionChoices) {
    struct Case {
        const char* name;
        std::string data;
        int level, modeReq, versionReq;
        // levelAfter is what the driver leaves in nLevel: requests for 0, 7 and -3 must come back
        // as 1.
        int version, mode, levelAfter;
    };
    const int N = MICRO_MODE_NUMERIC, A = MICRO_MODE_ALPHANUMERIC, B = MICRO_MODE_BYTE,
              K = MICRO_MODE_KANJI;
    // A Kanji request counts only when the data consists of whole pairs in the Kanji ranges;
    // otherwise the content decides, as it does for the other requested modes here. An explicit
    // version is kept even where a smaller one would do: "123" with version 4 gives 17 rows.
    const Case cases[] = {
        {"empty text at L", "", 1, kModeAuto, kAuto, 1, N, 1},
        {"empty text at M", "", 2, kModeAuto, kAuto, 2, N, 2},
        {"empty text at Q", "", 3, kModeAuto, kAuto, 4, N, 3},
        {"capitals and spaces at L", "HELLO WORLD", 1, kModeAuto, kAuto, 3, A, 1},
        {"capitals and spaces at M", "HELLO WORLD", 2, kModeAuto, kAuto, 3, A, 2},
        {"lower case is byte mode", "hello world", 1, kModeAuto, kAuto, 4, B, 1},
        {"level 0 is L", "12345", 0, kModeAuto, kAuto, 1, N, 1},
        {"level 7 is L", "12345", 7, kModeAuto, kAuto, 1, N, 1},
        {"negative level is L", "12345", -3, kModeAuto, kAuto, 1, N, 1},
        {"version 0 is automatic", "123", 1, kModeAuto, 0, 1, N, 1},
        {"version 5 is automatic", "123", 1, kModeAuto, 5, 1, N, 1},
        {"version 4 asked", "123", 1, kModeAuto, 4, 4, N, 1},
        {"version 2 asked at M", "AB", 2, kModeAuto, 2, 2, A, 2},
        {"version 3 asked at M", "1", 2, kModeAuto, 3, 3, N, 2},
        {"version 4 asked at Q", "1", 3, kModeAuto, 4, 4, N, 3},
        {"single digit at Q", "7", 3, kModeAuto, kAuto, 4, N, 3},
        {"Kanji asked", "\x93\x5F", 1, kModeKanji, kAuto, 3, K, 1},
        {"Kanji pair without the request", "\x93\x5F", 1, kModeAuto, kAuto, 3, B, 1},
        {"Kanji asked, odd byte count", "\x93\x5F\x93", 1, kModeKanji, kAuto, 3, B, 1},
        {"Kanji asked, pair outside the ranges", "AB", 1, kModeKanji, kAuto, 2, A, 1},
        {"Kanji asked, second byte below 0x40", "\x93\x3F", 1, kModeKanji, kAuto, 3, B, 1},
        {"Kanji asked, digits", "1234", 1, kModeKanji, kAuto, 1, N, 1},
        {"numeric asked, letters", "ABC", 1, 3, kAuto, 2, A, 1},
        {"numeric asked, lower case", "abc", 1, 3, kAuto, 3, B, 1},
        {"alphanumeric asked, digits", "123", 1, 1, kAuto, 1, N, 1},
        {"byte asked, capitals", "ABC", 1, 2, kAuto, 2, A, 1},
    };
    for (const Case& c : cases) {
        Encoded e = Encode(c.data, c.level, c.modeReq, c.versionReq);
        ASSERT_EQ(e.code, MICRO_OK) << c.name;
        EXPECT_EQ(e.request->nLevel, c.levelAfter) << c.name;
        EXPECT_EQ(e.request->nRows, 9 + 2 * c.version) << c.name;
        // The chosen mode is not read from the request; it shows through the rows, which must
        // equal those of the expected mode.
        EXPECT_EQ(Rows(*e.request), Reference(c.data, c.version, c.mode, c.levelAfter)) << c.name;
    }
}

// The level is refused whatever the data: "123" would fit at another level, while 40 digits or
// 7200 bytes would otherwise be reported as too long.
TEST(MicroDriver, LevelHComesFirst) {
    const std::string cases[] = {"", "123", std::string(40, '1'), std::string(7200, 'x')};
    for (const std::string& data : cases) {
        Encoded e = Encode(data, 4);
        EXPECT_EQ(e.code, MICRO_LEVEL_H) << data.size() << " bytes";
        EXPECT_TRUE(ErrorIs(*e.request, kLevelH, sizeof(kLevelH))) << data.size() << " bytes";
        EXPECT_EQ(e.request->nLevel, 4);
        EXPECT_EQ(e.request->nRows, 0);
        EXPECT_EQ(e.request->nCols, 0);
        EXPECT_EQ(e.request->szRows[0][0], '\0');
    }
}

// Requests no symbol can carry, among them explicit versions that do not
// offer the level or the mode or are too small for the data.
TEST(MicroDriver, TooLong) {
    struct Case {
        const char* name;
        std::string data;
        int level, modeReq, versionReq;
    };
    // An explicit version must not be replaced by a larger one: six digits fit M2 but are refused
    // when M1 is asked for. A level or mode the version lacks gives the same code as too much
    // data.
    const Case cases[] = {
        {"36 digits at L", std::string(36, '1'), 1, kModeAuto, kAuto},
        {"22 digits at Q", std::string(22, '1'), 3, kModeAuto, kAuto},
        {"16 bytes at L", std::string(16, 'a'), 1, kModeAuto, kAuto},
        {"M1 with a letter", "A", 1, kModeAuto, 1},
        {"M1 with six digits", "123456", 1, kModeAuto, 1},
        {"M1 at level M", "1", 2, kModeAuto, 1},
        {"M1 at level Q", "1", 3, kModeAuto, 1},
        {"M2 with byte data", "a", 1, kModeAuto, 2},
        {"M2 with Kanji data", "\x93\x5F", 1, kModeKanji, 2},
        {"M2 at level Q", "1", 3, kModeAuto, 2},
        {"M2 with eleven digits", std::string(11, '2'), 1, kModeAuto, 2},
        {"M2-M with six letters", "ABCDEF", 2, kModeAuto, 2},
        {"M3 at level Q", "1", 3, kModeAuto, 3},
        {"M3 with 24 digits", std::string(24, '3'), 1, kModeAuto, 3},
        {"M3-M with eight bytes", std::string(8, 'b'), 2, kModeAuto, 3},
        {"M3 with seven Kanji", DataOf(MICRO_MODE_KANJI, 14), 1, kModeKanji, 3},
    };
    for (const Case& c : cases) {
        Encoded e = Encode(c.data, c.level, c.modeReq, c.versionReq);
        EXPECT_EQ(e.code, MICRO_TOO_LONG) << c.name;
        EXPECT_TRUE(ErrorIs(*e.request, kTooLong, sizeof(kTooLong))) << c.name;
        EXPECT_EQ(e.request->nRows, 0) << c.name;
        EXPECT_EQ(e.request->nCols, 0) << c.name;
    }
}

// The data field holds 7100 bytes and a zero byte: without a zero byte in
// those 7101 bytes the data is refused, and nothing past them is read (the
// buffer below ends right there, for the sanitizer build to watch).
TEST(MicroDriver, DataWithoutTerminator) {
    std::vector<char> field(7101, '1');
    auto request = std::make_unique<MicroQrRequest>();
    std::memset(request.get(), 0, sizeof(MicroQrRequest));
    request->nLevel = 1;
    // nVersion stays 0 from the memset, which the driver treats as automatic.
    request->nModeReq = kModeAuto;
    EXPECT_EQ(MicroQREncodeSymbol(request.get(), field.data()), MICRO_TOO_LONG);
    EXPECT_TRUE(ErrorIs(*request, kTooLong, sizeof(kTooLong)));
    // The data is now terminated, but its 7100 digits are far beyond the 35 that M4 holds, so the
    // code stays the same.
    field[7100] = '\0';
    EXPECT_EQ(MicroQREncodeSymbol(request.get(), field.data()), MICRO_TOO_LONG);
    EXPECT_EQ(request->nRows, 0);
}

// The driver and the stream builders allocate nothing, so a failing
// allocator cannot stop a symbol.
TEST(MicroDriver, AllocatesNothing) {
    const long before = AllocationCount();
    SetAllocationFailureCountdown(1);
    Encoded e = Encode("01234567", 1);
    // Put back to 0 before the checks, so that the setting does not outlive the call under test.
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(e.code, MICRO_OK);
    // Eight digits exceed the five of M1 and fit the ten of M2, hence 13 rows.
    EXPECT_EQ(e.request->nRows, 13);
    EXPECT_EQ(AllocationCount(), before);
}

}  // namespace
}  // namespace qrsym
