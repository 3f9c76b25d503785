// rMQR through the qrsym API: the same symbols as the encoder, what the API
// refuses for rMQR, the failure details and messages, the size exports, and
// BMP pictures of the rectangle read back by the zxing-wasm reader.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "rmqr/rmqr_encode.h"
#include "support/api_symbols.h"
#include "support/rmqr_reader.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::SymbolPtr;

// Starts from the library defaults and sets only kind and level, so a case's setter that runs
// afterwards may still replace either. The default of M matters: the checks on too-long data below
// expect that level.
qrsym_options Rmqr(int level = QRSYM_LEVEL_M) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = QRSYM_KIND_RMQR;
    o.level = level;
    return o;
}

// Runs the encoder directly, without the C API, and returns its modules row by row as 0 or 1. A
// refused request gives an empty vector and leaves *version as the caller set it, so a later
// comparison with a real symbol's modules fails rather than passes.
std::vector<uint8_t> EncoderModules(const qrsym::RmqrRequest& r, int* version) {
    auto s = std::make_unique<qrsym::RmqrSymbol>();
    qrsym::RmqrFailure f;
    if (qrsym::RmqrEncode(&r, s.get(), &f) != qrsym::RMQR_OK) return {};
    *version = s->nIndex + 1;
    // The cells are read as one run without padding between rows, for example 7 * 43 = 301 cells
    // for R7x43. Only bit 0 of a cell is compared; anything in the higher bits is dropped.
    const int n = s->matrix.nHeight * s->matrix.nWidth;
    std::vector<uint8_t> modules(static_cast<size_t>(n));
    for (int k = 0; k < n; ++k) modules[static_cast<size_t>(k)] = s->matrix.cell[k] & 1;
    return modules;
}

TEST(RmqrApi, SymbolsAreTheEncodersWithTheirSegments) {
    struct Case {
        const char* name;
        std::string data;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*set)(qrsym_options*);
        int height, width;
        // Expected segments in symbol order. For an ECI entry the second number is the assignment
        // value, not a length: 3 or 26 here. For the others it counts characters, so "Mix
        // 0123456789 END" splits into 4 bytes, 10 digits and 4 alphanumerics, the spaces included.
        std::vector<qrsym_segment> segments;
    };
    const Case cases[] = {
        {"automatic",
         "HELLO WORLD",
         [](qrsym_options*) {},
         13,
         27,
         {{QRSYM_MODE_ALPHANUMERIC, 11}}},
        {"fixed R7x43 at H",
         "1234",
         [](qrsym_options* o) {
             o->version = 1;
             // Without this flag the version is only a lower bound, as in the case "lowest version
             // 20" below, which ends up at version 23.
             o->fixed_version = 1;
             o->level = QRSYM_LEVEL_H;
         },
         7,
         43,
         {{QRSYM_MODE_NUMERIC, 4}}},
        {"mixed, ECI",
         "Mix 0123456789 END",
         [](qrsym_options* o) { o->eci = 3; },
         11,
         43,
         {{QRSYM_MODE_ECI, 3},
          {QRSYM_MODE_BYTE, 4},
          {QRSYM_MODE_NUMERIC, 10},
          {QRSYM_MODE_ALPHANUMERIC, 4}}},
        {"automatic ECI for UTF-8",
         "caf\xC3\xA9",
         [](qrsym_options* o) { o->eci = QRSYM_ECI_AUTO; },
         13,
         27,
         {{QRSYM_MODE_ECI, 26}, {QRSYM_MODE_BYTE, 5}}},
        {"FNC1 first is no segment",
         "0109501101530003",
         [](qrsym_options* o) { o->fnc1 = QRSYM_FNC1_FIRST; },
         13,
         27,
         {{QRSYM_MODE_NUMERIC, 16}}},
        {"height 7",
         "1",
         [](qrsym_options* o) { o->rmqr_height = 7; },
         7,
         43,
         {{QRSYM_MODE_NUMERIC, 1}}},
        // Versions from 20 on: R15x43 (23) is the smallest area among them.
        {"lowest version 20",
         "1",
         [](qrsym_options* o) { o->version = 20; },
         15,
         43,
         {{QRSYM_MODE_NUMERIC, 1}}},
        {"widest 59 at height 17",
         std::string(50, 'a'),
         [](qrsym_options* o) {
             o->rmqr_height = 17;
             // The bound need not be an existing width: 60 admits 59 and shuts out 77, the next
             // one up.
             o->rmqr_max_width = 60;
         },
         17,
         59,
         {{QRSYM_MODE_BYTE, 50}}},
        {"optimal segmentation asked",
         "AB12",
         [](qrsym_options* o) { o->segmentation = QRSYM_SEGMENTATION_OPTIMAL; },
         11,
         27,
         {{QRSYM_MODE_ALPHANUMERIC, 4}}},
    };
    for (const Case& c : cases) {
        // Fresh options for each case keep one setter's changes from reaching the next.
        qrsym_options o = Rmqr();
        c.set(&o);
        int code = 0;
        SymbolPtr s = qrsym_test::Encode(o, c.data, &code);
        // Must be an ASSERT, since everything after it reads from the symbol.
        ASSERT_TRUE(s) << c.name << ": code " << code;
        EXPECT_EQ(qrsym_symbol_kind(s.get()), QRSYM_KIND_RMQR) << c.name;
        EXPECT_EQ(qrsym_symbol_height(s.get()), c.height) << c.name;
        EXPECT_EQ(qrsym_symbol_width(s.get()), c.width) << c.name;
        EXPECT_EQ(qrsym_symbol_level(s.get()), o.level) << c.name;
        // rMQR has one fixed mask pattern, so there is no choice to report and the API gives 0.
        EXPECT_EQ(qrsym_symbol_mask(s.get()), 0) << c.name;
        const int version = qrsym_symbol_version(s.get());
        // Ties the reported version to the size by looking it up backwards; 13 x 27, for instance,
        // has to be version 17.
        EXPECT_EQ(qrsym_rmqr_version(c.height, c.width), version) << c.name;
        // Stops on a wrong count, so that the loop does not ask for segments the symbol lacks.
        ASSERT_EQ(qrsym_symbol_segment_count(s.get()), static_cast<int>(c.segments.size()))
            << c.name;
        for (size_t k = 0; k < c.segments.size(); ++k) {
            qrsym_segment seg;
            ASSERT_EQ(qrsym_symbol_segment(s.get(), static_cast<int>(k), &seg), QRSYM_OK);
            EXPECT_EQ(seg.mode, c.segments[k].mode) << c.name << " segment " << k;
            EXPECT_EQ(seg.count, c.segments[k].count) << c.name << " segment " << k;
        }
        // The same modules as the encoder at that version.
        qrsym::RmqrRequest r;
        qrsym::RmqrRequestInit(&r);
        r.pData = reinterpret_cast<const uint8_t*>(c.data.data());
        r.nLength = static_cast<int32_t>(c.data.size());
        // The encoder is given the version the API arrived at, so this comparison covers the
        // modules and not the choice of size, which the height and width checks above cover.
        // Segmentation and the height and width bounds are not passed on; the encoder keeps its
        // own defaults for the rest.
        r.nVersion = version;
        // The API and the encoder have separate level constants. Mapping everything but H to M is
        // enough while the table uses just these two.
        r.nLevel = o.level == QRSYM_LEVEL_H ? qrsym::RMQR_LEVEL_H : qrsym::RMQR_LEVEL_M;
        // The automatic choice is resolved by hand to 26, the ECI for UTF-8, which holds for the
        // one case that asks for it. A new automatic case with other data may need another value.
        r.nEci = o.eci == QRSYM_ECI_AUTO ? 26 : o.eci;
        r.nFnc1 = o.fnc1;
        int same = 0;
        EXPECT_EQ(qrsym_test::SymbolModules(s.get()), EncoderModules(r, &same)) << c.name;
    }
}

// Each case departs from a valid level M request in one respect, so the code and the field
// reported can be put down to that change.
TEST(RmqrApi, RefusalsNameTheirCause) {
    struct Case {
        const char* name;
        void (*set)(qrsym_options*);
        std::string data;
        int code, field;
        const char* message;  // nullptr: not checked
    };
    const Case cases[] = {
        {"level L", [](qrsym_options* o) { o->level = QRSYM_LEVEL_L; }, "1", QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_LEVEL, "rMQR has no error correction level L"},
        {"level Q", [](qrsym_options* o) { o->level = QRSYM_LEVEL_Q; }, "1", QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_LEVEL, "rMQR has no error correction level Q"},
        {"a mask", [](qrsym_options* o) { o->mask = 4; }, "1", QRSYM_ERR_OPTION, QRSYM_FIELD_MASK,
         nullptr},
        {"version 33", [](qrsym_options* o) { o->version = 33; }, "1", QRSYM_ERR_OPTION,
         QRSYM_FIELD_VERSION, nullptr},
        {"Structured Append",
         [](qrsym_options* o) {
             o->sa_index = 1;
             o->sa_total = 2;
         },
         "1", QRSYM_ERR_UNSUPPORTED, QRSYM_FIELD_STRUCTURED_APPEND,
         "rMQR cannot carry Structured Append"},
        {"tilde escapes", [](qrsym_options* o) { o->tilde = 1; }, "1", QRSYM_ERR_UNSUPPORTED,
         QRSYM_FIELD_TILDE, nullptr},
        {"height 8", [](qrsym_options* o) { o->rmqr_height = 8; }, "1", QRSYM_ERR_OPTION,
         QRSYM_FIELD_RMQR_SIZE, nullptr},
        {"width bound below every width", [](qrsym_options* o) { o->rmqr_max_width = 26; }, "1",
         QRSYM_ERR_OPTION, QRSYM_FIELD_RMQR_SIZE, nullptr},
        {"numeric mode, a letter", [](qrsym_options* o) { o->mode = QRSYM_MODE_NUMERIC; }, "12x",
         QRSYM_ERR_MODE_DATA, QRSYM_FIELD_DATA, "byte 3 (0x78) cannot be written in numeric mode"},
        {"Kanji mode, half a pair", [](qrsym_options* o) { o->mode = QRSYM_MODE_KANJI; },
         "\x93\x5F\x93", QRSYM_ERR_MODE_DATA, QRSYM_FIELD_DATA,
         "the data ends in half a double-byte character (byte 3)"},
        {"too long at a fixed size",
         [](qrsym_options* o) {
             o->version = 1;
             // Fixing the size keeps the data from moving to a larger symbol: 13 digits miss the
             // limit of 12 by one.
             o->fixed_version = 1;
         },
         std::string(13, '1'), QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA,
         "data too long for rMQR R7x43 at level M in automatic mode: 13 bytes given, at most 12 "
         "fit"},
        {"too long for every size", [](qrsym_options* o) { o->mode = QRSYM_MODE_BYTE; },
         std::string(151, 'b'), QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA,
         "data too long for rMQR R17x139 at level M in byte mode: 151 bytes given, at most 150 "
         "fit"},
        {"too long for height 9", [](qrsym_options* o) { o->rmqr_height = 9; },
         std::string(90, 'B'), QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA,
         "data too long for rMQR R9x139 at level M in automatic mode: 90 bytes given, at most 89 "
         "fit"},
        {"beyond what any encode takes", [](qrsym_options*) {}, std::string(10000, 'z'),
         QRSYM_ERR_TOO_LONG, QRSYM_FIELD_DATA,
         "data too long for rMQR R17x139 at level M in automatic mode: 10000 bytes given, at most "
         "150 fit"},
    };
    for (const Case& c : cases) {
        qrsym_options o = Rmqr();
        c.set(&o);
        qrsym_error_details d;
        // The caller fills in the size before the call, to tell the library how large its struct
        // is.
        d.size = sizeof d;
        qrsym_symbol* s = nullptr;
        EXPECT_EQ(qrsym_encode_detailed(&o, c.data.data(), c.data.size(), &s, &d), c.code)
            << c.name;
        // A refusal hands out no symbol, so there is nothing to free here.
        EXPECT_EQ(s, nullptr) << c.name;
        EXPECT_EQ(d.field, c.field) << c.name;
        if (c.message != nullptr) {
            // Byte positions in the messages count from 1: in "12x" the x (0x78) is byte 3, and in
            // the Kanji case bytes 1 and 2 form a pair, leaving byte 3 alone.
            EXPECT_STREQ(d.message, c.message) << c.name;
        }
        if (c.code == QRSYM_ERR_TOO_LONG) {
            EXPECT_EQ(d.kind, QRSYM_KIND_RMQR) << c.name;
            // Holds because no too-long case changes the level; one at H would need its own
            // expected level.
            EXPECT_EQ(d.level, QRSYM_LEVEL_M) << c.name;
            EXPECT_GT(d.given, d.capacity) << c.name;
        }
    }
}

TEST(RmqrApi, SizesOfEveryVersion) {
    int height = 0;
    int width = 0;
    // Versions count from 1 and the table from 0, hence v - 1. Going from version to size and back
    // also shows that no two versions share a size.
    for (int v = 1; v <= 32; ++v) {
        ASSERT_EQ(qrsym_rmqr_size(v, &height, &width), 1) << v;
        EXPECT_EQ(height, qrsym::rmqrVersions[v - 1].nHeight) << v;
        EXPECT_EQ(width, qrsym::rmqrVersions[v - 1].nWidth) << v;
        EXPECT_EQ(qrsym_rmqr_version(height, width), v) << v;
    }
    EXPECT_EQ(qrsym_rmqr_size(1, &height, &width), 1);
    EXPECT_EQ(height, 7);
    EXPECT_EQ(width, 43);
    // Null outputs are accepted when just the validity of a version is wanted.
    EXPECT_EQ(qrsym_rmqr_size(32, nullptr, nullptr), 1);
    for (int v : {0, -1, 33}) EXPECT_EQ(qrsym_rmqr_size(v, &height, &width), 0) << v;
    EXPECT_EQ(qrsym_rmqr_version(7, 27), 0);  // width 27 exists only 11 and 13 high
    // Heights 7 and 9 have five widths each and take versions 1 to 10, so R11x27 is the eleventh.
    EXPECT_EQ(qrsym_rmqr_version(11, 27), 11);
    EXPECT_EQ(qrsym_rmqr_version(19, 43), 0);
    // Height comes first: the same numbers the other way round are version 1.
    EXPECT_EQ(qrsym_rmqr_version(43, 7), 0);
}

// The BMP writer draws the rectangle; its pictures read back.
TEST(RmqrApi, BmpPicturesOfTheRectangleRead) {
    struct Case {
        std::string data;
        int version;
        int level;
        int moduleSize;
        // Quiet zone in modules on each side, not in pixels.
        int quiet;
    };
    const Case cases[] = {
        {"12345", 1, QRSYM_LEVEL_M, 3, 2},
        {"Rectangular Micro QR", 20, QRSYM_LEVEL_H, 2, 2},
        {"https://example.com/a/b/c?d=1234567890", 32, QRSYM_LEVEL_M, 4, 3},
    };
    std::vector<qrsym_test::RmqrInput> files;
    for (const Case& c : cases) {
        qrsym_options o = Rmqr(c.level);
        o.version = c.version;
        // The size must be fixed, as the version name expected from the reader is worked out from
        // the case's version.
        o.fixed_version = 1;
        SymbolPtr s = qrsym_test::Encode(o, c.data);
        ASSERT_TRUE(s);
        qrsym_bmp_style style;
        qrsym_bmp_style_init(&style);
        style.module_size = c.moduleSize;
        style.quiet_zone = c.quiet;
        // The version in the name keeps the pictures apart; all of them must exist together until
        // the single reader call after the loop.
        const std::string path = qrsym_test::TestTempPath("-" + std::to_string(c.version) + ".bmp");
        ASSERT_EQ(qrsym_write_bmp(s.get(), &style, path.c_str()), QRSYM_OK);
        const qrsym_test::GrayImage image = qrsym_test::ReadBmpFile(path);
        // Both sides gain the quiet zone before scaling: version 1 at 3 pixels and quiet zone 2
        // gives (43 + 4) * 3 = 141 wide and (7 + 4) * 3 = 33 high.
        EXPECT_EQ(image.width, (qrsym_symbol_width(s.get()) + 2 * c.quiet) * c.moduleSize);
        EXPECT_EQ(image.height, (qrsym_symbol_height(s.get()) + 2 * c.quiet) * c.moduleSize);
        // No module rows are given, just the path, so the reader works from the written picture.
        files.push_back({{}, path});
    }
    const std::vector<qrsym_test::RmqrRead> reads = qrsym_test::DecodeZxingWasmRmqr(files);
    // Results are matched to cases by position, so the counts must agree before indexing.
    ASSERT_EQ(reads.size(), files.size());
    for (size_t k = 0; k < files.size(); ++k) {
        int height = 0;
        int width = 0;
        qrsym_rmqr_size(cases[k].version, &height, &width);
        // EXPECT rather than ASSERT from here on, so that a failed read still reaches the removal
        // of its file and the ones after it.
        EXPECT_TRUE(reads[k].ok) << cases[k].data << ": " << reads[k].reason;
        EXPECT_EQ(reads[k].bytes, cases[k].data);
        EXPECT_EQ(reads[k].version, "R" + std::to_string(height) + "x" + std::to_string(width));
        EXPECT_EQ(reads[k].ecLevel, cases[k].level == QRSYM_LEVEL_H ? "H" : "M");
        std::remove(files[k].path.c_str());
    }
}

}  // namespace
