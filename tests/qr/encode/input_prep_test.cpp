/*
 * Tests the steps that prepare data before segmentation: expanding "~" escapes and turning bytes
 * into integer values. Expand runs QRCodeExpandTilde on a cleared request, copies out the text and
 * the ECI marks, and then releases the marks, so the rows compare plain strings and vectors. The
 * value arrays are called directly and freed by each test. A failing allocation is set by
 * countdown and switched off again right after the call under test.
 */
#include "qr/encode/input_prep.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/allocation.h"

namespace {

using namespace qrsym;

struct Expanded {
    bool ok = false;
    std::string text;
    std::vector<int> marks;  // entries 0 .. text length
};

Expanded Expand(const std::string& data) {
    QrRequest request;
    std::memset(&request, 0, sizeof request);
    // Goes in as the input length and comes back as the length of the expanded text.
    int length = static_cast<int>(data.size());
    const unsigned char* out =
        QRCodeExpandTilde(&request, reinterpret_cast<const unsigned char*>(data.data()), &length);
    Expanded e;
    if (out == nullptr) {
        EXPECT_EQ(request.pEciMarks, nullptr);
        return e;
    }
    e.ok = true;
    // The length is passed because the text may hold zero bytes, as "~d000" produces.
    e.text.assign(reinterpret_cast<const char*>(out), static_cast<size_t>(length));
    EXPECT_NE(request.pEciMarks, nullptr);
    // One entry more than the text has bytes: an escape at the very end is marked at the position
    // after the last byte.
    for (int i = 0; i <= length; ++i) e.marks.push_back(request.pEciMarks[i]);
    QRCodeReleaseEciMarks(&request);
    EXPECT_EQ(request.pEciMarks, nullptr);
    return e;
}

TEST(ExpandTilde, EscapesAndMalformedSequences) {
    struct Row {
        // "~d" takes the next three characters as a number: 300 is cut to 255, -05 wraps to 0xFB
        // and letters give 0. With fewer than three left, only the "~" is dropped.
        std::string data;
        std::string expected;
    } rows[] = {
        {"A~~B", "A~B"},
        {"~~~", "~"},
        {"A~", "A"},
        {"~d065", "A"},
        {"~D300", "\xFF"},
        {"~d999", "\xFF"},
        {"~d-05", "\xFB"},
        {std::string("~dxyz"), std::string(1, '\0')},
        {"~d 7x", "\x07"},
        {"~d+12", "\x0C"},
        {"~d06", "d06"},
        {"~x", "x"},
        {"~ ", " "},
        {"~d000~~", std::string("\0~", 2)},
        {"AB~d066", "ABB"},
        {"~d0651", "A1"},
        {"~d~d065", std::string("\0"
                                "65",
                                3)},  // the second escape is consumed by the first
        {"", ""},
        // ECI escapes write no byte; malformed ones lose only the "~"
        {"a~e000026b", "ab"},
        {"~E999999", ""},
        {"~e00002", "e00002"},
        {"~e00002x", "e00002x"},
        {"~e 00002", "e 00002"},
        {"~e~e000003", "e"},
    };
    for (const Row& r : rows) {
        Expanded e = Expand(r.data);
        ASSERT_TRUE(e.ok) << r.data;
        EXPECT_EQ(e.text, r.expected) << "\"" << r.data << "\"";
    }
}

TEST(ExpandTilde, EciMarksStandAtTheirResultPositions) {
    struct Row {
        std::string data;
        std::string text;
        // The ECI number in effect from that position, or -1 for none. In "~e000003~e000026x" both
        // escapes stand at position 0 and the later one overwrites the first. In "~~e000003" the
        // doubled tilde is consumed first, so no escape remains.
        std::vector<int> marks;
    } rows[] = {
        {"a~e000026b", "ab", {-1, 26, -1}},
        {"~e000003abc", "abc", {3, -1, -1, -1}},
        {"ab~E999999", "ab", {-1, -1, 999999}},
        {"~e000003~e000026x", "x", {26, -1}},
        {"~~e000003", "~e000003", {-1, -1, -1, -1, -1, -1, -1, -1, -1}},
        {"~d065~e000020~d066", "AB", {-1, 20, -1}},
        {"x~e12345", "xe12345", {-1, -1, -1, -1, -1, -1, -1, -1}},
    };
    for (const Row& r : rows) {
        Expanded e = Expand(r.data);
        ASSERT_TRUE(e.ok) << r.data;
        EXPECT_EQ(e.text, r.text) << r.data;
        EXPECT_EQ(e.marks, r.marks) << r.data;
    }
}

TEST(ExpandTilde, BoundsAndAllocationFailure) {
    // The longest input accepted; each pair of tildes becomes one, which leaves 3550.
    const std::string full(7100, '~');
    Expanded e = Expand(full);
    ASSERT_TRUE(e.ok);
    EXPECT_EQ(e.text, std::string(3550, '~'));

    const std::string big(7100, 'x');
    EXPECT_EQ(Expand(big).text, big);
    // 7101 bytes are refused, one more than the limit.
    EXPECT_FALSE(Expand(big + "x").ok);

    SetAllocationFailureCountdown(1);
    EXPECT_FALSE(Expand("abc").ok);
    SetAllocationFailureCountdown(0);
}

// A short result after a longer one must not show the rest of the earlier text.
TEST(ExpandTilde, ResultDoesNotKeepEarlierContent) {
    EXPECT_EQ(Expand("abcdef").text, "abcdef");
    EXPECT_EQ(Expand("~d065").text, "A");
}

TEST(ValueArrays, BytesAreUnsigned) {
    // 0x80 and 0xFF would turn negative if read as signed characters.
    const unsigned char data[] = {0x00, 0x41, 0x80, 0xFF};
    int* v = QRCodeByteValues(data, 4);
    ASSERT_NE(v, nullptr);
    EXPECT_EQ(std::vector<int>(v, v + 4), (std::vector<int>{0, 0x41, 128, 255}));
    ReleaseBlock(v);

    SetAllocationFailureCountdown(1);
    EXPECT_EQ(QRCodeByteValues(data, 4), nullptr);
    SetAllocationFailureCountdown(0);
}

TEST(ValueArrays, KanjiPairs) {
    struct Row {
        std::vector<unsigned char> data;
        // The array has one entry per input byte, with zeros after the pairs. An odd last byte
        // becomes the high half of a value: 0x41 gives 0x4100.
        std::vector<int> values;
        int count;
    } rows[] = {
        {{0x93, 0x5F, 0xE4, 0xAA}, {0x935F, 0xE4AA, 0, 0}, 2},
        {{0x93, 0x5F, 0x41}, {0x935F, 0x4100, 0}, 2},
        {{0x41}, {0x4100}, 1},
        {{}, {}, 0},
    };
    for (const Row& r : rows) {
        // Twice in a row: the count starts afresh on every call.
        for (int pass = 0; pass < 2; ++pass) {
            const int length = static_cast<int>(r.data.size());
            // A start value that no correct call can leave behind, so a count that is not written
            // shows up.
            int count = -7;
            int* v = QRCodeKanjiValues(r.data.data(), length, &count);
            // Holds for length 0 too: empty input gives an array to release, not null.
            ASSERT_NE(v, nullptr);
            EXPECT_EQ(std::vector<int>(v, v + length), r.values) << "length " << length;
            EXPECT_EQ(count, r.count) << "length " << length;
            ReleaseBlock(v);
        }
    }
    int count = 0;
    SetAllocationFailureCountdown(1);
    const unsigned char two[] = {0x93, 0x5F};
    EXPECT_EQ(QRCodeKanjiValues(two, 2, &count), nullptr);
    SetAllocationFailureCountdown(0);
}

}  // namespace
