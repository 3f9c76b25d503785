// Logos drawn by the library into the area an encode reserved, read back by
// zxing-cpp and zbar in every format that draws them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/drawings.h"
#include "support/symbol_images.h"

namespace qrsym_test {
namespace {

// An RGBA picture as a PNG file, through libpng's simple writer.
std::vector<uint8_t> PngOf(int width, int height, const std::vector<uint8_t>& rgba) {
    // The struct is zeroed and given its version before anything else, because libpng's simplified
    // API refuses an image whose version field does not match.
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With a null buffer libpng writes nothing and only puts the needed byte count in size, which
    // then sizes the buffer for the second call. A row stride of 0 means the rows are packed with
    // no gap, so rgba must hold width * height * 4 bytes.
    EXPECT_TRUE(png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr));
    std::vector<uint8_t> bytes(size);
    EXPECT_TRUE(png_image_write_to_memory(&image, bytes.data(), &size, 0, rgba.data(), 0, nullptr));
    // The second call sets size to the bytes really written, so the vector ends exactly where the
    // PNG does.
    bytes.resize(size);
    return bytes;
}

// A busy logo: random colours, pixel by pixel.
std::vector<uint8_t> BusyLogo() {
    const int n = 48;
    // The fixed seed gives the same pixels on every run, as the standard defines the output of
    // mt19937 exactly.
    std::mt19937 rng(7);
    // Everything starts at 255 and the loop overwrites only the first three bytes of each pixel,
    // so alpha stays opaque.
    std::vector<uint8_t> rgba(size_t(n) * n * 4, 255);
    for (size_t i = 0; i < rgba.size(); i += 4)
        for (int c = 0; c < 3; ++c) rgba[i + c] = static_cast<uint8_t>(rng() & 0xFF);
    return PngOf(n, n, rgba);
}

// A solid logo with transparent corners: a dark blue disc.
std::vector<uint8_t> DiscLogo() {
    const int n = 64;
    // All zeros means transparent black, which is what the pixels skipped below keep.
    std::vector<uint8_t> rgba(size_t(n) * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            // Distances are measured from pixel centres, hence the 0.5. With n = 64 the limit is
            // 1024: pixel (0, 0) gives 31.5² + 31.5² = 1984.5 and stays transparent, while pixel
            // (32, 0) gives 0.25 + 992.25 = 992.5 and is painted.
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0;
            if (dx * dx + dy * dy >= n * n / 4.0) continue;
            uint8_t* p = &rgba[(size_t(y) * n + x) * 4];
            p[0] = 0x1A, p[1] = 0x5F, p[2] = 0xB4, p[3] = 0xFF;
        }
    return PngOf(n, n, rgba);
}

// The array ends in a terminating zero that is not part of the document, so its users pass sizeof
// minus one as the length.
const char kSvgLogo[] =
    "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 10 10\">"
    "<rect width=\"10\" height=\"10\" rx=\"2\" fill=\"#26a269\"/>"
    "<circle cx=\"5\" cy=\"5\" r=\"3\" fill=\"#f6d32d\"/></svg>";

// Draws the symbol and turns the result into one grey image whatever the format, so callers can
// decode and probe them all alike. PNG is decoded in memory, BMP goes through a temporary file,
// and any other format is taken to be SVG and rasterised by an external converter first.
GrayImage Picture(const qrsym_symbol* symbol, const qrsym_style& style, int format) {
    const std::vector<uint8_t> bytes = DrawBytes(symbol, style, format);
    EXPECT_FALSE(bytes.empty());
    if (format == QRSYM_FORMAT_PNG) {
        RgbaImage image;
        EXPECT_TRUE(ReadPng(bytes, &image));
        return OverWhite(image);
    }
    const std::string path = TestTempPath(format == QRSYM_FORMAT_BMP ? ".bmp" : ".svg");
    std::FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    if (format == QRSYM_FORMAT_BMP) {
        GrayImage image = ReadBmpFile(path);
        std::remove(path.c_str());
        return image;
    }
    const std::string png = path + ".png";
    // Starting at -1 makes the check below fail if the command never reports a status.
    int status = -1;
    RunCommand(ShellQuote(QRSYM_RSVG_CONVERT) + " -o " + ShellQuote(png) + " " + ShellQuote(path),
               &status);
    EXPECT_EQ(status, 0);
    RgbaImage image;
    EXPECT_TRUE(ReadPng(ReadFileBytes(png), &image));
    // Both temporary files go only now, after the converter has read the one and ReadPng the
    // other.
    std::remove(path.c_str());
    std::remove(png.c_str());
    return OverWhite(image);
}

// Each case is encoded with a reserved area, drawn at two module sizes and decoded by both
// readers, which must return the exact data. Since a symbol with a blank area would read as well,
// the pixels of the box are then checked for the logo itself.
TEST(LogoDraw, EveryFormatDrawsTheLogoAndBothReadersReadIt) {
    const std::string data = "https://example.com/a-logo-drawn-by-the-library";
    const std::vector<uint8_t> busy = BusyLogo(), disc = DiscLogo();
    const std::vector<uint8_t> svg(kSvgLogo, kSvgLogo + sizeof kSvgLogo - 1);
    struct Case {
        const char* name;
        int format;
        // Points at one of the vectors above, which outlive the loop; the cases own no logo bytes.
        const std::vector<uint8_t>* logo;
        int shape;
    } const cases[] = {
        {"png busy square", QRSYM_FORMAT_PNG, &busy, QRSYM_LOGO_RECTANGLE},
        {"png disc circle", QRSYM_FORMAT_PNG, &disc, QRSYM_LOGO_CIRCLE},
        {"bmp busy square", QRSYM_FORMAT_BMP, &busy, QRSYM_LOGO_RECTANGLE},
        {"bmp busy circle", QRSYM_FORMAT_BMP, &busy, QRSYM_LOGO_CIRCLE},
        {"svg busy png square", QRSYM_FORMAT_SVG, &busy, QRSYM_LOGO_RECTANGLE},
        {"svg vector circle", QRSYM_FORMAT_SVG, &svg, QRSYM_LOGO_CIRCLE},
        {"svg vector square", QRSYM_FORMAT_SVG, &svg, QRSYM_LOGO_RECTANGLE},
    };
    for (const Case& c : cases)
        for (int moduleSize : {4, 7}) {
            const std::string name = std::string(c.name) + " module " + std::to_string(moduleSize);
            qrsym_logo_request request;
            qrsym_logo_request_init(&request);
            request.shape = c.shape;
            qrsym_options o;
            qrsym_options_init(&o);
            o.boost = 1;
            // The options hold only a pointer, so request has to stay alive until Encode has run.
            o.logo = &request;
            o.logo_size = 25;
            SymbolPtr symbol = Encode(o, data);
            ASSERT_TRUE(symbol) << name;
            qrsym_style style;
            qrsym_style_init(&style);
            style.module_size = moduleSize;
            style.logo_data = c.logo->data();
            style.logo_length = c.logo->size();
            const GrayImage image = Picture(symbol.get(), style, c.format);
            ASSERT_GT(image.width, 0) << name;
            const Decoded zx = DecodeZxing(image);
            const Decoded zb = DecodeZbar(image);
            EXPECT_TRUE(zx.ok && zx.bytes == data) << name << ": zxing-cpp";
            EXPECT_TRUE(zb.ok && zb.bytes == data) << name << ": zbar";
            // The logo is there: the box holds more than the two colours of
            // a light area (grey from the logo's colours).
            qrsym_logo_area area;
            area.size = sizeof area;
            qrsym_symbol_logo(symbol.get(), &area);
            int grey = 0;
            for (int y = 0; y < area.height * moduleSize; ++y)
                for (int x = 0; x < area.width * moduleSize; ++x) {
                    // The area is in modules counted from the symbol's corner, so the four modules
                    // of margin are added before scaling: with area.x = 10 and 7 pixels a module,
                    // the box starts at pixel 98.
                    const uint8_t v =
                        image.at((area.x + 4) * moduleSize + x, (area.y + 4) * moduleSize + y);
                    grey += v != 0 && v != 255;
                }
            // The box has width * height * moduleSize² pixels, so this asks for more than one in
            // moduleSize to be grey. A 9 by 9 area at 4 pixels a module has 1296 pixels and needs
            // over 324.
            EXPECT_GT(grey, area.width * area.height * moduleSize) << name;
        }
}

// Scaled up, a logo of a black and a white column blends across the box
// (bilinear), where the nearest pixel would give only its two colours.
TEST(LogoDraw, RasterLogosAreResampledNotPicked) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.logo_size = 30;
    o.level = QRSYM_LEVEL_H;
    SymbolPtr symbol = Encode(o, "resampling");
    ASSERT_TRUE(symbol);
    // Both rows are black then white, so the colour changes only from left to right and the row
    // sampled below does not matter to the blend.
    const std::vector<uint8_t> logo =
        PngOf(2, 2, {0, 0, 0, 255, 255, 255, 255, 255, 0, 0, 0, 255, 255, 255, 255, 255});
    qrsym_style style;
    qrsym_style_init(&style);
    style.module_size = 8;
    style.logo_data = logo.data();
    style.logo_length = logo.size();
    size_t size = 0;
    // The first call passes no buffer and only asks for the size; the second fills a buffer of
    // that size.
    ASSERT_EQ(
        qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, nullptr, 0, &size, nullptr),
        QRSYM_OK);
    std::vector<uint8_t> rgba(size);
    ASSERT_EQ(qrsym_draw_pixels(symbol.get(), &style, QRSYM_PIXELS_RGBA, rgba.data(), size, &size,
                                nullptr),
              QRSYM_OK);
    // The raw pixels carry no dimensions, so the layout supplies the row width needed to index
    // them.
    qrsym_layout_info layout;
    layout.size = sizeof layout;
    ASSERT_EQ(qrsym_layout(symbol.get(), &style, QRSYM_FORMAT_PNG, &layout, nullptr), QRSYM_OK);
    qrsym_logo_area area;
    area.size = sizeof area;
    qrsym_symbol_logo(symbol.get(), &area);
    // The top pixel row of the box (clear of the alignment pattern at its
    // centre), left to right: dark to light, through many greys, never
    // lighter to the left.
    const int y = (area.y + 4) * 8;
    std::vector<int> greys;
    // Below any pixel value, so the first pixel is always recorded and passes the order check.
    int last = -1;
    for (int x = (area.x + 4) * 8; x < (area.x + 4 + area.width) * 8; ++x) {
        // Only the first channel is read, which is enough for a logo of black and white.
        const int v = rgba[(size_t(y) * layout.width + x) * 4];
        if (v != last) greys.push_back(v);
        EXPECT_GE(v, last) << x;
        last = v;
    }
    // A value is recorded when it differs from its left neighbour, so in a row that never gets
    // darker the entries are distinct shades. Picking the nearest pixel would give two.
    EXPECT_GT(greys.size(), 10u);
}

TEST(LogoDraw, RefusesWhatItCannotDraw) {
    qrsym_options o;
    qrsym_options_init(&o);
    // Encoded before logo_size is set, so this symbol has no reserved area; moving it down would
    // defeat the first case.
    SymbolPtr plain = Encode(o, "no logo area");
    o.logo_size = 20;
    o.level = QRSYM_LEVEL_H;
    SymbolPtr withArea = Encode(o, "a logo area");
    ASSERT_TRUE(plain && withArea);
    const std::vector<uint8_t> disc = DiscLogo();
    // A complete, valid PNG of one opaque row, so its width is the only thing left to refuse.
    const std::vector<uint8_t> huge = PngOf(4097, 1, std::vector<uint8_t>(4097 * 4, 255));
    const std::string text = "not a picture";
    struct Case {
        const char* name;
        const qrsym_symbol* symbol;
        int format;
        const void* logo;
        // Kept apart from the pointer so that cases can reuse the disc's valid bytes with a length
        // of 0 (empty) or 20 (cut short).
        size_t length;
        int code;
    } const cases[] = {
        {"no area", plain.get(), QRSYM_FORMAT_PNG, disc.data(), disc.size(), QRSYM_ERR_OPTION},
        {"not a picture", withArea.get(), QRSYM_FORMAT_PNG, text.data(), text.size(),
         QRSYM_ERR_OPTION},
        {"empty", withArea.get(), QRSYM_FORMAT_PNG, disc.data(), 0, QRSYM_ERR_OPTION},
        {"svg logo in png", withArea.get(), QRSYM_FORMAT_PNG, kSvgLogo, sizeof kSvgLogo - 1,
         QRSYM_ERR_UNSUPPORTED},
        {"eps", withArea.get(), QRSYM_FORMAT_EPS, disc.data(), disc.size(), QRSYM_ERR_UNSUPPORTED},
        {"text", withArea.get(), QRSYM_FORMAT_UTF8, disc.data(), disc.size(),
         QRSYM_ERR_UNSUPPORTED},
        {"broken png", withArea.get(), QRSYM_FORMAT_PNG, disc.data(), 20, QRSYM_ERR_OPTION},
        {"huge png", withArea.get(), QRSYM_FORMAT_PNG, huge.data(), huge.size(), QRSYM_ERR_OPTION},
    };
    for (const Case& c : cases) {
        qrsym_style style;
        qrsym_style_init(&style);
        style.logo_data = c.logo;
        style.logo_length = c.length;
        size_t size = 0;
        qrsym_error_details d;
        qrsym_error_details_init(&d);
        // No buffer is passed, so the refusal must already come when the caller asks for the size,
        // before there is anywhere to write output.
        EXPECT_EQ(qrsym_draw(c.symbol, &style, c.format, nullptr, 0, &size, &d), c.code)
            << c.name << ": " << d.message;
    }
}

}  // namespace
}  // namespace qrsym_test
