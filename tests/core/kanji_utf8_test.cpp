// UTF-8 into Shift JIS for Kanji mode: the table's look-up and the
// conversion's marks and counts, row by row.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/kanji_table.h"
#include "core/kanji_utf8.h"

namespace {

using qrsym::KanjiCodeOfCodePoint;

TEST(KanjiUtf8Core, CodesOfCodePoints) {
    struct Row {
        const char* name;
        uint32_t codePoint;
        int sjis;
    };
    // A code of 0 means that the character has none. The wave dash and its CP932 counterpart show
    // why some are left out: 0x8160 belongs to 0x301C alone, so 0xFF5E must give 0.
    const Row rows[] = {
        {"ideographic space, the first code", 0x3000, 0x8140},
        {"hiragana a", 0x3042, 0x82A0},
        {"kanji of the first level", 0x4E00, 0x88EA},
        {"the last kanji of the table's second level", 0x7199, 0xEAA4},
        {"wave dash as JIS X 0208 maps it", 0x301C, 0x8160},
        {"its CP932 reading stays out", 0xFF5E, 0},
        {"minus sign: readers disagree", 0x2212, 0},
        {"full-width reverse solidus: read as a backslash", 0xFF3C, 0},
        {"circled digit one (CP932 only)", 0x2460, 0},
        {"Greek small alpha", 0x03B1, 0x83BF},
        {"ASCII has no Kanji code", 'A', 0},
        {"half-width katakana are single bytes", 0xFF71, 0},
        {"beyond the basic plane", 0x1F600, 0},
        {"e acute", 0x00E9, 0},
    };
    for (const Row& r : rows) EXPECT_EQ(KanjiCodeOfCodePoint(r.codePoint), r.sjis) << r.name;
    // The stored table expands to kKanjiCodeCount characters, each with its
    // own code, every code in Kanji mode's ranges.
    std::vector<bool> seen(0x10000);
    int found = 0;
    for (uint32_t cp = 0; cp <= 0xFFFF; ++cp) {
        const int sjis = KanjiCodeOfCodePoint(cp);
        if (sjis == 0) continue;
        ++found;
        // The gap between the two ranges holds the lead values 0xA0 to 0xDF, where Shift JIS has
        // the single-byte katakana. The second byte is tested apart, since a plain range would let
        // through a value such as 0x8200.
        const bool inRange =
            (sjis >= 0x8140 && sjis <= 0x9FFC) || (sjis >= 0xE040 && sjis <= 0xEBBF);
        ASSERT_TRUE(inRange && (sjis & 0xFF) >= 0x40) << cp;
        ASSERT_FALSE(seen[sjis]) << cp << ": code " << sjis << " taken twice";
        seen[sjis] = true;
    }
    // Together with the check for codes taken twice, this count shows that the table expands
    // without a lost or an added character.
    EXPECT_EQ(found, qrsym::kKanjiCodeCount);
}

TEST(KanjiUtf8Core, ConversionMarksAndCounts) {
    struct Row {
        const char* name;
        std::string text;
        bool ok;
        std::string bytes;
        // One mark for each output byte, not for each input byte: the four UTF-8 bytes of the
        // "kana and ASCII" row become three bytes marked 0, 1, 2.
        std::string marks;  // '0' free, '1' first, '2' second
        // These count characters, not bytes. A character without a code keeps its UTF-8 bytes, so
        // the e acute gives two free bytes but adds one to other. Backslash and tilde count as
        // shifted, because single-byte Shift JIS may show them as a yen sign and an overline.
        int kanji, halfWidth, other, shifted;
    };
    const Row rows[] = {
        {"ASCII", "AB", true, "AB", "00", 0, 0, 0, 0},
        {"kana and ASCII", u8"aあ", true, "a\x82\xA0", "012", 1, 0, 0, 0},
        {"half-width katakana", u8"ｱ", true, "\xB1", "0", 0, 1, 0, 0},
        {"a character without a code", u8"é", true, u8"é", "00", 0, 0, 1, 0},
        {"backslash and tilde", "\\~", true, "\\~", "00", 0, 0, 0, 2},
        {"malformed UTF-8", "\xE3\x81", false, "", "", 0, 0, 0, 0},
        {"a surrogate", "\xED\xA0\x80", false, "", "", 0, 0, 0, 0},
    };
    for (const Row& r : rows) {
        std::vector<unsigned char> out(r.text.size() + 1);
        std::vector<uint8_t> marks(r.text.size() + 1);
        qrsym::KanjiConversion c{};
        const bool ok = qrsym::KanjiFromUtf8(reinterpret_cast<const unsigned char*>(r.text.data()),
                                             r.text.size(), out.data(), marks.data(), &c);
        ASSERT_EQ(ok, r.ok) << r.name;
        // The malformed rows end here: one is a three-byte sequence cut short, the other encodes
        // U+D800. Their output is not examined.
        if (!ok) continue;
        EXPECT_EQ(std::string(out.begin(), out.begin() + c.nLength), r.bytes) << r.name;
        std::string m;
        // Turns the mark values into digits, so that a mismatch prints as readable text.
        for (int k = 0; k < c.nLength; ++k) m += static_cast<char>('0' + marks[k]);
        EXPECT_EQ(m, r.marks) << r.name;
        EXPECT_EQ(c.nKanji, r.kanji) << r.name;
        EXPECT_EQ(c.nHalfWidth, r.halfWidth) << r.name;
        EXPECT_EQ(c.nOtherUtf8, r.other) << r.name;
        EXPECT_EQ(c.nShiftedAscii, r.shifted) << r.name;
    }
}

}  // namespace
