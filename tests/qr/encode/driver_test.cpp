/*
 * Checks the bit stream builder and the symbol encoder from outside, through requests set up field
 * by field. Most tests pass a request to Build, which captures printed output and reads the
 * finished bits back into a short layout text, such as "E3 B1" for ECI 3 followed by one byte of
 * data. The later EncodeSymbol tests call the full encoder and look at the matrix, the printed
 * text and the request it leaves behind. Output is captured process-wide, so each capture has to
 * be ended before the next begins.
 */
#include "qr/driver.h"
#include "qr/encode/bit_stream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/allocation.h"
#include "qr/ecc/version_tables.h"
#include "segment_reader.h"
#include "support/symbol_images.h"

namespace {

using namespace qrsym;
using qrsym_test::BitText;
using qrsym_test::Describe;
using qrsym_test::ReadStream;
using qrsym_test::StreamPart;

// The failure test compares the whole output with this text, so it must match the driver's message
// to the last space.
const char kNoVersion[] = "Could not find any version to encode ";

// Clears the whole request first, so the options a test does not set are off and the bytes after
// the data are zero. An nEci of -1 asks for no ECI header. The copy stops at 7100 bytes, while
// nDataLength takes the full size, zero bytes inside the data included.
QrRequest Request(const std::string& data, int mode, int level, int version, bool autoVersion) {
    QrRequest r;
    std::memset(&r, 0, sizeof r);
    r.nVersion = version;
    r.nEcLevel = level;
    r.nMode = mode;
    r.nEci = -1;
    r.bAutoVersion = autoVersion ? 1 : 0;
    std::memcpy(r.szData, data.data(), std::min<size_t>(data.size(), 7100));
    r.nDataLength = static_cast<int32_t>(data.size());
    return r;
}

// The search resumes one character after each hit, so overlapping matches count too.
size_t Occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
}

// After a failed build only ok and printed are filled in; the version, bits and parts keep their
// defaults.
struct Stream {
    bool ok = false;
    int version = 0;
    int bits = 0;
    std::string layout;
    std::vector<StreamPart> parts;
    std::string printed;
    std::string data;  // data of all segments joined
};

// Takes the request by value, so the version found by the search lands in the copy and a caller
// can change one field and build again. The mark list must be null after success and failure
// alike, which is why it is checked before the early return.
Stream Build(QrRequest r) {
    auto bits = std::make_unique<BitString>();
    testing::internal::CaptureStdout();
    Stream s;
    EncodeFailure failure;
    ClearFailure(&failure);
    s.ok = QRCodeBuildBitStream(&r, bits.get(), FixedQrSettings(), &failure);
    s.printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(r.pEciMarks, nullptr);
    if (!s.ok) return s;
    s.version = r.nVersion;
    s.bits = bits->nLength;
    // The reader needs the version because the width of a segment's count indicator depends on it.
    s.parts = ReadStream(BitText(*bits), r.nVersion);
    s.layout = Describe(s.parts);
    for (const auto& p : s.parts) s.data += p.data;
    return s;
}

// The table holds four rows per version, one for each level, starting at version 1. Version 9 at
// level 0 is row (9 - 1) * 4 + 0 = 32.
int DataCodewords(int version, int level) {
    return capacityTable[(version - 1) * 4 + level][2];
}

// Each request must fail without the message of an exhausted version search, including the rows
// that ask for an automatic version.
TEST(BuildBitStream, RejectedRequests) {
    struct Row {
        const char* name;
        QrRequest request;
    };
    std::vector<Row> rows;
    // Each row stores its own copy of the request, so a block can add r, change a field and add it
    // again.
    auto add = [&](const char* name, QrRequest r) { rows.push_back({name, r}); };
    add("level -1", Request("1", 4, -1, 1, false));
    add("level 4", Request("1", 4, 4, 1, false));
    add("fixed version 0", Request("1", 4, 0, 0, false));
    add("fixed version -1", Request("1", 4, 0, -1, false));
    add("fixed version 41", Request("1", 4, 0, 41, false));
    {
        QrRequest r = Request("1", 1, 0, 1, false);
        r.nDataLength = -1;
        add("nDataLength -1", r);
        r.nDataLength = 7101;
        add("nDataLength 7101", r);
    }
    // Mode 5 is refused because there is data to encode; with empty data the same mode is
    // accepted, as HeadersComeInOrder shows.
    add("mode 5 with data", Request("1", 5, 0, 1, false));
    add("mode -1 with data", Request("1", -1, 0, 1, true));
    add("numeric with a letter", Request("12A4", 2, 0, 1, false));
    add("alnum with lower case", Request("ABc", 0, 0, 1, false));
    // The explicit length keeps the zero byte; a string made from the bare literal would end after
    // "AB".
    add("alnum with a zero byte", Request(std::string("AB\0", 3), 0, 0, 1, false));
    add("kanji odd length", Request("\x93\x5F\xE4", 3, 0, 1, false));
    add("kanji pair below 0x40", Request("\x93\x5F\x82\x20", 3, 0, 1, false));
    add("kanji pair 0x8200", Request(std::string("\x82\x00", 2), 3, 0, 1, false));
    // The two letters form 0x4142, below the first Kanji range, which starts at 0x8140.
    add("kanji pair outside the ranges", Request("AB", 3, 0, 1, true));
    {
        // Four data bytes remain around the escape, an even total, but it cuts them into one and
        // three. Pairs have to be whole within each part.
        QrRequest r = Request("\x93~e000026\x5F\xE4\xAA", 3, 0, 1, false);
        r.bTilde = 1;
        add("kanji escape inside a pair", r);
    }
    {
        // The escape stands for 'A', so the digit check has to see the expanded data.
        QrRequest r = Request("~d065", 2, 0, 1, false);
        r.bTilde = 1;
        add("numeric with an escaped letter", r);
    }
    // Indexes count from 1 to 16. 0 and 17 break that range under a total of 16, while 3 is in
    // range but above its total of 2.
    for (int index : {0, 17, 3}) {
        QrRequest r = Request("1", 4, 0, 1, false);
        r.bStructuredAppend = 1;
        r.nSaIndex = index;
        r.nSaTotal = index == 3 ? 2 : 16;
        add("structured append index out of range or above total", r);
    }
    for (int total : {0, 17}) {
        QrRequest r = Request("1", 4, 0, 1, false);
        r.bStructuredAppend = 1;
        r.nSaIndex = 1;
        r.nSaTotal = total;
        add("structured append total out of range", r);
    }
    {
        QrRequest r = Request("1", 4, 0, 1, true);
        // One more than 999999, the largest number that six digits can hold.
        r.nEci = 1000000;
        add("ECI 1000000", r);
    }
    for (const Row& row : rows) {
        Stream s = Build(row.request);
        EXPECT_FALSE(s.ok) << row.name;
        EXPECT_EQ(Occurrences(s.printed, kNoVersion), 0u) << row.name;
    }
}

// Pins the last accepted length and the first refused one. Version 1-L holds 152 data bits: 41
// digits take 4 + 10 + 137 = 151, and 42 would take 154.
TEST(BuildBitStream, FixedVersionCapacities) {
    struct Row {
        const char* name;
        int mode;
        int version;
        char fill;
        int accepted;  // bytes accepted; one character more is rejected
    } rows[] = {
        {"1-L numeric", 2, 1, '7', 41},   {"1-L alnum", 0, 1, 'A', 25},
        {"1-L byte", 1, 1, 'a', 17},      {"40-L numeric", 2, 40, '3', 7089},
        {"40-L alnum", 0, 40, 'Z', 4296}, {"40-L byte", 1, 40, 'z', 2953},
    };
    for (const Row& r : rows) {
        EXPECT_TRUE(Build(Request(std::string(r.accepted, r.fill), r.mode, 0, r.version, false)).ok)
            << r.name << " " << r.accepted;
        EXPECT_FALSE(
            Build(Request(std::string(r.accepted + 1, r.fill), r.mode, 0, r.version, false)).ok)
            << r.name << " " << r.accepted + 1;
    }
    std::string kanji;
    // Eleven pairs make 22 bytes, so the first 20 bytes are ten whole pairs. Ten take 4 + 8 + 130
    // = 142 bits and eleven take 155, against 152.
    for (int i = 0; i < 11; ++i) kanji += "\x93\x5F";
    EXPECT_TRUE(Build(Request(kanji.substr(0, 20), 3, 0, 1, false)).ok) << "10 Kanji";
    EXPECT_FALSE(Build(Request(kanji, 3, 0, 1, false)).ok) << "11 Kanji";
    // Automatic mode makes no capacity test here; the codewords stage does.
    EXPECT_TRUE(Build(Request(std::string(100, 'a'), 4, 0, 1, false)).ok);

    // Under FNC1 each '%' is two alphanumeric characters: version 1-L takes
    // 12 of them (24 characters) and refuses 13 (26 of 25).
    for (int fnc1 : {1, 2}) {
        QrRequest fits = Request(std::string(12, '%'), 0, 0, 1, false);
        fits.nFnc1 = fnc1;
        Stream s = Build(fits);
        EXPECT_TRUE(s.ok) << "FNC1 " << fnc1;
        EXPECT_EQ(s.layout, fnc1 == 1 ? "F A24" : "G0 A24");
        QrRequest over = Request(std::string(13, '%'), 0, 0, 1, false);
        over.nFnc1 = fnc1;
        EXPECT_FALSE(Build(over).ok) << "FNC1 " << fnc1 << ": 13 '%'";
        over.nFnc1 = 0;
        EXPECT_TRUE(Build(over).ok) << "13 '%' without FNC1";
    }
    // A value outside 1 and 2 writes no FNC1 indicator, so nothing is doubled
    // either, in every segmentation.
    for (int mode : {0, 4}) {
        for (bool optimal : {false, true}) {
            QrRequest r = Request(std::string(13, '%'), mode, 0, 1, false);
            r.nFnc1 = 3;
            r.bOptimalSegments = optimal ? 1 : 0;
            // A failed build has an empty layout, so this comparison also proves success.
            EXPECT_EQ(Build(r).layout, "A13") << "mode " << mode << (optimal ? ", optimal" : "");
        }
    }
}

// The search only moves up from its start: one byte from version 5 stays at 5, and a start of -1
// begins at version 1. Rows crossing from 9 to 10 and from 26 to 27 cover the points where count
// indicator widths change.
TEST(BuildBitStream, AutomaticVersionSearch) {
    struct Row {
        const char* name;
        std::string data;
        int mode, level, start;
        int version;
        // Mode indicator, count indicator and data together. 230 bytes at version 9 give 4 + 8 +
        // 1840 = 1852; 231 bytes at version 10 give 4 + 16 + 1848 = 1868.
        int bits;  // 0: not checked
    } rows[] = {
        {"HELLO WORLD at Q from -1", "HELLO WORLD", 0, 2, -1, 1, 0},
        {"one byte from 5", "a", 1, 0, 5, 5, 0},
        {"230 bytes fill 9-L exactly", std::string(230, 'x'), 1, 0, 1, 9, 1852},
        {"231 bytes move to 10-L", std::string(231, 'x'), 1, 0, 1, 10, 1868},
        {"1500 bytes from 12 reach 28-L", std::string(1500, 'x'), 1, 0, 12, 28, 12020},
        {"2953 bytes at L", std::string(2953, 'x'), 1, 0, 1, 40, 23644},
        {"7089 digits at L", std::string(7089, '9'), 4, 0, 1, 40, 23648},
        {"empty byte data", "", 1, 0, -1, 1, 12},
        {"start at 9 moves to 10", std::string(231, 'x'), 1, 0, 9, 10, 1868},
        {"start at 26 moves to 27", std::string(1400, 'x'), 1, 0, 26, 27, 11220},
    };
    for (const Row& r : rows) {
        Stream s = Build(Request(r.data, r.mode, r.level, r.start, true));
        ASSERT_TRUE(s.ok) << r.name;
        EXPECT_EQ(s.version, r.version) << r.name;
        if (r.bits != 0) {
            EXPECT_EQ(s.bits, r.bits) << r.name;
        }
        // Bits round up to whole codewords: 1852 bits need 232, exactly what 9-L offers.
        EXPECT_LE((s.bits + 7) / 8, DataCodewords(s.version, r.level)) << r.name;
        // Proves that the version below would be too small. A result equal to the start is left
        // out, since smaller versions were not candidates.
        if (s.version > 1 && s.version != r.start) {
            EXPECT_GT((s.bits + 7) / 8, DataCodewords(s.version - 1, r.level)) << r.name;
        }
        EXPECT_EQ(s.data, r.data) << r.name;
        EXPECT_EQ(Occurrences(s.printed, kNoVersion), 0u) << r.name;
    }
}

// Comparing the whole output proves that the message appears once and nothing else is printed. The
// last two rows are one character beyond what 40-L takes.
TEST(BuildBitStream, SearchFailurePrintsOnce) {
    struct Row {
        const char* name;
        QrRequest request;
    } rows[] = {
        {"start above 40", Request("a", 4, 0, 41, true)},
        {"7100 bytes at H", Request(std::string(7100, '\xA5'), 1, 3, 1, true)},
        {"2954 bytes at L", Request(std::string(2954, 'x'), 1, 0, 1, true)},
        {"7090 digits at L", Request(std::string(7090, '1'), 4, 0, 1, true)},
    };
    for (const Row& r : rows) {
        Stream s = Build(r.request);
        EXPECT_FALSE(s.ok) << r.name;
        EXPECT_EQ(s.printed, kNoVersion) << r.name;
    }
}

// The order is Structured Append, ECI, FNC1, then data, whatever the order in which the fields
// were set.
TEST(BuildBitStream, HeadersComeInOrder) {
    QrRequest r = Request("HELLO WORLD", 4, 1, 1, true);
    r.bStructuredAppend = 1;
    r.nSaIndex = 2;
    r.nSaTotal = 5;
    r.nEci = 3;
    r.nFnc1 = 1;
    Stream s = Build(r);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.layout, "S E3 F A11");
    EXPECT_EQ(s.parts[0].index, 2);
    EXPECT_EQ(s.parts[0].total, 5);
    // Parity is the XOR of the data bytes alone; the headers do not enter it.
    int parity = 0;
    for (char c : std::string("HELLO WORLD")) parity ^= static_cast<unsigned char>(c);
    EXPECT_EQ(s.parts[0].parity, parity);

    QrRequest second = Request("123", 4, 0, 1, true);
    second.nFnc1 = 2;
    // The stream carries the low eight bits: 0x1E1 becomes 0xE1, which is 225.
    second.nAppIndicator = 0x1E1;
    Stream g = Build(second);
    ASSERT_TRUE(g.ok);
    EXPECT_EQ(g.layout, "G225 N3");

    QrRequest none = Request("", 5, 0, 1, false);
    none.bStructuredAppend = 1;
    none.nSaIndex = none.nSaTotal = 1;
    Stream h = Build(none);
    ASSERT_TRUE(h.ok) << "a mode outside the list keeps the header-only symbol";
    EXPECT_EQ(h.layout, "S");
    // Mode indicator, index and total at 4 bits each, plus 8 bits of parity.
    EXPECT_EQ(h.bits, 20);
}

// An escape ends the current part, writes its ECI and lets the next part choose its own segments.
// Exactly six digits belong to it, so "~e00000334" is ECI 3 followed by the data "34". Empty parts
// leave no segment, and a malformed escape loses only its tilde.
TEST(BuildBitStream, EciEscapesOpenSegments) {
    struct Row {
        const char* name;
        std::string data;
        int mode;
        const char* layout;
        std::string joined;
    } rows[] = {
        {"byte parts", "abc~e000026def", 1, "B3 E26 B3", "abcdef"},
        {"automatic parts", "abc~e000026DEF", 4, "B3 E26 A3", "abcDEF"},
        {"escape first", "~E000003abc", 1, "E3 B3", "abc"},
        {"escape last", "ab~e000003", 1, "B2 E3", "ab"},
        {"escape alone", "~e000026", 1, "E26", ""},
        {"two escapes side by side", "a~e000003~e000026b", 1, "B1 E26 B1", "ab"},
        {"large number", "x~e999999y", 4, "B1 E999999 B1", "xy"},
        {"numeric parts", "12~e00000334", 2, "N2 E3 N2", "1234"},
        {"kanji parts", "\x93\x5F~e000020\xE4\xAA", 3, "K1 E20 K1", "\x93\x5F\xE4\xAA"},
        {"malformed escape", "a~e12b", 1, "B5", "ae12b"},
        {"decimal escape", "~d065~d066", 0, "A2", "AB"},
    };
    for (const Row& r : rows) {
        QrRequest q = Request(r.data, r.mode, 0, 2, false);
        q.bTilde = 1;
        Stream s = Build(q);
        ASSERT_TRUE(s.ok) << r.name;
        EXPECT_EQ(s.layout, r.layout) << r.name;
        EXPECT_EQ(s.data, r.joined) << r.name;
    }
    // The request-wide ECI header stays in front of every data part.
    QrRequest q = Request("a~e000026b", 1, 0, 1, false);
    q.bTilde = 1;
    q.nEci = 3;
    EXPECT_EQ(Build(q).layout, "E3 B1 E26 B1");
}

// Parity is taken after escapes are expanded: "~d065B" counts as 'A' and 'B', giving 0x41 ^ 0x42 =
// 3, and "~~" counts as a single tilde.
TEST(BuildBitStream, StructuredAppendParityCoversExpandedData) {
    struct Row {
        const char* name;
        std::string data;
        int mode;
        int parity;
    } rows[] = {
        {"decimal escape", "~d065B", 1, 0x41 ^ 0x42},
        {"ECI escape is not data", "A~e000026B", 1, 0x41 ^ 0x42},
        {"doubled tilde", "~~", 1, '~'},
        {"kanji pairs", "\x93\x5F\xE4\xAA", 3, 0x93 ^ 0x5F ^ 0xE4 ^ 0xAA},
    };
    for (const Row& r : rows) {
        QrRequest q = Request(r.data, r.mode, 0, 1, true);
        q.bTilde = 1;
        q.bStructuredAppend = 1;
        q.nSaIndex = 1;
        q.nSaTotal = 2;
        Stream s = Build(q);
        ASSERT_TRUE(s.ok) << r.name;
        // Stops the test before parts[0] would be read from an empty list.
        ASSERT_FALSE(s.parts.empty()) << r.name;
        EXPECT_EQ(s.parts[0].parity, r.parity) << r.name;
    }
}

TEST(BuildBitStream, DataLengthCarriesZeroBytes) {
    QrRequest r = Request("ab", 1, 0, 1, false);
    // The three bytes after "ab" are zeros left by Request, and an explicit length makes them
    // data. With length 0 the text ends at its first zero byte instead.
    r.nDataLength = 5;
    Stream s = Build(r);
    ASSERT_TRUE(s.ok);
    EXPECT_EQ(s.data, std::string("ab\0\0\0", 5));
    r.nDataLength = 0;
    EXPECT_EQ(Build(r).data, "ab");
}

// The version found by the search is written back to the caller's request, here from -1 to 1. A
// version 1 symbol is 17 + 4 * 1 = 21 modules wide, and level 2 reads back as Q.
TEST(EncodeSymbol, MatrixReadsBackAndVersionIsWritten) {
    QrRequest r = Request("HELLO WORLD", 4, 2, -1, true);
    testing::internal::CaptureStdout();
    ModuleMatrix* m = QRCodeEncodeSymbol(&r);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(r.nVersion, 1);
    EXPECT_EQ(m->nWidth, 21);
    EXPECT_EQ(r.pEciMarks, nullptr);
    auto d = qrsym_test::DecodeZxing(qrsym_test::MatrixToImage(*m));
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "HELLO WORLD");
    EXPECT_EQ(d.ecLevel, "Q");
    // The caller owns the returned matrix and has to release it.
    ReleaseBlock(m);
}

TEST(EncodeSymbol, OverlongStreamAtFixedVersionIsRejectedByCodewords) {
    // Thirty bytes take 4 + 8 + 240 = 252 bits, well over the 152 of version 1-L.
    QrRequest r = Request(std::string(30, 'a'), 4, 0, 1, false);
    testing::internal::CaptureStdout();
    ModuleMatrix* m = QRCodeEncodeSymbol(&r);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(m, nullptr);
    EXPECT_EQ(printed, "Too many codewords");
}

// Every allocation of an encode made to fail in turn: a clean null result,
// no leak, and the request left without marks.
TEST(EncodeSymbol, EveryAllocationFailureIsClean) {
    for (int mode : {4, 3}) {
        const std::string data = mode == 3 ? "\x93\x5F~e000026\xE4\xAA" : "ab~e000026CD123456";
        // Round n makes the nth allocation fail. The first round that returns a matrix has passed
        // the encoder's last allocation, so the loop ends there.
        for (long n = 1;; ++n) {
            QrRequest r = Request(data, mode, 1, 1, true);
            r.bTilde = 1;
            testing::internal::CaptureStdout();
            SetAllocationFailureCountdown(n);
            ModuleMatrix* m = QRCodeEncodeSymbol(&r);
            // Without this reset, a countdown that had not run out could strike a later encode.
            SetAllocationFailureCountdown(0);
            testing::internal::GetCapturedStdout();
            EXPECT_EQ(r.pEciMarks, nullptr) << "failure at allocation " << n;
            if (m != nullptr) {
                ReleaseBlock(m);
                break;
            }
            // Bounds the loop in case the encoder keeps returning null.
            ASSERT_LT(n, 1000) << "mode " << mode;
        }
    }
}

}  // namespace
