// Structured Append sequences from qrsym_encode_sequence: each symbol reads
// with zxing-cpp as its index, the count and the whole message's parity;
// zxing-cpp's merge and zbar (all symbols side by side in one image) give
// back the message; no piece starts inside a character.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace {

// One split and what must come back. OptionsOf takes the settings from it, while the data and the
// symbol count go to Split separately.
struct SequenceCase {
    const char* name;
    std::string data;
    std::string message;  // the bytes read back; empty: the data
    int symbols;          // 0: fixed version, fewest symbols
    int version;          // the fixed version, or the search start
    int level = QRSYM_LEVEL_L;
    int mode = QRSYM_MODE_AUTO;
    int eci = QRSYM_ECI_NONE;
    bool tilde = false;
    int segmentation = QRSYM_SEGMENTATION_OPTIMAL;
};

qrsym_options OptionsOf(const SequenceCase& c) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.version = c.version;
    // A count of 0 asks for the fewest symbols, which needs a fixed version to fill. With a count
    // given, the version is only where the search for a common one starts.
    o.fixed_version = c.symbols == 0 ? 1 : 0;
    o.level = c.level;
    o.mode = c.mode;
    o.eci = c.eci;
    o.tilde = c.tilde ? 1 : 0;
    o.segmentation = c.segmentation;
    return o;
}

// Owns the symbols through SymbolPtr. The code starts at -1, so a result that was never filled in
// doesn't look like a real one.
struct Sequence {
    int code = -1;
    std::vector<qrsym_test::SymbolPtr> symbols;
    qrsym_error_details details{};
};

Sequence Split(const qrsym_options& o, const std::string& data, int symbols) {
    Sequence s;
    // Structured Append allows at most 16 symbols, so the array holds the longest sequence.
    qrsym_symbol* out[16];
    int count = -1;
    // The struct's size has to be in place before the call that fills the details.
    s.details.size = sizeof s.details;
    s.code = qrsym_encode_sequence(&o, data.data(), data.size(), symbols, out, &count, &s.details);
    // Ownership of each raw pointer passes to s here. With a count of 0, or the initial -1,
    // nothing is taken over; a failed call must have set it to 0.
    for (int k = 0; k < count; ++k) s.symbols.emplace_back(out[k]);
    if (s.code != QRSYM_OK) {
        EXPECT_EQ(count, 0);
    }
    return s;
}

// Byte offsets where a character starts: pairs of the Kanji ranges (no ECI),
// UTF-8 sequences (ECI 26), single bytes otherwise.
std::vector<bool> CharacterStarts(const std::string& bytes, bool utf8) {
    // One entry more than there are bytes: the end counts as a start, so an offset equal to the
    // size can be looked up too.
    std::vector<bool> starts(bytes.size() + 1, true);
    for (size_t i = 0; i < bytes.size(); ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if (utf8) {
            // Continuation bytes have the form 10xxxxxx. Of E2 82 AC only E2 is a start.
            starts[i] = (b & 0xC0) != 0x80;
        } else if (i + 1 < bytes.size()) {
            const int pair = b * 256 + static_cast<unsigned char>(bytes[i + 1]);
            const bool kanji = (pair & 0xFF) >= 0x40 && ((pair >= 0x8140 && pair <= 0x9FFC) ||
                                                         (pair >= 0xE040 && pair <= 0xEBBF));
            // Steps over the second byte so that it isn't tried as the first of another pair: 93
            // FA 96 7B gives starts at 0 and 2.
            if (kanji) starts[++i] = false;
        }
    }
    return starts;
}

// Splits, reads every symbol and the whole sequence; returns the split.
Sequence ExpectSequenceReadsBack(const SequenceCase& c) {
    SCOPED_TRACE(c.name);
    Sequence s = Split(OptionsOf(c), c.data, c.symbols);
    EXPECT_EQ(s.code, QRSYM_OK) << s.details.message;
    const std::string expected = c.message.empty() ? c.data : c.message;
    // The parity is the XOR of the message bytes after escapes are resolved, the same in each
    // symbol. For "AB" it is 0x41 ^ 0x42 = 3, which the reader reports as the text "3".
    int parity = 0;
    for (unsigned char b : expected) parity ^= b;
    const std::vector<bool> starts = CharacterStarts(expected, c.eci == 26);

    std::vector<qrsym_test::GrayImage> images;
    std::string joined;
    for (size_t k = 0; k < s.symbols.size(); ++k) {
        const qrsym_symbol* symbol = s.symbols[k].get();
        EXPECT_EQ(qrsym_symbol_version(symbol), qrsym_symbol_version(s.symbols[0].get()));
        images.push_back(qrsym_test::SymbolToImage(symbol, 3));
        const qrsym_test::Decoded d = qrsym_test::DecodeZxing(images.back());
        EXPECT_TRUE(d.ok) << "symbol " << k;
        // Indexes count from 0. A sequence of one symbol is held to the same three values, so it
        // must carry the header as well.
        EXPECT_EQ(d.sequenceIndex, static_cast<int>(k));
        EXPECT_EQ(d.sequenceSize, static_cast<int>(s.symbols.size()));
        EXPECT_EQ(d.sequenceId, std::to_string(parity));
        // Before the append, joined.size() is the offset at which this piece begins. The first
        // condition guards the lookup when an earlier symbol decoded to too many bytes; the
        // comparison of the whole text then reports that.
        EXPECT_TRUE(joined.size() > expected.size() || starts[joined.size()])
            << "symbol " << k << " starts inside a character at " << joined.size();
        joined += d.bytes;
    }
    EXPECT_EQ(joined, expected);
    if (s.symbols.size() > 1) {
        EXPECT_EQ(qrsym_test::DecodeZxingSequence(images).bytes, expected);
        EXPECT_EQ(qrsym_test::DecodeZbar(qrsym_test::SideBySide(images)).bytes, expected);
    }
    return s;
}

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int k = 0; k < n; ++k) out += s;
    return out;
}

TEST(SequenceRoundTrip, SplitsReadBackWhole) {
    const std::string url = Repeat("https://example.com/item/12345?lot=AB-7781&q=", 6);
    // Shift JIS pairs with ASCII between them, so that pairs fall at odd
    // offsets too.
    const std::string kanji = Repeat(
        "\x93\xFA\x96\x7B"
        "A\x8C\xEA"
        "12",
        30);
    const std::string utf8 = Repeat(
        "caf\xC3\xA9 \xE2\x82\xAC"
        "5 \xF0\x9F\x98\x80 ",
        20);
    // Cases with 0 symbols fix the version and leave the count open; the others give a count and
    // start the search at version 1. In the tilde case ~~ stands for one tilde, ~d065 for byte 65,
    // which is A, and ~e000026 adds no bytes, so A~~B~d065~e000026 reads back as A~BA. Its message
    // is therefore written out, where the other cases compare with the data itself.
    const SequenceCase cases[] = {
        {"URL text, version 3, fewest symbols", url, "", 0, 3},
        {"URL text in four symbols", url, "", 4, 1},
        {"URL text in four symbols, look-ahead rules", url, "", 4, 1, QRSYM_LEVEL_M,
         QRSYM_MODE_AUTO, QRSYM_ECI_NONE, false, QRSYM_SEGMENTATION_CLASSIC},
        {"Kanji pairs, version 2", kanji, "", 0, 2},
        {"fixed Kanji mode in five symbols", Repeat("\x93\xFA\x96\x7B", 40), "", 5, 1,
         QRSYM_LEVEL_L, QRSYM_MODE_KANJI},
        {"UTF-8 under ECI 26, version 2", utf8, "", 0, 2, QRSYM_LEVEL_L, QRSYM_MODE_AUTO, 26},
        {"UTF-8 with automatic ECI, version 3", utf8, "", 0, 3, QRSYM_LEVEL_Q, QRSYM_MODE_AUTO,
         QRSYM_ECI_AUTO},
        {"tilde escapes",
         Repeat("A~~B~d065~e000026\xC3\xA9"
                "123456789",
                12),
         Repeat("A~BA\xC3\xA9"
                "123456789",
                12),
         3, 1, QRSYM_LEVEL_Q, QRSYM_MODE_AUTO, QRSYM_ECI_NONE, true},
        {"one symbol", "HELLO", "", 1, 1},
    };
    for (const SequenceCase& c : cases) {
        const Sequence s = ExpectSequenceReadsBack(c);
        if (c.symbols > 0) {
            EXPECT_EQ(static_cast<int>(s.symbols.size()), c.symbols) << c.name;
        }
    }
}

// The smallest common version for a count and the fewest symbols for a
// version agree; what cannot be split fails with its reason.
TEST(SequenceRoundTrip, CountsVersionsAndLimits) {
    const std::string text = Repeat("ABCDEFGHIJ0123456789abcdefghij", 20);
    // Five symbols lead to the smallest version they can share. Fixing that version must lead back
    // to five, and one version lower must need more than five or fail.
    const Sequence five = ExpectSequenceReadsBack({"five symbols", text, "", 5, 1});
    ASSERT_EQ(five.symbols.size(), 5u);
    const int version = qrsym_symbol_version(five.symbols[0].get());
    const Sequence same = Split(OptionsOf({"at that version", text, "", 0, version}), text, 0);
    EXPECT_EQ(same.symbols.size(), 5u);
    const Sequence below = Split(OptionsOf({"one below", text, "", 0, version - 1}), text, 0);
    EXPECT_TRUE(below.code == QRSYM_ERR_TOO_LONG || below.symbols.size() > 5);

    // 600 characters are more than 16 symbols of version 1 can hold, so the limit on the sequence
    // is the reason, not a single symbol's size.
    const Sequence many = Split(OptionsOf({"version 1", text, "", 0, 1}), text, 0);
    EXPECT_EQ(many.code, QRSYM_ERR_TOO_LONG);
    EXPECT_EQ(many.details.reason, QRSYM_REASON_SEQUENCE_LIMIT);
    // Each symbol needs at least one character: two bytes can't fill three symbols, but they do
    // fill two.
    const Sequence shortData = Split(OptionsOf({"two bytes", "AB", "", 3, 1}), "AB", 3);
    EXPECT_EQ(shortData.code, QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(shortData.details.reason, QRSYM_REASON_SPLIT_SHORT);
    EXPECT_EQ(Split(OptionsOf({"two bytes", "AB", "", 2, 1}), "AB", 2).symbols.size(), 2u);

    // Each request here breaks one rule: a letter in numeric mode, then a Micro QR symbol, a kind
    // that has no Structured Append.
    qrsym_options o = OptionsOf({"numeric letters", "12A", "", 2, 1});
    o.mode = QRSYM_MODE_NUMERIC;
    EXPECT_EQ(Split(o, "12A", 2).code, QRSYM_ERR_MODE_DATA);
    o = OptionsOf({"micro", "12", "", 2, 1});
    o.kind = QRSYM_KIND_MICRO;
    EXPECT_EQ(Split(o, "12", 2).code, QRSYM_ERR_UNSUPPORTED);
    // One above the limit of 16, and above the size of the array in Split, so it has to be refused
    // before any symbol is stored.
    EXPECT_EQ(Split(OptionsOf({"17", "AB", "", 2, 1}), "AB", 17).code, QRSYM_ERR_ARGUMENT);
}

}  // namespace

// A sequence takes what 16 symbols of its version and level hold, beyond the
// 7100 bytes of one encode: 10,000 bytes in four version-40 symbols, 40,000
// in fourteen; past 16 symbols the details say how much of the message fits.
TEST(SequenceRoundTrip, LongMessagesBeyondOneEncode) {
    std::string bytes;
    for (int k = 0; k < 10000; ++k) bytes += static_cast<char>('a' + (k * 7) % 26);
    const Sequence four = ExpectSequenceReadsBack({"10000 bytes", bytes, "", 0, 40});
    EXPECT_EQ(four.symbols.size(), 4u);
    // A numeric run and a fixed mode fault far past the first 7100 bytes.
    const std::string digits(60000, '7');
    const Sequence numeric = Split(OptionsOf({"60000 digits", digits, "", 0, 40}), digits, 0);
    EXPECT_EQ(numeric.code, QRSYM_OK) << numeric.details.message;
    EXPECT_EQ(numeric.symbols.size(), 9u);
    qrsym_options fixed = OptionsOf({"numeric", digits, "", 0, 40});
    fixed.mode = QRSYM_MODE_NUMERIC;
    std::string spoiled = digits;
    spoiled[50000] = 'x';
    const Sequence fault = Split(fixed, spoiled, 0);
    EXPECT_EQ(fault.code, QRSYM_ERR_MODE_DATA);
    EXPECT_EQ(fault.details.offset, 50000);

    std::string huge;
    for (int k = 0; k < 50000; ++k) huge += static_cast<char>('a' + (k * 7) % 26);
    const Sequence tooMany = Split(OptionsOf({"50000 bytes", huge, "", 0, 40}), huge, 0);
    EXPECT_EQ(tooMany.code, QRSYM_ERR_TOO_LONG);
    EXPECT_EQ(tooMany.details.reason, QRSYM_REASON_SEQUENCE_LIMIT);
    EXPECT_EQ(tooMany.details.given, 50000);
    EXPECT_EQ(tooMany.details.capacity, 16 * 2951);  // the header takes 20 bits a symbol
    EXPECT_STREQ(tooMany.details.message,
                 "data too long for 16 symbols of QR Code version 40 at level L: 50000 bytes "
                 "given, the first 47216 fit");
}
