#include "base/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

struct Utf8Case {
    const char* name;
    std::vector<unsigned char> bytes;
    int length;          // of the sequence at byte 0; 0: not well-formed
    uint32_t codePoint;  // when length > 0
};

// The boundaries of every sequence length, and each way a sequence can be
// malformed: a bad lead byte, an overlong form, a surrogate, a code point
// past U+10FFFF, a bad or missing continuation byte.
const Utf8Case kCases[] = {
    {"nul", {0x00}, 1, 0x00},
    {"last ASCII", {0x7F}, 1, 0x7F},
    {"first two-byte", {0xC2, 0x80}, 2, 0x80},
    {"last two-byte", {0xDF, 0xBF}, 2, 0x7FF},
    {"first three-byte", {0xE0, 0xA0, 0x80}, 3, 0x800},
    {"last before surrogates", {0xED, 0x9F, 0xBF}, 3, 0xD7FF},
    {"first after surrogates", {0xEE, 0x80, 0x80}, 3, 0xE000},
    {"last three-byte", {0xEF, 0xBF, 0xBF}, 3, 0xFFFF},
    {"first four-byte", {0xF0, 0x90, 0x80, 0x80}, 4, 0x10000},
    {"last code point", {0xF4, 0x8F, 0xBF, 0xBF}, 4, 0x10FFFF},
    {"lone continuation", {0x80}, 0, 0},
    {"overlong two-byte C0", {0xC0, 0x80}, 0, 0},
    {"overlong two-byte C1", {0xC1, 0xBF}, 0, 0},
    {"overlong three-byte", {0xE0, 0x9F, 0xBF}, 0, 0},
    {"overlong four-byte", {0xF0, 0x8F, 0xBF, 0xBF}, 0, 0},
    {"first surrogate", {0xED, 0xA0, 0x80}, 0, 0},
    {"last surrogate", {0xED, 0xBF, 0xBF}, 0, 0},
    {"past U+10FFFF", {0xF4, 0x90, 0x80, 0x80}, 0, 0},
    {"lead F5", {0xF5, 0x80, 0x80, 0x80}, 0, 0},
    {"lead FF", {0xFF}, 0, 0},
    {"ASCII for continuation", {0xC3, 0x41}, 0, 0},
    {"lead for continuation", {0xE3, 0x81, 0xC3}, 0, 0},
    {"third byte not continuation", {0xF0, 0x9F, 0x98, 0x41}, 0, 0},
};

TEST(Utf8SequenceAt, BoundariesAndMalformedSequences) {
    for (const Utf8Case& c : kCases) {
        uint32_t codePoint = 0xDEADu;
        const int n = qrsym::Utf8SequenceAt(c.bytes.data(), c.bytes.size(), 0, &codePoint);
        EXPECT_EQ(n, c.length) << c.name;
        if (c.length > 0) {
            EXPECT_EQ(codePoint, c.codePoint) << c.name;
        }
        // The same sequence inside text, after ASCII and before more.
        std::vector<unsigned char> text = {'a', 'b'};
        text.insert(text.end(), c.bytes.begin(), c.bytes.end());
        text.push_back('z');
        EXPECT_EQ(qrsym::Utf8SequenceAt(text.data(), text.size(), 2, &codePoint), c.length)
            << c.name << " inside text";
        EXPECT_EQ(qrsym::IsUtf8BeyondAscii(text.data(), text.size()), c.length > 1)
            << c.name << " inside text";
    }
}

// A sequence cut by the end of the data is not well-formed, even when the
// bytes that would complete it lie in memory just past the end.
TEST(Utf8SequenceAt, SequenceCutByTheEndOfTheData) {
    const unsigned char bytes[] = {'x', 0xF0, 0x9F, 0x98, 0x80};
    uint32_t codePoint = 0;
    ASSERT_EQ(qrsym::Utf8SequenceAt(bytes, 5, 1, &codePoint), 4);
    for (std::size_t length = 2; length < 5; ++length) {
        EXPECT_EQ(qrsym::Utf8SequenceAt(bytes, length, 1, &codePoint), 0) << length;
        EXPECT_FALSE(qrsym::IsUtf8BeyondAscii(bytes, length)) << length;
    }
}

TEST(IsUtf8BeyondAscii, NeedsABeyondAsciiSequenceAndNoMalformedOne) {
    const std::string ascii = "plain ASCII ~\x7F";
    EXPECT_FALSE(qrsym::IsUtf8BeyondAscii(reinterpret_cast<const unsigned char*>(ascii.data()),
                                          ascii.size()));
    EXPECT_FALSE(qrsym::IsUtf8BeyondAscii(nullptr, 0));
    const std::string mixed = "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80";
    const auto* m = reinterpret_cast<const unsigned char*>(mixed.data());
    EXPECT_TRUE(qrsym::IsUtf8BeyondAscii(m, mixed.size()));
    // One malformed byte anywhere, even after good sequences, spoils it.
    std::string spoilt = mixed + "\xE9";
    EXPECT_FALSE(qrsym::IsUtf8BeyondAscii(reinterpret_cast<const unsigned char*>(spoilt.data()),
                                          spoilt.size()));
}

}  // namespace
