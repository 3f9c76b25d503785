// UTF-8 text in Kanji mode: symbols never larger than zint's for the same
// text and level, and zxing-cpp, zbar and the zxing-wasm reader all return
// the text given. A second test reads every character of the Kanji table
// back through all three readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "core/kanji_utf8.h"
#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/rmqr_reader.h"
#include "support/symbol_images.h"

namespace {

using namespace qrsym_test;

// Every character Kanji mode carries with its Shift JIS code, in code point
// order.
struct KanjiPair {
    unsigned unicode;
    int sjis;
};
const std::vector<KanjiPair>& KanjiPairs() {
    static const std::vector<KanjiPair> pairs = [] {
        std::vector<KanjiPair> v;
        for (unsigned cp = 0x80; cp <= 0xFFFF; ++cp)
            if (const int sjis = qrsym::KanjiCodeOfCodePoint(cp)) v.push_back({cp, sjis});
        return v;
    }();
    return pairs;
}

struct KanjiCase {
    const char* name;
    const char* text;
    bool utf8;  // stays UTF-8 (ECI 26 where it has a character beyond ASCII),
                // or becomes Shift JIS: no ECI and Kanji segments, or ECI 20
                // with pairs in byte segments where that is shorter
    // zint's options besides symbology and level. Half-width katakana are
    // single Shift JIS bytes, which readers take for Latin-1 in a byte
    // segment without ECI (zxing-cpp and zxing-wasm read zint's "ﾝ〜" so),
    // so qrsym writes ECI 20 for them: compared with zint's ECI 20 symbol.
    const char* zint = "";
};

// Fifteen characters of kanji and kana: version 2 in Kanji mode, 3 as UTF-8.
constexpr const char* kFifteen = u8"東京都渋谷区神宮前一丁目二番地";

const KanjiCase kCases[] = {
    {"Japanese only, fifteen characters", kFifteen, false},
    {"hiragana and katakana", u8"ひらがなとカタカナのまざったぶんしょう", false},
    {"mixed with ASCII", u8"Tokyo 東京 2024年 https://example.jp/予約?id=42", false},
    // Readers that take the symbol as Shift JIS return '\\' and '~' as a yen
    // sign and an overline: such text stays UTF-8.
    {"ASCII backslash and tilde beside Kanji", u8"C:\\パス\\~ファイル~", true},
    {"full-width forms", u8"ＡＢＣ１２３！？（）", false},
    {"Greek and Cyrillic", u8"αβγδ Привет мир", false},
    // Of the signs the Shift JIS tables map differently, the JIS X 0208 ones
    // convert; the CP932 ones and the minus sign (read differently by the
    // readers) stay UTF-8.
    {"JIS X 0208 signs", u8"波〜‖¢£¬", false},
    {"CP932 signs and the minus sign", u8"波～∥￠￡￢−", true},
    // Readers do not return Kanji segments mixed with UTF-8 under ECI 26.
    {"outside Shift JIS: accents and emoji", u8"東京タワー café ☕ 🗼 ですね", true},
    {"only characters outside Shift JIS", u8"café naïve 😀", true},
    {"half-width katakana", u8"ｶﾀｶﾅ ﾃｽﾄ", false, "--eci=20"},
    {"half-width katakana beside full-width", u8"ｶﾀｶﾅとカタカナ", false, "--eci=20"},
    {"one Kanji among ASCII", u8"Order 123 受 done", false},
    {"two words among ASCII", u8"Order 123 受付済み 発送準備中 done", false},
    {"ASCII only", "HELLO WORLD 123", true},
};

qrsym_options KanjiOptions(int level) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.level = level;
    o.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
    o.eci = QRSYM_ECI_AUTO;
    o.utf8_kanji = QRSYM_UTF8_KANJI_AUTO;
    return o;
}

// The designator of the symbol's ECI header, -1 without one.
int EciOf(const qrsym_symbol* s) {
    for (int k = 0; k < qrsym_symbol_segment_count(s); ++k) {
        qrsym_segment seg;
        if (qrsym_symbol_segment(s, k, &seg) == QRSYM_OK && seg.mode == QRSYM_MODE_ECI)
            return seg.count;
    }
    return -1;
}

bool HasKanjiSegment(const qrsym_symbol* s) {
    for (int k = 0; k < qrsym_symbol_segment_count(s); ++k) {
        qrsym_segment seg;
        if (qrsym_symbol_segment(s, k, &seg) == QRSYM_OK && seg.mode == QRSYM_MODE_KANJI)
            return true;
    }
    return false;
}

void WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return;
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
}

// Modules per side of zint's symbol for the text (zint reads UTF-8 and
// chooses its own modes), 0 when it made none.
int ZintSide(const std::string& text, int level, const std::string& extra) {
    const std::string path = TestTempPath("-zint.txt");
    {
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return 0;
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
    }
    const std::string command = std::string("'") + QRSYM_ZINT +
                                "' -b 58 --secure=" + std::to_string(level + 1) + " " + extra +
                                " --dump -i '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    int rows = 0;
    if (pipe != nullptr) {
        bool inLine = false;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            if (c == '\n') {
                rows += inLine ? 1 : 0;
                inLine = false;
            } else {
                inLine = true;
            }
        }
        if (pclose(pipe) != 0) rows = 0;
    }
    std::remove(path.c_str());
    return rows;
}

TEST(KanjiUtf8, NeverLargerThanZintAndEveryReaderReturnsTheText) {
    std::vector<RmqrInput> wasmInputs;
    std::vector<std::string> wasmNames;
    std::vector<std::string> wasmTexts;
    for (const KanjiCase& c : kCases) {
        for (int level = QRSYM_LEVEL_L; level <= QRSYM_LEVEL_H; ++level) {
            const std::string name = std::string(c.name) + " at level " + "LMQH"[level];
            int code = 0;
            SymbolPtr s = Encode(KanjiOptions(level), c.text, &code);
            ASSERT_TRUE(s) << name << ": code " << code;
            const int eci = EciOf(s.get());
            if (c.utf8) {
                const std::string t = c.text;
                const bool ascii = std::all_of(t.begin(), t.end(), [](char ch) {
                    return static_cast<unsigned char>(ch) < 0x80;
                });
                EXPECT_EQ(eci, ascii ? -1 : 26) << name;
            } else {
                EXPECT_TRUE(eci == -1 || eci == 20) << name << ": ECI " << eci;
            }
            const int zint = ZintSide(c.text, level, c.zint);
            ASSERT_GT(zint, 0) << name << ": zint made no symbol";
            EXPECT_LE(qrsym_symbol_width(s.get()), zint) << name;
            std::printf("%-48s qrsym %3d  zint %3d modules\n", name.c_str(),
                        qrsym_symbol_width(s.get()), zint);

            const GrayImage image = SymbolToImage(s.get());
            const Decoded z = DecodeZxing(image);
            EXPECT_TRUE(z.ok && z.text == c.text) << name << ": zxing-cpp read \"" << z.text << '"';
            const Decoded b = DecodeZbarText(image);
            EXPECT_TRUE(b.ok && b.text == c.text) << name << ": zbar read \"" << b.text << '"';
            wasmInputs.push_back(RmqrInput{SymbolRows(s.get()), ""});
            wasmNames.push_back(name);
            wasmTexts.push_back(c.text);
        }
    }
    const std::vector<RmqrRead> reads = DecodeZxingWasm(wasmInputs, "QRCode");
    for (size_t k = 0; k < reads.size(); ++k)
        EXPECT_TRUE(reads[k].ok && reads[k].text == wasmTexts[k])
            << wasmNames[k] << ": zxing-wasm read \"" << reads[k].text << "\" (" << reads[k].reason
            << ")";
}

TEST(KanjiUtf8, FifteenCharactersFitVersionTwoWhereUtf8NeedsThree) {
    qrsym_options o = KanjiOptions(QRSYM_LEVEL_L);
    SymbolPtr kanji = Encode(o, kFifteen);
    o.utf8_kanji = QRSYM_UTF8_KANJI_NONE;
    SymbolPtr utf8 = Encode(o, kFifteen);
    ASSERT_TRUE(kanji && utf8);
    EXPECT_EQ(qrsym_symbol_version(kanji.get()), 2);
    EXPECT_EQ(qrsym_symbol_version(utf8.get()), 3);
    EXPECT_EQ(qrsym_symbol_data_bits(kanji.get()), 4 + 8 + 15 * 13);
    EXPECT_EQ(qrsym_symbol_capacity_bits(kanji.get()), 272);
}

// Without the option, with tilde escapes, a fixed mode or an ECI of its own,
// the data goes as it is.
TEST(KanjiUtf8, OnlyAutomaticModeOverPlainUtf8Converts) {
    struct Row {
        const char* name;
        void (*set)(qrsym_options*);
    };
    const Row rows[] = {
        {"option off", [](qrsym_options* o) { o->utf8_kanji = QRSYM_UTF8_KANJI_NONE; }},
        {"tilde escapes", [](qrsym_options* o) { o->tilde = 1; }},
        {"byte mode", [](qrsym_options* o) { o->mode = QRSYM_MODE_BYTE; }},
        {"ECI 26 given", [](qrsym_options* o) { o->eci = 26; }},
        {"Structured Append",
         [](qrsym_options* o) {
             o->sa_index = 1;
             o->sa_total = 1;
         }},
    };
    for (const Row& r : rows) {
        qrsym_options o = KanjiOptions(QRSYM_LEVEL_L);
        r.set(&o);
        SymbolPtr s = Encode(o, kFifteen);
        ASSERT_TRUE(s) << r.name;
        EXPECT_FALSE(HasKanjiSegment(s.get())) << r.name;
        EXPECT_EQ(qrsym_symbol_version(s.get()), 3) << r.name;
    }
}

// The code points of UTF-8 text.
std::vector<unsigned> CodePoints(const std::string& text) {
    std::vector<unsigned> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const int n = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        unsigned cp = n == 1 ? c : c & (0x7F >> n);
        for (int k = 1; k < n && i + k < text.size(); ++k)
            cp = cp << 6 | (static_cast<unsigned char>(text[i + k]) & 0x3F);
        out.push_back(cp);
        i += static_cast<size_t>(n);
    }
    return out;
}

// The characters of want that came back as others in got, " U+XXXX" each.
std::string Differences(const std::vector<unsigned>& want, const std::string& got) {
    const std::vector<unsigned> read = CodePoints(got);
    if (read.size() != want.size())
        return " (" + std::to_string(read.size()) + " characters read of " +
               std::to_string(want.size()) + ")";
    std::string diff;
    for (size_t k = 0; k < want.size(); ++k) {
        if (read[k] == want[k]) continue;
        char hex[40];
        std::snprintf(hex, sizeof hex, " U+%04X (read U+%04X)", want[k], read[k]);
        diff += hex;
    }
    return diff;
}

// Every character of the table, 120 to a symbol, read back by all three
// readers: a character a reader returns as another would make the table lie.
TEST(KanjiUtf8, EveryTableCharacterReadsBack) {
    auto utf8 = [](unsigned cp) {
        std::string s;
        if (cp < 0x800) {
            s += static_cast<char>(0xC0 | cp >> 6);
        } else {
            s += static_cast<char>(0xE0 | cp >> 12);
            s += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        s += static_cast<char>(0x80 | (cp & 0x3F));
        return s;
    };
    std::vector<std::string> texts;
    std::vector<std::vector<unsigned>> points;
    for (int i = 0; i < static_cast<int>(KanjiPairs().size()); i += 120) {
        std::string text;
        std::vector<unsigned> cps;
        for (int k = i; k < i + 120 && k < static_cast<int>(KanjiPairs().size()); ++k) {
            text += utf8(KanjiPairs()[k].unicode);
            cps.push_back(KanjiPairs()[k].unicode);
        }
        texts.push_back(text);
        points.push_back(cps);
    }
    std::vector<RmqrInput> inputs;
    for (size_t t = 0; t < texts.size(); ++t) {
        SymbolPtr s = Encode(KanjiOptions(QRSYM_LEVEL_L), texts[t]);
        ASSERT_TRUE(s) << "block " << t;
        qrsym_segment seg;
        ASSERT_EQ(qrsym_symbol_segment_count(s.get()), 1) << "block " << t;
        ASSERT_EQ(qrsym_symbol_segment(s.get(), 0, &seg), QRSYM_OK);
        EXPECT_EQ(seg.mode, QRSYM_MODE_KANJI) << "block " << t;
        const GrayImage image = SymbolToImage(s.get(), 3);
        const Decoded z = DecodeZxing(image);
        const Decoded b = DecodeZbarText(image);
        auto report = [&](const char* reader, const std::string& got) {
            if (got == texts[t]) return;
            ADD_FAILURE() << reader << " block " << t << " differs at"
                          << Differences(points[t], got);
        };
        EXPECT_TRUE(z.ok) << "zxing-cpp block " << t;
        EXPECT_TRUE(b.ok) << "zbar block " << t;
        report("zxing-cpp", z.text);
        report("zbar", b.text);
        inputs.push_back(RmqrInput{SymbolRows(s.get()), ""});
    }
    const std::vector<RmqrRead> reads = DecodeZxingWasm(inputs, "QRCode");
    for (size_t t = 0; t < reads.size(); ++t) {
        EXPECT_TRUE(reads[t].ok) << "zxing-wasm block " << t << ": " << reads[t].reason;
        if (reads[t].text != texts[t])
            ADD_FAILURE() << "zxing-wasm block " << t << " differs at"
                          << Differences(points[t], reads[t].text);
    }
}

}  // namespace

namespace {

// Kanji mode asked for with UTF-8 text: the text as Shift JIS when every
// character has a Kanji code, the data's own fault otherwise.
TEST(KanjiUtf8, KanjiModeTakesUtf8Text) {
    qrsym_options o = KanjiOptions(QRSYM_LEVEL_L);
    o.mode = QRSYM_MODE_KANJI;
    SymbolPtr s = Encode(o, kFifteen);
    ASSERT_TRUE(s);
    EXPECT_EQ(qrsym_symbol_version(s.get()), 2);
    const Decoded z = DecodeZxing(SymbolToImage(s.get()));
    EXPECT_EQ(z.text, kFifteen);
    int code = 0;
    EXPECT_FALSE(Encode(o, u8"東京 Tokyo", &code));
    EXPECT_EQ(code, QRSYM_ERR_MODE_DATA);
    o.utf8_kanji = QRSYM_UTF8_KANJI_NONE;
    EXPECT_FALSE(Encode(o, kFifteen, &code));
    EXPECT_EQ(code, QRSYM_ERR_MODE_DATA);
}

}  // namespace

namespace {

// Random mixes of kana, kanji, full-width and half-width forms, ASCII
// letters, digits and signs: zxing-cpp returns every text, and the symbol is
// never larger than the same text's without the conversion.
TEST(KanjiUtf8, RandomMixesReadBackAndNeverGrow) {
    const std::vector<std::string> pool = {
        u8"あ", u8"ン", u8"漢", u8"字", u8"東", u8"京", u8"ー", u8"。", u8"「", u8"」", u8"Ａ",
        u8"１", u8"ｱ",  u8"ﾝ",  u8"ﾞ",  u8"α",  u8"Ж",  u8"〜", u8"¢",  "A",    "z",    "0",
        "9",    " ",    "%",    ":",    "/",    "-",    ".",    "@",    "\n"};
    std::mt19937 rng(2024);
    for (int round = 0; round < 300; ++round) {
        std::string text;
        const int n = 1 + static_cast<int>(rng() % 60);
        for (int k = 0; k < n; ++k) text += pool[rng() % pool.size()];
        const int level = static_cast<int>(rng() % 4);
        qrsym_options o = KanjiOptions(level);
        SymbolPtr s = Encode(o, text);
        o.utf8_kanji = QRSYM_UTF8_KANJI_NONE;
        SymbolPtr plain = Encode(o, text);
        ASSERT_TRUE(s && plain) << round;
        EXPECT_LE(qrsym_symbol_data_bits(s.get()), qrsym_symbol_data_bits(plain.get())) << round;
        EXPECT_LE(qrsym_symbol_version(s.get()), qrsym_symbol_version(plain.get())) << round;
        const Decoded z = DecodeZxing(SymbolToImage(s.get(), 3));
        EXPECT_TRUE(z.ok && z.text == text)
            << "round " << round << ": \"" << text << "\" read \"" << z.text << '"';
    }
}

}  // namespace

namespace {

// Shift JIS pairs in byte segments without ECI, as the shortest stream puts
// a lone character among ASCII. Readers guess the character set of such a
// segment: every character whose first byte is 0x81..0x9F reads back alone
// among ASCII through all three readers and may go there; of those with
// 0xE0..0xEA, most come back as two Latin-1 letters, so they go to Kanji
// mode (or under ECI 20).
TEST(KanjiUtf8, ByteSegmentsWithoutEciHoldOnlyPairsReadersRecognise) {
    std::vector<std::string> texts;
    std::vector<RmqrInput> inputs;
    int lowLeads = 0;
    for (int i = 0; i < static_cast<int>(KanjiPairs().size()); ++i) {
        const unsigned cp = KanjiPairs()[i].unicode;
        std::string text = "Order 12 ";
        if (cp < 0x800) {
            text += static_cast<char>(0xC0 | cp >> 6);
        } else {
            text += static_cast<char>(0xE0 | cp >> 12);
            text += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        }
        text += static_cast<char>(0x80 | (cp & 0x3F));
        text += 'a';
        SymbolPtr s = Encode(KanjiOptions(QRSYM_LEVEL_L), text);
        ASSERT_TRUE(s) << i;
        const bool lowLead = KanjiPairs()[i].sjis <= 0x9FFC;
        if (!lowLead) {
            // In Kanji mode without ECI, or under ECI 20.
            EXPECT_TRUE(HasKanjiSegment(s.get()) || EciOf(s.get()) == 20) << text;
            continue;
        }
        ++lowLeads;
        ASSERT_EQ(EciOf(s.get()), -1) << text;
        ASSERT_FALSE(HasKanjiSegment(s.get())) << text << ": the pair in the byte segment";
        const GrayImage image = SymbolToImage(s.get(), 3);
        EXPECT_EQ(DecodeZxing(image).text, text) << "zxing-cpp";
        EXPECT_EQ(DecodeZbarText(image).text, text) << "zbar";
        texts.push_back(text);
        inputs.push_back(RmqrInput{SymbolRows(s.get()), ""});
    }
    EXPECT_EQ(lowLeads, 4897);
    const std::vector<RmqrRead> reads = DecodeZxingWasm(inputs, "QRCode");
    for (size_t t = 0; t < reads.size(); ++t) EXPECT_EQ(reads[t].text, texts[t]) << "zxing-wasm";
}

}  // namespace

namespace {

// Modules (width times height) of zint's symbol of a symbology (97 Micro
// QR, 145 rMQR), from its dump: one line of hexadecimal digits a row, four
// modules a digit.
int ZintArea(const std::string& text, int symbology, int level) {
    const std::string path = TestTempPath("-zint-area.txt");
    WriteText(path, text);
    const std::string command =
        std::string("'") + QRSYM_ZINT + "' -b " + std::to_string(symbology) +
        " --secure=" + std::to_string(level + 1) + " --dump -i '" + path + "' 2>/dev/null";
    FILE* pipe = popen(command.c_str(), "r");
    int rows = 0;
    int digits = 0;
    if (pipe != nullptr) {
        int column = 0;
        for (int c; (c = std::fgetc(pipe)) != EOF;) {
            if (c == '\n') {
                if (column > 0) ++rows;
                digits = std::max(digits, column);
                column = 0;
            } else if (std::isxdigit(c)) {
                ++column;
            }
        }
        if (pclose(pipe) != 0) rows = 0;
    }
    std::remove(path.c_str());
    if (symbology == 97) return rows * rows;
    for (int width : {27, 43, 59, 77, 99, 139})
        if ((width + 3) / 4 == digits && qrsym_rmqr_version(rows, width) != 0) return rows * width;
    return 0;
}

// Micro QR (no ECI) and rMQR take UTF-8 text as Shift JIS too: never larger
// than zint's symbol, read back by zxing-cpp (Micro QR) and the zxing-wasm
// reader.
TEST(KanjiUtf8, MicroQrAndRmqr) {
    struct Row {
        const char* name;
        int kind;
        int level;
        const char* text;
    };
    const Row rows[] = {
        {"Micro QR kanji", QRSYM_KIND_MICRO, QRSYM_LEVEL_L, u8"東京タワー"},
        {"Micro QR kana and digits", QRSYM_KIND_MICRO, QRSYM_LEVEL_M, u8"カナ12"},
        {"Micro QR a level-2 kanji among ASCII", QRSYM_KIND_MICRO, QRSYM_LEVEL_L, u8"A槇B"},
        {"rMQR Japanese", QRSYM_KIND_RMQR, QRSYM_LEVEL_M, kFifteen},
        {"rMQR mixed with ASCII", QRSYM_KIND_RMQR, QRSYM_LEVEL_H, u8"LOT 42 東京"},
        {"rMQR half-width katakana", QRSYM_KIND_RMQR, QRSYM_LEVEL_M, u8"ｶﾀｶﾅとカタカナ"},
    };
    std::vector<RmqrInput> micro, rmqr;
    std::vector<std::string> microText, rmqrText;
    for (const Row& r : rows) {
        qrsym_options o = KanjiOptions(r.level);
        o.kind = r.kind;
        SymbolPtr s = Encode(o, r.text);
        ASSERT_TRUE(s) << r.name;
        o.utf8_kanji = QRSYM_UTF8_KANJI_NONE;
        SymbolPtr plain = Encode(o, r.text);
        const int area = qrsym_symbol_width(s.get()) * qrsym_symbol_height(s.get());
        if (plain) {
            EXPECT_LE(area, qrsym_symbol_width(plain.get()) * qrsym_symbol_height(plain.get()))
                << r.name;
        }
        const int zint = ZintArea(r.text, r.kind == QRSYM_KIND_MICRO ? 97 : 145, r.level);
        ASSERT_GT(zint, 0) << r.name;
        EXPECT_LE(area, zint) << r.name;
        std::printf("%-40s qrsym %4d  zint %4d modules\n", r.name, area, zint);
        if (r.kind == QRSYM_KIND_MICRO) {
            const Decoded z = DecodeZxing(SymbolToImage(s.get(), 4, 2), true);
            EXPECT_EQ(z.text, r.text) << r.name << ": zxing-cpp";
            micro.push_back(RmqrInput{SymbolRows(s.get()), ""});
            microText.push_back(r.text);
        } else {
            rmqr.push_back(RmqrInput{SymbolRows(s.get()), ""});
            rmqrText.push_back(r.text);
        }
    }
    const std::vector<RmqrRead> m = DecodeZxingWasm(micro, "MicroQRCode");
    for (size_t k = 0; k < m.size(); ++k) EXPECT_EQ(m[k].text, microText[k]) << "zxing-wasm";
    const std::vector<RmqrRead> q = DecodeZxingWasmRmqr(rmqr);
    for (size_t k = 0; k < q.size(); ++k) EXPECT_EQ(q[k].text, rmqrText[k]) << "zxing-wasm";
}

}  // namespace
