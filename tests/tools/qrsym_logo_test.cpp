// The program's level boost, logo area and error correction budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

// Each case goes through the program and is judged twice: by the text on standard error and by the
// level an independent reader finds in the picture. A wrong report and a wrongly encoded symbol
// therefore both show up.
TEST(QrsymLogo, LevelIsBoostedUnlessGivenAndReported) {
    ScratchDir dir;
    // The expected texts run on to "mask " on purpose. In "level L, mask " the comma directly
    // after the letter rules out a "(boosted from ...)" note, so the row also proves that no boost
    // was reported.
    struct Case {
        std::vector<std::string> args;
        const char* level;
    } const cases[] = {
        {{}, "level Q (boosted from L), mask "},  // example.com fits version 1 at Q
        {{"-l", "L"}, "level L, mask "},          // an explicit level is exact
        {{"-l", "L", "--boost"}, "level Q (boosted from L), mask "},  // unless boosted
        {{"-l", "H", "--boost"}, "level H, mask "},                   // version 2 at H
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The shared arguments go after those of the case, which leaves the text to encode in last
        // place.
        for (const char* a : {"--verbose", "-o", "x.png", "example.com"}) args.push_back(a);
        const RunResult r = RunQrsym(args, dir.path());
        // Every case writes the same x.png, so a failed run has to end the test here. Otherwise
        // the checks below could read the symbol of the case before.
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(c.level), std::string::npos) << c.level << ": " << r.err;
        // The mask scores of the symbol chosen alone: 8 lines of them.
        int scoreLines = 0;
        // Visits the start of each line. When no newline is left, find gives npos, and npos + 1
        // wraps round to 0, which would start the scan again without end; the break below stops it
        // first. With empty output the body never runs and the count stays 0.
        for (size_t at = 0; at < r.err.size(); at = r.err.find('\n', at) + 1) {
            // A score line is recognised by a digit as its first character. The cast is needed
            // because isdigit is undefined for negative char values.
            scoreLines += std::isdigit(static_cast<unsigned char>(r.err[at])) ? 1 : 0;
            if (r.err.find('\n', at) == std::string::npos) break;
        }
        EXPECT_EQ(scoreLines, 8) << r.err;
        const Decoded d = DecodeZxing(ReadPngFile(dir.File("x.png")));
        EXPECT_TRUE(d.ok && d.bytes == "example.com") << c.level;
        // Only the first seven characters are compared: "level Q (boosted from L), mask " is cut
        // to "level Q" and must equal "level " plus the level decoded. This holds only while
        // ecLevel is a single letter.
        EXPECT_EQ(std::string(c.level).compare(0, 7, "level " + d.ecLevel), 0) << c.level;
    }
}

// The budget is asked for as JSON, as text and next to a symbol on standard output, which covers
// both of its forms and both of the streams it can go to.
TEST(QrsymLogo, LogoSizeClearsASafeAreaAndTheBudgetSaysSo) {
    ScratchDir dir;
    const std::string data = "https://example.com/logo";
    RunResult r =
        RunQrsym({"--logo-size", "25%", "--budget=json", "-o", "x.png", data}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // The symbol goes to a file here, so standard output is free for the budget.
    EXPECT_NE(r.out.find("\"reserved\":true"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\"safe\":true"), std::string::npos) << r.out;
    const GrayImage image = ReadPngFile(dir.File("x.png"));
    const Decoded d = DecodeZxing(image);
    ASSERT_TRUE(d.ok && d.bytes == data);
    EXPECT_TRUE(DecodeZbar(image).ok);
    // The centre pixel is in the light area.
    EXPECT_EQ(image.at(image.width / 2, image.height / 2), 255);

    // Text form: one row a block.
    r = RunQrsym({"--budget", "-l", "H", "-o", "x.png", data}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("largest safe logo area"), std::string::npos) << r.out;
    // The heading is matched with its exact spacing, so a change of column widths in the program
    // has to be made here too.
    EXPECT_NE(r.out.find("block  touched  correctable  allowed  reserve"), std::string::npos);
    // Written to standard output, the symbol keeps it and the budget goes
    // to standard error.
    r = RunQrsym({"--budget", "-t", "ascii", data}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // Text mixed into the ascii symbol would spoil it for whoever pipes it on, so its absence here
    // matters as much as its presence on the other stream.
    EXPECT_EQ(r.out.find("block"), std::string::npos);
    EXPECT_NE(r.err.find("block"), std::string::npos);
}

TEST(QrsymLogo, ALogoSafeNowhereIsAUsageError) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* says;
    } const cases[] = {
        {{"-v", "2", "--fixed-version", "--logo-size", "40%"}, 2, "not safe in QR Code version 2"},
        {{"--logo-size", "100"}, 2, "not safe in QR Code version 40"},
        {{"--logo-size", "0"}, 2, "--logo-size"},
        {{"--ec-reserve", "101"}, 2, "--ec-reserve"},
        {{"--budget=xml"}, 2, "--budget"},
        {{"-M", "--logo-size", "10"}, 2, "QR Code symbols"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const char* a : {"-o", "x.png", "hello"}) args.push_back(a);
        const RunResult r = RunQrsym(args, dir.path());
        // These are EXPECT checks, so one failing row does not hide the rows after it; says tells
        // them apart in the output.
        EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(QrsymLogo, LogoFilesAreDrawnIntoTheArea) {
    ScratchDir dir;
    // A logo of two colours side by side, and a vector one.
    RunResult r = RunQrsym({"-s", "1", "-m", "0", "--foreground", "1A5FB4", "--background",
                            "F6D32D", "-l", "L", "-o", "logo.png", "logo"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    WriteFileBytes(dir.File("logo.svg"),
                   "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 4 4\">"
                   "<circle cx=\"2\" cy=\"2\" r=\"2\" fill=\"#1a5fb4\"/></svg>");
    const std::string data = "https://example.com/logo-from-the-program";
    struct Case {
        const char* name;
        std::vector<std::string> args;
        const char* out;
    } const cases[] = {
        {"png logo in png, largest area", {"--logo", "logo.png"}, "x.png"},
        {"png logo in svg", {"--logo", "logo.png", "--logo-size", "22%"}, "x.svg"},
        {"svg logo in svg", {"--logo", "logo.svg", "--logo-size", "22%"}, "x.svg"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The explicit std::string is needed because data is one already, and a braced list in a
        // range-for must have a single element type.
        for (const std::string& a :
             {std::string("-s"), std::string("5"), std::string("-o"), std::string(c.out), data})
            args.push_back(a);
        r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::string out = dir.File(c.out);
        const bool svg = std::string(c.out).find(".svg") != std::string::npos;
        const GrayImage image = svg ? RasteriseSvg(out) : ReadPngFile(out);
        const Decoded zx = DecodeZxing(image), zb = DecodeZbar(image);
        EXPECT_TRUE(zx.ok && zx.bytes == data) << c.name;
        EXPECT_TRUE(zb.ok && zb.bytes == data) << c.name;
        // Around the centre the picture shows the logo's colours, not the
        // symbol's black and white.
        int coloured = 0;
        // The window is 15 by 15, 225 pixels, and more than 100 must be neither 0 nor 255. With
        // the usual luma weights the two logo colours become greys of about 84 and 203, so both
        // count, while plain modules and a merely cleared area do not.
        for (int dy = -7; dy <= 7; ++dy)
            for (int dx = -7; dx <= 7; ++dx) {
                const uint8_t v = image.at(image.width / 2 + dx, image.height / 2 + dy);
                coloured += v != 0 && v != 255;
            }
        EXPECT_GT(coloured, 100) << c.name;
    }
    // x.svg was written by two cases, and what remains is the last one, with the SVG logo.
    // Reordering the cases would break the check below, which looks for the logo embedded as a
    // data URI.
    std::string svgText;
    for (uint8_t b : ReadFileBytes(dir.File("x.svg"))) svgText += char(b);
    EXPECT_NE(svgText.find("data:image/svg+xml;base64,"), std::string::npos);
    // Formats and logos that do not go together.
    r = RunQrsym({"--logo", "logo.png", "-t", "ascii", data}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("PNG, SVG or BMP"), std::string::npos) << r.err;
    r = RunQrsym({"--logo", "logo.svg", "-o", "y.png", data}, dir.path());
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("SVG output only"), std::string::npos) << r.err;
    r = RunQrsym({"--logo", "missing.png", "-o", "y.png", data}, dir.path());
    // A file that cannot be read gives status 1, unlike the 2 for options that do not fit
    // together.
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("cannot read 'missing.png'"), std::string::npos) << r.err;
}

// The shapes through the program, drawn by the library.
TEST(QrsymLogo, ShapesAndFinderColoursAreDrawnAndRead) {
    ScratchDir dir;
    const std::string data = "https://example.com/shapes";
    struct Case {
        std::vector<std::string> args;
        const char* out;
    } const cases[] = {
        {{"--module-shape", "dots", "--finder-shape", "circle", "-s", "5"}, "a.png"},
        {{"--module-shape", "rounded", "--finder-shape", "rounded", "--finder-colour", "1A5FB4"},
         "b.svg"},
        {{"--module-shape", "dots", "--logo-size", "20%", "-s", "4"}, "c.bmp"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const std::string& a : {std::string("-o"), std::string(c.out), data})
            args.push_back(a);
        const RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.out << ": " << r.err;
        const std::string out = dir.File(c.out), name = c.out;
        // The reader is picked by the extension in the output name; anything but .svg and .bmp is
        // read as PNG.
        const GrayImage image = name.find(".svg") != std::string::npos   ? RasteriseSvg(out)
                                : name.find(".bmp") != std::string::npos ? ReadBmpFile(out)
                                                                         : ReadPngFile(out);
        const Decoded zx = DecodeZxing(image), zb = DecodeZbar(image);
        EXPECT_TRUE(zx.ok && zx.bytes == data) << c.out;
        EXPECT_TRUE(zb.ok && zb.bytes == data) << c.out;
    }
    // The row with "-s 4" is the counterpart of the first case above, where the same circle finder
    // is accepted at 5. The c.bmp case uses 4 with dots and no finder shape, so the limit belongs
    // to the finder shape.
    struct Refused {
        std::vector<std::string> args;
        const char* says;
    } const refused[] = {
        {{"--module-shape", "stars", "-o", "x.png"}, "square, dots or rounded"},
        {{"--finder-shape", "circle", "-s", "4", "-o", "x.png"}, "5 pixels"},
        {{"--module-shape", "dots", "-t", "ascii"}, "PNG, SVG or BMP"},
        {{"--module-shape", "dots", "-M", "-o", "x.png"}, "QR Code symbols"},
    };
    for (const Refused& c : refused) {
        std::vector<std::string> args = c.args;
        args.push_back("123");
        const RunResult r = RunQrsym(args, dir.path());
        EXPECT_EQ(r.status, 2) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

// The contrast limit: pairs just above 3:1 read in both readers, pairs below
// are refused, light on dark is drawn with a warning.
TEST(QrsymLogo, ColoursBelowTheContrastLimitAreRefused) {
    ScratchDir dir;
    // The ratio is (lighter + 0.05) / (darker + 0.05) in relative luminance. For 949494 on white
    // that is 1.05 / 0.346, about 3.03, and for 999999 it is 1.05 / 0.369, about 2.85, so the two
    // greys sit closely on either side of the limit.
    struct Case {
        const char* fg;
        const char* bg;
        int status;
        const char* says;  // in the messages; "" none
    } const cases[] = {
        {"949494", "FFFFFF", 0, ""},                    // 3.03:1, grey on white
        {"1C71D8", "FFFFFF", 0, ""},                    // 4.7:1, blue on white
        {"000000", "8B8B8B", 0, ""},                    // 5.9:1, black on grey
        {"999999", "FFFFFF", 2, "luminance contrast"},  // 2.85:1
        {"C01C28", "2EC27E", 2, "luminance contrast"},  // 2.7:1, red on green
        {"FFFFFF", "000000", 0, "light modules on a dark background"},
    };
    const std::string data = "contrast";
    for (const Case& c : cases) {
        const RunResult r =
            RunQrsym({"--foreground", c.fg, "--background", c.bg, "-s", "4", "-o", "c.png", data},
                     dir.path());
        const std::string name = std::string(c.fg) + " on " + c.bg;
        EXPECT_EQ(r.status, c.status) << name << ": " << r.err;
        if (c.says[0] != '\0') {
            EXPECT_NE(r.err.find(c.says), std::string::npos) << name << ": " << r.err;
        } else {
            // An accepted pair must leave standard error wholly empty, so a stray warning fails
            // the row as well.
            EXPECT_EQ(r.err, "") << name;
        }
        // A refused pair has no picture of its own to read, and c.png may still hold that of an
        // earlier row. Light on dark is checked for its warning only.
        if (c.status != 0 || std::string(c.fg) == "FFFFFF") continue;
        const GrayImage image = ReadPngFile(dir.File("c.png"));
        const Decoded zx = DecodeZxing(image), zb = DecodeZbar(image);
        EXPECT_TRUE(zx.ok && zx.bytes == data) << name << ": zxing-cpp";
        EXPECT_TRUE(zb.ok && zb.bytes == data) << name << ": zbar";
    }
}

}  // namespace
}  // namespace qrsym_test
