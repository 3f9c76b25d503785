// The qrsym program: every output form decodes, and every option reaches
// the symbol.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "cli_support.h"
#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"

namespace qrsym_test {
namespace {

// Reads what the program wrote in the given form ("bmp", "png", "svg",
// "utf8", "ascii"); margin (pixels; -1: the default quiet zone of 4 modules,
// 2 for Micro QR) and module size give the side in modules.
Decoded DecodeOutput(const std::string& form, const std::string& bytes, const ScratchDir& dir,
                     bool micro, int margin = -1, int moduleSize = 3) {
    // The default follows the kind of symbol: 4 * 3 = 12 pixels for a QR Code and 2 * 3 = 6 for
    // Micro QR. A caller whose run sets -s or -m has to pass both values in pixels, as the image
    // is cut into modules by them.
    if (margin < 0) margin = (micro ? 2 : 4) * moduleSize;
    // Text forms return here, before margin and moduleSize are used: the rows already hold one
    // character a module.
    if (form == "utf8" || form == "ascii")
        return DecodeRows(TextToRows(bytes, form == "utf8"), micro);
    // The image readers take a path, so bytes caught from standard output are written to a file
    // first. The name differs from the files the cases ask the program to write in the same
    // directory.
    std::string path = dir.File("decode." + form);
    WriteFileBytes(path, bytes);
    // A form that is neither "bmp" nor "png" falls through to the SVG rasteriser, so a new image
    // form needs its own branch here.
    GrayImage image = form == "bmp"   ? ReadBmpFile(path)
                      : form == "png" ? ReadPngFile(path)
                                      : RasteriseSvg(path);
    return DecodeImage(image, micro, margin, moduleSize);
}

std::string FileText(const std::string& path) {
    // Building the string from the iterator range keeps zero bytes, which a conversion from a C
    // string would cut at.
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// One run of the program. The args leave out the data, which the test appends, and form is what
// the bytes must be, whatever the extension of file says: "-t png -o s.bmp" has the form "png".
struct FormatCase {
    const char* name;
    std::vector<std::string> args;
    const char* file;  // the output file, or "" for standard output
    const char* form;
    bool micro;
};

// Each case runs in a fresh directory, takes the bytes from the file or from standard output, and
// decodes them as the expected form. A wrong format therefore fails in the reader even when the
// run itself succeeds.
TEST(QrsymOutput, EveryFormDecodes) {
    const FormatCase cases[] = {
        {"bmp by extension", {"-o", "s.bmp"}, "s.bmp", "bmp", false},
        {"png by extension", {"-o", "s.png"}, "s.png", "png", false},
        {"svg by extension", {"-o", "s.svg"}, "s.svg", "svg", false},
        {"upper-case extension", {"-o", "S.PNG"}, "S.PNG", "png", false},
        {"-t over the extension", {"-t", "png", "-o", "s.bmp"}, "s.bmp", "png", false},
        {"-t for an unknown extension", {"-t", "svg", "-o", "s.img"}, "s.img", "svg", false},
        {"bmp by -t", {"-t", "BMP", "-o", "s.img"}, "s.img", "bmp", false},
        {"utf8 file", {"-t", "utf8", "-o", "s.txt"}, "s.txt", "utf8", false},
        {"ascii file", {"-t", "ascii", "-o", "s.txt"}, "s.txt", "ascii", false},
        {"no -o: utf8 on stdout", {}, "", "utf8", false},
        // As qrencode: -o - writes the picture, a PNG.
        {"-o - without -t: png", {"-o", "-"}, "", "png", false},
        {"ascii on stdout", {"-t", "ascii"}, "", "ascii", false},
        {"bmp on stdout", {"-o", "-", "-t", "bmp"}, "", "bmp", false},
        {"png on stdout", {"-t", "png", "-o", "-"}, "", "png", false},
        {"svg on stdout", {"-t", "svg"}, "", "svg", false},
        {"micro bmp", {"-M", "-o", "m.bmp"}, "m.bmp", "bmp", true},
        {"micro png", {"-M", "-o", "m.png"}, "m.png", "png", true},
        {"micro svg", {"-M", "-o", "m.svg"}, "m.svg", "svg", true},
        {"micro utf8", {"--micro"}, "", "utf8", true},
        {"micro ascii", {"-M", "-t", "ascii"}, "", "ascii", true},
        {"micro bmp on stdout", {"-M", "-t", "bmp", "-o", "-"}, "", "bmp", true},
    };
    for (const FormatCase& c : cases) {
        ScratchDir dir;
        // The lengths fix the versions checked below. Eight alphanumeric characters are too many
        // for M2, which holds six, so M3 is used; the 19 characters do not fit version 1 even at
        // level L.
        const std::string data = c.micro ? "MICRO 42" : "qrsym form test 123";
        std::vector<std::string> args = c.args;
        args.push_back(data);
        RunResult r = RunQrsym(args, dir.path());
        // ASSERT leaves the whole test at the first case that fails, so later cases are not run,
        // whereas an EXPECT lets the loop go on.
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        EXPECT_EQ(r.err, "") << c.name;
        std::string bytes = c.file[0] != '\0' ? FileText(dir.File(c.file)) : r.out;
        if (c.file[0] != '\0') {
            EXPECT_EQ(r.out, "") << c.name << ": nothing on stdout";
        }
        // No case passes -s or -m, so this call also checks that the program's default module size
        // and quiet zone agree with the defaults of DecodeOutput.
        Decoded d = DecodeOutput(c.form, bytes, dir, c.micro);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, data) << c.name;
        // A Micro QR side is 9 + 2 * n modules, so M3 gives 15; a QR Code side is 17 + 4 *
        // version, so version 2 gives 25.
        EXPECT_EQ(d.modules, c.micro ? 15 : 25) << c.name;  // M3, version 2
    }
}

// The program's BMP, to a file and to standard output, is byte for byte the
// file the library's export writes for the same request and drawing: the
// classic segmentation without ECI gives the fixed exports' symbols, and the
// quiet zone counts modules.
TEST(QrsymOutput, BmpMatchesTheLibrarysFile) {
    for (bool micro : {false, true}) {
        ScratchDir dir;
        const std::string data = "0123 ABC";
        // 5-pixel modules and a 3-module (15-pixel) margin leave padding at
        // each row's end.
        std::vector<std::string> args = {"-l",
                                         "L",
                                         "-s",
                                         "5",
                                         "-m",
                                         "3",
                                         "--foreground",
                                         "204060",
                                         "--background",
                                         "F0E0D0",
                                         "--segmentation",
                                         "classic",
                                         data};
        // Micro QR has no ECI, so only the QR Code run turns it off. Options go in at the front so
        // that the data stays the last argument.
        if (!micro) args.insert(args.begin(), {"--eci", "none"});
        if (micro) args.insert(args.begin(), "-M");
        // Both runs start from the same arguments and differ only in where the BMP goes, so any
        // difference in bytes comes from the output path.
        std::vector<std::string> toFile = args, toStdout = args;
        toFile.insert(toFile.begin(), {"-o", "f.bmp"});
        toStdout.insert(toStdout.begin(), {"-o", "-", "-t", "bmp"});
        ASSERT_EQ(RunQrsym(toFile, dir.path()).status, 0) << micro;
        RunResult r = RunQrsym(toStdout, dir.path());
        ASSERT_EQ(r.status, 0) << micro << r.err;

        WorkSpace ws;
        // Initialisation comes before the fields are set, as it would overwrite them. The level is
        // not set afterwards, so its initial value has to yield the same symbol as the program's
        // -l L.
        InitWorkSpace(&ws);
        ws.nModuleSize = 5;
        // This field takes pixels where -m takes modules: 3 * 5 = 15. A 21-module symbol is then
        // 21 * 5 + 2 * 15 = 135 pixels wide, and its 405 bytes a row are padded to 408.
        ws.nMargin = 15;
        // The three channels of each colour differ, so swapping red and blue on either side would
        // change the bytes.
        ws.crForeground = RGB(0x20, 0x40, 0x60);
        ws.crBackground = RGB(0xF0, 0xE0, 0xD0);
        // No terminating zero is copied; nDataLength, set next, tells where the data ends.
        std::memcpy(ws.szData, data.data(), data.size());
        ws.nDataLength = static_cast<int32_t>(data.size());
        ws.bAutoVersion = 1;
        const std::string library = dir.File("library.bmp");
        // Both exports report success as 1, and the file must be complete before it is read back
        // below.
        ASSERT_EQ(micro ? MicroQREncode2File(&ws, library.c_str())
                        : QRCodeEncode2File(&ws, library.c_str()),
                  1);
        FreeWorkSpace();
        const std::string expected = FileText(library);
        // The BMP headers take 14 + 40 = 54 bytes. Requiring more keeps two empty files, which
        // would also compare equal, from passing.
        ASSERT_GT(expected.size(), 54u);
        EXPECT_EQ(FileText(dir.File("f.bmp")), expected) << micro;
        EXPECT_EQ(r.out, expected) << micro;
    }
}

// Data is taken byte for byte, zero bytes too, in both kinds of symbol.
TEST(QrsymOutput, ZeroBytesReachTheSymbol) {
    for (bool micro : {false, true}) {
        ScratchDir dir;
        // The literal is in two pieces because "\034" in one piece would be read as a single octal
        // escape. The length of 5 is given since the constructor would otherwise stop at the zero
        // byte.
        const std::string data(
            "12\0"
            "34",
            5);
        // The data goes through a file because a command-line argument ends at its first zero
        // byte.
        WriteFileBytes(dir.File("zero.bin"), data);
        std::vector<std::string> args = {"-r", "zero.bin", "-o", "z.png"};
        if (micro) args.insert(args.begin(), "-M");
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << micro << ": " << r.err;
        EXPECT_EQ(DecodeZxing(ReadPngFile(dir.File("z.png")), micro).bytes, data) << micro;
    }
}

// One run and what the reader must report for it. Fields with a "not checked" value let a row test
// a single property; sequenceSize has none of its own and is compared only when sequenceIndex is.
struct OptionCase {
    const char* name;
    std::vector<std::string> args;
    std::string data;
    bool micro;
    std::string decoded;      // expected content
    const char* ecLevel;      // "" = not checked
    int modules;              // 0 = not checked
    const char* symbologyId;  // "" = not checked
    int sequenceIndex;        // -2 = not checked
    int sequenceSize;
    // The default lets rows without an ECI end at sequenceSize.
    std::string eciPart = "";  // part of the content with ECI designators; "" = not checked
};

// The symbol is read back from a PNG, so a case passes only if its option changed what a reader
// sees, not merely because the program accepted it.
TEST(QrsymOutput, EveryOptionReachesTheSymbol) {
    const std::string kanji = "\x93\x5F\xE4\xAA";  // two Shift JIS Kanji characters
    // Expected sides follow from 17 + 4 * version for QR Code: -v 7 gives 45, and 100 bytes need
    // version 5, so 37. Micro QR has 11, 13, 15 and 17 for M1 to M4: five digits are the most M1
    // holds, eight need M2, and level Q exists only in M4, so even "1" gives 17.
    const OptionCase cases[] = {
        {"level L", {"-l", "L"}, "level", false, "level", "L", 0, "", -2, 0},
        {"level M", {"-l", "m"}, "level", false, "level", "M", 0, "", -2, 0},
        {"level Q", {"--level", "Q"}, "level", false, "level", "Q", 0, "", -2, 0},
        {"level H", {"--level=H"}, "level", false, "level", "H", 0, "", -2, 0},
        {"micro level L", {"-M", "-l", "L"}, "12345678", true, "12345678", "L", 13, "", -2, 0},
        {"micro level M", {"-M", "-l", "M"}, "12345678", true, "12345678", "M", 13, "", -2, 0},
        {"micro level Q", {"-M", "-l", "Q"}, "1", true, "1", "Q", 17, "", -2, 0},
        {"smallest version", {}, "x", false, "x", "", 21, "", -2, 0},
        {"-v starts the search", {"-v", "7"}, "x", false, "x", "", 45, "", -2, 0},
        {"-v keeps growing",
         {"-v", "1"},
         std::string(100, 'x'),
         false,
         std::string(100, 'x'),
         "",
         37,
         "",
         -2,
         0},
        {"fixed version", {"-v", "5", "--fixed-version"}, "x", false, "x", "", 37, "", -2, 0},
        {"micro auto M1", {"-M"}, "12345", true, "12345", "", 11, "", -2, 0},
        {"micro -v 3", {"-M", "-v", "3"}, "12", true, "12", "", 15, "", -2, 0},
        {"micro -v M4", {"-M", "-v", "M4"}, "12", true, "12", "", 17, "", -2, 0},
        {"eci",
         {"--eci", "26"},
         "Gr\xC3\xBC\xC3\x9F",
         false,
         "Gr\xC3\xBC\xC3\x9F",
         "",
         0,
         "",
         -2,
         0,
         std::string("]Q2\\000026Gr\xC3\xBC\xC3\x9F")},
        {"eci by tilde escape",
         {"--tilde"},
         "A~e000026Gr~d195~d188",
         false,
         "AGr\xC3\xBC",
         "",
         0,
         "",
         -2,
         0,
         std::string("A\\000026Gr\xC3\xBC")},
        {"fnc1 first",
         {"--fnc1", "first"},
         "0104912345123459",
         false,
         "0104912345123459",
         "",
         0,
         "]Q3",
         -2,
         0},
        {"fnc1 second",
         {"--fnc1", "second", "--app-indicator", "37"},
         "abc",
         false,
         "37abc",
         "",
         0,
         "]Q5",
         -2,
         0},
        {"fnc1 second, letter",
         {"--fnc1", "second", "--app-indicator", "a"},
         "abc",
         false,
         "aabc",
         "",
         0,
         "]Q5",
         -2,
         0},
        {"structured append",
         {"--structured-append", "2/3"},
         "part two",
         false,
         "part two",
         "",
         0,
         "",
         1,
         3},
        {"tilde escapes", {"--tilde"}, "A~d066~~C", false, "AB~C", "", 0, "", -2, 0},
        {"no tilde escapes", {}, "A~d066~~C", false, "A~d066~~C", "", 0, "", -2, 0},
        {"kanji mode", {"-k"}, kanji, false, kanji, "", 0, "", -2, 0},
        {"micro kanji", {"-M", "--mode", "kanji"}, kanji, true, kanji, "", 15, "", -2, 0},
    };
    for (const OptionCase& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        // Size and margin are fixed for QR Code and Micro QR alike, so the reader below gets 4
        // modules * 4 pixels = 16 as margin and 4 as module size in both cases.
        for (const char* a : {"-s", "4", "-m", "4", "-o", "s.png"}) args.push_back(a);
        args.push_back(c.data);
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        Decoded d = DecodeImage(ReadPngFile(dir.File("s.png")), c.micro, 16, 4);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, c.decoded) << c.name;
        if (c.ecLevel[0] != '\0') {
            EXPECT_EQ(d.ecLevel, c.ecLevel) << c.name;
        }
        if (c.modules != 0) {
            EXPECT_EQ(d.modules, c.modules) << c.name;
        }
        if (c.symbologyId[0] != '\0') {
            EXPECT_EQ(d.symbologyId, c.symbologyId) << c.name;
        }
        // The plain content leaves ECI designators out, so the image is read a second time in a
        // form that shows them as a backslash and six digits, such as \000026. Only a part is
        // searched for, because a row need not spell out the symbology prefix.
        if (!c.eciPart.empty()) {
            std::string withEci = DecodeZxingWithEci(ReadPngFile(dir.File("s.png")));
            EXPECT_NE(withEci.find(c.eciPart), std::string::npos) << c.name << ": " << withEci;
        }
        // Readers count from 0, so "2/3" on the command line is index 1 with size 3.
        if (c.sequenceIndex != -2) {
            EXPECT_EQ(d.sequenceIndex, c.sequenceIndex) << c.name;
            EXPECT_EQ(d.sequenceSize, c.sequenceSize) << c.name;
        }
    }
}

// The same data encoded with two sets of options, of which the first must give the smaller side.
struct ModeCase {
    const char* name;
    std::string data;
    std::vector<std::string> smaller;
    std::vector<std::string> larger;
};

// A mode that packs the data tighter gives a smaller symbol.
TEST(QrsymOutput, ModesChangeTheSymbolSize) {
    // Kanji mode takes 13 bits a character and byte mode 16, so 18 characters need 234 bits
    // against 288. The data of each case must be long enough for the two modes to land in
    // different versions; shortened, both could get the same side and the strict comparison would
    // fail.
    std::string kanji;
    for (int i = 0; i < 18; ++i) kanji += "\x93\x5F";
    const ModeCase cases[] = {
        {"numeric vs -8", std::string(60, '7'), {"--mode", "numeric"}, {"-8"}},
        {"alphanumeric vs byte",
         "HELLO WORLD $%*+-./: 0123456789 ABCDEFG",
         {"--mode", "alphanumeric"},
         {"--mode", "byte"}},
        {"kanji vs byte", kanji, {"--kanji"}, {"--8bit"}},
        {"auto vs byte", std::string(60, '7'), {"--mode", "auto"}, {"--mode", "byte"}},
    };
    for (const ModeCase& c : cases) {
        int modules[2] = {0, 0};
        // Run 0 uses the tighter mode and run 1 the looser one. Both must decode to the same data,
        // so a smaller symbol cannot come from lost content.
        for (int i = 0; i < 2; ++i) {
            ScratchDir dir;
            std::vector<std::string> args = i == 0 ? c.smaller : c.larger;
            for (const char* a : {"-t", "ascii", "-m", "0"}) args.push_back(a);
            args.push_back(c.data);
            RunResult r = RunQrsym(args, dir.path());
            ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
            Decoded d = DecodeRows(TextToRows(r.out, false), false);
            ASSERT_TRUE(d.ok) << c.name;
            EXPECT_EQ(d.bytes, c.data) << c.name;
            modules[i] = d.modules;
        }
        EXPECT_LT(modules[0], modules[1]) << c.name;
    }
}

// Data is taken byte for byte, zero bytes included, from every source.
TEST(QrsymOutput, BinaryDataSurvivesEverySource) {
    std::string all;
    // The counter is an int because an 8-bit one could not reach 256 and the loop would not end.
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    // The explicit length keeps the two zeros at the end, which a reader of C strings would drop.
    const std::string trailingZeros("abc\0\0", 5);
    struct Source {
        const char* name;
        std::vector<std::string> args;
        bool viaStdin;
        std::string data;
    };
    const Source sources[] = {
        {"-r file", {"-r", "data.bin"}, false, all},
        {"--read-from file", {"--read-from", "data.bin"}, false, trailingZeros},
        {"stdin", {}, true, all},
        {"-r -", {"-r", "-"}, true, trailingZeros},
        {"stdin with newline", {}, true, "line\n"},
    };
    for (const Source& s : sources) {
        ScratchDir dir;
        // The file is written for the standard input cases too, where no argument names it.
        WriteFileBytes(dir.File("data.bin"), s.data);
        std::vector<std::string> args = s.args;
        for (const char* a : {"-o", "s.bmp"}) args.push_back(a);
        // The third argument is what the program gets on standard input. File cases pass nothing
        // there, so their data can only have come from the file.
        RunResult r = RunQrsym(args, dir.path(), s.viaStdin ? s.data : "");
        ASSERT_EQ(r.status, 0) << s.name << ": " << r.err;
        Decoded d = DecodeZxing(ReadBmpFile(dir.File("s.bmp")));
        ASSERT_TRUE(d.ok) << s.name;
        EXPECT_EQ(d.bytes, s.data) << s.name;
        // A second, independent reader has to agree, so a quirk of one library in handling control
        // or high bytes does not decide the result.
        Decoded z = DecodeZbar(ReadBmpFile(dir.File("s.bmp")));
        ASSERT_TRUE(z.ok) << s.name << " (zbar)";
        EXPECT_EQ(z.bytes, s.data) << s.name << " (zbar)";
    }
}

// Pixels, colours and margins of the image forms follow -s, -m (the quiet
// zone in modules) and the colour options.
TEST(QrsymOutput, SizeMarginAndColoursReachTheImage) {
    // Written as 0xRRGGBB, the form both branches below bring their pixels to. No two channels are
    // equal, so a wrong channel order shows.
    const unsigned fg = 0x123456, bg = 0xFEDCBA;
    for (const char* form : {"bmp", "png"}) {
        ScratchDir dir;
        const std::string file = std::string("s.") + form;
        // The background is given here with "#" and in lower case, and in the SVG run below
        // without "#" and in upper case, so both spellings are covered.
        RunResult r = RunQrsym({"-s", "5", "-m", "2", "--foreground", "123456", "--background",
                                "#fedcba", "-o", file, "colour"},
                               dir.path());
        ASSERT_EQ(r.status, 0) << form << ": " << r.err;
        std::vector<unsigned> rgb;
        int width = 0;
        if (std::string(form) == "png") {
            GrayImage img = ReadPngFile(dir.File(file), &rgb);
            width = img.width;
        } else {
            // 24-bit bottom-up rows, blue green red.
            std::vector<uint8_t> b = ReadFileBytes(dir.File(file));
            // The fields and pixels below are read at fixed offsets, which is valid only once the
            // 54 bytes of headers are there.
            ASSERT_GE(b.size(), 54u) << form;
            // The width is stored low byte first from offset 18. Two of its four bytes are enough
            // for the 125 pixels expected here.
            width = b[18] | (b[19] << 8);
            // BMP rows are padded to a multiple of 4 bytes: 125 * 3 = 375, and (375 + 3) & ~3 =
            // 376.
            const size_t stride = (static_cast<size_t>(width) * 3 + 3) & ~size_t(3);
            for (int y = 0; y < width; ++y)
                for (int x = 0; x < width; ++x) {
                    // Rows are stored from the bottom up, so row y from the top is number width -
                    // 1 - y in the file. The symbol is square, so width also serves as the height.
                    const uint8_t* p = &b[54 + stride * (width - 1 - y) + 3 * x];
                    rgb.push_back((p[2] << 16) | (p[1] << 8) | p[0]);
                }
        }
        // The 20 pixels are two margins of 2 modules * 5 pixels. For version 1 the width is 125,
        // and (125 - 20) / 5 = 21.
        ASSERT_EQ((width - 20) % 5, 0) << form;
        EXPECT_EQ((width - 20) / 5, 21) << form;
        ASSERT_EQ(rgb.size(), static_cast<size_t>(width) * width) << form;
        EXPECT_EQ(rgb[0], bg) << form << ": margin";
        // With a 10-pixel margin, pixel 9 is the last light one and pixel 10 the first of the
        // finder pattern. Module 6, at 10 + 30 = 40, is the pattern's opposite dark corner, and
        // module 1, at 15, lies in its light ring. An error of one pixel or one module breaks one
        // of these checks.
        EXPECT_EQ(rgb[9 * width + 9], bg) << form << ": last margin pixel";
        EXPECT_EQ(rgb[10 * width + 10], fg) << form << ": finder corner";
        EXPECT_EQ(rgb[(10 + 5 * 6) * width + 10 + 5 * 6], fg) << form << ": finder corner";
        EXPECT_EQ(rgb[(10 + 5 * 1) * width + 10 + 5 * 1], bg) << form << ": light ring";
    }
    ScratchDir dir;
    RunResult r = RunQrsym({"-s", "5", "-m", "2", "--foreground", "123456", "--background",
                            "FEDCBA", "-t", "svg", "colour"},
                           dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("width=\"125\" height=\"125\""), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("fill=\"#123456\""), std::string::npos);
    // The argument was in upper case, so this also pins the lower-case form in which colours are
    // written.
    EXPECT_NE(r.out.find("fill=\"#fedcba\""), std::string::npos);
    EXPECT_NE(r.out.find("crispEdges"), std::string::npos);
    // All dark modules belong to a single path element, so a second "<path" after the first is a
    // failure.
    size_t first = r.out.find("<path");
    ASSERT_NE(first, std::string::npos);
    EXPECT_EQ(r.out.find("<path", first + 1), std::string::npos) << "one path";
    // The run used -s 5 and -m 2, so the margin of 2 * 5 = 10 pixels and the module size are
    // passed in place of the defaults.
    Decoded d = DecodeOutput("svg", r.out, dir, false, 10, 5);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.modules, 21);
}

// Text draws -m modules of quiet zone (4 by default); --invert draws the
// light modules.
TEST(QrsymOutput, TextMarginAndInversion) {
    // quiet is the margin expected in modules on each side; invert tells the test to swap the
    // characters back before checking.
    struct TextCase {
        const char* name;
        std::vector<std::string> args;
        int quiet;
        bool invert;
    };
    const TextCase cases[] = {
        {"default: 4 modules", {}, 4, false},
        {"no margin", {"-m", "0"}, 0, false},
        {"2 modules, whatever the module size", {"-m", "2", "-s", "7"}, 2, false},
        {"inverted", {"--invert", "-m", "2", "-s", "1"}, 2, true},
    };
    for (bool utf8 : {true, false})
        for (const TextCase& c : cases) {
            ScratchDir dir;
            std::vector<std::string> args = c.args;
            for (const char* a : {"-t", utf8 ? "utf8" : "ascii", "text"}) args.push_back(a);
            RunResult r = RunQrsym(args, dir.path());
            ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
            std::vector<std::string> rows = TextToRows(r.out, utf8);
            // "text" fits version 1, so the default margin of 4 gives 21 + 2 * 4 = 29 rows and
            // columns.
            const size_t span = 21 + 2 * c.quiet;
            // A line of UTF-8 output holds two rows of modules. An odd span such as 29 takes 15
            // lines, which read back as 30 rows, so the spare one is removed before the count is
            // checked.
            if (utf8 && rows.size() == span + 1) rows.pop_back();  // the half line below
            ASSERT_EQ(rows.size(), span) << c.name << " utf8=" << utf8;
            for (std::string& row : rows) {
                ASSERT_EQ(row.size(), span) << c.name << " utf8=" << utf8;
                // Flipping the characters in place lets the corner checks and the decoding below
                // serve both polarities. Without it an inverted symbol would show '0' at its
                // finder corner.
                if (c.invert)
                    for (char& m : row) m = m == '1' ? '0' : '1';
            }
            // The top-left finder corner sits right inside the quiet zone.
            EXPECT_EQ(rows[c.quiet][c.quiet], '1') << c.name << " utf8=" << utf8;
            // Without a margin there is no row above the corner, and the index would be -1.
            if (c.quiet > 0) {
                EXPECT_EQ(rows[c.quiet - 1][c.quiet], '0') << c.name;
            }
            Decoded d = DecodeRows(rows, false);
            ASSERT_TRUE(d.ok) << c.name << " utf8=" << utf8;
            EXPECT_EQ(d.bytes, "text") << c.name;
        }
}

// Standard output carries only the symbol; the encoder's diagnostics go to
// standard error with --verbose and nowhere without it.
TEST(QrsymOutput, DiagnosticsNeverReachStandardOutput) {
    for (const char* form : {"utf8", "svg", "bmp"}) {
        for (bool micro : {false, true}) {
            ScratchDir dir;
            std::vector<std::string> args = {"-t", form, "-o", "-",
                                             micro ? "12345" : "quiet please"};
            if (micro) args.insert(args.begin(), "-M");
            // The quiet run comes first because the next line changes args for the verbose one;
            // apart from that option the two runs are the same.
            RunResult quiet = RunQrsym(args, dir.path());
            args.insert(args.begin(), "--verbose");
            RunResult verbose = RunQrsym(args, dir.path());
            ASSERT_EQ(quiet.status, 0) << form << quiet.err;
            ASSERT_EQ(verbose.status, 0) << form << verbose.err;
            EXPECT_EQ(quiet.err, "") << form;
            // Comparing the outputs byte for byte catches even a single diagnostic character that
            // a text or SVG reader might skip over.
            EXPECT_EQ(quiet.out, verbose.out) << form << " micro=" << micro;
            Decoded d = DecodeOutput(form, verbose.out, dir, micro);
            ASSERT_TRUE(d.ok) << form << " micro=" << micro;
            // The QR Code encoder prints its mask scores for every symbol.
            if (!micro) {
                EXPECT_NE(verbose.err, "") << form;
            }
        }
    }
}

TEST(QrsymOutput, HelpListsEveryOptionWithAnExample) {
    ScratchDir dir;
    RunResult r = RunQrsym({"--help"}, dir.path());
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.err, "");
    // Each entry is searched for as a plain substring, so short and long names must appear in
    // exactly this spelling and spacing, while their order and descriptions are free.
    for (const char* option : {"-o, --output",    "-t, --type",      "-s, --size",
                               "-m, --margin",    "-l, --level",     "-v, --symversion",
                               "--fixed-version", "-M, --micro",     "-8, --8bit",
                               "-k, --kanji",     "--mode",          "--eci",
                               "--fnc1",          "--app-indicator", "--structured-append",
                               "--tilde",         "--foreground",    "--background",
                               "--invert",        "-r, --read-from", "--verbose",
                               "-h, --help",      "-V, --version",   "Examples:",
                               "qrsym -l Q",      "-d, --dpi",       "--size-mm",
                               "--size-in",       "--gs1",           "--check=all|none",
                               "qrsym --gs1",     "--batch[=FILE]",  "--batch-format",
                               "-j, --jobs",      "-q, --quiet",     "qrsym --batch",
                               "-R, --rmqr",      "--rmqr-height",   "qrsym -R -v R13x43"})
        EXPECT_NE(r.out.find(option), std::string::npos) << option;
    EXPECT_NE(r.out.find("--gs1parens"), std::string::npos);
    RunResult v = RunQrsym({"--version"}, dir.path());
    EXPECT_EQ(v.status, 0);
    // The whole line is compared, newline included, so this string has to change together with the
    // program's version.
    EXPECT_EQ(v.out, "qrsym 1.1.0\n");
    // -h must print the same text as --help, so the list above need not be checked again for it.
    EXPECT_EQ(RunQrsym({"-h"}, dir.path()).out, r.out);
}

}  // namespace
}  // namespace qrsym_test

namespace qrsym_test {
namespace {

// -S splits the data: image files NAME-01.EXT ... that zbar joins side by
// side and zxing-cpp reads as one sequence; text forms one after the other.
// --sa-parity gives one symbol of a sequence made elsewhere its parity.
TEST(QrsymOutput, StructuredSequences) {
    const std::string data =
        "https://example.com/order/8812345?items=AB-100,AB-200,CD-7&ship=EXPRESS&note=thanks";
    // The parity of a sequence is the XOR of all bytes of the undivided data, and each of its
    // symbols carries the same value. Readers report it as a decimal string, hence the to_string
    // below.
    int parity = 0;
    for (unsigned char b : data) parity ^= b;
    {
        ScratchDir dir;
        // Version 2 makes each part 25 modules wide, and -s 2 with the default 4-module quiet zone
        // gives the 8 pixels of margin used in decoding.
        RunResult r = RunQrsym({"-S", "-v", "2", "-s", "2", "-o", "seq.png", data}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<GrayImage> images;
        std::string joined;
        // A structured append sequence has at most 16 symbols. The loop stops at the first name
        // that cannot be read as an image, so the number of parts need not be known beforehand.
        for (int k = 1; k <= 16; ++k) {
            const std::string name =
                std::string("seq-") + (k < 10 ? "0" : "") + std::to_string(k) + ".png";
            GrayImage image = ReadPngFile(dir.File(name));
            if (image.width == 0) break;
            const Decoded d = DecodeImage(image, false, 8, 2);
            ASSERT_TRUE(d.ok) << name;
            EXPECT_EQ(d.modules, 25) << name;
            EXPECT_EQ(d.sequenceIndex, k - 1) << name;
            EXPECT_EQ(d.sequenceId, std::to_string(parity)) << name;
            joined += d.bytes;
            images.push_back(image);
        }
        // Data left in one symbol would make the joined comparisons below pass without any
        // splitting.
        ASSERT_GT(images.size(), 1u);
        EXPECT_EQ(joined, data);
        // The parts were joined by hand above; here the two libraries put them together
        // themselves, which also needs the indices, sizes and parity to be right.
        EXPECT_EQ(DecodeZbar(SideBySide(images)).bytes, data);
        EXPECT_EQ(DecodeZxingSequence(images).bytes, data);
    }
    {
        ScratchDir dir;
        RunResult r =
            RunQrsym({"-S", "--symbols", "3", "-t", "ascii", "-m", "1", data}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> rows = TextToRows(r.out, false);
        ASSERT_FALSE(rows.empty());
        // Symbols are square, so the length of a row, margins included, is also the number of rows
        // of one symbol. Exactly 3 * span rows then means that no line separates the symbols.
        const size_t span = rows[0].size();
        ASSERT_EQ(rows.size(), 3 * span);
        std::string joined;
        for (size_t k = 0; k < 3; ++k) {
            // Symbol k covers rows k * span up to, but not including, (k + 1) * span.
            const std::vector<std::string> one(rows.begin() + k * span,
                                               rows.begin() + (k + 1) * span);
            const Decoded d = DecodeRows(one, false);
            ASSERT_TRUE(d.ok) << k;
            EXPECT_EQ(d.sequenceIndex, static_cast<int>(k));
            EXPECT_EQ(d.sequenceSize, 3);
            joined += d.bytes;
        }
        EXPECT_EQ(joined, data);
    }
    {
        ScratchDir dir;
        // The parity here belongs to the whole sequence, of which the program sees only this part.
        // It must store 90 as given and not compute a value from "part two".
        RunResult r = RunQrsym(
            {"--structured-append", "2/3", "--sa-parity", "90", "-o", "one.png", "part two"},
            dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        const Decoded d = DecodeImage(ReadPngFile(dir.File("one.png")), false, 12, 3);
        ASSERT_TRUE(d.ok);
        EXPECT_EQ(d.bytes, "part two");
        EXPECT_EQ(d.sequenceIndex, 1);
        EXPECT_EQ(d.sequenceSize, 3);
        EXPECT_EQ(d.sequenceId, "90");
    }
}

// --segmentation classic gives the look-ahead rules' larger symbol where
// they split badly; --mask forces the mask the symbol carries.
TEST(QrsymOutput, SegmentationAndMask) {
    // A run with the side its symbol must have. Rows with a mask of 0 or more are also compared
    // with the library module by module.
    struct Case {
        const char* name;
        std::vector<std::string> args;
        std::string data;
        bool micro;
        int modules;
        int mask;  // -1: not checked
    };
    const Case cases[] = {
        {"optimal by default", {"-l", "M"}, "PN:86605-KIW SN:665580587452 QTY:763", false, 25, -1},
        {"classic",
         {"-l", "M", "--segmentation", "classic"},
         "PN:86605-KIW SN:665580587452 QTY:763",
         false,
         29,
         -1},
        {"micro mixed by default", {"-M"}, "abc123456789012", true, 15, -1},
        {"mask 5", {"-l", "L", "--mask", "5"}, "mask test", false, 21, 5},
        {"mask 0", {"-l", "L", "--mask", "0"}, "mask test", false, 21, 0},
        {"micro mask 3", {"-M", "-l", "L", "--mask", "3"}, "MASK", true, 13, 3},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::vector<std::string> args = c.args;
        // Without a margin the rows are the symbol itself, so their count is its side and they can
        // be compared directly with the library's modules.
        for (const char* a : {"-t", "ascii", "-m", "0"}) args.push_back(a);
        args.push_back(c.data);
        RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.err;
        const std::vector<std::string> rows = TextToRows(r.out, false);
        ASSERT_EQ(rows.size(), static_cast<size_t>(c.modules)) << c.name;
        std::vector<std::string> framed;  // the quiet zone the readers need
        // Four light modules are added on each side, so a 25-module symbol becomes 33 by 33.
        const std::string blank(rows.size() + 8, '0');
        for (int k = 0; k < 4; ++k) framed.push_back(blank);
        for (const std::string& row : rows) framed.push_back("0000" + row + "0000");
        for (int k = 0; k < 4; ++k) framed.push_back(blank);
        const Decoded d = DecodeRows(framed, c.micro);
        ASSERT_TRUE(d.ok) << c.name;
        EXPECT_EQ(d.bytes, c.data) << c.name;
        if (c.mask < 0) continue;
        // The same symbol from the library with that mask.
        qrsym_options o;
        // The defaults are filled in before single fields are changed. The level stays at its
        // default, which must match the -l L of the rows that force a mask.
        qrsym_options_init(&o);
        o.kind = c.micro ? QRSYM_KIND_MICRO : QRSYM_KIND_QR;
        o.segmentation = QRSYM_SEGMENTATION_OPTIMAL;
        // ECI does not exist in Micro QR, so it is set only for QR Code.
        if (!c.micro) o.eci = QRSYM_ECI_AUTO;
        o.mask = c.mask;
        qrsym_symbol* s = nullptr;
        ASSERT_EQ(qrsym_encode(&o, c.data.data(), c.data.size(), &s), QRSYM_OK) << c.name;
        // This is an EXPECT so that a wrong mask still lets the code reach the call that frees the
        // symbol.
        EXPECT_EQ(qrsym_symbol_mask(s), c.mask) << c.name;
        std::string modules;
        // The modules are collected row by row from the top, the order in which the program's rows
        // are joined below, so the two strings can be compared directly.
        for (int y = 0; y < qrsym_symbol_height(s); ++y) {
            for (int x = 0; x < qrsym_symbol_width(s); ++x)
                modules += qrsym_symbol_module(s, x, y) != 0 ? '1' : '0';
        }
        qrsym_symbol_free(s);
        std::string program;
        for (const std::string& row : rows) program += row;
        EXPECT_EQ(program, modules) << c.name;
    }
}

}  // namespace
}  // namespace qrsym_test
