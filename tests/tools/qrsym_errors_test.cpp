// The qrsym program's errors: each gives its message and exit status, and
// leaves no output file behind.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;
    std::string data;  // appended as the last argument unless empty
    int status;
    std::vector<std::string> messages;  // each must appear on standard error
};

std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

void RunErrorCases(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        ScratchDir dir;
        WriteFileBytes(dir.File("zero.bin"), std::string("12\0"
                                                         "34",
                                                         5));
        std::filesystem::create_directory(dir.File("adir"));
        const std::vector<std::string> before = dir.Entries();
        std::vector<std::string> args = c.args;
        if (!c.data.empty()) args.push_back(c.data);
        RunResult r = RunQrsym(args, dir.path());
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        EXPECT_EQ(r.out, "") << c.name;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos)
                << c.name << ": wanted '" << m << "' in: " << r.err;
        EXPECT_EQ(r.err.rfind("qrsym: ", 0), 0u) << c.name << ": " << r.err;
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Try 'qrsym --help'"), std::string::npos) << c.name;
        }
        EXPECT_EQ(dir.Entries(), before) << c.name << ": no file may be written";
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("adir"))) << c.name;
    }
}

TEST(QrsymErrors, SymbolsThatCannotBeMade) {
    const std::string kanji = "\x93\x5F";
    RunErrorCases({
        {"byte data too long at H",
         {"-l", "H", "-8", "-o", "out.png"},
         std::string(3000, 'a'),
         1,
         {"data too long for QR Code at level H in byte mode: 3000 bytes given, at most 1273 "
          "fit"}},
        {"numeric data too long",
         {"--mode", "numeric", "-o", "out.bmp"},
         std::string(7100, '5'),
         1,
         {"at level L in numeric mode: 7100 digits given, at most 7089 fit"}},
        {"more than the WorkSpace holds",
         {"-o", "out.svg"},
         std::string(8000, 'a'),
         1,
         {"in automatic mode: 8000 bytes given, at most 2953 fit"}},
        {"fixed version",
         {"-v", "1", "--fixed-version", "-8", "-o", "out.png"},
         std::string(18, 'b'),
         1,
         {"data too long for QR Code version 1 at level L in byte mode: 18 bytes given, at most "
          "17 fit"}},
        {"start version",
         {"-v", "30", "-l", "Q", "--mode", "alphanumeric"},
         std::string(4000, 'A'),
         1,
         {"QR Code versions 30 to 40 at level Q in alphanumeric mode: 4000 characters given, at "
          "most 2420 fit"}},
        {"kanji too long",
         {"-k", "-l", "H", "-o", "out.png"},
         Repeat(kanji, 1000),
         1,
         {"in Kanji mode: 1000 Kanji characters given, at most 784 fit"}},
        {"letters in numeric mode",
         {"--mode", "numeric", "-o", "out.png"},
         "12A4",
         1,
         {"cannot be written in numeric mode: byte 3 ('A') is not a digit"}},
        {"lower case in alphanumeric mode",
         {"--mode", "alnum", "-o", "out.png"},
         "ABc",
         1,
         {"alphanumeric mode: byte 3 ('c')"}},
        {"half a Kanji character",
         {"-k"},
         kanji + "A",
         1,
         {"the data ends in half a double-byte character (byte 3)"}},
        {"no Kanji character",
         {"--mode", "kanji"},
         "AB",
         1,
         {"bytes 1-2 (0x41 0x42) are not a Shift JIS Kanji character"}},
        {"Kanji second byte below 0x40",
         {"-k", "-o", "out.png"},
         kanji + "\x8A\x20",
         1,
         {"the data cannot be written in Kanji mode: bytes 3-4 (0x8A 0x20) are not a Shift JIS "
          "Kanji character"}},
        {"micro Kanji second byte below 0x40",
         {"-M", "-k"},
         "\x8A\x3F",
         1,
         {"bytes 1-2 (0x8A 0x3F) are not a Shift JIS Kanji character"}},
        {"ECI escape splits a Kanji character",
         {"-k", "--tilde", "-o", "out.png"},
         kanji + "\x93~e000020\x5F" + kanji,
         1,
         {"the ECI escape at byte 4 splits the Kanji character of bytes 3-4"}},
        {"Kanji with tilde escapes too long",
         {"-k", "--tilde", "-v", "1", "--fixed-version", "-l", "H"},
         Repeat(kanji, 12),
         1,
         {"data too long for QR Code version 1 at level H in Kanji mode: 12 Kanji characters "
          "given, at most 4 fit (counted before tilde escapes)"}},
        {"empty argument", {"-o", "out.png", ""}, "", 1, {"no input data"}},
        {"empty standard input", {"-o", "out.png"}, "", 1, {"no input data"}},
        {"empty file", {"-r", "/dev/null", "-o", "out.svg"}, "", 1, {"no input data"}},
        {"micro empty data", {"-M", "-o", "out.png", ""}, "", 1, {"no input data"}},
        {"tilde escapes checked after expansion",
         {"--tilde", "--mode", "numeric"},
         "12~d065",
         1,
         {"numeric mode (after tilde escapes): byte 3 ('A')"}},
        {"micro too long",
         {"-M", "-o", "out.png"},
         std::string(36, '1'),
         1,
         {"data too long for Micro QR at level L in numeric mode: 36 digits given, at most 35 "
          "fit"}},
        {"micro too long at Q",
         {"-M", "-l", "Q"},
         std::string(22, '1'),
         1,
         {"at level Q in numeric mode: 22 digits given, at most 21 fit"}},
        {"micro fixed version too long",
         {"-M", "-v", "2", "-o", "out.png"},
         "12345678901",
         1,
         {"data too long for Micro QR M2 at level L in numeric mode: 11 digits given, at most 10 "
          "fit"}},
        {"micro kanji too long",
         {"-M", "-k", "-l", "M"},
         Repeat(kanji, 9),
         1,
         {"in Kanji mode: 9 Kanji characters given, at most 8 fit"}},
        {"micro level H",
         {"-M", "-l", "H", "-o", "out.png"},
         "1",
         1,
         {"no error correction level H"}},
        {"micro M2 and byte data",
         {"-M", "-v", "2"},
         "abc",
         1,
         {"Micro QR M2 cannot carry byte data"}},
        {"micro M3 and level Q",
         {"-M", "-v", "M3", "-l", "Q"},
         "1",
         1,
         {"Micro QR M3 cannot take level Q"}},
        {"micro M1 and level M",
         {"-M", "-v", "1", "-l", "M"},
         "1",
         1,
         {"Micro QR M1 cannot take level M"}},
        {"sequence longer than 16 symbols",
         {"-S", "-v", "1", "-o", "s.png"},
         std::string(400, 'x'),
         1,
         {"data too long for 16 symbols of QR Code version 1 at level L"}},
        {"more symbols than characters",
         {"-S", "--symbols", "4", "-o", "s.png"},
         "ab",
         1,
         {"fewer places to split than symbols"}},
        {"BMP larger than a BMP file holds",
         {"-v", "40", "--fixed-version", "-s", "255", "-o", "out.bmp"},
         "x",
         1,
         {"a BMP of 47175 x 47175 pixels is larger than a BMP file can hold (4 GiB)"}},
    });
}

TEST(QrsymErrors, OutputsThatCannotBeWritten) {
    RunErrorCases({
        {"missing directory", {"-o", "nodir/out.png"}, "x", 1, {"cannot write 'nodir/out.png'"}},
        {"a directory",
         {"-t", "png", "-o", "adir"},
         "x",
         1,
         {"cannot write 'adir': it is a directory"}},
        {"bmp into a missing directory", {"-o", "nodir/out.bmp"}, "x", 1, {"cannot write"}},
        {"unreadable input",
         {"-r", "missing.bin", "-o", "out.png"},
         "",
         1,
         {"cannot read 'missing.bin'"}},
    });
}

TEST(QrsymErrors, BadUsage) {
    RunErrorCases({
        {"bad level", {"-l", "X"}, "x", 2, {"bad value 'X' for -l/--level: expected L, M, Q or H"}},
        {"module size 0", {"-s", "0"}, "x", 2, {"bad value '0' for -s/--size"}},
        {"module size 256", {"--size", "256"}, "x", 2, {"bad value '256' for -s/--size"}},
        {"margin 256", {"-m", "256"}, "x", 2, {"bad value '256' for -m/--margin"}},
        {"negative margin", {"-m", "-1"}, "x", 2, {"bad value '-1' for -m/--margin"}},
        {"version 41", {"-v", "41"}, "x", 2, {"a QR Code version 1 to 40"}},
        {"version 0", {"-v", "0"}, "x", 2, {"a QR Code version 1 to 40"}},
        {"M version without --micro", {"-v", "M2"}, "x", 2, {"a QR Code version 1 to 40"}},
        {"micro version 5", {"-M", "-v", "5"}, "1", 2, {"a Micro QR version 1 to 4"}},
        {"bad colour", {"--foreground", "12345G"}, "x", 2, {"bad value '12345G' for --foreground"}},
        {"colour with alpha", {"--background", "FFFFFF00"}, "x", 2, {"for --background"}},
        {"ECI too large", {"--eci", "1000000"}, "x", 2, {"an ECI number 0 to 999999"}},
        {"ECI not a number", {"--eci", "utf8"}, "x", 2, {"bad value 'utf8' for --eci"}},
        {"bad segmentation", {"--segmentation", "best"}, "x", 2, {"expected optimal or classic"}},
        {"mask 8", {"--mask", "8"}, "x", 2, {"bad value '8' for --mask"}},
        {"micro mask 4", {"-M", "--mask", "4"}, "1", 2, {"Micro QR has masks 0 to 3"}},
        {"parity without a sequence position",
         {"--sa-parity", "7"},
         "x",
         2,
         {"--sa-parity belongs to --structured-append"}},
        {"parity 256",
         {"--structured-append", "1/2", "--sa-parity", "256"},
         "x",
         2,
         {"a parity 0 to 255"}},
        {"-S without a version or a count", {"-S"}, "x", 2, {"needs -v N"}},
        {"--symbols without -S", {"--symbols", "2"}, "x", 2, {"belongs to -S/--structured"}},
        {"17 symbols", {"-S", "--symbols", "17"}, "x", 2, {"a number of symbols 1 to 16"}},
        {"-S with --micro",
         {"-M", "-S", "--symbols", "2"},
         "1",
         2,
         {"cannot be used with --micro"}},
        {"-S with a position",
         {"-S", "--symbols", "2", "--structured-append", "1/2"},
         "x",
         2,
         {"leave out --structured-append"}},
        {"-S images on standard output",
         {"-S", "--symbols", "2", "-t", "png", "-o", "-"},
         "xy",
         2,
         {"one file per symbol"}},
        {"bad FNC1", {"--fnc1", "third"}, "x", 2, {"expected first or second"}},
        {"FNC1 second without indicator", {"--fnc1", "second"}, "x", 2, {"needs --app-indicator"}},
        {"indicator without FNC1", {"--app-indicator", "37"}, "x", 2, {"belongs to --fnc1 second"}},
        {"indicator with FNC1 first",
         {"--fnc1", "first", "--app-indicator", "a"},
         "x",
         2,
         {"belongs to --fnc1 second"}},
        {"three-digit indicator",
         {"--fnc1", "second", "--app-indicator", "123"},
         "x",
         2,
         {"two digits 00 to 99 or one letter"}},
        {"index above total",
         {"--structured-append", "5/4"},
         "x",
         2,
         {"I/T with 1 <= I <= T <= 16"}},
        {"index 0", {"--structured-append", "0/4"}, "x", 2, {"I/T"}},
        {"total 17", {"--structured-append", "1/17"}, "x", 2, {"I/T"}},
        {"no slash", {"--structured-append", "3"}, "x", 2, {"I/T"}},
        {"bad mode", {"--mode", "octal"}, "x", 2, {"auto, numeric, alphanumeric, byte or kanji"}},
        {"bad type", {"-t", "gif"}, "x", 2, {"bad value 'gif' for -t/--type"}},
        {"unknown long option", {"--bogus"}, "x", 2, {"unknown option --bogus"}},
        {"unknown short option", {"-Z"}, "x", 2, {"unknown option -Z"}},
        {"missing value", {"x", "-o"}, "", 2, {"option -o needs a value"}},
        {"two data arguments", {"one", "two"}, "", 2, {"give the data as one argument"}},
        {"argument and -r", {"-r", "zero.bin"}, "x", 2, {"not both"}},
        {"fixed version without -v",
         {"--fixed-version"},
         "x",
         2,
         {"--fixed-version needs a version"}},
        {"unknown extension", {"-o", "out.gif"}, "x", 2, {"cannot tell the output format"}},
        {"text file without -t", {"-o", "out.txt"}, "x", 2, {"cannot tell the output format"}},
        {"invert for an image",
         {"--invert", "-o", "out.png"},
         "x",
         2,
         {"--invert belongs to the text forms"}},
        {"colours for text", {"--foreground", "102030"}, "x", 2, {"colour the images"}},
        {"micro ECI", {"-M", "--eci", "3"}, "1", 2, {"--eci cannot be used with --micro"}},
        {"micro FNC1", {"-M", "--fnc1", "first"}, "1", 2, {"--fnc1 cannot be used with --micro"}},
        {"micro structured append",
         {"--structured-append", "1/2", "-M"},
         "1",
         2,
         {"--structured-append cannot be used with --micro"}},
        {"micro tilde", {"-M", "--tilde"}, "1", 2, {"--tilde cannot be used with --micro"}},
        {"micro numeric mode",
         {"-M", "--mode", "numeric"},
         "1",
         2,
         {"--mode numeric cannot be used with --micro"}},
        {"micro byte mode", {"-M", "-8"}, "1", 2, {"-8/--8bit cannot be used with --micro"}},
        {"micro alphanumeric mode",
         {"--mode", "alphanumeric", "--micro"},
         "A",
         2,
         {"cannot be used with --micro"}},
    });
}

// A failure leaves the file that was there; a success replaces it in place,
// keeping its permissions, and writes through a symbolic link.
TEST(QrsymOutputFiles, ExistingFilesAreReplacedOnlyBySuccess) {
    ScratchDir dir;
    const std::string out = dir.File("out.png");
    WriteFileBytes(out, "old");
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    RunResult r = RunQrsym({"-l", "H", "-o", "out.png", std::string(3000, 'z')}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<uint8_t> kept = ReadFileBytes(out);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.png"});

    r = RunQrsym({"-o", "out.png", "new"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Decoded d = DecodeZxing(ReadPngFile(out));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "new");
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    ASSERT_EQ(symlink("out.png", dir.File("link.png").c_str()), 0);
    r = RunQrsym({"-o", "link.png", "through the link"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.png")));
    d = DecodeZxing(ReadPngFile(out));
    EXPECT_EQ(d.bytes, "through the link");
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.png", "out.png"}));

    // A new file gets the permissions the process's umask gives.
    mode_t mask = umask(0);
    umask(mask);
    r = RunQrsym({"-o", "fresh.svg", "fresh"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(stat(dir.File("fresh.svg").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// A device is written in place: the BMP bytes come from the program, not
// from the library's file export.
TEST(QrsymOutputFiles, DevicesAreWrittenInPlace) {
    ScratchDir dir;
    for (const char* type : {"bmp", "png", "svg", "utf8"}) {
        RunResult r = RunQrsym({"-t", type, "-o", "/dev/null", "device"}, dir.path());
        EXPECT_EQ(r.status, 0) << type << ": " << r.err;
        EXPECT_EQ(r.out, "") << type;
    }
    EXPECT_TRUE(dir.Entries().empty());
}

}  // namespace
}  // namespace qrsym_test
