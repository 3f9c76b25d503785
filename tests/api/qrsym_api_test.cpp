// The qrsym API: defaults, symbols that decode to their data, what the
// symbol says about itself, the options' ranges, and the failure details.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::Encode;
using qrsym_test::SymbolPtr;

// Starts from the library's own defaults, which also set the record's size field, so a test
// changes only the options it is about. Without the init call the other fields would be
// indeterminate and the record could be refused for a reason the test does not mean.
qrsym_options Defaults(int kind = QRSYM_KIND_QR) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = kind;
    return o;
}

// Joins n copies of s; zero or a negative n gives an empty string. It is needed beside
// std::string(n, c) because a Kanji character here is two bytes.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// One double-byte Shift JIS character, 0x93 0x5F. Repeat(kKanji, 5) is therefore 10 bytes of data
// but counts as 5 characters in segments and error details.
const std::string kKanji = "\x93\x5F";

TEST(QrsymApi, DefaultsAreStatedInTheHeader) {
    qrsym_options o;
    // The fill makes a field that the init call forgets stand out as 0x5A5A5A5A or similar.
    // Uninitialised stack memory could hold zeros by chance and pass most of the checks below.
    std::memset(&o, 0x5A, sizeof o);
    qrsym_options_init(&o);
    EXPECT_EQ(o.size, sizeof o);
    EXPECT_EQ(o.kind, QRSYM_KIND_QR);
    EXPECT_EQ(o.level, QRSYM_LEVEL_DEFAULT);
    EXPECT_EQ(o.version, 0);
    EXPECT_EQ(o.fixed_version, 0);
    EXPECT_EQ(o.mode, QRSYM_MODE_AUTO);
    EXPECT_EQ(o.segmentation, QRSYM_SEGMENTATION_CLASSIC);
    EXPECT_EQ(o.eci, QRSYM_ECI_NONE);
    EXPECT_EQ(o.fnc1, QRSYM_FNC1_NONE);
    EXPECT_EQ(o.sa_index, 0);
    EXPECT_EQ(o.sa_parity, QRSYM_SA_PARITY_OWN);
    EXPECT_EQ(o.tilde, 0);
    EXPECT_EQ(o.mask, QRSYM_MASK_AUTO);
    EXPECT_EQ(o.diagnostic, nullptr);
    EXPECT_EQ(o.gs1, QRSYM_GS1_NONE);
    EXPECT_EQ(o.gs1_check, 1);
    EXPECT_EQ(o.warning, nullptr);
}

// Symbols of both kinds decode to their data and report what they are.
TEST(QrsymApi, SymbolsDecodeAndDescribeThemselves) {
    // With fixed at 0, version is only the lowest one to try; with fixed at 1 it is the one to
    // use. The wanted side follows from the wanted version: 17 + 4 * version for QR Code (version
    // 7 gives 45, version 40 gives 177) and 9 + 2 * version for Micro QR (M1 gives 11, M4 gives
    // 17).
    struct Case {
        const char* name;
        int kind, level, version, fixed, mode;
        std::string data;
        int wantVersion, wantSide;
    } cases[] = {
        {"qr default", QRSYM_KIND_QR, 0, 0, 0, QRSYM_MODE_AUTO, "HELLO WORLD", 1, 21},
        {"qr level H", QRSYM_KIND_QR, 3, 0, 0, QRSYM_MODE_AUTO, "hello, world", 2, 25},
        {"qr lowest version", QRSYM_KIND_QR, 1, 7, 0, QRSYM_MODE_AUTO, "abc", 7, 45},
        {"qr fixed version 40", QRSYM_KIND_QR, 0, 40, 1, QRSYM_MODE_BYTE, std::string(2000, 'q'),
         40, 177},
        {"qr binary data", QRSYM_KIND_QR, 0, 0, 0, QRSYM_MODE_AUTO, std::string("a\0b\xff", 4), 1,
         21},
        {"qr Kanji", QRSYM_KIND_QR, 2, 0, 0, QRSYM_MODE_KANJI, Repeat(kKanji, 5), 1, 21},
        {"micro numeric", QRSYM_KIND_MICRO, 0, 0, 0, QRSYM_MODE_AUTO, "12345", 1, 11},
        {"micro alphanumeric M", QRSYM_KIND_MICRO, 1, 0, 0, QRSYM_MODE_AUTO, "AB-12", 2, 13},
        {"micro byte with zero", QRSYM_KIND_MICRO, 0, 0, 0, QRSYM_MODE_AUTO, std::string("a\0b", 3),
         3, 15},
        {"micro fixed M4 Q", QRSYM_KIND_MICRO, 2, 4, 1, QRSYM_MODE_AUTO, "123", 4, 17},
        {"micro lowest M3", QRSYM_KIND_MICRO, 0, 3, 0, QRSYM_MODE_AUTO, "1", 3, 15},
        {"micro Kanji", QRSYM_KIND_MICRO, 0, 0, 0, QRSYM_MODE_KANJI, Repeat(kKanji, 3), 3, 15},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(c.kind);
        o.level = c.level;
        o.version = c.version;
        o.fixed_version = c.fixed;
        o.mode = c.mode;
        // Starts at a value that is not QRSYM_OK, so a code that Encode never writes cannot pass
        // for success.
        int code = -1;
        SymbolPtr s = Encode(o, c.data, &code);
        ASSERT_EQ(code, QRSYM_OK) << c.name;
        ASSERT_NE(s, nullptr) << c.name;
        EXPECT_EQ(qrsym_symbol_kind(s.get()), c.kind) << c.name;
        EXPECT_EQ(qrsym_symbol_version(s.get()), c.wantVersion) << c.name;
        // The symbol must report exactly the level asked for, also where the data leave room in
        // the chosen version for a stronger one.
        EXPECT_EQ(qrsym_symbol_level(s.get()), c.level) << c.name;
        EXPECT_EQ(qrsym_symbol_width(s.get()), c.wantSide) << c.name;
        EXPECT_EQ(qrsym_symbol_height(s.get()), c.wantSide) << c.name;
        EXPECT_GE(qrsym_symbol_mask(s.get()), 0) << c.name;
        EXPECT_EQ(qrsym_symbol_module(s.get(), 0, 0), 1) << c.name << ": finder corner";
        // Coordinates outside the symbol read as light (0) instead of failing. The two calls test
        // one step beyond the left edge and, as indexes start at 0, y = wantSide as the first row
        // below the last.
        EXPECT_EQ(qrsym_symbol_module(s.get(), -1, 0), 0) << c.name;
        EXPECT_EQ(qrsym_symbol_module(s.get(), 0, c.wantSide), 0) << c.name;
        // An independent decoder closes the loop: the rendered modules must give back the exact
        // bytes, including the zero byte in the binary rows. The second argument tells it to read
        // a Micro QR symbol.
        auto d =
            qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get()), c.kind == QRSYM_KIND_MICRO);
        EXPECT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, c.data) << c.name;
        if (c.kind == QRSYM_KIND_QR) {
            // The level number indexes the letters, so 0 to 3 become L, M, Q and H; level 3 must
            // be decoded as "H".
            EXPECT_EQ(d.ecLevel, std::string(1, "LMQH"[c.level])) << c.name;
        }
    }
}

// The optimal segmentation through the API: smaller symbols than the
// look-ahead rules where they split badly, mixed Micro QR segments where one
// mode does not fit, and the segments it wrote listed.
TEST(QrsymApi, OptimalSegmentationMakesSmallerSymbols) {
    struct Case {
        const char* name;
        int kind, level;
        std::string data;
        int classicVersion;  // 0: classic fails
        int optimalVersion;
    } cases[] = {
        {"part label", QRSYM_KIND_QR, 1, "PN:86605-KIW SN:665580587452 QTY:763", 3, 2},
        {"letters then digits", QRSYM_KIND_QR, 0, "A1BCDEFGHIJKLMNOPQRSTUVWX", 2, 1},
        {"micro mixed", QRSYM_KIND_MICRO, 0, "abc123456789012", 4, 3},
    };
    for (const Case& c : cases) {
        // The first encode leaves segmentation at its default, which is the classic one. Only that
        // field changes before the second encode, so a difference in version comes from the
        // segmentation alone.
        qrsym_options o = Defaults(c.kind);
        o.level = c.level;
        int code = -1;
        SymbolPtr classic = Encode(o, c.data, &code);
        if (c.classicVersion == 0) {
            EXPECT_NE(code, QRSYM_OK) << c.name;
        } else {
            ASSERT_NE(classic, nullptr) << c.name;
            EXPECT_EQ(qrsym_symbol_version(classic.get()), c.classicVersion) << c.name;
        }
        o.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
        SymbolPtr optimal = Encode(o, c.data, &code);
        ASSERT_NE(optimal, nullptr) << c.name << ": code " << code;
        EXPECT_EQ(qrsym_symbol_version(optimal.get()), c.optimalVersion) << c.name;
        int characters = 0;
        for (int k = 0; k < qrsym_symbol_segment_count(optimal.get()); ++k) {
            qrsym_segment g;
            ASSERT_EQ(qrsym_symbol_segment(optimal.get(), k, &g), QRSYM_OK);
            // A Kanji segment counts characters of two bytes each, so its count is doubled to
            // compare the sum with the data's size in bytes. The sum works only because no ECI is
            // requested here: an ECI segment keeps its designator in count, which would be added
            // as if it were characters.
            characters += g.mode == QRSYM_MODE_KANJI ? 2 * g.count : g.count;
        }
        EXPECT_EQ(characters, static_cast<int>(c.data.size())) << c.name;
        auto d = qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(optimal.get()),
                                         c.kind == QRSYM_KIND_MICRO);
        EXPECT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, c.data) << c.name;
    }
}

// The segments as written: modes and character counts, ECI headers with
// their designator.
TEST(QrsymApi, SegmentsAreListed) {
    // A wanted segment is {mode, count}, where count holds the designator if the mode is
    // QRSYM_MODE_ECI. In the mixed row 12 + 13 + 1 + 5 gives the 31 bytes of the data, so each
    // space is accounted for. In the escape row "~e000020" becomes an ECI segment of its own, and
    // its eight bytes are in neither byte segment.
    struct Case {
        const char* name;
        int kind, mode, eci, tilde;
        std::string data;
        std::vector<qrsym_segment> want;
    } cases[] = {
        {"digits",
         QRSYM_KIND_QR,
         QRSYM_MODE_AUTO,
         QRSYM_ECI_NONE,
         0,
         "0123456789",
         {{QRSYM_MODE_NUMERIC, 10}}},
        {"letters then digits then bytes",
         QRSYM_KIND_QR,
         QRSYM_MODE_AUTO,
         QRSYM_ECI_NONE,
         0,
         "HELLO WORLD 1234567890123 hello",
         {{QRSYM_MODE_ALPHANUMERIC, 12},
          {QRSYM_MODE_NUMERIC, 13},
          {QRSYM_MODE_ALPHANUMERIC, 1},
          {QRSYM_MODE_BYTE, 5}}},
        {"ECI header",
         QRSYM_KIND_QR,
         QRSYM_MODE_BYTE,
         26,
         0,
         "abc",
         {{QRSYM_MODE_ECI, 26}, {QRSYM_MODE_BYTE, 3}}},
        {"ECI escape",
         QRSYM_KIND_QR,
         QRSYM_MODE_BYTE,
         QRSYM_ECI_NONE,
         1,
         "ab~e000020cd",
         {{QRSYM_MODE_BYTE, 2}, {QRSYM_MODE_ECI, 20}, {QRSYM_MODE_BYTE, 2}}},
        {"large ECI",
         QRSYM_KIND_QR,
         QRSYM_MODE_NUMERIC,
         811800,
         0,
         "1",
         {{QRSYM_MODE_ECI, 811800}, {QRSYM_MODE_NUMERIC, 1}}},
        {"Kanji",
         QRSYM_KIND_QR,
         QRSYM_MODE_KANJI,
         QRSYM_ECI_NONE,
         0,
         Repeat(kKanji, 4),
         {{QRSYM_MODE_KANJI, 4}}},
        {"micro",
         QRSYM_KIND_MICRO,
         QRSYM_MODE_AUTO,
         QRSYM_ECI_NONE,
         0,
         "ABC",
         {{QRSYM_MODE_ALPHANUMERIC, 3}}},
        {"micro Kanji",
         QRSYM_KIND_MICRO,
         QRSYM_MODE_KANJI,
         QRSYM_ECI_NONE,
         0,
         Repeat(kKanji, 2),
         {{QRSYM_MODE_KANJI, 2}}},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(c.kind);
        o.mode = c.mode;
        o.eci = c.eci;
        o.tilde = c.tilde;
        SymbolPtr s = Encode(o, c.data);
        ASSERT_NE(s, nullptr) << c.name;
        // The count is asserted before the loop, so that each index below is valid on both sides
        // and a surplus segment is not missed.
        ASSERT_EQ(qrsym_symbol_segment_count(s.get()), static_cast<int>(c.want.size())) << c.name;
        for (size_t i = 0; i < c.want.size(); ++i) {
            // Both fields start at -1, so a call that reports success without filling the record
            // is caught by the comparisons.
            qrsym_segment seg{-1, -1};
            ASSERT_EQ(qrsym_symbol_segment(s.get(), static_cast<int>(i), &seg), QRSYM_OK);
            EXPECT_EQ(seg.mode, c.want[i].mode) << c.name << " segment " << i;
            EXPECT_EQ(seg.count, c.want[i].count) << c.name << " segment " << i;
        }
        qrsym_segment seg;
        // The indexes just outside either end must be refused, not clamped to the nearest segment.
        // For the one-segment rows these are -1 and 1.
        EXPECT_EQ(qrsym_symbol_segment(s.get(), -1, &seg), QRSYM_ERR_ARGUMENT) << c.name;
        EXPECT_EQ(qrsym_symbol_segment(s.get(), static_cast<int>(c.want.size()), &seg),
                  QRSYM_ERR_ARGUMENT)
            << c.name;
    }
}

// Mask-score lines reach the callback one by one, and nothing reaches
// standard output, with or without a callback.
TEST(QrsymApi, DiagnosticsGoToTheCallbackOnly) {
    std::vector<std::string> lines;
    qrsym_options o = Defaults();
    // A lambda without captures converts to the plain function pointer the C interface takes, so
    // its state has to travel through the context pointer. push_back builds a std::string from the
    // line, which means the library's text need not outlive the call.
    o.diagnostic = [](void* context, const char* line) {
        static_cast<std::vector<std::string>*>(context)->push_back(line);
    };
    o.diagnostic_context = &lines;
    // The capture spans three encodes: one with a callback, one without, and one that fails. It is
    // closed before the assertions so that their own output is not mixed in.
    testing::internal::CaptureStdout();
    SymbolPtr s = Encode(o, "HELLO WORLD");
    SymbolPtr t = Encode(Defaults(), "HELLO WORLD");
    // This copy keeps the callback and its context, so it would add to the same vector. The 100
    // bytes cannot fit version 1, and the count of 8 lines checked further down shows that the
    // failed encode reported no mask scores.
    qrsym_options tooLong = o;
    tooLong.version = 1;
    tooLong.fixed_version = 1;
    SymbolPtr none = Encode(tooLong, std::string(100, 'x'));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(none, nullptr);

    // The fixed export prints the same scores, with a tab and a line end.
    WorkSpace ws;
    InitWorkSpace(&ws);
    // A freshly initialised workspace names no fixed version, so the export would fail unless
    // automatic version choice is switched on.
    ws.bAutoVersion = 1;
    std::strcpy(ws.szData, "HELLO WORLD");
    testing::internal::CaptureStdout();
    ASSERT_NE(QRCodeEncode2Bitmap(&ws), nullptr);
    const std::string printed = testing::internal::GetCapturedStdout();
    // The export keeps hold of the bitmap it returned, and this call deletes it; the test never
    // needs the handle itself.
    FreeWorkSpace();
    std::string joined;
    // The callback gets bare lines, so the tab and line end are put back before comparing with the
    // printed text. Comparing the joined string checks the order of the lines as well as their
    // content.
    for (const std::string& line : lines) joined += line + "\t\n";
    EXPECT_EQ(lines.size(), 8u);
    EXPECT_EQ(joined, printed);
}

TEST(QrsymApi, ForcedMaskIsApplied) {
    for (int kind : {QRSYM_KIND_QR, QRSYM_KIND_MICRO}) {
        // QR Code has eight mask patterns and Micro QR four, so the valid numbers are 0 to 7 and 0
        // to 3.
        const int masks = kind == QRSYM_KIND_QR ? 8 : 4;
        std::vector<std::vector<uint8_t>> seen;
        for (int mask = 0; mask < masks; ++mask) {
            qrsym_options o = Defaults(kind);
            o.mask = mask;
            SymbolPtr s = Encode(o, "12345");
            ASSERT_NE(s, nullptr) << kind << " mask " << mask;
            EXPECT_EQ(qrsym_symbol_mask(s.get()), mask);
            auto d = qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get()),
                                             kind == QRSYM_KIND_MICRO);
            EXPECT_EQ(d.bytes, "12345") << kind << " mask " << mask;
            // Each symbol is compared with those of all lower masks. If the option were reported
            // back but not applied, the modules would repeat and this would fail, although
            // decoding would still succeed.
            for (const auto& other : seen)
                EXPECT_NE(other, qrsym_test::SymbolModules(s.get())) << kind << " mask " << mask;
            seen.push_back(qrsym_test::SymbolModules(s.get()));
        }
        // The automatic choice is one of them.
        SymbolPtr automatic = Encode(Defaults(kind), "12345");
        // Masks were tried in rising order from 0, so the position in seen equals the mask number.
        // Equality with that entry also shows that forcing a mask changes nothing but the choice:
        // version, level and data placement stay the same.
        EXPECT_EQ(qrsym_test::SymbolModules(automatic.get()),
                  seen[static_cast<size_t>(qrsym_symbol_mask(automatic.get()))]);
    }
}

TEST(QrsymApi, AutomaticEciMarksUtf8Text) {
    // eci26 says whether the data must get an ECI 26 header. Plain ASCII is valid UTF-8 but needs
    // none. The last five rows are not valid UTF-8: 0xC0 0xAF spells "/" in two bytes instead of
    // one, 0xED 0xA0 0x80 would be U+D800, 0xF4 0x90 0x80 0x80 would be U+110000, and 0xE2 0x82
    // lacks its third byte. A check of lead and continuation bytes alone would let some of them
    // through.
    struct Case {
        const char* name;
        std::string data;
        bool eci26;
    } cases[] = {
        {"ASCII", "plain text", false},
        {"UTF-8", "gr\xC3\xBC\xC3\x9F dich \xE2\x82\xAC \xF0\x9F\x98\x80", true},
        {"Latin-1", "gr\xFC\xDF", false},
        {"overlong", "\xC0\xAF", false},
        {"surrogate", "\xED\xA0\x80", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", false},
        {"cut sequence", "ab\xE2\x82", false},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults();
        o.eci = QRSYM_ECI_AUTO;
        SymbolPtr s = Encode(o, c.data);
        ASSERT_NE(s, nullptr) << c.name;
        qrsym_segment first{};
        // The header has to be segment 0, because an ECI applies to the data that follow it.
        ASSERT_EQ(qrsym_symbol_segment(s.get(), 0, &first), QRSYM_OK) << c.name;
        EXPECT_EQ(first.mode == QRSYM_MODE_ECI && first.count == 26, c.eci26) << c.name;
        auto d = qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(s.get()));
        if (c.eci26) {
            EXPECT_EQ(d.bytes, c.data) << c.name;
        }
    }
    // Micro QR carries no ECI: automatic means none there.
    qrsym_options micro = Defaults(QRSYM_KIND_MICRO);
    // An explicit designator is refused for Micro QR with QRSYM_ERR_UNSUPPORTED, as the options
    // test shows with 3. The automatic setting must succeed even for text that would get a header
    // in QR Code.
    micro.eci = QRSYM_ECI_AUTO;
    EXPECT_NE(Encode(micro, "\xC3\xBC").get(), nullptr);
}

TEST(QrsymApi, StructuredAppendParityCanBeGiven) {
    qrsym_options o = Defaults();
    // The index counts from 1, so this is the second symbol of three. The decoder counts from 0
    // and therefore reports sequenceIndex 1 for it at the end of the test.
    o.sa_index = 2;
    o.sa_total = 3;
    SymbolPtr own = Encode(o, "ABC");
    // The parity is the XOR of the data bytes: 0x41 ^ 0x42 ^ 0x43 = 0x40. Giving that value by
    // hand must produce the same modules as QRSYM_SA_PARITY_OWN, which the first encode used.
    o.sa_parity = ('A' ^ 'B' ^ 'C');
    SymbolPtr same = Encode(o, "ABC");
    // Any byte other than 0x40 would do. It must change the modules, since the parity is written
    // in the symbol, yet leave the decoded data alone.
    o.sa_parity = 0x5A;
    SymbolPtr other = Encode(o, "ABC");
    ASSERT_TRUE(own && same && other);
    EXPECT_EQ(qrsym_test::SymbolModules(own.get()), qrsym_test::SymbolModules(same.get()));
    EXPECT_NE(qrsym_test::SymbolModules(own.get()), qrsym_test::SymbolModules(other.get()));
    auto d = qrsym_test::DecodeZxing(qrsym_test::SymbolToImage(other.get()));
    EXPECT_EQ(d.bytes, "ABC");
    EXPECT_EQ(d.sequenceIndex, 1);
    EXPECT_EQ(d.sequenceSize, 3);
}

// Every option out of its range, or one the kind cannot carry, is refused
// with the field at fault.
TEST(QrsymApi, OptionsOutOfRangeNameTheirField) {
    // Each setter puts one fault into otherwise default options. QRSYM_ERR_OPTION stands for a
    // value outside its range, and the ranges of version and mask depend on the kind: mask 4 is
    // valid for QR Code but out of range for Micro QR. QRSYM_ERR_UNSUPPORTED stands for a level or
    // feature that exists but that this kind cannot carry, such as level H in Micro QR.
    struct Case {
        const char* name;
        int kind;
        void (*set)(qrsym_options*);
        int code, field;
    } cases[] = {
        {"kind", QRSYM_KIND_QR, [](qrsym_options* o) { o->kind = 7; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_KIND},
        {"rMQR at an explicit level L", QRSYM_KIND_RMQR,
         [](qrsym_options* o) { o->level = QRSYM_LEVEL_L; }, QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_LEVEL},
        {"level", QRSYM_KIND_QR, [](qrsym_options* o) { o->level = 4; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_LEVEL},
        {"version 41", QRSYM_KIND_QR, [](qrsym_options* o) { o->version = 41; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_VERSION},
        {"fixed without version", QRSYM_KIND_QR, [](qrsym_options* o) { o->fixed_version = 1; },
         QRSYM_ERR_OPTION, QRSYM_FIELD_VERSION},
        {"micro version 5", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->version = 5; },
         QRSYM_ERR_OPTION, QRSYM_FIELD_VERSION},
        {"mode", QRSYM_KIND_QR, [](qrsym_options* o) { o->mode = 5; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_MODE},
        {"segmentation", QRSYM_KIND_QR, [](qrsym_options* o) { o->segmentation = 2; },
         QRSYM_ERR_OPTION, QRSYM_FIELD_SEGMENTATION},
        {"ECI", QRSYM_KIND_QR, [](qrsym_options* o) { o->eci = 1000000; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_ECI},
        {"FNC1", QRSYM_KIND_QR, [](qrsym_options* o) { o->fnc1 = 3; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_FNC1},
        {"indicator 100", QRSYM_KIND_QR,
         [](qrsym_options* o) {
             // The application indicator belongs to FNC1 in second position, so that is selected
             // first and the refusal must name the indicator, not fnc1.
             o->fnc1 = QRSYM_FNC1_SECOND;
             o->app_indicator = 100;
         },
         QRSYM_ERR_OPTION, QRSYM_FIELD_APP_INDICATOR},
        {"index above total", QRSYM_KIND_QR,
         [](qrsym_options* o) {
             // Only the relation between the two is wrong here: there can be no third symbol in a
             // set of two.
             o->sa_index = 3;
             o->sa_total = 2;
         },
         QRSYM_ERR_OPTION, QRSYM_FIELD_STRUCTURED_APPEND},
        {"parity 256", QRSYM_KIND_QR,
         [](qrsym_options* o) {
             // Parity is one byte, so 256 is the first value too large. Index and total are set as
             // well because parity is a part of the Structured Append header; all three share one
             // field code.
             o->sa_index = 1;
             o->sa_total = 1;
             o->sa_parity = 256;
         },
         QRSYM_ERR_OPTION, QRSYM_FIELD_STRUCTURED_APPEND},
        {"mask 8", QRSYM_KIND_QR, [](qrsym_options* o) { o->mask = 8; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_MASK},
        {"micro mask 4", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->mask = 4; }, QRSYM_ERR_OPTION,
         QRSYM_FIELD_MASK},
        {"micro level H", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->level = 3; },
         QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_LEVEL},
        {"micro ECI", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->eci = 3; }, QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_ECI},
        {"micro FNC1", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->fnc1 = 1; },
         QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_FNC1},
        {"micro Structured Append", QRSYM_KIND_MICRO,
         [](qrsym_options* o) {
             o->sa_index = 1;
             o->sa_total = 2;
         },
         QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_STRUCTURED_APPEND},
        {"micro tilde", QRSYM_KIND_MICRO, [](qrsym_options* o) { o->tilde = 1; },
         QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_TILDE},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(c.kind);
        c.set(&o);
        qrsym_error_details d;
        // The caller must set the size before the call, since it tells the library how much of the
        // record it may fill. The remaining fields are left unset and are read only after the
        // call.
        d.size = sizeof d;
        // The address of d serves merely as a pointer that is not null and is never followed. The
        // check after the call then proves that the encoder clears the output on refusal.
        qrsym_symbol* s = reinterpret_cast<qrsym_symbol*>(&d);  // must become null
        EXPECT_EQ(qrsym_encode_detailed(&o, "1", 1, &s, &d), c.code) << c.name;
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_EQ(d.code, c.code) << c.name;
        EXPECT_EQ(d.field, c.field) << c.name;
        EXPECT_NE(d.message[0], '\0') << c.name;
    }
}

TEST(QrsymApi, ArgumentsAndRecordSizes) {
    qrsym_options o = Defaults();
    qrsym_symbol* s = nullptr;
    // Each call leaves out one thing the encoder cannot do without. A null data pointer is refused
    // because the length is 1; with length 0 it is accepted further down.
    EXPECT_EQ(qrsym_encode(nullptr, "1", 1, &s), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_encode(&o, "1", 1, nullptr), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_encode(&o, nullptr, 1, &s), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(s, nullptr);
    // There is a least size: four bytes are refused outright, not treated as a very old record
    // whose fields are all defaults.
    o.size = 4;
    EXPECT_EQ(qrsym_encode(&o, "1", 1, &s), QRSYM_ERR_ARGUMENT);

    // No data is data too: an empty symbol of the smallest version.
    o = Defaults();
    ASSERT_EQ(qrsym_encode(&o, nullptr, 0, &s), QRSYM_OK);
    EXPECT_EQ(qrsym_symbol_version(s), 1);
    // This symbol came through the raw interface, so the test owns it and has to free it. Freeing
    // null on the next line must do nothing.
    qrsym_symbol_free(s);
    qrsym_symbol_free(nullptr);

    // A record of an older, shorter layout: the fields past its size keep
    // their defaults, whatever the bytes there hold.
    o = Defaults();
    // Level lies before mask in the record, so it is inside the shortened size and must take
    // effect, while 99 lies beyond it. Mask 99 would be refused if read, because 8 already is, so
    // success proves that the default was used.
    o.level = QRSYM_LEVEL_H;
    o.mask = 99;
    o.size = offsetof(qrsym_options, mask);
    SymbolPtr shortRecord = Encode(o, "ABC");
    ASSERT_NE(shortRecord, nullptr);
    EXPECT_EQ(qrsym_symbol_level(shortRecord.get()), QRSYM_LEVEL_H);
    // A field only partly inside the size is not read either.
    o.size = offsetof(qrsym_options, mask) + 2;
    // The mask field still holds 99, so the encode can succeed only if the half-covered field is
    // ignored as a whole.
    EXPECT_NE(Encode(o, "ABC"), nullptr);
    // A record that ends between the callback and its context takes neither:
    // the callback is never called with a context the host did not give.
    o = Defaults();
    int lines = 0;
    // The function follows its context without a check. Were it called with a null context in
    // place of the one cut off, the test would crash instead of merely miscounting.
    o.diagnostic = [](void* context, const char*) { ++*static_cast<int*>(context); };
    o.diagnostic_context = &lines;
    o.size = offsetof(qrsym_options, diagnostic_context);
    EXPECT_NE(Encode(o, "ABC"), nullptr);
    EXPECT_EQ(lines, 0);
    // The same record with its full size is the counter-check: the callback does work, so the zero
    // above came from the shortened size and not from a broken setup.
    o.size = sizeof o;
    EXPECT_NE(Encode(o, "ABC"), nullptr);
    EXPECT_EQ(lines, 8) << "the whole record: one line per mask";
    // A newer, longer record: the known fields are read.
    struct Longer {
        // The known layout comes first and the extra field after it, as in a record that has only
        // grown at its end. A size larger than the library's own must be accepted and the surplus
        // ignored.
        qrsym_options o;
        int32_t later;
    } longer;
    longer.o = Defaults();
    longer.o.size = sizeof longer;
    longer.o.level = QRSYM_LEVEL_Q;
    longer.later = 12345;
    SymbolPtr longRecord = Encode(longer.o, "ABC");
    ASSERT_NE(longRecord, nullptr);
    EXPECT_EQ(qrsym_symbol_level(longRecord.get()), QRSYM_LEVEL_Q);

    // Accessors take null.
    EXPECT_EQ(qrsym_symbol_width(nullptr), 0);
    EXPECT_EQ(qrsym_symbol_modules(nullptr), nullptr);
    EXPECT_EQ(qrsym_symbol_segment_count(nullptr), 0);
    // The loop goes one past QRSYM_ERR_IO, so a code without a meaning of its own must also give
    // text and not null. The comparison after it rules out one text for all codes.
    for (int code = QRSYM_OK; code <= QRSYM_ERR_IO + 1; ++code)
        EXPECT_NE(qrsym_error_message(code), nullptr);
    EXPECT_STRNE(qrsym_error_message(QRSYM_ERR_TOO_LONG), qrsym_error_message(QRSYM_ERR_IO));
}

// The details of data that does not fit: the symbol tried, the unit, what
// was given and the most that fits, and a sentence saying so.
TEST(QrsymApi, TooLongDetailsSayWhatFits) {
    // given and capacity are in the unit of the mode: 1000 Kanji characters are 2000 bytes but
    // count as 1000. Escapes are counted as typed, so "~e000026" and 15 letters make 8 + 15 = 23.
    // beforeEscapes is 1 whenever tilde is on, even if the data hold no escape, as in the second
    // Kanji row. A capacity of -2 marks a row whose value is not fixed here but checked by
    // encoding.
    struct Case {
        const char* name;
        int kind, level, version, fixed, mode, tilde;
        std::string data;
        int wantVersion, wantMode;
        long long given, capacity;
        int firstVersion, beforeEscapes;
        const char* message;
    } cases[] = {
        {"byte at H", QRSYM_KIND_QR, 3, 0, 0, QRSYM_MODE_BYTE, 0, std::string(3000, 'a'), 40,
         QRSYM_MODE_BYTE, 3000, 1273, 1, 0,
         "data too long for QR Code version 40 at level H in byte mode: 3000 bytes given, at "
         "most 1273 fit"},
        {"numeric", QRSYM_KIND_QR, 0, 0, 0, QRSYM_MODE_NUMERIC, 0, std::string(7100, '5'), 40,
         QRSYM_MODE_NUMERIC, 7100, 7089, 1, 0, "7100 digits given, at most 7089 fit"},
        {"automatic beyond the data limit", QRSYM_KIND_QR, 0, 0, 0, QRSYM_MODE_AUTO, 0,
         std::string(8000, 'a'), 40, QRSYM_MODE_AUTO, 8000, 2953, 1, 0,
         "in automatic mode: 8000 bytes given, at most 2953 fit"},
        {"automatic mixed", QRSYM_KIND_QR, 1, 0, 0, QRSYM_MODE_AUTO, 0, Repeat("12345678ab", 300),
         40, QRSYM_MODE_AUTO, 3000, -2, 1, 0, "3000 bytes given"},
        {"fixed version", QRSYM_KIND_QR, 0, 1, 1, QRSYM_MODE_BYTE, 0, std::string(18, 'b'), 1,
         QRSYM_MODE_BYTE, 18, 17, 1, 0,
         "data too long for QR Code version 1 at level L in byte mode: 18 bytes given, at most "
         "17 fit"},
        {"fixed version with a tilde escape", QRSYM_KIND_QR, 0, 1, 1, QRSYM_MODE_BYTE, 1,
         "~e000026" + std::string(15, 'b'), 1, QRSYM_MODE_BYTE, 23, 17, 1, 1,
         "23 bytes given, at most 17 fit (counted before tilde escapes)"},
        {"start version", QRSYM_KIND_QR, 2, 30, 0, QRSYM_MODE_ALPHANUMERIC, 0,
         std::string(4000, 'A'), 40, QRSYM_MODE_ALPHANUMERIC, 4000, 2420, 30, 0,
         "4000 characters given, at most 2420 fit"},
        {"Kanji at H", QRSYM_KIND_QR, 3, 0, 0, QRSYM_MODE_KANJI, 0, Repeat(kKanji, 1000), 40,
         QRSYM_MODE_KANJI, 1000, 784, 1, 0, "1000 Kanji characters given, at most 784 fit"},
        {"Kanji with escapes, fixed version", QRSYM_KIND_QR, 3, 1, 1, QRSYM_MODE_KANJI, 1,
         Repeat(kKanji, 12), 1, QRSYM_MODE_KANJI, 12, 4, 1, 1,
         "12 Kanji characters given, at most 4 fit (counted before tilde escapes)"},
        {"micro", QRSYM_KIND_MICRO, 0, 0, 0, QRSYM_MODE_AUTO, 0, std::string(36, '1'), 4,
         QRSYM_MODE_NUMERIC, 36, 35, 1, 0,
         "data too long for Micro QR M4 at level L in numeric mode: 36 digits given, at most 35 "
         "fit"},
        {"micro at Q", QRSYM_KIND_MICRO, 2, 0, 0, QRSYM_MODE_AUTO, 0, std::string(22, '1'), 4,
         QRSYM_MODE_NUMERIC, 22, 21, 2, 0, "22 digits given, at most 21 fit"},
        {"micro fixed M2", QRSYM_KIND_MICRO, 0, 2, 1, QRSYM_MODE_AUTO, 0, "12345678901", 2,
         QRSYM_MODE_NUMERIC, 11, 10, 2, 0, "Micro QR M2 at level L in numeric mode"},
        {"micro Kanji", QRSYM_KIND_MICRO, 1, 0, 0, QRSYM_MODE_KANJI, 0, Repeat(kKanji, 9), 4,
         QRSYM_MODE_KANJI, 9, 8, 2, 0, "9 Kanji characters given, at most 8 fit"},
        {"micro beyond the data limit", QRSYM_KIND_MICRO, 0, 0, 0, QRSYM_MODE_AUTO, 0,
         std::string(9000, 'a'), 4, QRSYM_MODE_BYTE, 9000, 15, 1, 0, "9000 bytes given"},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(c.kind);
        o.level = c.level;
        o.version = c.version;
        o.fixed_version = c.fixed;
        o.mode = c.mode;
        o.tilde = c.tilde;
        qrsym_error_details d;
        d.size = sizeof d;
        qrsym_symbol* s = nullptr;
        // Asserted, not merely expected, because the detail fields compared below are meaningful
        // only for this failure.
        ASSERT_EQ(qrsym_encode_detailed(&o, c.data.data(), c.data.size(), &s, &d),
                  QRSYM_ERR_TOO_LONG)
            << c.name;
        EXPECT_EQ(d.kind, c.kind) << c.name;
        EXPECT_EQ(d.level, c.level) << c.name;
        EXPECT_EQ(d.version, c.wantVersion) << c.name;
        EXPECT_EQ(d.mode, c.wantMode) << c.name;
        EXPECT_EQ(d.given, c.given) << c.name;
        if (c.capacity >= -1) {
            EXPECT_EQ(d.capacity, c.capacity) << c.name;
        }
        EXPECT_EQ(d.first_version, c.firstVersion) << c.name;
        EXPECT_EQ(d.before_escapes, c.beforeEscapes) << c.name;
        // Rows may state just the telling part of the sentence, so the text is searched for and
        // not compared whole. The actual message is printed on a mismatch.
        EXPECT_NE(std::string(d.message).find(c.message), std::string::npos)
            << c.name << ": " << d.message;
        if (c.capacity == -2) {
            // What automatic mode fits is found by trying: the prefix of that
            // length fits, one byte more does not.
            ASSERT_GT(d.capacity, 0) << c.name;
            // The reported capacity is tested against the encoder itself with the same options. It
            // was asserted to be positive first, since a negative number cast to size_t would make
            // substr return the whole data.
            EXPECT_NE(Encode(o, c.data.substr(0, static_cast<size_t>(d.capacity))), nullptr);
            EXPECT_EQ(Encode(o, c.data.substr(0, static_cast<size_t>(d.capacity) + 1)), nullptr);
        }
    }
    // Headers take room of a fixed version: ECI 26 (12 bits) and FNC1 (4)
    // leave 15 of the 17 bytes of version 1-L.
    qrsym_options o = Defaults();
    // Version 1-L holds 19 data bytes, or 152 bits. The byte segment's own mode and count take 4 +
    // 8 bits, leaving 140, which is 17 whole bytes. With 12 bits for the ECI and 4 for FNC1 only
    // 124 are left, which is 15 bytes and 4 spare bits.
    o.version = 1;
    o.fixed_version = 1;
    o.eci = 26;
    o.fnc1 = QRSYM_FNC1_FIRST;
    qrsym_error_details d;
    d.size = sizeof d;
    qrsym_symbol* s = nullptr;
    // These 17 bytes would just fit without headers, so the failure is due to the headers alone.
    // Encoding 15 bytes at the end confirms the reported limit.
    ASSERT_EQ(qrsym_encode_detailed(&o, "abcdefghijklmnopq", 17, &s, &d), QRSYM_ERR_TOO_LONG);
    EXPECT_EQ(d.given, 17);
    EXPECT_EQ(d.capacity, 15);
    EXPECT_NE(Encode(o, "abcdefghijklmno"), nullptr);
}

// The details of data a fixed mode cannot carry: where, which byte, why.
TEST(QrsymApi, ModeDataDetailsPointAtTheByte) {
    // value is the byte at fault, or the first byte of a faulty pair. pair joins both bytes with
    // the first one high, so 0x8A 0x20 gives 0x8A20; it is -1 where no pair is involved. Escapes
    // are resolved before the check: "~d065" stands for byte 65, so the reported value is 'A' and
    // not '~'.
    struct Case {
        const char* name;
        int kind, mode, tilde;
        std::string data;
        int reason;
        long long offset, inputOffset;
        int value, pair;
        const char* message;
    } cases[] = {
        {"letter in numeric", QRSYM_KIND_QR, QRSYM_MODE_NUMERIC, 0, "12A4",
         QRSYM_REASON_NOT_NUMERIC, 2, 2, 'A', -1,
         "byte 3 (0x41) cannot be written in numeric mode"},
        {"lower case in alphanumeric", QRSYM_KIND_QR, QRSYM_MODE_ALPHANUMERIC, 0, "ABc",
         QRSYM_REASON_NOT_ALPHANUMERIC, 2, 2, 'c', -1, "alphanumeric mode"},
        {"after tilde escapes", QRSYM_KIND_QR, QRSYM_MODE_NUMERIC, 1, "1~~2~d065",
         QRSYM_REASON_NOT_NUMERIC, 1, 1, '~', -1, "byte 2"},
        {"escaped letter", QRSYM_KIND_QR, QRSYM_MODE_NUMERIC, 1, "12~d065",
         QRSYM_REASON_NOT_NUMERIC, 2, 2, 'A', -1, "byte 3 (0x41)"},
        {"half a Kanji character", QRSYM_KIND_QR, QRSYM_MODE_KANJI, 0, kKanji + "A",
         QRSYM_REASON_HALF_KANJI, 2, 2, 'A', -1, "half a double-byte character"},
        {"no Kanji character", QRSYM_KIND_QR, QRSYM_MODE_KANJI, 0, "AB", QRSYM_REASON_NOT_KANJI, 0,
         0, 'A', 0x4142, "bytes 1-2 (0x41 0x42) are not a Shift JIS Kanji character"},
        {"second byte below 0x40", QRSYM_KIND_QR, QRSYM_MODE_KANJI, 0, kKanji + "\x8A\x20",
         QRSYM_REASON_NOT_KANJI, 2, 2, 0x8A, 0x8A20, "bytes 3-4 (0x8A 0x20)"},
        {"escape splits a pair", QRSYM_KIND_QR, QRSYM_MODE_KANJI, 1,
         kKanji + "\x93~e000020\x5F" + kKanji, QRSYM_REASON_ESCAPE_SPLITS_KANJI, 2, 3, 0x93, 0x935F,
         "the ECI escape at byte 4 splits the Kanji character of bytes 3-4"},
        {"micro letter in numeric", QRSYM_KIND_MICRO, QRSYM_MODE_NUMERIC, 0, "1a",
         QRSYM_REASON_NOT_NUMERIC, 1, 1, 'a', -1, "byte 2 (0x61)"},
        {"micro Kanji second byte", QRSYM_KIND_MICRO, QRSYM_MODE_KANJI, 0, "\x8A\x3F",
         QRSYM_REASON_NOT_KANJI, 0, 0, 0x8A, 0x8A3F, "bytes 1-2 (0x8A 0x3F)"},
        {"micro half Kanji", QRSYM_KIND_MICRO, QRSYM_MODE_KANJI, 0, kKanji + "\x93",
         QRSYM_REASON_HALF_KANJI, 2, 2, 0x93, -1, "half a double-byte character"},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(c.kind);
        o.mode = c.mode;
        o.tilde = c.tilde;
        qrsym_error_details d;
        d.size = sizeof d;
        qrsym_symbol* s = nullptr;
        ASSERT_EQ(qrsym_encode_detailed(&o, c.data.data(), c.data.size(), &s, &d),
                  QRSYM_ERR_MODE_DATA)
            << c.name;
        // The mode was chosen by the caller, but the field named is the data: the mode itself is
        // valid and only these bytes do not suit it.
        EXPECT_EQ(d.field, QRSYM_FIELD_DATA) << c.name;
        EXPECT_EQ(d.mode, c.mode) << c.name;
        EXPECT_EQ(d.reason, c.reason) << c.name;
        // offset counts from 0 in the data with escapes resolved, and input_offset in the data as
        // passed. In the split pair they differ: the pair starts at offset 2 after one whole
        // character, while the escape cutting it sits at input offset 3. The messages count from
        // 1, hence "byte 4" for that escape.
        EXPECT_EQ(d.offset, c.offset) << c.name;
        EXPECT_EQ(d.input_offset, c.inputOffset) << c.name;
        EXPECT_EQ(d.value, c.value) << c.name;
        EXPECT_EQ(d.pair, c.pair) << c.name;
        EXPECT_NE(std::string(d.message).find(c.message), std::string::npos)
            << c.name << ": " << d.message;
    }
}

TEST(QrsymApi, MicroVersionsThatCannotCarryASettingSaySo) {
    // The mode stays automatic, so in the first two rows it is the data that call for byte or
    // alphanumeric mode, and the field named is still the mode. In the last two the digit would
    // fit and only the level is at fault.
    struct Case {
        const char* name;
        int level, version;
        std::string data;
        int field;
        const char* message;
    } cases[] = {
        {"M2 and byte data", 0, 2, "abc", QRSYM_FIELD_MODE, "Micro QR M2 cannot carry byte data"},
        {"M1 and letters", 0, 1, "A", QRSYM_FIELD_MODE, "Micro QR M1 cannot carry alphanumeric"},
        {"M3 and level Q", 2, 3, "1", QRSYM_FIELD_LEVEL,
         "Micro QR M3 has no error correction "
         "level Q"},
        {"M1 and level M", 1, 1, "1", QRSYM_FIELD_LEVEL, "Micro QR M1 has no"},
    };
    for (const Case& c : cases) {
        qrsym_options o = Defaults(QRSYM_KIND_MICRO);
        o.level = c.level;
        o.version = c.version;
        // Fixing the version keeps the encoder from moving on to a larger symbol that could carry
        // the setting. The answer must then be QRSYM_ERR_UNSUPPORTED and not QRSYM_ERR_TOO_LONG,
        // since shorter data would not help.
        o.fixed_version = 1;
        qrsym_error_details d;
        d.size = sizeof d;
        qrsym_symbol* s = nullptr;
        ASSERT_EQ(qrsym_encode_detailed(&o, c.data.data(), c.data.size(), &s, &d),
                  QRSYM_ERR_UNSUPPORTED)
            << c.name;
        EXPECT_EQ(d.field, c.field) << c.name;
        EXPECT_EQ(d.version, c.version) << c.name;
        EXPECT_NE(std::string(d.message).find(c.message), std::string::npos)
            << c.name << ": " << d.message;
    }
}

// A details record of an older layout gets the fields that fit, and its
// message (when cut) still ends in a zero byte.
TEST(QrsymApi, ShorterDetailsRecordsGetWhatFits) {
    qrsym_options o = Defaults();
    o.mode = QRSYM_MODE_NUMERIC;
    // The buffer is 16 bytes longer than a full record and filled with 0xEE, so a write beyond the
    // stated size leaves a trace and still lands in memory the test owns.
    std::vector<unsigned char> record(sizeof(qrsym_error_details) + 16, 0xEE);
    auto* d = reinterpret_cast<qrsym_error_details*>(record.data());
    // Leaves room for ten bytes of the message: nine characters and the closing zero. The full
    // sentence for this error is longer, so it has to be cut.
    const size_t cut = offsetof(qrsym_error_details, message) + 10;
    d->size = static_cast<uint32_t>(cut);
    qrsym_symbol* s = nullptr;
    ASSERT_EQ(qrsym_encode_detailed(&o, "x", 1, &s, d), QRSYM_ERR_MODE_DATA);
    EXPECT_EQ(d->code, QRSYM_ERR_MODE_DATA);
    EXPECT_EQ(d->offset, 0);
    // The last byte within the stated size must be the terminator, or reading the message as a C
    // string would run on into the 0xEE bytes.
    EXPECT_EQ(record[cut - 1], 0);
    // Covers the rest of the full record as well as the 16 bytes after it. A library that wrote
    // its whole record regardless of the size would fail at the first of them.
    for (size_t i = cut; i < record.size(); ++i) ASSERT_EQ(record[i], 0xEE) << i;
}

}  // namespace

namespace {

// The default level is one every kind has; the symbol reports what it got.
TEST(QrsymApi, DefaultLevelIsOneEveryKindHas) {
    // The default level is resolved by kind: L for QR Code and Micro QR, but M for rMQR, where an
    // explicit L is refused. The symbol reports the resolved level, not the default marker.
    const struct {
        int kind;
        int level;
    } cases[] = {{QRSYM_KIND_QR, QRSYM_LEVEL_L},
                 {QRSYM_KIND_MICRO, QRSYM_LEVEL_L},
                 {QRSYM_KIND_RMQR, QRSYM_LEVEL_M}};
    for (const auto& c : cases) {
        qrsym_options o;
        // The level is left as the init call sets it; only the kind changes, so the reported level
        // is the library's own choice.
        qrsym_options_init(&o);
        o.kind = c.kind;
        qrsym_symbol* s = nullptr;
        ASSERT_EQ(qrsym_encode(&o, "12345", 5, &s), QRSYM_OK) << c.kind;
        EXPECT_EQ(qrsym_symbol_level(s), c.level) << c.kind;
        qrsym_symbol_free(s);
    }
}

TEST(QrsymApi, VersionAndDetailsInit) {
    const std::string version = qrsym_version();
    // Together the two checks ask for digits separated by exactly two dots, with no suffix or
    // prefix, without tying the test to a particular release.
    EXPECT_EQ(version.find_first_not_of("0123456789."), std::string::npos) << version;
    EXPECT_EQ(std::count(version.begin(), version.end(), '.'), 2) << version;
    qrsym_error_details d;
    // As for the options, the fill shows that the init call really writes the size, the code and
    // the first byte of the message.
    std::memset(&d, 0x5A, sizeof d);
    qrsym_error_details_init(&d);
    EXPECT_EQ(d.size, sizeof d);
    EXPECT_EQ(d.code, QRSYM_OK);
    EXPECT_EQ(d.message[0], '\0');
    // A null record must be ignored; reaching the end of the test without a crash is the check.
    qrsym_error_details_init(nullptr);
}

}  // namespace
