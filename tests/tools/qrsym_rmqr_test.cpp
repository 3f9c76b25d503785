// The program's rMQR symbols: -R with sizes named by -v or a height, every
// output form drawn as a rectangle with a 2-module quiet zone and read back
// by the zxing-wasm reader, and the messages of what rMQR refuses.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/rmqr_reader.h"
#include "tools/cli_support.h"

namespace {

using namespace qrsym_test;

// A grey image as a 24-bit BMP file, for the reader.
void WriteGrayBmp(const GrayImage& image, const std::string& path) {
    // BMP rows are padded to a multiple of 4 bytes: 47 pixels need 141 bytes and get a stride of
    // 144, while 94 pixels need 282 and get 284.
    const int w = image.width;
    const int h = image.height;
    const uint32_t stride = (static_cast<uint32_t>(w) * 3 + 3) & ~3u;
    // The 54 bytes are the 14-byte file header and the 40-byte info header. Filling with zeros
    // leaves the row padding and each header field not set below, such as the compression, at
    // zero.
    std::string bytes(54 + stride * static_cast<size_t>(h), '\0');
    // Header fields are little-endian, so the lowest byte goes first whatever the byte order of
    // the machine.
    auto put32 = [&](size_t at, uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>(v >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, static_cast<uint32_t>(bytes.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<uint32_t>(w));
    // A positive height declares the rows bottom-up, which the pixel loop below has to match.
    put32(22, static_cast<uint32_t>(h));
    // The plane count and the bits per pixel are 16-bit fields. Both values fit the low byte, and
    // the high bytes stay zero.
    bytes[26] = 1;
    bytes[28] = 24;
    // Image row 0 goes last in the file. The grey value is repeated in all three channels, so
    // their blue, green, red order does not matter.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                bytes[54 + stride * static_cast<size_t>(h - 1 - y) + 3 * x + c] =
                    static_cast<char>(image.at(x, y));
    WriteFileBytes(path, bytes);
}

// The modules of the library's rMQR symbol for the data at a version and
// level, row by row as '0'/'1' text.
std::vector<std::string> LibraryRows(const std::string& data, int version, int level) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = QRSYM_KIND_RMQR;
    o.level = level;
    o.version = version;
    o.fixed_version = 1;
    qrsym_symbol* s = nullptr;
    std::vector<std::string> rows;
    // A failed encode gives an empty vector. Callers must check for that before WithQuietZone,
    // which reads the first row.
    if (qrsym_encode(&o, data.data(), data.size(), &s) != QRSYM_OK) return rows;
    for (int y = 0; y < qrsym_symbol_height(s); ++y) {
        std::string row;
        for (int x = 0; x < qrsym_symbol_width(s); ++x)
            row += qrsym_symbol_module(s, x, y) ? '1' : '0';
        rows.push_back(row);
    }
    qrsym_symbol_free(s);
    return rows;
}

// The rows of a symbol with `quiet` light modules around it.
std::vector<std::string> WithQuietZone(const std::vector<std::string>& rows, int quiet) {
    // Needs at least one row, and takes the width of the first for the blank rows. A 27 by 13
    // symbol with a quiet zone of 2 becomes 31 by 17; with 0 the rows come back unchanged.
    const size_t width = rows[0].size() + 2 * static_cast<size_t>(quiet);
    std::vector<std::string> out(static_cast<size_t>(quiet), std::string(width, '0'));
    for (const std::string& r : rows)
        out.push_back(std::string(static_cast<size_t>(quiet), '0') + r +
                      std::string(static_cast<size_t>(quiet), '0'));
    for (int k = 0; k < quiet; ++k) out.push_back(std::string(width, '0'));
    return out;
}

// Works in two passes: each case is drawn, measured and converted to a BMP, then one reader call
// decodes them all. Results are matched to cases by index, so inputs must keep the order of the
// case table.
TEST(QrsymRmqr, EveryImageFormDecodes) {
    ScratchDir dir;
    struct Case {
        const char* form;
        std::vector<std::string> args;
        const char* data;
        const char* size;
        const char* level;
        const char* read = nullptr;  // what the reader gives, when not the data
    };
    // Cases without -l expect level M. In the GS1 case the brackets only mark the application
    // identifiers and are not encoded. No separator is expected in the text read, because 01 and
    // 17 have fixed lengths and 10 comes last.
    const Case cases[] = {
        {"png", {"-R"}, "Rectangular 1234", "R11x43", "M"},
        {"bmp", {"-R", "-l", "H", "-s", "2"}, "Rectangular 1234", "R9x77", "H"},
        {"svg", {"-R", "-v", "R13x43"}, "https://example.com/r", "R13x43", "M"},
        {"eps", {"-R", "--rmqr-height", "7", "-s", "4"}, "0123456789", "R7x43", "M"},
        {"png",
         {"-R", "-v", "R17x139", "-l", "H", "-s", "2"},
         "The widest and highest size",
         "R17x139",
         "H"},
        {"png",
         {"-R", "--gs1"},
         "[01]09501101020917[17]260508[10]AB-123",
         "R11x43",
         "M",
         "01095011010209171726050810AB-123"},
    };
    std::vector<RmqrInput> inputs;
    for (const Case& c : cases) {
        // One input is added per case, so the count so far is the case's index. It keeps the files
        // of the three PNG cases apart.
        const std::string name = std::to_string(inputs.size());
        const std::string file = dir.File(name + "." + c.form);
        std::vector<std::string> args = c.args;
        args.insert(args.end(), {"-o", file, c.data});
        const RunResult r = RunQrsym(args, dir.path());
        // Stops the whole test, since the steps after it need the output file and an unbroken
        // index.
        ASSERT_EQ(r.status, 0) << c.form << ": " << r.err;
        GrayImage image = std::string(c.form) == "svg"   ? RasteriseSvg(file)
                          : std::string(c.form) == "eps" ? RasteriseEps(file)
                          : std::string(c.form) == "bmp" ? ReadBmpFile(file)
                                                         : ReadPngFile(file);
        // The rectangle with 2 modules of quiet zone on every side.
        int height = 0;
        int width = 0;
        // Finds the version whose size, spelled as text, is the expected one. The break leaves
        // height and width at that size for the checks below.
        for (int v = 1; v <= 32; ++v) {
            qrsym_rmqr_size(v, &height, &width);
            if ("R" + std::to_string(height) + "x" + std::to_string(width) == c.size) break;
        }
        // The division rounds down, so multiplying back shows whether the width is a whole number
        // of modules. For R11x43, 94 pixels over 47 modules give scale 2, and 95 would fail. The
        // height uses the same scale, so modules must be square: 15 modules give 30 pixels.
        const int scale = image.width / (width + 4);
        EXPECT_EQ(image.width, scale * (width + 4)) << c.form << " " << c.size;
        EXPECT_EQ(image.height, scale * (height + 4)) << c.form << " " << c.size;
        const std::string bmp = dir.File(name + ".read.bmp");
        WriteGrayBmp(image, bmp);
        inputs.push_back({{}, bmp});
    }
    const std::vector<RmqrRead> reads = DecodeZxingWasmRmqr(inputs);
    // The loop indexes the case table by result, so the counts must agree first.
    ASSERT_EQ(reads.size(), inputs.size());
    for (size_t k = 0; k < reads.size(); ++k) {
        EXPECT_TRUE(reads[k].ok) << cases[k].form << ": " << reads[k].reason;
        EXPECT_EQ(reads[k].bytes, cases[k].read != nullptr ? cases[k].read : cases[k].data)
            << cases[k].form;
        EXPECT_EQ(reads[k].version, cases[k].size) << cases[k].form;
        EXPECT_EQ(reads[k].ecLevel, cases[k].level) << cases[k].form;
    }
}

TEST(QrsymRmqr, TextFormsShowTheLibrarysModules) {
    ScratchDir dir;
    // The expected modules come straight from the library, once, with the same data, size and
    // level as the program is given below.
    const std::vector<std::string> rows = LibraryRows("HELLO 42", 17, QRSYM_LEVEL_M);  // R13x27
    ASSERT_FALSE(rows.empty());
    struct Case {
        const char* form;
        std::vector<std::string> extra;
        int quiet;
    };
    const Case cases[] = {
        {"utf8", {}, 2},
        {"ascii", {}, 2},
        {"ansi", {}, 2},
        {"ascii", {"-m", "0"}, 0},
    };
    for (const Case& c : cases) {
        // The output name "-" sends the symbol to standard output, where the test captures it.
        std::vector<std::string> args = {"-R", "-v", "R13x27", "-l", "M", "-t", c.form, "-o", "-"};
        // Extra options go in before the data, which stays the last argument.
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        args.push_back("HELLO 42");
        const RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.form << ": " << r.err;
        const std::string form = c.form;
        std::vector<std::string> shown =
            form == "ansi" ? AnsiToRows(r.out) : TextToRows(r.out, form == "utf8");
        // With the default margin 13 rows become 17, so the utf8 case compares 18 rows, two for
        // each of 9 lines. With -m 0 the rows are compared bare.
        std::vector<std::string> want = WithQuietZone(rows, c.quiet);
        // Half blocks show two rows a line: an odd count gets a light one.
        if (form == "utf8" && want.size() % 2 == 1)
            want.push_back(std::string(want[0].size(), '0'));
        EXPECT_EQ(shown, want) << c.form;
    }
}

TEST(QrsymRmqr, RefusalsAndMessages) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* message;  // a line of standard error
    };
    // Status 2 goes with options that are wrong or do not combine, status 1 with data that does
    // not fit the symbol or mode. R7x27 is refused although width 27 exists at other heights, such
    // as R13x27. The two length cases are one character over the limit: 13 digits against 12, and
    // 47 letters against 46.
    const Case cases[] = {
        {{"-R", "-l", "L", "x"},
         2,
         "qrsym: rMQR symbols have no error correction level L: use -l M or H"},
        {{"-R", "-l", "Q", "x"},
         2,
         "qrsym: rMQR symbols have no error correction level Q: use -l M or H"},
        {{"-R", "-v", "R8x43", "x"},
         2,
         "qrsym: bad value 'R8x43' for -v/--symversion: expected an rMQR size R7x43 to R17x139 "
         "(see --help)"},
        {{"-R", "-v", "R7x27", "x"},
         2,
         "qrsym: bad value 'R7x27' for -v/--symversion: expected an rMQR size R7x43 to R17x139 "
         "(see --help)"},
        {{"-R", "--rmqr-height", "8", "x"},
         2,
         "qrsym: bad value '8' for --rmqr-height: expected an rMQR height 7, 9, 11, 13, 15 or 17"},
        {{"--rmqr-height", "9", "x"}, 2, "qrsym: --rmqr-height belongs to -R/--rmqr"},
        {{"-R", "-v", "R9x43", "--rmqr-height", "9", "x"},
         2,
         "qrsym: give either -v (a size) or --rmqr-height, not both"},
        {{"-R", "-M", "x"},
         2,
         "qrsym: --micro cannot be used with --rmqr: rMQR symbols do not carry it"},
        {{"-R", "--tilde", "x"},
         2,
         "qrsym: --tilde cannot be used with --rmqr: rMQR symbols do not carry it"},
        {{"-R", "--mask", "3", "x"},
         2,
         "qrsym: --mask cannot be used with --rmqr: rMQR symbols do not carry it"},
        {{"-R", "-v", "R7x43", std::string(13, '1')},
         1,
         "qrsym: data too long for rMQR R7x43 at level M in automatic mode: 13 bytes given, at "
         "most 12 fit"},
        {{"-R", "--rmqr-height", "9", "-l", "H", std::string(47, 'A')},
         1,
         "qrsym: data too long for rMQR R9x139 at level H in automatic mode: 47 bytes given, at "
         "most 46 fit"},
        {{"-R", "--mode", "numeric", "12a"}, 1, nullptr},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        // The output option goes in front so that the data stays last, where the failure message
        // picks it up with args.back().
        args.insert(args.begin(), {"-o", dir.File("out.png")});
        const RunResult r = RunQrsym(args, dir.path());
        EXPECT_EQ(r.status, c.status) << args.back() << ": " << r.err;
        if (c.message != nullptr) {
            // The added newline makes the message run to the end of its line, so extra text after
            // it fails the case. Other lines may come before or after.
            EXPECT_NE(r.err.find(std::string(c.message) + "\n"), std::string::npos)
                << "got: " << r.err;
        } else {
            // Without a full message in the table, only the name of the mode has to appear.
            EXPECT_NE(r.err.find("numeric mode"), std::string::npos) << r.err;
        }
    }
}

TEST(QrsymRmqr, GivenMarginAndBatches) {
    ScratchDir dir;
    // A quiet zone given with -m replaces the 2 modules.
    RunResult r = RunQrsym(
        {"-R", "-v", "R7x43", "-s", "3", "-m", "5", "-o", dir.File("m.png"), "1"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    const GrayImage image = ReadPngFile(dir.File("m.png"));
    // The margin counts modules, not pixels, and is scaled with the symbol: 53 modules at 3 pixels
    // give 159. The height below is 17 modules, or 51 pixels.
    EXPECT_EQ(image.width, (43 + 2 * 5) * 3);
    EXPECT_EQ(image.height, (7 + 2 * 5) * 3);
    // Batches make rMQR files too.
    r = RunQrsym({"-R", "--batch", "-o", dir.File("b%n.png")}, dir.path(), "one\ntwo 22\n");
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<RmqrInput> inputs;
    // In the output name %n becomes the number of the input line, counted from 1.
    for (const char* name : {"b1.png", "b2.png"}) {
        const std::string bmp = dir.File(std::string(name) + ".bmp");
        WriteGrayBmp(ReadPngFile(dir.File(name)), bmp);
        inputs.push_back({{}, bmp});
    }
    const std::vector<RmqrRead> reads = DecodeZxingWasmRmqr(inputs);
    ASSERT_EQ(reads.size(), 2u);
    // Each input line is a symbol of its own, without its newline and with inner spaces kept.
    EXPECT_EQ(reads[0].bytes, "one");
    EXPECT_EQ(reads[1].bytes, "two 22");
}

}  // namespace
