/*
 * Runs lists of values through the automatic QR encoder, parses the resulting bits back into
 * segments, and compares how the data was split and what it holds. The split depends on look-ahead
 * lengths that vary with the version, so many cases come in pairs, one just long enough to change
 * mode and one a value short. The look-ahead and run-length helpers are also called directly,
 * which pins return codes that a finished stream cannot show.
 */
#include "qr/encode/auto_segment.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/allocation.h"
#include "segment_reader.h"

namespace {

using namespace qrsym;
using qrsym_test::BitText;
using qrsym_test::Describe;
using qrsym_test::NewBitString;
using qrsym_test::ReadStream;
using qrsym_test::ValuesOf;

struct Segmented {
    std::string layout;  // e.g. "B2 N7"
    std::string data;    // the segments' data joined
};

// Encodes into a fresh bit string and reads it back. The reader needs the same version as the
// encoder, because the width of each count field depends on it. The check is EXPECT because
// gtest's fatal ASSERT cannot be used in a function that returns a value.
Segmented Segment(const std::vector<int>& values, int version, bool fnc1 = false) {
    auto bits = NewBitString();
    EXPECT_TRUE(QRCodeEncodeAuto(values.data(), static_cast<int>(values.size()), version, fnc1,
                                 bits.get()));
    Segmented s;
    auto parts = ReadStream(BitText(*bits), version);
    s.layout = Describe(parts);
    for (const auto& p : parts) s.data += p.data;
    return s;
}

// At version 1 six letters from the start justify alphanumeric mode, so "ABCDE1" falls to bytes
// while "ABCDEF" does not. "AB" stays alphanumeric because the data ends before anything breaks
// the run. "ABCDEF1" changes between versions 8 and 9 as the needed run grows from 6 to 7.
TEST(AutoSegment, SegmentationExamples) {
    struct Row {
        std::string data;
        int version;
        const char* layout;
    } rows[] = {
        {"HELLO WORLD", 1, "A11"},
        {"hello world", 1, "B11"},
        {"ABCDEF", 1, "A6"},
        {"ABCDE1", 1, "B6"},
        {"AB", 1, "A2"},
        {"ABCDEF1", 8, "A7"},
        {"ABCDEF1", 9, "B7"},
        {"AB1234567", 1, "B2 N7"},
        {"123ABC", 1, "A6"},
        {"123abc", 1, "B6"},
        {"1234abc", 1, "N4 B3"},
        {"123456ABC", 1, "N6 A3"},
        {"abc123456", 1, "B3 N6"},
        {"abc12345", 1, "B8"},
        {"abcABCDEFGHIJK", 1, "B3 A11"},
        {"abcABCDEFGHIJ1", 1, "B14"},
        {"ABCDEFG1234567890123", 1, "A7 N13"},
        {"ABCDEFG123456789012", 1, "A19"},
        {"12345678a", 1, "N8 B1"},
        {"5", 1, "N1"},
        {"a", 1, "B1"},
        {"caf\xE9 12345678", 1, "B5 N8"},
        {"", 1, ""},
    };
    for (const Row& r : rows) {
        Segmented s = Segment(ValuesOf(r.data), r.version);
        EXPECT_EQ(s.layout, r.layout) << "\"" << r.data << "\" at version " << r.version;
        EXPECT_EQ(s.data, r.data) << "\"" << r.data << "\" at version " << r.version;
    }
}

// Under FNC1 an alphanumeric segment writes each '%' twice, and the
// look-aheads count it as the two characters it takes: six '%' after bytes
// are twelve characters, enough to leave byte mode (11 at version 1).
TEST(AutoSegment, Fnc1DoublesPercentInAlphanumericSegments) {
    struct Row {
        std::string data;
        const char* layout;
        const char* written;
        const char* plainLayout;  // the same data without FNC1
    } rows[] = {
        {"ABC%DEF", "A8", "ABC%%DEF", "A7"},
        {"%", "A2", "%%", "A1"},
        {"abc%%%%%%", "B3 A12", "abc%%%%%%%%%%%%", "B9"},
        {"abc%%%%%", "B8", "abc%%%%%", "B8"},
        {"abc%def", "B7", "abc%def", "B7"},
    };
    for (const Row& r : rows) {
        Segmented s = Segment(ValuesOf(r.data), 1, true);
        EXPECT_EQ(s.layout, r.layout) << r.data;
        EXPECT_EQ(s.data, r.written) << r.data;
        // Without FNC1 each '%' counts once, so the six after "abc" stay below 11 and all nine
        // characters remain one byte segment.
        EXPECT_EQ(Segment(ValuesOf(r.data), 1).layout, r.plainLayout) << r.data;
    }
    const LookAheadLengths three = {3, 3, 3};
    const std::vector<int> v = ValuesOf("A%b");
    // 'A' counts 1 and '%' counts 2, which reaches 3 before 'b' is looked at. Without FNC1 the
    // count is only 2 there, so 'b' itself is returned.
    EXPECT_EQ(QRCodeLookAhead(three, "EA", 1, v.data(), 3, 0, true), -1);
    EXPECT_EQ(QRCodeLookAhead(three, "EA", 1, v.data(), 3, 0, false), 'b');
    EXPECT_EQ(QRCodeLookAhead(three, "B", 1, v.data(), 3, 0, true), -1) << "bytes count once";
    EXPECT_EQ(QRCodeLookAhead(three, "B", 1, v.data(), 2, 0, true), -2);
}

// Each look-ahead length at each version group: a run of exactly K values
// switches (or keeps) the kind, a run of K - 1 does not.
TEST(AutoSegment, EveryLookAheadLengthAtEveryGroup) {
    struct Rule {
        const char* name;
        int lengths[3];
        std::string (*make)(int k);  // data with a run of k values
        std::string (*atK)(int k);   // layout with a run of k
        std::string (*belowK)(int k);
    };
    auto digits = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i) s += static_cast<char>('0' + (i + 1) % 10);
        return s;
    };
    // Static, so the lambdas below can use it without a capture; a lambda with a capture would not
    // convert to the plain function pointers in Rule.
    static std::string (*d)(int) = +digits;
    auto letters = [](int n) { return std::string(static_cast<size_t>(n), 'Q'); };
    static std::string (*l)(int) = +letters;
    // belowK also receives k, although its data has a run of k - 1. In the first rule that is k -
    // 1 letters and a digit, hence "B" and k. The alphanumeric rule leads with 8 letters, enough
    // to start in that mode in every version group.
    const Rule rules[] = {
        {"undecided letter EA",
         {6, 7, 8},
         [](int k) { return l(k) + "1"; },
         [](int k) { return "A" + std::to_string(k + 1); },
         [](int k) { return "B" + std::to_string(k); }},
        {"undecided digit, first N",
         {4, 4, 5},
         [](int k) { return d(k) + "a"; },
         [](int k) { return "N" + std::to_string(k) + " B1"; },
         [](int k) { return "B" + std::to_string(k); }},
        {"undecided digit, second N",
         {6, 7, 8},
         [](int k) { return d(k) + "Q"; },
         [](int k) { return "N" + std::to_string(k) + " A1"; },
         [](int k) { return "A" + std::to_string(k); }},
        {"alnum to numeric N",
         {13, 15, 17},
         [](int k) { return l(8) + d(k); },
         [](int k) { return "A8 N" + std::to_string(k); },
         [](int k) { return "A" + std::to_string(8 + k - 1); }},
        {"byte to numeric N",
         {6, 8, 9},
         [](int k) { return "a" + d(k); },
         [](int k) { return "B1 N" + std::to_string(k); },
         [](int k) { return "B" + std::to_string(k); }},
        {"byte to alnum EA",
         {11, 15, 16},
         [](int k) { return "a" + l(k); },
         [](int k) { return "B1 A" + std::to_string(k); },
         [](int k) { return "B" + std::to_string(k); }},
    };
    for (const Rule& rule : rules) {
        // Both edges of each version group.
        for (int version : {1, 8, 9, 26, 27, 40}) {
            const int k = rule.lengths[version < 9 ? 0 : version > 26 ? 2 : 1];
            const std::string at = rule.make(k);
            const std::string below = rule.make(k - 1);
            EXPECT_EQ(Segment(ValuesOf(at), version).layout, rule.atK(k))
                << rule.name << ", version " << version << ", run of " << k;
            EXPECT_EQ(Segment(ValuesOf(below), version).layout, rule.belowK(k))
                << rule.name << ", version " << version << ", run of " << k - 1;
        }
    }
}

TEST(AutoSegment, KanjiValuesAreJudgedOneByOne) {
    Segmented s = Segment({0x935F, 0xE4AA, 'a', 0x935F}, 1);
    EXPECT_EQ(s.layout, "K2 B1 K1");
    // The literal is split because a hex escape takes in every hex digit that follows, and the 'a'
    // would join \xAA.
    EXPECT_EQ(s.data,
              "\x93\x5F\xE4\xAA"
              "a\x93\x5F");
}

TEST(AutoSegment, LabelArrayAllocationFailureWritesNothing) {
    auto bits = NewBitString();
    const std::vector<int> v = ValuesOf("HELLO");
    // Armed only after the input and output exist, so just the encoder runs under it. It is set
    // back to 0 so that later tests do not inherit it.
    SetAllocationFailureCountdown(1);
    EXPECT_FALSE(QRCodeEncodeAuto(v.data(), 5, 1, false, bits.get()));
    SetAllocationFailureCountdown(0);
    EXPECT_EQ(bits->nLength, 0);
}

// -1 means the needed length was reached, -2 that the data ended first, and anything else is the
// value that broke the run. The E classes leave out the narrower kind: "EA" stops at a digit that
// "A" accepts, and "EB" stops at alphanumerics.
TEST(LookAhead, ResultsAndClasses) {
    const LookAheadLengths three = {3, 3, 3};
    struct Row {
        const char* name;
        const char* cls;
        std::vector<int> values;
        int start;
        int expected;
    } rows[] = {
        {"N all continue", "N", ValuesOf("1234"), 0, -1},
        {"N data ends", "N", ValuesOf("12"), 0, -2},
        {"N start at end", "N", ValuesOf("12"), 2, -2},
        {"N stops at letter", "N", ValuesOf("1A2"), 0, 'A'},
        {"N from start", "N", ValuesOf("ab12x"), 2, 'x'},
        {"EA stops at digit", "EA", ValuesOf("AB1"), 0, '1'},
        {"EA stops at lower", "EA", ValuesOf("AbC"), 0, 'b'},
        {"A takes digits", "A", ValuesOf("A1B"), 0, -1},
        {"A stops at lower", "A", ValuesOf("1a"), 0, 'a'},
        {"B takes all bytes", "B", {0, 255, 'A'}, 0, -1},
        {"B stops above 255", "B", {1, 0x935F}, 0, 0x935F},
        {"EB stops at alnum", "EB", ValuesOf("ab1"), 0, '1'},
        {"K continues", "K", {0x935F, 0xE4AA, 0x8140}, 0, -1},
        {"K stops at 0x8200", "K", {0x935F, 0x8200}, 0, 0x8200},
    };
    for (const Row& r : rows)
        EXPECT_EQ(QRCodeLookAhead(three, r.cls, 1, r.values.data(),
                                  static_cast<int>(r.values.size()), r.start),
                  r.expected)
            << r.name;

    // The length follows the version: below 9, 9 to 26, above 26.
    const LookAheadLengths grow = {2, 3, 4};
    const std::vector<int> v = ValuesOf("123x");
    EXPECT_EQ(QRCodeLookAhead(grow, "N", 8, v.data(), 4, 0), -1);
    EXPECT_EQ(QRCodeLookAhead(grow, "N", 9, v.data(), 4, 0), -1);
    EXPECT_EQ(QRCodeLookAhead(grow, "N", 26, v.data(), 4, 0), -1);
    EXPECT_EQ(QRCodeLookAhead(grow, "N", 27, v.data(), 4, 0), 'x');
    // Above, version 9 would give -1 with a length of 2 or of 3. Here 3 would still give -1, so
    // 'x' shows that the second length is used.
    const LookAheadLengths bigger = {3, 4, 4};
    EXPECT_EQ(QRCodeLookAhead(bigger, "N", 9, v.data(), 4, 0), 'x');
    // A length of 0 is met before any value is examined, even with start on the 'x'.
    const LookAheadLengths none = {0, 0, 0};
    EXPECT_EQ(QRCodeLookAhead(none, "N", 1, v.data(), 4, 3), -1);
}

TEST(RunLength, StopsAtOtherKindAndAtTheEnd) {
    // The call passes no length, so the leading 5 is what tells it how many labels follow.
    // Position i has its label at labels[i + 1]: start 0 finds 1, 1 and then 2, a run of 2. Start
    // 5 is already past the end and gives 0.
    const int labels[] = {5, 1, 1, 2, 2, 2};
    EXPECT_EQ(QRCodeRunLength(0, labels, 1), 2);
    EXPECT_EQ(QRCodeRunLength(2, labels, 2), 3);
    EXPECT_EQ(QRCodeRunLength(1, labels, 1), 1);
    EXPECT_EQ(QRCodeRunLength(2, labels, 1), 0);
    EXPECT_EQ(QRCodeRunLength(5, labels, 2), 0);
}

}  // namespace
