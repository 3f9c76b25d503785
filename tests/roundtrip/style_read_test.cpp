// Every module and finder shape, with and without a finder colour, read by
// zxing-cpp and zbar from a module size of 4 pixels, raster and vector.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/drawings.h"
#include "support/symbol_images.h"

namespace qrsym_test {
namespace {

// Writes the SVG to a temporary file, has the external converter turn it into a PNG beside it, and
// returns that PNG laid over white, so that vector output reaches the readers as the same kind of
// grey image as raster output.
GrayImage SvgPicture(const std::vector<uint8_t>& svg) {
    const std::string path = TestTempPath(".svg"), png = path + ".png";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(svg.data(), 1, svg.size(), f);
    std::fclose(f);
    int status = -1;
    // No size is passed to the converter, so the picture's size is left to the drawing itself. The
    // exit status is checked with EXPECT rather than ASSERT, so a failed conversion still goes on
    // to the two removals below.
    RunCommand(ShellQuote(QRSYM_RSVG_CONVERT) + " -o " + ShellQuote(png) + " " + ShellQuote(path),
               &status);
    EXPECT_EQ(status, 0);
    RgbaImage image;
    EXPECT_TRUE(ReadPng(ReadFileBytes(png), &image));
    std::remove(path.c_str());
    std::remove(png.c_str());
    return OverWhite(image);
}

// Each symbol is drawn in 3 module shapes, 3 finder shapes and 2 finder colours, as PNG at sizes
// 4, 5 and 8 and as SVG at 4 and 5. That makes 54 PNG and 36 SVG combinations a symbol, less the
// circular finders at size 4, which are not read.
TEST(StyleRead, EveryShapeReadsInBothReaders) {
    // Indexed by the loop counters that are also stored in the style as shape values, so the names
    // must stay in the numeric order of those shapes.
    const char* const moduleNames[] = {"square", "dots", "rounded"};
    const char* const finderNames[] = {"square", "rounded", "circle"};
    // Level and text of each symbol. The texts grow from 6 bytes to 331 (300 letters and a tail of
    // 31), so the shapes are tried on different symbol sizes.
    const std::vector<std::pair<int, std::string>> symbols = {
        {QRSYM_LEVEL_M, "styled"},
        {QRSYM_LEVEL_Q, "https://example.com/styled/modules/that/still/scan"},
        {QRSYM_LEVEL_L, std::string(300, 'x') + "a long one for version 10 or so"},
    };
    for (const auto& [level, data] : symbols) {
        qrsym_options o;
        qrsym_options_init(&o);
        o.level = level;
        SymbolPtr symbol = Encode(o, data);
        ASSERT_TRUE(symbol);
        for (int module = 0; module < 3; ++module)
            for (int finder = 0; finder < 3; ++finder)
                for (uint32_t finderColour : {0u, 0x1A5FB4FFu})
                    for (int format : {QRSYM_FORMAT_PNG, QRSYM_FORMAT_SVG})
                        for (int size : {4, 5, 8}) {
                            // SVG drawn at one pixel a unit; circular finders
                            // take 5 pixels a module.
                            if (format == QRSYM_FORMAT_SVG && size == 8) continue;
                            // Circular finders at size 4 have no picture to read: the PNG request
                            // must be refused, which is checked below, and the SVG one is skipped.
                            const bool small = finder == QRSYM_FINDER_CIRCLE && size < 5;
                            if (small && format == QRSYM_FORMAT_SVG) continue;
                            const std::string name =
                                std::string(moduleNames[module]) + " modules, " +
                                finderNames[finder] + " finders" +
                                (finderColour ? " in blue" : "") +
                                (format == QRSYM_FORMAT_SVG ? ", svg" : ", png") + ", size " +
                                std::to_string(size) + ", version " +
                                std::to_string(qrsym_symbol_version(symbol.get()));
                            qrsym_style style;
                            qrsym_style_init(&style);
                            style.module_size = size;
                            style.module_shape = module;
                            style.finder_shape = finder;
                            // Zero stands for no separate finder colour, which is why the name
                            // above adds a colour only for a nonzero value.
                            style.finder_colour = finderColour;
                            int code = QRSYM_OK;
                            const std::vector<uint8_t> bytes =
                                DrawBytes(symbol.get(), style, format, &code);
                            if (small) {
                                EXPECT_EQ(code, QRSYM_ERR_UNSUPPORTED) << name;
                                continue;
                            }
                            // DrawBytes returns nothing on any failure, so this also covers an
                            // error code. ASSERT ends the whole test here, as neither reader would
                            // have an image to work on.
                            ASSERT_FALSE(bytes.empty()) << name;
                            GrayImage image;
                            if (format == QRSYM_FORMAT_PNG) {
                                RgbaImage rgba;
                                ASSERT_TRUE(ReadPng(bytes, &rgba)) << name;
                                image = OverWhite(rgba);
                            } else {
                                image = SvgPicture(bytes);
                            }
                            // Both readers get the identical image, and the checks are separate
                            // EXPECTs, so a failure names the reader and the combination while the
                            // remaining combinations still run.
                            const Decoded zx = DecodeZxing(image), zb = DecodeZbar(image);
                            EXPECT_TRUE(zx.ok && zx.bytes == data) << name << ": zxing-cpp";
                            EXPECT_TRUE(zb.ok && zb.bytes == data) << name << ": zbar";
                        }
    }
}

TEST(StyleRead, ShapesAreRefusedWhereTheyCannotBeDrawn) {
    qrsym_options o;
    qrsym_options_init(&o);
    SymbolPtr qr = Encode(o, "shapes");
    o.kind = QRSYM_KIND_MICRO;
    SymbolPtr micro = Encode(o, "123");
    // The table below holds raw pointers into these two handles, so both must exist before it is
    // built and must outlive the loop.
    ASSERT_TRUE(qr && micro);
    struct Case {
        const char* name;
        const qrsym_symbol* symbol;
        int format;
        int module;
        int invert;
        int code;
    } const cases[] = {
        {"eps", qr.get(), QRSYM_FORMAT_EPS, QRSYM_MODULE_DOTS, 0, QRSYM_ERR_UNSUPPORTED},
        {"text", qr.get(), QRSYM_FORMAT_ASCII, QRSYM_MODULE_DOTS, 0, QRSYM_ERR_UNSUPPORTED},
        {"xpm", qr.get(), QRSYM_FORMAT_XPM, QRSYM_MODULE_DOTS, 0, QRSYM_ERR_UNSUPPORTED},
        {"256-colour text", qr.get(), QRSYM_FORMAT_ANSI256, QRSYM_MODULE_DOTS, 0,
         QRSYM_ERR_UNSUPPORTED},
        {"micro", micro.get(), QRSYM_FORMAT_PNG, QRSYM_MODULE_DOTS, 0, QRSYM_ERR_UNSUPPORTED},
        {"inverted", qr.get(), QRSYM_FORMAT_PNG, QRSYM_MODULE_DOTS, 1, QRSYM_ERR_UNSUPPORTED},
        {"unknown shape", qr.get(), QRSYM_FORMAT_PNG, 3, 0, QRSYM_ERR_OPTION},
        {"square eps", qr.get(), QRSYM_FORMAT_EPS, QRSYM_MODULE_SQUARE, 0, QRSYM_OK},
    };
    // The last row is the control: EPS with square modules succeeds, so the refusal in the first
    // row comes from the shape and not from the format. Shape 3 lies past the values 0 to 2 drawn
    // in the test above and gives an option error instead of an unsupported one.
    for (const Case& c : cases) {
        qrsym_style style;
        qrsym_style_init(&style);
        style.module_shape = c.module;
        style.invert = c.invert;
        size_t size = 0;
        // A null buffer of size 0 only asks for the length, the same call DrawBytes makes first,
        // so refusals must already show at that stage.
        EXPECT_EQ(qrsym_draw(c.symbol, &style, c.format, nullptr, 0, &size, nullptr), c.code)
            << c.name;
    }
}

}  // namespace
}  // namespace qrsym_test
