// Every picture format read back by real readers: PNG and BMP as written,
// SVG through rsvg-convert and EPS through Ghostscript, decoded by zxing-cpp
// and zbar (QR Code), zxing-cpp (Micro QR) and the zxing-wasm reader (rMQR)
// to exactly the bytes encoded; the physical sizes as asked, to 0.01 mm.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/drawings.h"
#include "support/rmqr_reader.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::GrayImage;
using qrsym_test::ShellQuote;
using qrsym_test::SymbolPtr;

// One symbol to draw. The data is both what is encoded and, byte for byte, what the readers must
// return; the kind also chooses the readers: two for QR, one for Micro QR, and the batch after the
// loops for rMQR.
struct SymbolRow {
    const char* name;
    int kind;
    std::string data;
};

// Steps by three from 0 to 255, so it gives 86 bytes. They include a zero byte and values above
// 0x7F, so the comparison only holds if a reader returns raw bytes with their length, not
// converted or zero-terminated text.
std::string EveryByte() {
    std::string bytes;
    for (int i = 0; i < 256; i += 3) bytes += static_cast<char>(i);
    return bytes;
}

const SymbolRow kSymbols[] = {
    {"QR URL", QRSYM_KIND_QR, "https://example.com/readback?id=42&q=drawing"},
    {"QR bytes", QRSYM_KIND_QR, EveryByte()},
    {"Micro QR", QRSYM_KIND_MICRO, "MICRO 12345"},
    {"rMQR", QRSYM_KIND_RMQR, "rMQR read back 2026"},
};

// What a row asks for beside the picture: the physical extent a vector
// picture must state (millimetres along the longer side, or a module's side)
// and the dpi a raster picture must record.
struct StyleRow {
    const char* name;
    // Applied after qrsym_style_init, so it changes only the fields it names. It is empty in the
    // default row and tested before the call, since calling an empty std::function throws.
    std::function<void(qrsym_style*)> set;
    // Does not invert anything itself: it tells the test how to read the picture, and has to agree
    // with the invert that set puts in the style.
    bool inverted;    // the picture, laid over white, shows light modules on dark
    // Repeats the number that set puts in the style, as the expected value of the size checks;
    // change the two together. It is looked at before moduleMm, so a row gives at most one of
    // them.
    double sizeMm;    // size_mm asked for (0: none)
    double moduleMm;  // module_length in millimetres (0: none)
};

// Each style is drawn for each symbol, so one format makes 4 x 8 = 32 pictures.
const StyleRow kStyles[] = {
    {"default", nullptr, false, 0, 0},
    {"size 5 quiet 3 colours",
     [](qrsym_style* s) {
         // Colours are written with alpha in the last byte: FF is opaque, and the transparent rows
         // below end in 00.
         s->module_size = 5, s->quiet_zone = 3, s->foreground = 0x1A237EFF;
         s->background = 0xFFF59DFF;
     },
     false, 0, 0},
    {"size 7 quiet 2", [](qrsym_style* s) { s->module_size = 7, s->quiet_zone = 2; }, false, 0, 0},
    {"inverted", [](qrsym_style* s) { s->invert = 1, s->module_size = 4; }, true, 0, 0},
    {"transparent background", [](qrsym_style* s) { s->background = 0xFFFFFF00; }, false, 0, 0},
    {"transparent inverted",
     [](qrsym_style* s) { s->background = 0xFFFFFF00, s->invert = 1, s->module_size = 4; }, true, 0,
     0},
    {"size_mm 30 at 300 dpi", [](qrsym_style* s) { s->size_mm = 30, s->dpi = 300; }, false, 30, 0},
    {"module_length 0.5 mm",
     [](qrsym_style* s) { s->module_length = 0.5, s->unit = QRSYM_UNIT_MM, s->module_size = 4; },
     false, 0, 0.5},
};

// rsvg-convert and Ghostscript render at this resolution (every module gets
// several pixels in every row), on white as a page shows them.
constexpr int kRenderDpi = 300;

// Joins stderr to the output because Ghostscript's bbox device writes its boxes there and HiResBox
// has to find them. The status starts at -1 so that a run which never sets it counts as failed. A
// failure is recorded but does not stop the caller, which still gets the output.
std::string RunTool(const std::string& command) {
    int status = -1;
    std::string out = qrsym_test::RunCommand(command + " 2>&1", &status);
    EXPECT_EQ(status, 0) << command << "\n" << out;
    return out;
}

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and the close has to succeed too, since
    // buffered bytes may reach the disk only then.
    return std::fclose(f) == 0 && ok;
}

// Millimetres of an SVG length as written ("25mm", "0.29in", "43.5pt", "87").
double SvgLengthMm(const std::string& text) {
    double value = 0;
    char unit[8] = "";
    // A bare number converts one field and leaves the unit empty; %7s leaves room for the
    // terminator. Empty text, as Attribute returns for a missing attribute, converts nothing and
    // gives -1, which no expected size matches.
    if (std::sscanf(text.c_str(), "%lf%7s", &value, unit) < 1) return -1;
    const std::string u = unit;
    if (u == "mm") return value;
    if (u == "in") return value * 25.4;
    if (u == "pt") return value * 25.4 / 72;
    // A length without a unit is in CSS pixels, 96 to the inch: "87" is 87 * 25.4 / 96 = 23.02 mm.
    if (u.empty() || u == "px") return value * 25.4 / 96;
    return -1;
}

std::string Attribute(const std::string& text, const std::string& name) {
    // The leading space keeps "width" from matching inside "stroke-width". The first match in the
    // text wins, so this serves for the root element, which comes first.
    const std::string key = " " + name + "=\"";
    const size_t at = text.find(key);
    if (at == std::string::npos) return std::string();
    const size_t from = at + key.size();
    return text.substr(from, text.find('"', from) - from);
}

// The four numbers after a "%%HiResBoundingBox:" in text; false without one.
bool HiResBox(const std::string& text, double box[4]) {
    const size_t at = text.find("%%HiResBoundingBox:");
    // The test for npos comes first, so sscanf is never given a pointer past the text. In its
    // format each %% stands for one percent sign. When this returns false, box may be unset or
    // only partly filled.
    return at != std::string::npos &&
           std::sscanf(text.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &box[0], &box[1],
                       &box[2], &box[3]) == 4;
}

// The parameter is a QRSYM_FORMAT_ value, so each format passes or fails as a test of its own.
class DrawReadBack : public testing::TestWithParam<int> {};

TEST_P(DrawReadBack, ReadersGetTheEncodedBytes) {
    const int format = GetParam();
    qrsym_format_info info;
    // The caller fills in the structure's size before the call, as for the layout below.
    info.size = sizeof info;
    ASSERT_EQ(qrsym_format_get(format, &info), QRSYM_OK);
    ASSERT_EQ(info.built, 1) << info.name << " is not in this build";
    // These three lists run in parallel: entry i of each belongs to the same picture, so they must
    // be extended together.
    std::vector<qrsym_test::RmqrInput> rmqrInputs;
    std::vector<std::string> rmqrNames;
    std::vector<std::string> rmqrData;
    std::vector<std::string> leftovers;  // removed once the rMQR reader has read them
    int row = 0;
    for (const SymbolRow& symbolRow : kSymbols) {
        SymbolPtr symbol = qrsym_test::MakeSymbol(symbolRow.kind, symbolRow.data);
        ASSERT_NE(symbol, nullptr) << symbolRow.name;
        for (const StyleRow& styleRow : kStyles) {
            const std::string name =
                std::string(info.name) + " " + symbolRow.name + " " + styleRow.name;
            qrsym_style style;
            qrsym_style_init(&style);
            if (styleRow.set) styleRow.set(&style);
            qrsym_layout_info layout;
            layout.size = sizeof layout;
            // The layout is taken for the same style and format as the drawing, and supplies the
            // pixel size and quiet zone that the checks below expect.
            ASSERT_EQ(qrsym_layout(symbol.get(), &style, format, &layout, nullptr), QRSYM_OK)
                << name;
            const std::vector<uint8_t> bytes = qrsym_test::DrawBytes(symbol.get(), style, format);
            ASSERT_FALSE(bytes.empty()) << name;
            // The counter gives each picture its own file name. Files for the rMQR reader stay on
            // disk until the loops are done, so a reused name would overwrite a picture not yet
            // read.
            const std::string base = qrsym_test::TestTempPath("_" + std::to_string(row++));
            const std::string path = base + info.extension;
            ASSERT_TRUE(WriteFile(path, bytes)) << name;

            // The picture as a reader sees it, and the file a reader of files takes.
            GrayImage image;
            std::string imagePath = path;
            const std::string rendered = base + "_rendered.png";
            // Kept outside the branches because the size checks further down compare the rendered
            // width and height of SVG and EPS.
            qrsym_test::RgbaImage rgba;
            if (format == QRSYM_FORMAT_PNG) {
                ASSERT_TRUE(qrsym_test::ReadPng(bytes, &rgba)) << name;
                image = qrsym_test::OverWhite(rgba);
            } else if (format == QRSYM_FORMAT_BMP) {
                image = qrsym_test::ReadBmpFile(path);
            } else {
                // Both tools get the same resolution, from which the expected pixel counts are
                // computed below. -dEPSCrop makes the page the EPS bounding box; without it the
                // picture would lie on a full default page and its pixel size would say nothing.
                if (format == QRSYM_FORMAT_SVG)
                    RunTool(ShellQuote(QRSYM_RSVG_CONVERT) + " --dpi-x " +
                            std::to_string(kRenderDpi) + " --dpi-y " + std::to_string(kRenderDpi) +
                            " -b white -o " + ShellQuote(rendered) + " " + ShellQuote(path));
                else
                    RunTool(ShellQuote(QRSYM_GHOSTSCRIPT) +
                            " -q -dSAFER -dBATCH -dNOPAUSE -dEPSCrop -sDEVICE=pnggray -r" +
                            std::to_string(kRenderDpi) + " -sOutputFile=" + ShellQuote(rendered) +
                            " " + ShellQuote(path));
                // A failed tool run has only been recorded by RunTool, so this is what stops the
                // test when there is no readable picture.
                ASSERT_TRUE(qrsym_test::ReadPng(qrsym_test::ReadFileBytes(rendered), &rgba))
                    << name;
                image = qrsym_test::OverWhite(rgba);
                imagePath = rendered;
            }
            ASSERT_GT(image.width, 0) << name;
            // Only raster pictures have the pixel size of the layout; a rendered vector picture
            // has that of kRenderDpi.
            if (format == QRSYM_FORMAT_PNG || format == QRSYM_FORMAT_BMP) {
                EXPECT_EQ(image.width, layout.width) << name;
                EXPECT_EQ(image.height, layout.height) << name;
            }

            if (symbolRow.kind == QRSYM_KIND_RMQR) {
                // The module rows stay empty and the path is given instead, so the reader works
                // from the picture file and not from the symbol.
                rmqrInputs.push_back({{}, imagePath});
                rmqrNames.push_back(name);
                rmqrData.push_back(symbolRow.data);
            } else {
                // zxing-cpp 1.4 has no try-invert option: an inverted picture
                // is turned back first, as the readers that have one do.
                const qrsym_test::Decoded z =
                    qrsym_test::DecodeZxing(styleRow.inverted ? qrsym_test::Negative(image) : image,
                                            symbolRow.kind == QRSYM_KIND_MICRO);
                EXPECT_TRUE(z.ok) << name << ": zxing-cpp";
                EXPECT_EQ(z.bytes, symbolRow.data) << name << ": zxing-cpp";
                if (symbolRow.kind == QRSYM_KIND_QR) {
                    // Unlike zxing-cpp, zbar gets the picture as drawn, with a flag that says it
                    // is inverted.
                    const qrsym_test::Decoded b = qrsym_test::DecodeZbar(image, styleRow.inverted);
                    EXPECT_TRUE(b.ok) << name << ": zbar";
                    EXPECT_EQ(b.bytes, symbolRow.data) << name << ": zbar";
                }
            }

            // Physical sizes.
            const int acrossX = qrsym_symbol_width(symbol.get()) + 2 * layout.quiet_zone;
            const int acrossY = qrsym_symbol_height(symbol.get()) + 2 * layout.quiet_zone;
            const int longer = acrossX > acrossY ? acrossX : acrossY;
            double widthMm = 0, heightMm = 0;
            if (styleRow.sizeMm > 0) {
                // The size asked for covers the longer side, quiet zone included, and the other
                // side follows in proportion: 60 by 20 modules at 30 mm is 30 mm by 10 mm. With a
                // module length, each side is simply its modules times that length.
                widthMm = styleRow.sizeMm * acrossX / longer;
                heightMm = styleRow.sizeMm * acrossY / longer;
            } else if (styleRow.moduleMm > 0) {
                widthMm = styleRow.moduleMm * acrossX;
                heightMm = styleRow.moduleMm * acrossY;
            }
            if (format == QRSYM_FORMAT_PNG || format == QRSYM_FORMAT_BMP) {
                if (styleRow.sizeMm > 0) {
                    // The nearest whole module size: within half a module.
                    const double side = layout.width > layout.height ? layout.width : layout.height;
                    // Modules are whole pixels, so 30 mm is rarely met exactly. It is 354.3 pixels
                    // at 300 dpi; over 33 modules that is 10.7 each, so 11, which makes 363 pixels
                    // or 30.73 mm, within the 1.40 mm allowed.
                    EXPECT_NEAR(side * 25.4 / 300, styleRow.sizeMm, 0.5 * longer * 25.4 / 300)
                        << name;
                    // BMP records pixels per metre as a whole number: 300 / 0.0254 = 11811.02.
                    const uint32_t perMetre = 11811;  // 300 dpi
                    if (format == QRSYM_FORMAT_BMP) {
                        // The horizontal resolution is stored at offset 38, low byte first: 11811
                        // is 0x2E23, so 23 2E 00 00. The top byte is widened before the shift,
                        // because a promoted int could overflow into its sign bit.
                        const uint32_t x = bytes[38] | bytes[39] << 8 | bytes[40] << 16 |
                                           uint32_t(bytes[41]) << 24;
                        EXPECT_EQ(x, perMetre) << name;
                    } else {
                        const std::string text(bytes.begin(), bytes.end());
                        // For PNG only the presence of the pHYs chunk, which carries the
                        // resolution, is checked, not its value.
                        EXPECT_NE(text.find("pHYs"), std::string::npos) << name;
                    }
                }
            } else if (widthMm > 0) {
                double measuredX = 0, measuredY = 0;
                if (format == QRSYM_FORMAT_SVG) {
                    const std::string svg(bytes.begin(), bytes.end());
                    measuredX = SvgLengthMm(Attribute(svg, "width"));
                    measuredY = SvgLengthMm(Attribute(svg, "height"));
                } else {
                    double box[4];
                    ASSERT_TRUE(HiResBox(std::string(bytes.begin(), bytes.end()), box)) << name;
                    // The box is lower left then upper right corner, in points of 1/72 inch.
                    measuredX = (box[2] - box[0]) * 25.4 / 72;
                    measuredY = (box[3] - box[1]) * 25.4 / 72;
                }
                EXPECT_NEAR(measuredX, widthMm, 0.01) << name;
                EXPECT_NEAR(measuredY, heightMm, 0.01) << name;
                // What the renderer made of it: whole pixels at its resolution.
                EXPECT_NEAR(rgba.width, widthMm / 25.4 * kRenderDpi, 1.0) << name;
                // One pixel of tolerance lets the renderer round either way: 30 mm is 354.33
                // pixels, so 354 and 355 both pass.
                EXPECT_NEAR(rgba.height, heightMm / 25.4 * kRenderDpi, 1.0) << name;
                if (format == QRSYM_FORMAT_EPS) {
                    // Ghostscript measures what is painted: on a grey ground
                    // the whole picture, to its own device's resolution.
                    qrsym_style grey = style;
                    // Changed in a copy, so only the ground differs and the size must stay the
                    // same. Without a painted ground the quiet zone would leave no mark and the
                    // box would shrink to the dark modules.
                    grey.background = 0xDDDDDDFF;
                    const std::string greyPath = base + "_grey.eps";
                    ASSERT_TRUE(
                        WriteFile(greyPath, qrsym_test::DrawBytes(symbol.get(), grey, format)));
                    double box[4];
                    ASSERT_TRUE(HiResBox(RunTool(ShellQuote(QRSYM_GHOSTSCRIPT) +
                                                 " -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=bbox " +
                                                 ShellQuote(greyPath)),
                                         box))
                        << name;
                    EXPECT_NEAR((box[2] - box[0]) * 25.4 / 72, widthMm, 0.01) << name;
                    EXPECT_NEAR((box[3] - box[1]) * 25.4 / 72, heightMm, 0.01) << name;
                    // No later reader needs this file, so it goes at once instead of joining the
                    // leftovers.
                    std::remove(greyPath.c_str());
                }
            }
            leftovers.push_back(path);
            if (imagePath != path) leftovers.push_back(rendered);
        }
    }
    // One call reads all the rMQR pictures, so it has to come after the loops and before the files
    // are removed. The count is asserted first because the results are matched to names and data
    // by index.
    const std::vector<qrsym_test::RmqrRead> reads = qrsym_test::DecodeZxingWasmRmqr(rmqrInputs);
    ASSERT_EQ(reads.size(), rmqrInputs.size());
    for (size_t i = 0; i < reads.size(); ++i) {
        EXPECT_TRUE(reads[i].ok) << rmqrNames[i] << ": zxing-wasm: " << reads[i].reason;
        EXPECT_EQ(reads[i].bytes, rmqrData[i]) << rmqrNames[i] << ": zxing-wasm";
    }
    for (const std::string& file : leftovers) std::remove(file.c_str());
}

INSTANTIATE_TEST_SUITE_P(Formats, DrawReadBack,
                         testing::Values(QRSYM_FORMAT_PNG, QRSYM_FORMAT_BMP, QRSYM_FORMAT_SVG,
                                         QRSYM_FORMAT_EPS),
                         [](const testing::TestParamInfo<int>& info) {
                             // Names each test after its format instead of a number. GoogleTest
                             // needs these names to be unique and made of letters, digits and
                             // underscores, so a format's name has to keep to that.
                             qrsym_format_info format;
                             format.size = sizeof format;
                             qrsym_format_get(info.param, &format);
                             return std::string(format.name);
                         });

}  // namespace
