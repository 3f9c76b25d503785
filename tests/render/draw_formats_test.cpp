// The drawing API's formats: the program's bytes for the text and vector
// forms, BMP as qrsym_bmp_to_memory writes it, PNG's colour types, exact
// physical sizes, the memory and file contracts, the style checks, pixel
// rows, rectangles, and text read back into modules.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/drawings.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::AsText;
using qrsym_test::DrawBytes;
using qrsym_test::MakeSymbol;
using qrsym_test::SymbolPtr;

// Exercises the drawing API through its public C functions and holds the results against stored
// fixtures, other calls of the library and values worked out in tables. The usual path is
// MakeSymbol, DefaultStyle, a table row's changes to the style, then DrawBytes. Pictures are also
// read back: PNG and XPM are compared with the rows of qrsym_draw_pixels, and text with
// qrsym_symbol_module. Where PNG bytes are needed, the tests first ask whether the format is
// built. Records such as qrsym_format_info and qrsym_layout_info need their size field set before
// a call.
qrsym_style DefaultStyle() {
    qrsym_style s;
    qrsym_style_init(&s);
    return s;
}

bool PngBuilt() {
    qrsym_format_info info;
    // The library checks the record by this field before filling it; FormatTable shows a size of 4
    // being refused.
    info.size = sizeof info;
    return qrsym_format_get(QRSYM_FORMAT_PNG, &info) == QRSYM_OK && info.built == 1;
}

// The bytes of a form as fixtures/NAME holds them: the program's own writers
// made them, before it drew through the library, so the forms it always wrote
// stay byte for byte. The EPS creator line names the library's version.
std::string Fixture(const std::string& name) {
    std::string text = AsText(qrsym_test::ReadFileBytes(QRSYM_RENDER_FIXTURES "/" + name));
    const std::string creator = "%%Creator: qrsym ";
    const size_t at = text.find(creator);
    // Fixtures without a creator line, such as the SVG and text ones, pass through unchanged.
    if (at != std::string::npos) {
        const size_t end = text.find('\n', at);
        // The replacement stops before the line break, so a version text of another length leaves
        // the following lines intact.
        text.replace(at, end - at, creator + qrsym_version());
    }
    return text;
}

// The library's text and vector forms are the bytes the program has always
// written for the same settings.
TEST(DrawFormats, TextAndVectorFormsKeepTheProgramsBytes) {
    struct Case {
        const char* name;
        int kind;
        const char* data;
        const char* fixture;
        int format;
        // Changes the default style for the case; a null entry draws with the defaults.
        std::function<void(qrsym_style*)> set;
    };
    const std::vector<Case> cases = {
        {"svg QR", QRSYM_KIND_QR, "hello", "svg-qr.svg", QRSYM_FORMAT_SVG, nullptr},
        {"svg QR size 1 no quiet zone", QRSYM_KIND_QR, "https://example.com/a",
         "svg-qr-size1-noquiet.svg", QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->module_size = 1, s->quiet_zone = 0; }},
        {"svg Micro QR size 7", QRSYM_KIND_MICRO, "12345", "svg-micro-size7.svg", QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->module_size = 7; }},
        {"svg rMQR translucent on transparent", QRSYM_KIND_RMQR, "rMQR drawing",
         "svg-rmqr-translucent.svg", QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->foreground = 0x11223380, s->background = 0xFFFFFF00; }},
        {"svg QR 300 dpi", QRSYM_KIND_QR, "print", "svg-qr-300dpi.svg", QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->dpi = 300; }},
        {"eps QR", QRSYM_KIND_QR, "hello", "eps-qr.eps", QRSYM_FORMAT_EPS, nullptr},
        {"eps QR 600 dpi size 5", QRSYM_KIND_QR, "a longer text for a version 3 symbol, or so",
         "eps-qr-600dpi-size5.eps", QRSYM_FORMAT_EPS,
         [](qrsym_style* s) { s->dpi = 600, s->module_size = 5; }},
        {"eps rMQR transparent", QRSYM_KIND_RMQR, "12345678", "eps-rmqr-transparent.eps",
         QRSYM_FORMAT_EPS, [](qrsym_style* s) { s->background = 0xFFFFFF00, s->quiet_zone = 3; }},
        {"eps Micro QR colours", QRSYM_KIND_MICRO, "MICRO", "eps-micro-colours.eps",
         QRSYM_FORMAT_EPS,
         [](qrsym_style* s) { s->foreground = 0x0000FFFF, s->background = 0xFFFF00FF; }},
        {"utf8 QR", QRSYM_KIND_QR, "hello", "utf8-qr.txt", QRSYM_FORMAT_UTF8, nullptr},
        {"utf8 Micro QR inverted", QRSYM_KIND_MICRO, "1", "utf8-micro-inverted.txt",
         QRSYM_FORMAT_UTF8, [](qrsym_style* s) { s->invert = 1; }},
        {"utf8 rMQR odd rows", QRSYM_KIND_RMQR, "R", "utf8-rmqr-odd-rows.txt", QRSYM_FORMAT_UTF8,
         [](qrsym_style* s) { s->quiet_zone = 1; }},
        {"ascii QR quiet 1", QRSYM_KIND_QR, "ascii", "ascii-qr-quiet1.txt", QRSYM_FORMAT_ASCII,
         [](qrsym_style* s) { s->quiet_zone = 1; }},
        {"ascii rMQR inverted", QRSYM_KIND_RMQR, "inverted", "ascii-rmqr-inverted.txt",
         QRSYM_FORMAT_ASCII, [](qrsym_style* s) { s->invert = 1; }},
        {"ansi QR", QRSYM_KIND_QR, "ansi", "ansi-qr.txt", QRSYM_FORMAT_ANSI, nullptr},
        {"ansi Micro QR no quiet zone", QRSYM_KIND_MICRO, "42", "ansi-micro-noquiet.txt",
         QRSYM_FORMAT_ANSI, [](qrsym_style* s) { s->quiet_zone = 0; }},
    };
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, c.data);
        ASSERT_NE(symbol, nullptr) << c.name;
        qrsym_style style = DefaultStyle();
        // Calling an empty std::function would throw, so rows with nullptr skip the call.
        if (c.set) c.set(&style);
        const std::string library = AsText(DrawBytes(symbol.get(), style, c.format));
        // Reports a failed drawing by itself, before the comparison with the fixture.
        EXPECT_FALSE(library.empty()) << c.name;
        EXPECT_EQ(library, Fixture(c.fixture)) << c.name;
    }
}

// BMP is the file qrsym_bmp_to_memory writes for the same settings; alpha is
// ignored, invert exchanges the colours, a dpi fills the resolution fields.
TEST(DrawFormats, BmpIsTheLibrarysBmp) {
    struct Case {
        const char* name;
        int kind;
        int moduleSize, quietZone;
        // The low byte is alpha here, while the BMP record below takes 0xRRGGBB.
        uint32_t foreground, background;  // 0xRRGGBBAA
        int invert, dpi;
    };
    const Case cases[] = {
        {"QR default", QRSYM_KIND_QR, 3, -1, 0x000000FF, 0xFFFFFFFF, 0, 0},
        {"Micro QR size 1 no quiet zone", QRSYM_KIND_MICRO, 1, 0, 0x000000FF, 0xFFFFFFFF, 0, 0},
        {"rMQR odd width colours", QRSYM_KIND_RMQR, 5, 3, 0x204080FF, 0xF0E0D0FF, 0, 0},
        {"alpha ignored", QRSYM_KIND_QR, 2, 1, 0x00000000, 0xFFFFFF00, 0, 0},
        {"inverted", QRSYM_KIND_QR, 4, 2, 0x102030FF, 0xFFFF00FF, 1, 0},
        {"300 dpi", QRSYM_KIND_MICRO, 3, 2, 0x000000FF, 0xFFFFFFFF, 0, 300},
    };
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, "bmp 0123");
        ASSERT_NE(symbol, nullptr) << c.name;
        qrsym_style style = DefaultStyle();
        style.module_size = c.moduleSize;
        style.quiet_zone = c.quietZone;
        style.foreground = c.foreground;
        style.background = c.background;
        style.invert = c.invert;
        style.dpi = c.dpi;
        const std::vector<uint8_t> drawn = DrawBytes(symbol.get(), style, QRSYM_FORMAT_BMP);

        qrsym_bmp_style bmp;
        qrsym_bmp_style_init(&bmp);
        bmp.module_size = c.moduleSize;
        // In the style -1 means the symbol's own quiet zone, but the BMP record gets a plain
        // number. The one row with -1 is a QR Code symbol, whose zone is 4 modules.
        bmp.quiet_zone = c.quietZone >= 0 ? c.quietZone : 4;
        // The shift drops the alpha byte, so 0x204080FF becomes 0x204080. Inversion is expressed
        // by exchanging the two colours, since the expected file is drawn without an invert
        // setting.
        bmp.foreground = (c.invert ? c.background : c.foreground) >> 8;
        bmp.background = (c.invert ? c.foreground : c.background) >> 8;
        size_t size = 0;
        // A null buffer with capacity 0 asks for the size; the second call then fills a buffer of
        // exactly that many bytes.
        ASSERT_EQ(qrsym_bmp_to_memory(symbol.get(), &bmp, nullptr, 0, &size), QRSYM_OK) << c.name;
        std::vector<uint8_t> expected(size);
        ASSERT_EQ(qrsym_bmp_to_memory(symbol.get(), &bmp, expected.data(), size, &size), QRSYM_OK);
        if (c.dpi > 0) {
            // An inch is 0.0254 m, so dpi / 0.0254 is pixels per metre, and adding 0.5 rounds it
            // to the nearest whole number.
            const uint32_t perMetre = static_cast<uint32_t>(c.dpi / 0.0254 + 0.5);  // 11811
            // The horizontal resolution stands at offset 38 and the vertical one at 42, both
            // little-endian: 11811 is 0x2E23, so the bytes are 0x23, 0x2E, 0, 0. They are patched
            // in because the BMP record above is given no resolution.
            for (int k = 0; k < 4; ++k) {
                expected[38 + k] = static_cast<uint8_t>(perMetre >> (8 * k));
                expected[42 + k] = static_cast<uint8_t>(perMetre >> (8 * k));
            }
        }
        EXPECT_EQ(drawn, expected) << c.name;
    }
}

// Where each format puts the symbol, and the physical extents, resolved.
TEST(DrawFormats, LayoutResolvesEverySize) {
    struct Case {
        const char* name;
        int kind;
        int format;
        // Null keeps the default style, as in the fixture table above.
        std::function<void(qrsym_style*)> set;
        // The expected layout in the units of the format: pixels for pictures, characters and
        // lines for text. The quiet zone is counted in modules, and dpi 0 means that no resolution
        // applies.
        int quiet, moduleSize, width, height, dpi;
        // Zero where the drawing has no physical size, as for text or a raster picture without a
        // dpi.
        double widthMm, heightMm;
    };
    // QR version 1 (21 modules), Micro QR M1 (11), rMQR R11x27.
    const Case cases[] = {
        {"png QR default", QRSYM_KIND_QR, QRSYM_FORMAT_PNG, nullptr, 4, 3, 87, 87, 0, 0, 0},
        {"bmp Micro QR quiet 2", QRSYM_KIND_MICRO, QRSYM_FORMAT_BMP, nullptr, 2, 3, 45, 45, 0, 0,
         0},
        {"png 300 dpi", QRSYM_KIND_QR, QRSYM_FORMAT_PNG, [](qrsym_style* s) { s->dpi = 300; }, 4, 3,
         87, 87, 300, 87 * 25.4 / 300, 87 * 25.4 / 300},
        // 30 mm at 300 dpi over 29 modules: 12.2 pixels a module, 12 taken.
        {"png size_mm 30 at 300 dpi", QRSYM_KIND_QR, QRSYM_FORMAT_PNG,
         [](qrsym_style* s) { s->size_mm = 30, s->dpi = 300, s->module_size = 9; }, 4, 12, 348, 348,
         300, 348 * 25.4 / 300, 348 * 25.4 / 300},
        // 10 mm at the 72 dpi taken without one: 0.98 pixels a module.
        {"bmp size_mm 10 at no dpi", QRSYM_KIND_QR, QRSYM_FORMAT_BMP,
         [](qrsym_style* s) { s->size_mm = 10; }, 4, 1, 29, 29, 72, 29 * 25.4 / 72, 29 * 25.4 / 72},
        {"png rMQR size_mm on the longer side", QRSYM_KIND_RMQR, QRSYM_FORMAT_PNG,
         [](qrsym_style* s) { s->size_mm = 40, s->dpi = 254; }, 2, 13, 403, 195, 254, 40.3, 19.5},
        {"svg size_mm exact", QRSYM_KIND_RMQR, QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->size_mm = 25; }, 2, 3, 93, 45, 0, 25, 25.0 * 15 / 31},
        {"svg module_length mm", QRSYM_KIND_QR, QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->module_length = 0.33, s->unit = QRSYM_UNIT_MM; }, 4, 3, 87, 87, 0,
         29 * 0.33, 29 * 0.33},
        {"svg module_length px is a CSS pixel", QRSYM_KIND_MICRO, QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->module_length = 2.5; }, 2, 3, 45, 45, 0, 15 * 2.5 * 25.4 / 96,
         15 * 2.5 * 25.4 / 96},
        {"eps module_length px is a point", QRSYM_KIND_MICRO, QRSYM_FORMAT_EPS,
         [](qrsym_style* s) { s->module_length = 2.5; }, 2, 3, 45, 45, 0, 15 * 2.5 * 25.4 / 72,
         15 * 2.5 * 25.4 / 72},
        {"eps module_length in", QRSYM_KIND_QR, QRSYM_FORMAT_EPS,
         [](qrsym_style* s) { s->module_length = 0.02, s->unit = QRSYM_UNIT_IN; }, 4, 3, 87, 87, 0,
         29 * 0.02 * 25.4, 29 * 0.02 * 25.4},
        {"svg dpi", QRSYM_KIND_QR, QRSYM_FORMAT_SVG, [](qrsym_style* s) { s->dpi = 96; }, 4, 3, 87,
         87, 96, 87 * 25.4 / 96, 87 * 25.4 / 96},
        {"svg size_mm needs no module size", QRSYM_KIND_QR, QRSYM_FORMAT_SVG,
         [](qrsym_style* s) { s->size_mm = 0.5; }, 4, 3, 87, 87, 0, 0.5, 0.5},
        {"utf8 two rows a line", QRSYM_KIND_QR, QRSYM_FORMAT_UTF8, nullptr, 4, 1, 29, 15, 0, 0, 0},
        {"ascii two characters a module", QRSYM_KIND_RMQR, QRSYM_FORMAT_ASCII, nullptr, 2, 1, 62,
         15, 0, 0, 0},
        {"ansi", QRSYM_KIND_MICRO, QRSYM_FORMAT_ANSI, nullptr, 2, 1, 30, 15, 0, 0, 0},
        {"ansiutf8", QRSYM_KIND_MICRO, QRSYM_FORMAT_ANSI_UTF8, nullptr, 2, 1, 15, 8, 0, 0, 0},
    };
    // Indexed by the symbol kind, so the order must follow the QRSYM_KIND values.
    const char* data[] = {"hello", "1", "12345"};  // QR v1, M1, R11x27
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, data[c.kind]);
        ASSERT_NE(symbol, nullptr) << c.name;
        qrsym_style style = DefaultStyle();
        if (c.set) c.set(&style);
        qrsym_layout_info layout;
        layout.size = sizeof layout;
        // A raster size_mm is turned into whole pixels a module, rounded to the nearest. For the
        // rMQR row 40 mm at 254 dpi is 400 pixels over 27 + 4 = 31 modules, or 12.9 each; 13 are
        // taken, which makes 403 pixels and 40.3 mm.
        ASSERT_EQ(qrsym_layout(symbol.get(), &style, c.format, &layout, nullptr), QRSYM_OK)
            << c.name;
        EXPECT_EQ(layout.quiet_zone, c.quiet) << c.name;
        EXPECT_EQ(layout.module_size, c.moduleSize) << c.name;
        EXPECT_EQ(layout.width, c.width) << c.name;
        // The UTF-8 forms put two module rows in a line and round up, so 29 rows take 15 lines.
        // ASCII keeps a line for each row but uses two characters a module, so 31 modules are 62
        // wide.
        EXPECT_EQ(layout.height, c.height) << c.name;
        EXPECT_EQ(layout.dpi, c.dpi) << c.name;
        // The expected lengths are floating-point products, so they are compared with a tiny
        // tolerance instead of exactly.
        EXPECT_NEAR(layout.width_mm, c.widthMm, 1e-9) << c.name;
        EXPECT_NEAR(layout.height_mm, c.heightMm, 1e-9) << c.name;
    }
}

// Every style field out of its range, and every missing argument.
TEST(DrawFormats, StyleOutOfRangeIsAnOptionError) {
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_QR, "hello");
    ASSERT_NE(symbol, nullptr);
    struct Case {
        const char* name;
        std::function<void(qrsym_style*)> set;
        // A part of the message that must appear, so the user learns which field was refused and,
        // for the short rows, its value.
        const char* says;
    };
    const Case cases[] = {
        {"quiet zone 256", [](qrsym_style* s) { s->quiet_zone = 256; }, "quiet_zone 256"},
        {"quiet zone -2", [](qrsym_style* s) { s->quiet_zone = -2; }, "quiet_zone -2"},
        {"module size 0", [](qrsym_style* s) { s->module_size = 0; }, "module_size 0"},
        {"module size 256", [](qrsym_style* s) { s->module_size = 256; }, "module_size 256"},
        {"dpi -1", [](qrsym_style* s) { s->dpi = -1; }, "dpi -1"},
        {"dpi 1000001", [](qrsym_style* s) { s->dpi = 1000001; }, "dpi 1000001"},
        {"unit 4", [](qrsym_style* s) { s->unit = 4; }, "unit 4"},
        {"module length negative", [](qrsym_style* s) { s->module_length = -1; }, "module_length"},
        {"module length NaN", [](qrsym_style* s) { s->module_length = std::nan(""); },
         "module_length"},
        {"size_mm infinite", [](qrsym_style* s) { s->size_mm = HUGE_VAL; }, "size_mm"},
        // 5 mm at 72 dpi over 29 modules: under half a pixel a module.
        {"size_mm too small", [](qrsym_style* s) { s->size_mm = 5; },
         "size_mm asks for 5.00 mm at 72 dpi: a 21-module symbol with a 4-module quiet zone "
         "takes 10.23 mm to 2608.79 mm (module sizes 1 to 255 pixels)"},
        {"size_mm too large", [](qrsym_style* s) { s->size_mm = 3000, s->dpi = 1200; },
         "size_mm asks for 3000.00 mm at 1200 dpi: a 21-module symbol with a 4-module quiet "
         "zone takes 0.61 mm to 156.53 mm (module sizes 1 to 255 pixels)"},
    };
    // The limits in the size_mm messages are 29 modules at 1 and at 255 pixels: 29 x 25.4 / 72 =
    // 10.23 mm and 255 times that, 2608.79 mm. At 1200 dpi the same sums give 0.61 mm and 156.53
    // mm.
    for (const Case& c : cases) {
        qrsym_style style = DefaultStyle();
        c.set(&style);
        // PNG is tried without asking whether it is built, so the style error is expected to come
        // ahead of the not-built error.
        for (int format : {QRSYM_FORMAT_PNG, QRSYM_FORMAT_BMP}) {
            qrsym_error_details details;
            qrsym_error_details_init(&details);
            // A value other than 0, so the check below shows that the failing call itself cleared
            // it.
            size_t size = 7;
            EXPECT_EQ(qrsym_draw(symbol.get(), &style, format, nullptr, 0, &size, &details),
                      QRSYM_ERR_OPTION)
                << c.name;
            EXPECT_EQ(size, 0u) << c.name;
            EXPECT_EQ(details.code, QRSYM_ERR_OPTION) << c.name;
            EXPECT_EQ(details.field, QRSYM_FIELD_STYLE) << c.name;
            EXPECT_NE(std::string(details.message).find(c.says), std::string::npos)
                << c.name << ": " << details.message;
        }
    }
    // The raster rule is not the vector one: an SVG takes any size_mm.
    qrsym_style tiny = DefaultStyle();
    // The size refused above for PNG and BMP: without a pixel grid there is no whole number of
    // pixels a module to find.
    tiny.size_mm = 5;
    EXPECT_FALSE(DrawBytes(symbol.get(), tiny, QRSYM_FORMAT_SVG).empty());

    const qrsym_style style = DefaultStyle();
    size_t size = 0;
    qrsym_layout_info layout;
    layout.size = sizeof layout;
    // From here on one argument at a time is missing or wrong while the others are valid, so the
    // result can be put down to that one. These are argument errors, apart from the option errors
    // of a style with a bad value.
    EXPECT_EQ(qrsym_draw(nullptr, &style, QRSYM_FORMAT_SVG, nullptr, 0, &size, nullptr),
              QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_draw(symbol.get(), nullptr, QRSYM_FORMAT_SVG, nullptr, 0, &size, nullptr),
              QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_draw(symbol.get(), &style, QRSYM_FORMAT_SVG, nullptr, 0, nullptr, nullptr),
              QRSYM_ERR_ARGUMENT);
    // The two values just outside the valid formats, which run from 0 to QRSYM_FORMAT_COUNT - 1.
    EXPECT_EQ(qrsym_draw(symbol.get(), &style, -1, nullptr, 0, &size, nullptr), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_draw(symbol.get(), &style, QRSYM_FORMAT_COUNT, nullptr, 0, &size, nullptr),
              QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_draw_file(symbol.get(), &style, QRSYM_FORMAT_SVG, nullptr, nullptr),
              QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_layout(symbol.get(), &style, QRSYM_FORMAT_SVG, nullptr, nullptr),
              QRSYM_ERR_ARGUMENT);
    // A layout record shorter than the current one is refused, unlike a shortened style, because
    // the library writes into this record.
    layout.size = sizeof layout - 8;
    EXPECT_EQ(qrsym_layout(symbol.get(), &style, QRSYM_FORMAT_SVG, &layout, nullptr),
              QRSYM_ERR_ARGUMENT);
    qrsym_style empty = DefaultStyle();
    // A shorter style is accepted, as the next test shows, but a size of 0 means the record was
    // not initialised.
    empty.size = 0;
    EXPECT_EQ(qrsym_draw(symbol.get(), &empty, QRSYM_FORMAT_SVG, nullptr, 0, &size, nullptr),
              QRSYM_ERR_ARGUMENT);
    // The third argument selects the pixel layout, and 2 is expected to be refused as unknown.
    EXPECT_EQ(qrsym_draw_pixels(symbol.get(), &style, 2, nullptr, 0, &size, nullptr),
              QRSYM_ERR_ARGUMENT);
}

// A record of an older, shorter layout supplies the fields that fit whole.
TEST(DrawFormats, ShorterStyleRecordKeepsTheDefaults) {
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_QR, "hello");
    ASSERT_NE(symbol, nullptr);
    qrsym_style shortStyle = DefaultStyle();
    shortStyle.quiet_zone = 1;
    shortStyle.module_size = 2;
    shortStyle.dpi = 300;    // beyond the short record: not read
    shortStyle.size_mm = 5;  // beyond it too
    // The record now ends where foreground begins: quiet_zone and module_size lie before that
    // point, dpi and size_mm behind it.
    shortStyle.size = offsetof(qrsym_style, foreground);
    // The reference sets the two fields that count and leaves the rest at their defaults, with the
    // full record size.
    qrsym_style full = DefaultStyle();
    full.quiet_zone = 1;
    full.module_size = 2;
    for (int format = 0; format < QRSYM_FORMAT_COUNT; ++format) {
        // Without PNG in the build there are no bytes to compare for that format.
        if (format == QRSYM_FORMAT_PNG && !PngBuilt()) continue;
        // If the fields behind the cut were read, the 5 mm would change the stated size of the
        // vector forms, and the raster forms would fail because the size is too small.
        EXPECT_EQ(DrawBytes(symbol.get(), shortStyle, format),
                  DrawBytes(symbol.get(), full, format))
            << "format " << format;
    }
}

// Memory: the size query is the size drawn, a buffer one byte short is
// refused with the size given, and the file holds the same bytes.
TEST(DrawFormats, MemoryAndFileHoldTheSameBytes) {
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_RMQR, "memory and file");
    ASSERT_NE(symbol, nullptr);
    qrsym_style style = DefaultStyle();
    style.module_size = 2;
    // The same path serves all the formats in turn, so a write that did not replace the earlier
    // file completely would show up in the comparison.
    const std::string path = qrsym_test::TestTempPath(".out");
    for (int format = 0; format < QRSYM_FORMAT_COUNT; ++format) {
        qrsym_format_info info;
        info.size = sizeof info;
        ASSERT_EQ(qrsym_format_get(format, &info), QRSYM_OK);
        // A format left out of the build still has its table entry, but both ways of drawing must
        // report that it is missing.
        if (!info.built) {
            size_t size = 1;
            EXPECT_EQ(qrsym_draw(symbol.get(), &style, format, nullptr, 0, &size, nullptr),
                      QRSYM_ERR_NOT_BUILT)
                << info.name;
            EXPECT_EQ(qrsym_draw_file(symbol.get(), &style, format, path.c_str(), nullptr),
                      QRSYM_ERR_NOT_BUILT)
                << info.name;
            continue;
        }
        const std::vector<uint8_t> bytes = DrawBytes(symbol.get(), style, format);
        ASSERT_FALSE(bytes.empty()) << info.name;
        // One byte short is the tightest case: a capacity check that is off by one would let this
        // call through.
        std::vector<uint8_t> shortBuffer(bytes.size() - 1);
        size_t size = 0;
        qrsym_error_details details;
        qrsym_error_details_init(&details);
        EXPECT_EQ(qrsym_draw(symbol.get(), &style, format, shortBuffer.data(), shortBuffer.size(),
                             &size, &details),
                  QRSYM_ERR_ARGUMENT)
            << info.name;
        // The refused call still reports the full size, so the caller can allocate that much and
        // try again.
        EXPECT_EQ(size, bytes.size()) << info.name;
        EXPECT_NE(std::string(details.message).find("buffer"), std::string::npos) << info.name;
        ASSERT_EQ(qrsym_draw_file(symbol.get(), &style, format, path.c_str(), nullptr), QRSYM_OK)
            << info.name;
        EXPECT_EQ(qrsym_test::ReadFileBytes(path), bytes) << info.name;
        // Text output ends in a line break and holds no zero byte, so the reported size does not
        // include a string terminator.
        if (info.text) {
            EXPECT_EQ(bytes.back(), '\n') << info.name;
            EXPECT_EQ(std::memchr(bytes.data(), 0, bytes.size()), nullptr) << info.name;
        }
    }
    std::remove(path.c_str());
    // A folder is no file.
    qrsym_error_details details;
    qrsym_error_details_init(&details);
    // The path names an existing directory, which cannot be written as a file; the error must be
    // an I/O error and not an argument error.
    EXPECT_EQ(qrsym_draw_file(symbol.get(), &style, QRSYM_FORMAT_SVG, testing::TempDir().c_str(),
                              &details),
              QRSYM_ERR_IO);
    EXPECT_EQ(details.code, QRSYM_ERR_IO);
}

TEST(DrawFormats, FormatTable) {
    struct Row {
        int format;
        const char *name, *extension;
        // text marks the forms made of characters to be shown, and vector those without a pixel
        // grid. XPM has 0 in both: it is a raster picture even though its file is readable text.
        int text, vector;
    };
    const Row rows[] = {
        {QRSYM_FORMAT_BMP, "bmp", ".bmp", 0, 0},
        {QRSYM_FORMAT_PNG, "png", ".png", 0, 0},
        {QRSYM_FORMAT_SVG, "svg", ".svg", 0, 1},
        {QRSYM_FORMAT_EPS, "eps", ".eps", 0, 1},
        {QRSYM_FORMAT_UTF8, "utf8", ".txt", 1, 0},
        {QRSYM_FORMAT_ASCII, "ascii", ".txt", 1, 0},
        {QRSYM_FORMAT_ANSI, "ansi", ".txt", 1, 0},
        {QRSYM_FORMAT_ANSI_UTF8, "ansiutf8", ".txt", 1, 0},
        {QRSYM_FORMAT_ANSI256, "ansi256", ".txt", 1, 0},
        {QRSYM_FORMAT_XPM, "xpm", ".xpm", 0, 0},
        {QRSYM_FORMAT_ANSI256_UTF8, "ansi256utf8", ".txt", 1, 0},
    };
    for (const Row& r : rows) {
        qrsym_format_info info;
        info.size = sizeof info;
        ASSERT_EQ(qrsym_format_get(r.format, &info), QRSYM_OK) << r.name;
        EXPECT_STREQ(info.name, r.name);
        EXPECT_STREQ(info.extension, r.extension);
        EXPECT_NE(info.media_type, nullptr);
        EXPECT_EQ(info.text, r.text) << r.name;
        EXPECT_EQ(info.vector, r.vector) << r.name;
#ifdef QRSYM_TEST_PNG_BUILT
        // The build tells the test through this macro whether PNG was compiled in, so the built
        // field is checked against something other than the library's own answer.
        EXPECT_EQ(info.built, 1) << r.name;
#else
        EXPECT_EQ(info.built, r.format == QRSYM_FORMAT_PNG ? 0 : 1) << r.name;
#endif
    }
    qrsym_format_info info;
    info.size = sizeof info;
    // The first value past the table and the one before it must both be refused, as must a null
    // record.
    EXPECT_EQ(qrsym_format_get(QRSYM_FORMAT_COUNT, &info), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_format_get(-1, &info), QRSYM_ERR_ARGUMENT);
    EXPECT_EQ(qrsym_format_get(0, nullptr), QRSYM_ERR_ARGUMENT);
    // Too small for the record, so the call must refuse it instead of filling fields the caller
    // may not have.
    info.size = 4;
    EXPECT_EQ(qrsym_format_get(0, &info), QRSYM_ERR_ARGUMENT);
}

// The value of an attribute of the first element that has it.
std::string Attribute(const std::string& text, const std::string& name) {
    // The leading space keeps a longer name from matching: "stroke-width" does not count as
    // "width".
    const std::string key = " " + name + "=\"";
    const size_t at = text.find(key);
    // A missing attribute gives an empty string, which then fails the comparison with the expected
    // text.
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return text.substr(from, text.find('"', from) - from);
}

// SVG and EPS state the physical extent asked for, to 0.01 mm, without
// rounding to pixels; the fragment leaves out the XML declaration.
TEST(DrawFormats, VectorFormsStateExactSizes) {
    struct Case {
        const char* name;
        int kind;
        std::function<void(qrsym_style*)> set;
        // The exact attribute text, including the unit: a length asked for in inches or points is
        // written in that unit and not converted to millimetres.
        const char *svgWidth, *svgHeight;  // as written
        // The same extent in millimetres, for the EPS check. Values follow from the module count
        // with the quiet zone: 29 modules of 0.01 in are 0.29 in or 7.366 mm, and 15 modules of
        // 0.254 mm are 3.81 mm.
        double widthMm, heightMm;
    };
    const Case cases[] = {
        {"size_mm 25 QR", QRSYM_KIND_QR, [](qrsym_style* s) { s->size_mm = 25; }, "25mm", "25mm",
         25, 25},
        {"size_mm rMQR", QRSYM_KIND_RMQR, [](qrsym_style* s) { s->size_mm = 33.3; }, "33.3mm",
         "16.112903mm", 33.3, 33.3 * 15 / 31},
        {"module_length 0.254 mm", QRSYM_KIND_MICRO,
         [](qrsym_style* s) { s->module_length = 0.254, s->unit = QRSYM_UNIT_MM; }, "3.81mm",
         "3.81mm", 3.81, 3.81},
        {"module_length 0.01 in", QRSYM_KIND_QR,
         [](qrsym_style* s) { s->module_length = 0.01, s->unit = QRSYM_UNIT_IN; }, "0.29in",
         "0.29in", 7.366, 7.366},
        {"module_length 1.5 pt", QRSYM_KIND_QR,
         [](qrsym_style* s) { s->module_length = 1.5, s->unit = QRSYM_UNIT_PT; }, "43.5pt",
         "43.5pt", 43.5 * 25.4 / 72, 43.5 * 25.4 / 72},
        {"size_mm over module_length", QRSYM_KIND_QR,
         [](qrsym_style* s) { s->size_mm = 1000.125, s->module_length = 3; }, "1000.125mm",
         "1000.125mm", 1000.125, 1000.125},
    };
    // Indexed by the symbol kind again, giving 29, 15 and 31 x 15 modules with their quiet zones.
    const char* data[] = {"hello", "1", "12345"};
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, data[c.kind]);
        ASSERT_NE(symbol, nullptr) << c.name;
        qrsym_style style = DefaultStyle();
        c.set(&style);
        const std::string svg = AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_SVG));
        // Searching backwards from position 0 can match just at the start, so this is a test for a
        // prefix.
        EXPECT_EQ(svg.rfind("<?xml ", 0), 0u) << c.name;
        EXPECT_EQ(Attribute(svg, "width"), c.svgWidth) << c.name;
        EXPECT_EQ(Attribute(svg, "height"), c.svgHeight) << c.name;

        const std::string eps = AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_EPS));
        double x = 0, y = 0;
        const size_t hires = eps.find("%%HiResBoundingBox: 0 0 ");
        // Checked before the scan, which starts reading at this position.
        ASSERT_NE(hires, std::string::npos) << c.name;
        // In a scanf format a doubled percent sign stands for one, so four of them match the two
        // in the file.
        ASSERT_EQ(std::sscanf(eps.c_str() + hires, "%%%%HiResBoundingBox: 0 0 %lf %lf", &x, &y), 2)
            << c.name;
        // EPS measures in points of 1/72 inch. The tolerance of 0.005 mm keeps the stated size
        // within the promised 0.01 mm.
        EXPECT_NEAR(x * 25.4 / 72, c.widthMm, 0.005) << c.name;
        EXPECT_NEAR(y * 25.4 / 72, c.heightMm, 0.005) << c.name;
        long bx = 0, by = 0;
        // The search cannot stop at the high-resolution line, where other letters follow the two
        // percent signs.
        ASSERT_EQ(std::sscanf(eps.c_str() + eps.find("%%BoundingBox: "),
                              "%%%%BoundingBox: 0 0 %ld %ld", &bx, &by),
                  2)
            << c.name;
        // The whole-number box is rounded up so that it encloses the drawing: 43.5 points become
        // 44. The small amount taken off first keeps a value a hair above a whole number from
        // gaining another point.
        EXPECT_EQ(bx, static_cast<long>(std::ceil(x - 1e-9))) << c.name;
        EXPECT_EQ(by, static_cast<long>(std::ceil(y - 1e-9))) << c.name;

        // The style is changed after both full drawings are made, so the fragment can be compared
        // with the SVG from above.
        style.svg_fragment = 1;
        const std::string fragment = AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_SVG));
        EXPECT_EQ(fragment.rfind("<svg xmlns=", 0), 0u) << c.name;
        // The fragment must equal the full file without its first line, so the XML declaration is
        // the one difference between them.
        EXPECT_EQ(svg.substr(svg.find('\n') + 1), fragment) << c.name;
    }
}

// The IHDR fields and chunk names of a PNG in memory.
struct PngFacts {
    // -1 is no valid depth or colour type, so a picture without an IHDR chunk fails the
    // comparisons.
    int bitDepth = -1;
    int colourType = -1;
    std::set<std::string> chunks;
    // The horizontal pixels per metre from the pHYs chunk, or 0 when there is none.
    uint32_t perMetre = 0;
};

// PNG stores its numbers with the high byte first, the reverse of BMP.
uint32_t Be32(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Walks the chunk list without decompressing or checking sums, so it works in builds of the tests
// that have no PNG reader.
PngFacts FactsOf(const std::vector<uint8_t>& png) {
    PngFacts f;
    // The chunks start after the 8-byte signature. The bound leaves room for the length, name and
    // checksum of a chunk, the 12 bytes that even an empty one takes.
    for (size_t at = 8; at + 12 <= png.size();) {
        const uint32_t length = Be32(&png[at]);
        const std::string name(png.begin() + at + 4, png.begin() + at + 8);
        f.chunks.insert(name);
        if (name == "IHDR") {
            // The chunk's data starts 8 bytes in, and a width and a height of 4 bytes each come
            // first, so the depth is at 16 and the colour type at 17.
            f.bitDepth = png[at + 16];
            f.colourType = png[at + 17];
        }
        if (name == "pHYs") f.perMetre = Be32(&png[at + 8]);
        // The stored length counts the data alone; length field, name and checksum add 12 bytes.
        at += 12 + length;
    }
    return f;
}

// PNG takes the smallest colour type that holds the colours, records the
// dpi, and its pixels are the raster rows of qrsym_draw_pixels.
TEST(DrawFormats, PngColourTypesAndPixels) {
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_QR, "PNG colour types");
    ASSERT_NE(symbol, nullptr);
    // Without PNG there is one thing left to test: that the drawing is refused with the right
    // code.
    if (!PngBuilt()) {
        qrsym_style style = DefaultStyle();
        size_t size = 0;
        EXPECT_EQ(qrsym_draw(symbol.get(), &style, QRSYM_FORMAT_PNG, nullptr, 0, &size, nullptr),
                  QRSYM_ERR_NOT_BUILT);
        return;
    }
    struct Case {
        const char* name;
        uint32_t foreground, background;
        int invert, dpi;
        // In PNG colour type 0 is greyscale, 3 a palette and 6 RGBA.
        int bitDepth, colourType;
    };
    // Opaque black and white fit one grey bit and other opaque pairs a one-bit palette. As soon as
    // one colour has an alpha below 255, the picture becomes 8-bit RGBA.
    const Case cases[] = {
        {"black on white", 0x000000FF, 0xFFFFFFFF, 0, 0, 1, 0},
        {"white on black", 0xFFFFFFFF, 0x000000FF, 0, 0, 1, 0},
        {"inverted", 0x000000FF, 0xFFFFFFFF, 1, 0, 1, 0},
        {"colours", 0x224466FF, 0xFFEEDDFF, 0, 0, 1, 3},
        {"colours inverted with dpi", 0x224466FF, 0xFFEEDDFF, 1, 600, 1, 3},
        {"transparent background", 0x000000FF, 0xFFFFFF00, 0, 0, 8, 6},
        {"translucent ink", 0x00000080, 0xFFFFFFFF, 0, 300, 8, 6},
        {"transparent inverted", 0x102030FF, 0xFFFFFF00, 1, 0, 8, 6},
    };
    // Large pictures too: rows longer than a deflate block's symbols, Up
    // rows far beyond one match, quiet zones of many words.
    struct Big {
        const char* name;
        bool version40;  // else Micro QR
        int moduleSize, quietZone;
        uint32_t background;
    };
    const Big bigs[] = {
        {"version 40 RGBA size 20", true, 20, 4, 0xFFFFFF00},
        {"version 40 grey quiet zone 255 size 1", true, 1, 255, 0xFFFFFFFF},
        {"Micro QR grey size 255", false, 255, 2, 0xFFFFFFFF},
    };
    // 2900 bytes are more than the 2809 that version 39 holds at level L, so the text forces
    // version 40, whose side is 17 + 4 x 40 = 177 modules.
    SymbolPtr version40 = MakeSymbol(QRSYM_KIND_QR, std::string(2900, 'x'));
    ASSERT_NE(version40, nullptr);
    ASSERT_EQ(qrsym_symbol_width(version40.get()), 177);
    SymbolPtr micro = MakeSymbol(QRSYM_KIND_MICRO, "1");
    for (const Big& b : bigs) {
        const qrsym_symbol* large = b.version40 ? version40.get() : micro.get();
        qrsym_style style = DefaultStyle();
        style.module_size = b.moduleSize;
        style.quiet_zone = b.quietZone;
        style.background = b.background;
        const std::vector<uint8_t> png = DrawBytes(large, style, QRSYM_FORMAT_PNG);
        size_t size = 0;
        // Asks for the size first, since these pictures are large: (177 + 8) x 20 = 3700 pixels a
        // side make 54,760,000 bytes of RGBA.
        ASSERT_EQ(qrsym_draw_pixels(large, &style, QRSYM_PIXELS_RGBA, nullptr, 0, &size, nullptr),
                  QRSYM_OK);
        std::vector<uint8_t> rows(size);
        ASSERT_EQ(
            qrsym_draw_pixels(large, &style, QRSYM_PIXELS_RGBA, rows.data(), size, &size, nullptr),
            QRSYM_OK);
#ifdef QRSYM_TEST_HAVE_PNG
        qrsym_test::RgbaImage image;
        ASSERT_TRUE(qrsym_test::ReadPng(png, &image)) << b.name;
        EXPECT_TRUE(image.pixels == rows) << b.name;
#endif
    }
    for (const Case& c : cases) {
        qrsym_style style = DefaultStyle();
        style.foreground = c.foreground;
        style.background = c.background;
        style.invert = c.invert;
        style.dpi = c.dpi;
        style.module_size = 3;
        style.quiet_zone = 3;
        const std::vector<uint8_t> png = DrawBytes(symbol.get(), style, QRSYM_FORMAT_PNG);
        // The header facts are checked even where no PNG reader is available for the pixels.
        const PngFacts f = FactsOf(png);
        EXPECT_EQ(f.bitDepth, c.bitDepth) << c.name;
        EXPECT_EQ(f.colourType, c.colourType) << c.name;
        EXPECT_EQ(f.chunks.count("pHYs"), c.dpi > 0 ? 1u : 0u) << c.name;
        if (c.dpi > 0) {
            // PNG records pixels per metre: 600 dpi give 600 / 0.0254 = 23622 after rounding.
            EXPECT_EQ(f.perMetre, static_cast<uint32_t>(c.dpi / 0.0254 + 0.5)) << c.name;
        }
        // Transparency is carried by the alpha channel of colour type 6 and not by a separate
        // transparency chunk.
        EXPECT_EQ(f.chunks.count("tRNS"), 0u) << c.name;

        size_t size = 0;
        ASSERT_EQ(
            qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, nullptr, 0, &size, nullptr),
            QRSYM_OK);
        std::vector<uint8_t> rows(size);
        ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, rows.data(), size,
                                    &size, nullptr),
                  QRSYM_OK);
#ifdef QRSYM_TEST_HAVE_PNG
        qrsym_test::RgbaImage image;
        ASSERT_TRUE(qrsym_test::ReadPng(png, &image)) << c.name;
        // The quiet zone of 3 modules on both sides adds 6 to the width, and a module is 3 pixels
        // wide.
        EXPECT_EQ(image.width, (qrsym_symbol_width(symbol.get()) + 6) * 3) << c.name;
        EXPECT_EQ(image.pixels, rows) << c.name;
#endif
    }
}

// XPM read back by netpbm's xpmtoppm holds the raster rows of
// qrsym_draw_pixels pixel for pixel: the colours, None for alpha 0, every
// other alpha drawn opaque; the symbols decode.
TEST(DrawFormats, XpmReadsBackAsThePixelRows) {
    struct Case {
        const char* name;
        int kind;
        const char* data;
        int moduleSize, quietZone, invert;
        uint32_t foreground, background;
    };
    const Case cases[] = {
        {"QR defaults", QRSYM_KIND_QR, "https://example.com/xpm", 3, -1, 0, 0x000000FF, 0xFFFFFFFF},
        {"QR size 1 no quiet zone", QRSYM_KIND_QR, "XPM 1", 1, 0, 0, 0x000000FF, 0xFFFFFFFF},
        {"Micro QR odd size inverted", QRSYM_KIND_MICRO, "12345", 7, 3, 1, 0x000000FF, 0xFFFFFFFF},
        {"rMQR colours", QRSYM_KIND_RMQR, "rmqr xpm", 2, 2, 0, 0x224466FF, 0xFFEEDDFF},
        {"transparent background", QRSYM_KIND_QR, "clear", 4, 4, 0, 0x102030FF, 0xFFFFFF00},
        {"transparent inverted", QRSYM_KIND_QR, "clear ink", 2, 4, 1, 0x000000FF, 0xFFFFFF00},
        {"translucent ink drawn opaque", QRSYM_KIND_QR, "half", 3, 4, 0, 0x00000080, 0xFFFFFFFF},
    };
    const std::string path = qrsym_test::TestTempPath(".xpm");
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, c.data);
        ASSERT_NE(symbol, nullptr) << c.name;
        qrsym_style style = DefaultStyle();
        style.module_size = c.moduleSize;
        style.quiet_zone = c.quietZone;
        style.invert = c.invert;
        style.foreground = c.foreground;
        style.background = c.background;
        ASSERT_EQ(qrsym_draw_file(symbol.get(), &style, QRSYM_FORMAT_XPM, path.c_str(), nullptr),
                  QRSYM_OK)
            << c.name;
        // The file is the one read back below, so it is first shown to be what the memory call
        // returns.
        EXPECT_EQ(AsText(qrsym_test::ReadFileBytes(path)),
                  AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_XPM)))
            << c.name;
        qrsym_test::RgbaImage image;
        ASSERT_TRUE(qrsym_test::ReadXpmFile(path, &image)) << c.name;
        qrsym_layout_info layout;
        layout.size = sizeof layout;
        // The quiet zone may be -1, so the expected picture size comes from the resolved layout.
        ASSERT_EQ(qrsym_layout(symbol.get(), &style, QRSYM_FORMAT_XPM, &layout, nullptr), 0);
        EXPECT_EQ(image.width, layout.width) << c.name;
        EXPECT_EQ(image.height, layout.height) << c.name;
        size_t size = 0;
        ASSERT_EQ(
            qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, nullptr, 0, &size, nullptr),
            QRSYM_OK);
        std::vector<uint8_t> rows(size);
        ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, rows.data(), size,
                                    &size, nullptr),
                  QRSYM_OK);
        ASSERT_EQ(image.pixels.size(), rows.size()) << c.name;
        size_t wrong = 0;
        // Four bytes a pixel: red, green, blue, alpha.
        for (size_t i = 0; i < rows.size(); i += 4) {
            // XPM has either None or an opaque colour, so an alpha of 0x80 is expected to come
            // back as 255.
            const uint8_t alpha = rows[i + 3] == 0 ? 0 : 255;
            // The colour is compared for visible pixels alone, because None keeps no red, green or
            // blue.
            wrong += image.pixels[i + 3] != alpha ||
                     (alpha != 0 && std::memcmp(&image.pixels[i], &rows[i], 3) != 0);
        }
        EXPECT_EQ(wrong, 0u) << c.name;
        // The decoding step is left to QR and Micro QR; rMQR rests on the pixel comparison above.
        if (c.kind != QRSYM_KIND_RMQR) {
            // Clear pixels become white, so a transparent background reads as the light one the
            // decoder needs.
            qrsym_test::GrayImage grey = qrsym_test::OverWhite(image);
            // An inverted picture has light modules on dark, so it is turned back before decoding.
            if (c.invert) grey = qrsym_test::Negative(grey);
            const qrsym_test::Decoded d = qrsym_test::DecodeZxing(grey, c.kind == QRSYM_KIND_MICRO);
            EXPECT_TRUE(d.ok) << c.name;
            EXPECT_EQ(d.bytes, c.data) << c.name;
        }
    }
    std::remove(path.c_str());
}

// PNG with png_rgba set is 8-bit RGBA whatever the colours, the same
// pixels as without it.
TEST(DrawFormats, PngRgbaOnRequest) {
    if (!PngBuilt()) return;
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_QR, "png32");
    ASSERT_NE(symbol, nullptr);
    // With the default foreground these backgrounds would otherwise lead to greyscale, palette and
    // RGBA in turn, so the setting is tested against each of the choices.
    for (const uint32_t background : {0xFFFFFFFFu, 0xFFEEDDFFu, 0xFFFFFF00u})
        for (int invert = 0; invert < 2; ++invert) {
            const std::string name =
                "background " + std::to_string(background) + " invert " + std::to_string(invert);
            qrsym_style style = DefaultStyle();
            style.background = background;
            style.invert = invert;
            // A copy that differs in one field, so a difference between the pictures could come
            // from nothing else.
            qrsym_style rgba = style;
            rgba.png_rgba = 1;
            const std::vector<uint8_t> png = DrawBytes(symbol.get(), rgba, QRSYM_FORMAT_PNG);
            const PngFacts f = FactsOf(png);
            EXPECT_EQ(f.bitDepth, 8) << name;
            EXPECT_EQ(f.colourType, 6) << name;
#ifdef QRSYM_TEST_HAVE_PNG
            qrsym_test::RgbaImage a, b;
            ASSERT_TRUE(qrsym_test::ReadPng(png, &a)) << name;
            ASSERT_TRUE(qrsym_test::ReadPng(DrawBytes(symbol.get(), style, QRSYM_FORMAT_PNG), &b))
                << name;
            // A wider pixel format must not change what is seen: both files expand to the same
            // RGBA pixels.
            EXPECT_EQ(a.pixels, b.pixels) << name;
#endif
        }
    // A record that ends before png_rgba keeps the default choice.
    qrsym_style shortStyle = DefaultStyle();
    shortStyle.png_rgba = 1;
    shortStyle.size = offsetof(qrsym_style, png_rgba);
    // The field lies behind the end of the shortened record, so black on white stays greyscale,
    // type 0.
    EXPECT_EQ(FactsOf(DrawBytes(symbol.get(), shortStyle, QRSYM_FORMAT_PNG)).colourType, 0);
}

// The bit rows and the RGBA rows are one picture; invert turns every bit
// over, the padding stays zero.
TEST(DrawFormats, PixelRowsBitsAndRgbaAgree) {
    for (int kind : {QRSYM_KIND_QR, QRSYM_KIND_MICRO, QRSYM_KIND_RMQR}) {
        SymbolPtr symbol = MakeSymbol(kind, "pixels");
        ASSERT_NE(symbol, nullptr);
        // Odd module sizes times the odd module counts of these symbols give odd pixel widths, so
        // the bit rows end inside a byte and have padding to check.
        for (int moduleSize : {1, 3, 5, 11}) {
            const std::string name =
                "kind " + std::to_string(kind) + " size " + std::to_string(moduleSize);
            qrsym_style style = DefaultStyle();
            style.module_size = moduleSize;
            // The eight bytes of the two colours all differ, so an exchanged channel or a lost
            // alpha shows up.
            style.foreground = 0x11223344;
            style.background = 0xAABBCCDD;
            qrsym_layout_info layout;
            layout.size = sizeof layout;
            ASSERT_EQ(qrsym_layout(symbol.get(), &style, QRSYM_FORMAT_PNG, &layout, nullptr), 0);
            std::vector<uint8_t> bits[2], rgba;
            for (int invert = 0; invert < 2; ++invert) {
                style.invert = invert;
                size_t size = 0;
                ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_BITS, nullptr, 0,
                                            &size, nullptr),
                          QRSYM_OK);
                // A row takes whole bytes: 29 pixels need (29 + 7) / 8 = 4, the last one with 3
                // padding bits.
                EXPECT_EQ(size, size_t(layout.width + 7) / 8 * layout.height) << name;
                bits[invert].resize(size);
                ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_BITS,
                                            bits[invert].data(), size, &size, nullptr),
                          QRSYM_OK);
            }
            // The loop ended with invert at 1, and the RGBA rows are to match the plain bits.
            style.invert = 0;
            size_t size = 0;
            qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, nullptr, 0, &size, nullptr);
            rgba.resize(size);
            ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, rgba.data(), size,
                                        &size, nullptr),
                      QRSYM_OK);
            const size_t stride = size_t(layout.width + 7) / 8;
            const int q = layout.quiet_zone, s = layout.module_size;
            int mismatches = 0;
            for (int y = 0; y < layout.height; ++y)
                for (int x = 0; x < static_cast<int>(stride) * 8; ++x) {
                    // The leftmost pixel is the highest bit: x = 10 is bit 5 of the second byte.
                    const int bit = bits[0][y * stride + x / 8] >> (7 - x % 8) & 1;
                    const int inverted = bits[1][y * stride + x / 8] >> (7 - x % 8) & 1;
                    if (x >= layout.width) {  // padding
                        // Padding must be 0 in both pictures, so inversion must leave it alone; a
                        // set bit counts as a mismatch.
                        mismatches += bit + inverted;
                        continue;
                    }
                    // Turns a pixel into module coordinates: with 3 pixels a module and a zone of
                    // 4, pixel 14 is 14 / 3 - 4 = module 0. Positions in the quiet zone fall
                    // outside the symbol and must read as light.
                    const int dark = qrsym_symbol_module(symbol.get(), x / s - q, y / s - q);
                    const uint8_t* p = &rgba[(size_t(y) * layout.width + x) * 4];
                    const uint32_t colour = uint32_t(p[0]) << 24 | p[1] << 16 | p[2] << 8 | p[3];
                    mismatches += bit != dark;
                    // The inverted bit has to be the opposite at each pixel, in the quiet zone
                    // too.
                    mismatches += inverted == bit;
                    mismatches += colour != (dark ? 0x11223344u : 0xAABBCCDDu);
                }
            EXPECT_EQ(mismatches, 0) << name;
        }
    }
}

// The rectangles cover each dark module once and no light one, in order,
// with runs of consecutive rows merged.
TEST(DrawFormats, RectanglesCoverTheDarkModulesOnce) {
    struct Case {
        const char* name;
        int kind;
        std::string data;
    };
    const Case cases[] = {
        {"QR version 1", QRSYM_KIND_QR, "hello"},
        {"QR version 10", QRSYM_KIND_QR, std::string(200, 'q') + "rectangles"},
        {"Micro QR", QRSYM_KIND_MICRO, "12345"},
        {"rMQR", QRSYM_KIND_RMQR, "rectangles of rMQR"},
    };
    for (const Case& c : cases) {
        SymbolPtr symbol = MakeSymbol(c.kind, c.data);
        ASSERT_NE(symbol, nullptr) << c.name;
        const int w = qrsym_symbol_width(symbol.get()), h = qrsym_symbol_height(symbol.get());
        size_t count = 0;
        ASSERT_EQ(qrsym_symbol_rectangles(symbol.get(), nullptr, 0, &count), QRSYM_OK) << c.name;
        std::vector<qrsym_rect> rects(count);
        size_t again = 0;
        // Room for one rectangle less than needed must be refused, with the full count still
        // reported.
        EXPECT_EQ(qrsym_symbol_rectangles(symbol.get(), rects.data(), count - 1, &again),
                  QRSYM_ERR_ARGUMENT)
            << c.name;
        EXPECT_EQ(again, count) << c.name;
        ASSERT_EQ(qrsym_symbol_rectangles(symbol.get(), rects.data(), count, &again), QRSYM_OK);
        std::vector<int> cover(size_t(w) * h, 0);
        size_t runs = 0;
        // Counts horizontal runs by their first modules: dark with a light one to the left. At x =
        // 0 the neighbour lies outside the symbol and reads as light.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                runs += qrsym_symbol_module(symbol.get(), x, y) &&
                        !qrsym_symbol_module(symbol.get(), x - 1, y);
        int bad = 0;
        for (size_t i = 0; i < rects.size(); ++i) {
            const qrsym_rect& r = rects[i];
            // A rectangle outside the symbol is counted and skipped, since the loop below would
            // otherwise write outside the cover array.
            if (r.width < 1 || r.height < 1 || r.x < 0 || r.y < 0 || r.x + r.width > w ||
                r.y + r.height > h) {
                ++bad;
                continue;
            }
            // The order is by top row, then by left column. An equal column is refused too,
            // because it would mean the same start twice.
            if (i > 0 && (rects[i - 1].y > r.y || (rects[i - 1].y == r.y && rects[i - 1].x >= r.x)))
                ++bad;  // out of order
            for (int y = r.y; y < r.y + r.height; ++y)
                for (int x = r.x; x < r.x + r.width; ++x) ++cover[size_t(y) * w + x];
        }
        EXPECT_EQ(bad, 0) << c.name;
        int wrong = 0;
        // Comparing the count with 0 or 1 catches three faults at once: a dark module missed, one
        // covered twice and a light one covered.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                wrong += cover[size_t(y) * w + x] != qrsym_symbol_module(symbol.get(), x, y);
        EXPECT_EQ(wrong, 0) << c.name;
        // Merging must save something: the 3 x 3 centre of a finder pattern is three runs but one
        // rectangle.
        EXPECT_LT(rects.size(), runs) << c.name << ": runs of consecutive rows merged";
        // A merged rectangle is a run that the row above did not already have.
        for (const qrsym_rect& r : rects) {
            if (r.y == 0) continue;
            // The row above has the same run if its modules are dark over the full width and light
            // just beyond both ends. With columns 2 to 4 here and 1 to 4 above, the runs differ
            // and a new rectangle is right.
            bool sameAbove = qrsym_symbol_module(symbol.get(), r.x - 1, r.y - 1) == 0 &&
                             qrsym_symbol_module(symbol.get(), r.x + r.width, r.y - 1) == 0;
            for (int x = r.x; x < r.x + r.width; ++x)
                sameAbove = sameAbove && qrsym_symbol_module(symbol.get(), x, r.y - 1);
            // An identical run above means that the rectangle there should have been extended
            // downwards instead of starting a new one.
            EXPECT_FALSE(sameAbove) << c.name << ": a run left unmerged at " << r.x << "," << r.y;
        }
    }
    size_t count = 0;
    EXPECT_EQ(qrsym_symbol_rectangles(nullptr, nullptr, 0, &count), QRSYM_ERR_ARGUMENT);
}

// Turns a text form back into modules: one entry a picture cell, 1 inked.
std::vector<std::string> TextCells(const std::string& text, int format, size_t* lines) {
    std::vector<std::string> cells;
    *lines = 0;
    size_t from = 0;
    while (from < text.size()) {
        size_t end = text.find('\n', from);
        std::string line = text.substr(from, end - from);
        from = end + 1;
        // Lines are counted apart from the cells, because a half-block line yields two rows of
        // cells.
        ++*lines;
        if (format == QRSYM_FORMAT_ANSI_UTF8 || format == QRSYM_FORMAT_ANSI256_UTF8) {
            // These forms set both colours once at the start of a line and reset them at its end;
            // what lies between is the same as in the plain UTF-8 form.
            const std::string start =
                format == QRSYM_FORMAT_ANSI_UTF8 ? "\x1b[30;47m" : "\x1b[38;5;16;48;5;231m";
            const std::string reset = "\x1b[0m";
            // A line without this frame ends the reading with an empty result, which fails the row
            // count in the caller. The length check keeps start and reset from overlapping.
            if (line.rfind(start, 0) != 0 || line.size() < start.size() + reset.size() ||
                line.compare(line.size() - reset.size(), reset.size(), reset) != 0)
                return {};
            line = line.substr(start.size(), line.size() - start.size() - reset.size());
        }
        std::string top, bottom;
        if (format == QRSYM_FORMAT_ASCII) {
            // Two characters make one cell. A pair that is neither form, or a single character
            // left at the end, becomes a question mark.
            for (size_t i = 0; i + 1 < line.size() + 1; i += 2)
                top += line.compare(i, 2, "##") == 0   ? '1'
                       : line.compare(i, 2, "  ") == 0 ? '0'
                                                       : '?';
            cells.push_back(top);
        } else if (format == QRSYM_FORMAT_ANSI256) {
            // The default colours: black is index 16, white 231.
            bool dark = false;
            // A colour code holds until the next one, so the state is carried along and a pair of
            // spaces takes the colour in force.
            for (size_t i = 0; i < line.size();) {
                const std::string black = "\x1b[48;5;16m", white = "\x1b[48;5;231m";
                if (line.compare(i, black.size(), black) == 0) {
                    dark = true;
                    i += black.size();
                } else if (line.compare(i, white.size(), white) == 0) {
                    dark = false;
                    i += white.size();
                } else if (line.compare(i, 4, "\x1b[0m") == 0 && i + 4 == line.size()) {
                    // The reset is accepted at the end of a line alone; elsewhere its bytes come
                    // out as question marks and spoil the row's width.
                    i += 4;
                } else if (line.compare(i, 2, "  ") == 0) {
                    top += dark ? '1' : '0';
                    i += 2;
                } else {
                    top += '?';
                    ++i;
                }
            }
            cells.push_back(top);
        } else if (format == QRSYM_FORMAT_ANSI) {
            bool dark = false;
            for (size_t i = 0; i < line.size();) {
                if (line.compare(i, 5, "\x1b[40m") == 0 || line.compare(i, 5, "\x1b[47m") == 0) {
                    // The two codes differ in the digit after the 4: 40 is a black background, 47
                    // a white one.
                    dark = line[i + 3] == '0';
                    i += 5;
                } else if (line.compare(i, 4, "\x1b[0m") == 0) {
                    i += 4;
                } else if (line.compare(i, 2, "  ") == 0) {
                    top += dark ? '1' : '0';
                    i += 2;
                } else {
                    top += '?';
                    ++i;
                }
            }
            cells.push_back(top);
        } else {
            for (size_t i = 0; i < line.size();) {
                if (line[i] == ' ') {
                    // A space shows the background in both halves.
                    top += '0', bottom += '0', ++i;
                    continue;
                }
                // The block characters take three bytes each in UTF-8, so the text is read in
                // steps of three.
                const std::string c = line.substr(i, 3);
                // The full block inks both rows, the upper half block the top one and the lower
                // half block the bottom one.
                top += c == "\xE2\x96\x88" || c == "\xE2\x96\x80" ? '1' : '0';
                bottom += c == "\xE2\x96\x88" || c == "\xE2\x96\x84" ? '1' : '0';
                i += 3;
            }
            // Top before bottom, so the cells stay in picture order.
            cells.push_back(top);
            cells.push_back(bottom);
        }
    }
    return cells;
}

// Each text form has the lines and widths of its layout and reads back as
// the symbol's modules with the quiet zone around them.
TEST(DrawFormats, TextFormsReadBackAsTheModules) {
    for (int kind : {QRSYM_KIND_QR, QRSYM_KIND_MICRO, QRSYM_KIND_RMQR}) {
        SymbolPtr symbol = MakeSymbol(kind, "text 42");
        ASSERT_NE(symbol, nullptr);
        const int w = qrsym_symbol_width(symbol.get()), h = qrsym_symbol_height(symbol.get());
        for (int format : {QRSYM_FORMAT_UTF8, QRSYM_FORMAT_ASCII, QRSYM_FORMAT_ANSI,
                           QRSYM_FORMAT_ANSI_UTF8, QRSYM_FORMAT_ANSI256, QRSYM_FORMAT_ANSI256_UTF8})
            for (int invert = 0; invert < 2; ++invert)
                for (int quiet : {-1, 0, 3}) {
                    const std::string name =
                        "kind " + std::to_string(kind) + " format " + std::to_string(format) +
                        " invert " + std::to_string(invert) + " quiet " + std::to_string(quiet);
                    qrsym_style style = DefaultStyle();
                    style.invert = invert;
                    style.quiet_zone = quiet;
                    qrsym_layout_info layout;
                    layout.size = sizeof layout;
                    ASSERT_EQ(qrsym_layout(symbol.get(), &style, format, &layout, nullptr), 0);
                    // The resolved zone is needed because -1 stands for the kind's own one.
                    const int q = layout.quiet_zone;
                    size_t lines = 0;
                    std::vector<std::string> cells =
                        TextCells(AsText(DrawBytes(symbol.get(), style, format)), format, &lines);
                    // Checks the line count as written, before the spare half row is cut off
                    // below.
                    EXPECT_EQ(lines, size_t(layout.height)) << name;
                    // Below an odd last row the half blocks show a light row.
                    if (cells.size() == size_t(h + 2 * q) + 1) {
                        // 29 rows fill 15 lines of two, which leaves a thirtieth row. Its light
                        // colour is painted ink when the picture is inverted, hence the '1'.
                        EXPECT_EQ(cells.back(), std::string(w + 2 * q, invert ? '1' : '0')) << name;
                    }
                    // Cuts the spare row off. The minimum keeps a result that is too short from
                    // being padded with empty rows, so the next check reports it.
                    cells.resize(std::min(cells.size(), size_t(h + 2 * q)));
                    ASSERT_EQ(cells.size(), size_t(h + 2 * q)) << name;
                    int wrong = 0;
                    for (int y = 0; y < h + 2 * q; ++y) {
                        // The width is asserted first, since the loop below indexes the row up to
                        // it.
                        ASSERT_EQ(cells[y].size(), size_t(w + 2 * q)) << name << " row " << y;
                        for (int x = 0; x < w + 2 * q; ++x)
                            wrong += (cells[y][x] == '1') !=
                                     (qrsym_symbol_module(symbol.get(), x - q, y - q) != invert);
                    }
                    EXPECT_EQ(wrong, 0) << name;
                }
    }
}

// 256-colour text takes the style's colours as the nearest palette index,
// the colour cube preferred on a tie, alpha ignored; invert exchanges them.
TEST(DrawFormats, Ansi256TakesTheNearestPaletteColours) {
    SymbolPtr symbol = MakeSymbol(QRSYM_KIND_QR, "colours");
    ASSERT_NE(symbol, nullptr);
    struct Case {
        const char* name;
        uint32_t foreground, background;
        int invert;
        // These already include the effect of invert, so the inverted row lists 231 for the dark
        // modules.
        int ink, paper;  // the indices the dark and the light modules show
    };
    // The colour cube has the levels 0, 95, 135, 175, 215 and 255 and the index 16 + 36r + 6g + b;
    // greys from 232 on are 8, 18, 28 and so on. 0x336699 is nearest to levels 1, 1, 2, which
    // gives 16 + 36 + 6 + 2 = 60, and 0x808080 is grey 12, index 244. 0x04 lies 4 away from both 0
    // and 8, so the cube's 16 is taken.
    const Case cases[] = {
        {"defaults", 0x000000FF, 0xFFFFFFFF, 0, 16, 231},
        {"inverted", 0x000000FF, 0xFFFFFFFF, 1, 231, 16},
        {"cube colours", 0xFF0000FF, 0x00FF00FF, 0, 196, 46},
        {"between cube levels", 0x336699FF, 0xFFFFF0FF, 0, 60, 231},
        {"greys take the ramp", 0x808080FF, 0xEEEEEEFF, 0, 244, 255},
        {"near black takes the grey nearer than the cube", 0x050505FF, 0xFFFFFFFF, 0, 232, 231},
        {"a tie goes to the cube", 0x040404FF, 0xFFFFFFFF, 0, 16, 231},
        {"alpha ignored", 0x00000000, 0xFFFFFF00, 0, 16, 231},
    };
    for (const Case& c : cases) {
        qrsym_style style = DefaultStyle();
        style.foreground = c.foreground;
        style.background = c.background;
        style.invert = c.invert;
        const std::string text = AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_ANSI256));
        // Modules are drawn as spaces, so both colours are set as backgrounds, with code 48.
        const std::string ink = "\x1b[48;5;" + std::to_string(c.ink) + "m";
        const std::string paper = "\x1b[48;5;" + std::to_string(c.paper) + "m";
        // Every line starts in the quiet zone's colour and ends in a reset.
        EXPECT_EQ(text.compare(0, paper.size(), paper), 0) << c.name;
        // A pair of spaces directly followed by the ink code shows the change from the light zone
        // to a dark module.
        EXPECT_NE(text.find("  " + ink), std::string::npos) << c.name;
        std::set<std::string> codes;
        // Collects the distinct escape sequences, from the escape character up to its closing m.
        // Exactly the two colours and the reset may occur, so a stray third colour is caught.
        for (size_t at = text.find('\x1b'); at != std::string::npos; at = text.find('\x1b', at + 1))
            codes.insert(text.substr(at, text.find('m', at) + 1 - at));
        EXPECT_EQ(codes, (std::set<std::string>{ink, paper, "\x1b[0m"})) << c.name;
        // The half blocks: every line in the two colours, the blocks the
        // foreground.
        const std::string blocks =
            AsText(DrawBytes(symbol.get(), style, QRSYM_FORMAT_ANSI256_UTF8));
        // Here inversion exchanges the blocks and not the colours, so the exchange in the table is
        // undone: the inverted row expects foreground 16 and background 231, the same as the
        // default one.
        const std::string start = "\x1b[38;5;" + std::to_string(c.invert ? c.paper : c.ink) +
                                  ";48;5;" + std::to_string(c.invert ? c.ink : c.paper) + "m";
        size_t lines = 0, started = 0;
        // Each step lands just behind a line break; after the last one the position equals the
        // size and the loop ends.
        for (size_t at = 0; at < blocks.size(); at = blocks.find('\n', at) + 1) {
            ++lines;
            started += blocks.compare(at, start.size(), start) == 0;
        }
        EXPECT_EQ(started, lines) << c.name << ": " << blocks.substr(0, 30);
    }
}

}  // namespace
