// The qrsym program's GS1 input, print sizes and the forms beyond the basic
// ones (EPS, transparency, terminal colours), each read back with a real tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

const std::string kGs = "\x1D";

std::string FileText(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

struct Gs1Case {
    const char* name;
    std::vector<std::string> args;  // besides --gs1 and the output
    std::string data;               // argument, or standard input with -r -
    std::string elements;           // the element string the reader gives back
    std::string warning;            // "" = standard error stays empty
};

TEST(QrsymGs1, BracketedDataDecodesToTheElementString) {
    const Gs1Case cases[] = {
        {"fixed-length AIs need no separator",
         {},
         "[01]09501101020917[17]260508[10]AB-123",
         "01095011010209171726050810AB-123",
         ""},
        {"a variable-length AI inside is ended by GS",
         {},
         "[10]AB-123[17]260508[21]X1[400]PO-7[410]9501101020917",
         "10AB-123" + kGs + "17260508" + "21X1" + kGs + "400PO-7" + kGs + "4109501101020917",
         ""},
        {"composite AIs",
         {},
         "[8003]01234567890128X[3103]000123",
         "800301234567890128X" + kGs + "3103000123",
         ""},
        {"unknown AI passes with a warning",
         {},
         "[7240]abc[01]09501101020917",
         "7240abc" + kGs + "0109501101020917",
         "qrsym: warning: AI (7240) is not one the program knows: its data is not checked\n"},
        {"--check=none takes a wrong check digit",
         {"--check=none"},
         "[01]09501101020918",
         "0109501101020918",
         ""},
        {"a percent sign in the data", {}, "[10]AB%12[21]%", "10AB%12" + kGs + "21%", ""},
        {"standard input: the line end is not data", {"-r", "-"}, "[21]ABC\n", "21ABC", ""},
        {"--gs1parens: the printed form",
         {"--gs1parens"},
         "(01)09501101020917(10)AB-123(21)X1",
         "0109501101020917"
         "10AB-123" +
             kGs + "21X1",
         ""},
    };
    for (const Gs1Case& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = {"--gs1", "-s", "4", "-o", "g.png"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const bool viaStdin = !c.args.empty() && c.args[0] == "-r";
        if (!viaStdin) args.push_back(c.data);
        RunResult r = RunQrsym(args, dir.path(), viaStdin ? c.data : "");
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, c.warning) << c.name;
        const GrayImage image = ReadPngFile(dir.File("g.png"));
        Decoded d = DecodeImage(image, false, 16, 4);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.symbologyId, "]Q3") << c.name;
        // zxing-cpp 1.4 drops what follows a "%%" inside an alphanumeric
        // segment (a reader defect), so data with a '%' is read with zbar.
        if (c.elements.find('%') != std::string::npos) d = DecodeZbar(image);
        EXPECT_EQ(d.bytes, c.elements) << c.name;
    }
}

// --gs1 picks the smallest segmentation, which carries the GS separators in
// alphanumeric segments; the same element string given raw with --fnc1
// first is segmented the classic way, where GS needs a byte segment.
TEST(QrsymGs1, SeparatorsStayInAlphanumericSegments) {
    ScratchDir dir;
    const std::string elements =
        "21ABCDEFGHIJ1234567890" + kGs + "10KLMNOPQRST0987654321" + kGs + "240UVWXYZ12345678901234";
    WriteFileBytes(dir.File("raw.bin"), elements);
    RunResult gs1 = RunQrsym({"--gs1", "-t", "ascii", "-m", "0",
                              "[21]ABCDEFGHIJ1234567890[10]KLMNOPQRST0987654321[240]UVWXYZ"
                              "12345678901234"},
                             dir.path());
    RunResult raw = RunQrsym(
        {"--fnc1", "first", "--segmentation", "classic", "-r", "raw.bin", "-t", "ascii", "-m", "0"},
        dir.path());
    ASSERT_EQ(gs1.status, 0) << gs1.err;
    ASSERT_EQ(raw.status, 0) << raw.err;
    Decoded small = DecodeRows(TextToRows(gs1.out, false), false);
    Decoded large = DecodeRows(TextToRows(raw.out, false), false);
    ASSERT_TRUE(small.ok);
    ASSERT_TRUE(large.ok);
    EXPECT_EQ(small.bytes, elements);
    EXPECT_EQ(large.bytes, elements);
    EXPECT_EQ(small.symbologyId, "]Q3");
    EXPECT_EQ(small.modules, 29) << "version 3";
    EXPECT_EQ(large.modules, 33) << "version 4";
}

// PNG and SVG carry the resolution; --size-mm and --size-in choose the
// module size from it.
TEST(QrsymPrint, ResolutionAndPhysicalSize) {
    struct SizeCase {
        const char* name;
        std::vector<std::string> args;
        int width;          // pixels a side
        unsigned perMetre;  // pHYs; 0 = no chunk
        const char* verbose;
    };
    const SizeCase cases[] = {
        {"no resolution", {}, 99, 0, ""},
        {"-d 300", {"-d", "300"}, 99, 11811, ""},
        {"--dpi=600 -s 8", {"--dpi=600", "-s", "8"}, 264, 23622, ""},
        {"20 mm at 300 dpi",
         {"-d", "300", "--size-mm", "20", "--verbose"},
         231,
         11811,
         "qrsym: module size 7 pixels: 231 pixels a side, 19.56 mm at 300 dpi (20.00 mm asked "
         "for)\n"},
        {"1 inch at the default 72 dpi", {"--size-in", "1"}, 66, 2835, ""},
    };
    for (const SizeCase& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        for (const char* a : {"-o", "s.png", "qrsym form test 123"}) args.push_back(a);
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        if (c.verbose[0] != '\0') {
            EXPECT_NE(r.err.find(c.verbose), std::string::npos) << c.name << ": " << r.err;
        }
        GrayImage image = ReadPngFile(dir.File("s.png"));
        EXPECT_EQ(image.width, c.width) << c.name;
        // 25 modules and a quiet zone of 4 on each side.
        Decoded d = DecodeImage(image, false, 4 * (c.width / 33), c.width / 33);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.modules, 25) << c.name;
        unsigned x = 0, y = 0;
        int unit = -1;
        const bool found = ReadPngResolution(dir.File("s.png"), &x, &y, &unit);
        EXPECT_EQ(found, c.perMetre != 0) << c.name;
        if (found) {
            EXPECT_EQ(x, c.perMetre) << c.name;
            EXPECT_EQ(y, c.perMetre) << c.name;
            EXPECT_EQ(unit, 1) << c.name << ": pixels per metre";
        }
    }
    ScratchDir dir;
    RunResult r = RunQrsym({"-t", "svg", "-d", "254", "qrsym form test 123"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("width=\"0.389764in\" height=\"0.389764in\" viewBox=\"0 0 99 99\""),
              std::string::npos)
        << r.out;
}

// EPS is one filled path over an optional background, inside an exact
// bounding box; Ghostscript draws it and zxing-cpp reads it.
TEST(QrsymPrint, EpsDecodesThroughGhostscript) {
    struct EpsCase {
        const char* name;
        std::vector<std::string> args;
        int rasterDpi;
        int scale;  // pixels per module in the raster
        const char* box;
        bool background;
    };
    const EpsCase cases[] = {
        {"by extension", {"-o", "s.eps"}, 72, 3, "%%BoundingBox: 0 0 99 99\n", true},
        {"-t eps, module size 2",
         {"-t", "eps", "-s", "2", "-o", "s.eps"},
         72,
         2,
         "%%BoundingBox: 0 0 66 66\n",
         true},
        {"at 300 dpi",
         {"-d", "300", "-o", "s.eps"},
         300,
         3,
         "%%HiResBoundingBox: 0 0 23.76 23.76\n",
         true},
        {"transparent background",
         {"--background", "FFFFFF00", "-o", "s.eps"},
         72,
         3,
         "%%BoundingBox: 0 0 99 99\n",
         false},
    };
    for (const EpsCase& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        args.push_back("qrsym form test 123");
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::string eps = FileText(dir.File("s.eps"));
        EXPECT_EQ(eps.rfind("%!PS-Adobe-3.0 EPSF-3.0\n", 0), 0u) << c.name;
        EXPECT_NE(eps.find(c.box), std::string::npos) << c.name << ":\n" << eps;
        const size_t path = eps.find("newpath");
        ASSERT_NE(path, std::string::npos) << c.name;
        EXPECT_EQ(eps.find("newpath", path + 1), std::string::npos) << c.name << ": one path";
        EXPECT_EQ(eps.find("fill", path), eps.rfind("fill")) << c.name << ": one fill";
        EXPECT_EQ(eps.find("rectfill") != std::string::npos, c.background) << c.name;
        GrayImage image = RasteriseEps(dir.File("s.eps"), c.rasterDpi);
        const int scale = c.scale;
        EXPECT_EQ(image.width, (25 + 8) * scale) << c.name << ": the box is the picture";
        Decoded d = DecodeImage(image, false, 4 * scale, scale);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, "qrsym form test 123") << c.name;
        EXPECT_EQ(d.modules, 25) << c.name;
    }
}

// RRGGBBAA colours give the PNG palette its opacity and the SVG its
// fill-opacity; a transparent background is left out of the SVG.
TEST(QrsymPrint, TransparentColours) {
    struct AlphaCase {
        const char* name;
        const char* foreground;
        const char* background;
        unsigned dark;   // 0xAARRGGBB of a finder pixel
        unsigned light;  // and of a margin pixel
    };
    const AlphaCase cases[] = {
        {"transparent background", "000000", "FFFFFF00", 0xFF000000u, 0x00FFFFFFu},
        {"half-opaque foreground", "#20406080", "FFFFFF", 0x80204060u, 0xFFFFFFFFu},
    };
    for (const AlphaCase& c : cases) {
        ScratchDir dir;
        RunResult r = RunQrsym({"--foreground", c.foreground, "--background", c.background, "-o",
                                "a.png", "qrsym form test 123"},
                               dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        int width = 0;
        std::vector<unsigned> argb = ReadPngArgb(dir.File("a.png"), &width);
        ASSERT_EQ(width, 99) << c.name;
        EXPECT_EQ(argb[0], c.light) << c.name;
        EXPECT_EQ(argb[12 * width + 12], c.dark) << c.name;
        // Laid over white, as a page would show it, the symbol reads.
        GrayImage over;
        over.width = over.height = width;
        for (unsigned p : argb) {
            const unsigned a = p >> 24, g = ((p >> 8) & 0xFF);
            over.pixels.push_back(static_cast<uint8_t>((g * a + 255 * (255 - a)) / 255));
        }
        Decoded d = DecodeImage(over, false, 12, 3);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, "qrsym form test 123") << c.name;
    }
    ScratchDir dir;
    RunResult r = RunQrsym(
        {"-t", "svg", "--foreground", "20406080", "--background", "FFFFFF00", "transparent"},
        dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out.find("<rect"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("<path fill=\"#204060\" fill-opacity=\"0.502\" d=\""), std::string::npos)
        << r.out;
}

TEST(QrsymPrint, AnsiTextDecodes) {
    for (bool micro : {false, true}) {
        ScratchDir dir;
        std::vector<std::string> args = {"-t", "ansi", micro ? "12345" : "ansi text"};
        if (micro) args.insert(args.begin(), "-M");
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.out.find("\x1b[47m"), std::string::npos) << "explicit white";
        EXPECT_NE(r.out.find("\x1b[40m"), std::string::npos) << "explicit black";
        Decoded d = DecodeRows(AnsiToRows(r.out), micro);
        ASSERT_TRUE(d.ok) << micro;
        EXPECT_EQ(d.bytes, micro ? "12345" : "ansi text");
        EXPECT_EQ(d.modules, micro ? 11 : 21);
    }
}

// On a terminal the UTF-8 picture is drawn black on white with colour codes,
// so that it reads on dark themes; --invert and any other destination keep
// the plain text.
TEST(QrsymPrint, TerminalTextHasExplicitColours) {
    ScratchDir dir;
    RunResult coloured = RunQrsymOnTerminal({"terminal"}, dir.path());
    ASSERT_EQ(coloured.status, 0) << coloured.out;
    EXPECT_EQ(coloured.out.rfind("\x1b[30;47m", 0), 0u) << coloured.out;
    EXPECT_NE(coloured.out.find("\x1b[0m\n"), std::string::npos);
    Decoded d = DecodeRows(TextToRows(StripColourCodes(coloured.out), true), false);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "terminal");

    RunResult inverted = RunQrsymOnTerminal({"--invert", "terminal"}, dir.path());
    ASSERT_EQ(inverted.status, 0) << inverted.out;
    EXPECT_EQ(inverted.out.find('\x1b'), std::string::npos);
    std::vector<std::string> rows = TextToRows(inverted.out, true);
    for (std::string& row : rows)
        for (char& m : row) m = m == '1' ? '0' : '1';
    d = DecodeRows(rows, false);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "terminal");

    RunResult piped = RunQrsym({"terminal"}, dir.path());
    ASSERT_EQ(piped.status, 0);
    EXPECT_EQ(piped.out.find('\x1b'), std::string::npos) << "no codes off a terminal";
}

}  // namespace
}  // namespace qrsym_test
