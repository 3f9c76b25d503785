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

// Starts qrsym with options, data or paths that must fail, and checks the exit status, the
// messages and the files left behind. Each ErrorCase is one run: RunErrorCases gives it a new
// directory, builds the arguments, runs the program there and applies the same checks to each row,
// so rows share no state and their order does not matter. The QrsymOutputFiles tests call RunQrsym
// directly, because they need several runs over one directory or a device as the target. In the
// tables status 2 goes with refused options and brings extra checking; status 1 goes with data,
// sizes and files that cannot be handled.
struct ErrorCase {
    // Used only to label failures in the test's report; the program does not see it.
    const char* name;
    std::vector<std::string> args;
    // Because empty means "append nothing", a row that wants a real empty argument puts "" at the
    // end of args, as "empty argument" does. "empty standard input" leaves both out, so the
    // program gets no data argument and an empty standard input. In the batch rows this is the
    // input file's name.
    std::string data;  // appended as the last argument unless empty
    // Compared exactly. The value 2 also makes RunErrorCases look for the help hint.
    int status;
    // Substrings, not whole lines: a row may pin just the part it is about, and an empty list
    // would check no wording beyond the common prefix.
    std::vector<std::string> messages;  // each must appear on standard error
};

// Repeats a string of several bytes, which the std::string(count, char) constructor cannot do. n
// counts copies, not bytes: Repeat(kanji, 1000) is 2000 bytes but 1000 Kanji characters, the
// number the message must give. With n of 0 or less the result is empty, which in an ErrorCase
// would mean no data argument at all.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Uses EXPECT checks throughout, so one failing row is reported by name and the rest of the table
// still runs.
void RunErrorCases(const std::vector<ErrorCase>& cases) {
    for (const ErrorCase& c : cases) {
        // Made inside the loop and removed at the end of each pass, so a file left by one case
        // cannot hide or cause a failure in the next.
        ScratchDir dir;
        // The length 5 must be given, since a std::string made from the literal alone would stop
        // at the zero byte and hold just "12". The literal is in two pieces because "\034" in one
        // piece would be read as a single octal escape. The bytes are '1', '2', 0, '3', '4'.
        WriteFileBytes(dir.File("zero.bin"), std::string("12\0"
                                                         "34",
                                                         5));
        // The target for the case that passes a directory to -o.
        std::filesystem::create_directory(dir.File("adir"));
        // Taken after the two fixtures are made, so that they count as expected. Entries() sorts,
        // so the later comparison does not depend on the order in which the file system lists
        // names.
        const std::vector<std::string> before = dir.Entries();
        // A copy, since the table is const and the data has to come after the options.
        std::vector<std::string> args = c.args;
        if (!c.data.empty()) args.push_back(c.data);
        // The program runs inside the scratch directory, so relative names in the table such as
        // out.png or nodir/out.png resolve there. Standard input is left at its default, empty.
        RunResult r = RunQrsym(args, dir.path());
        // A crash fails here too: RunResult then holds -1, and no row expects that.
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // Matters most for rows without -o, which name no output file for the directory check
        // below to catch.
        EXPECT_EQ(r.out, "") << c.name;
        for (const std::string& m : c.messages)
            EXPECT_NE(r.err.find(m), std::string::npos)
                << c.name << ": wanted '" << m << "' in: " << r.err;
        // rfind with position 0 can match only at the very start, so this is a "starts with" test:
        // it gives 0 or npos. No other output may come before the program's own prefix.
        EXPECT_EQ(r.err.rfind("qrsym: ", 0), 0u) << c.name << ": " << r.err;
        // The hint is required for usage errors only; for other statuses its presence is not
        // checked either way.
        if (c.status == 2) {
            EXPECT_NE(r.err.find("Try 'qrsym --help'"), std::string::npos) << c.name;
        }
        // Comparing the whole list catches a stray file under any name, such as a temporary one,
        // and not just the file named by -o. It also shows a directory that was created to make
        // the output path valid.
        EXPECT_EQ(dir.Entries(), before) << c.name << ": no file may be written";
        // A file written inside adir would leave the names in the outer directory unchanged, so it
        // needs its own check.
        EXPECT_TRUE(std::filesystem::is_empty(dir.File("adir"))) << c.name;
    }
}

// Mostly status 1: the options are valid but the data does not fit them. The three rows that
// expect 2 ask for a Micro QR level that does not exist or that the chosen version cannot take,
// which is wrong whatever the data.
TEST(QrsymErrors, SymbolsThatCannotBeMade) {
    // One Shift JIS character of two bytes. Rows put it first to move the fault along: in kanji +
    // "\x8A\x20" the bad pair is bytes 3-4, and kanji + "A" is three bytes, so the unpaired one is
    // byte 3. Positions in the messages count from 1.
    const std::string kanji = "\x93\x5F";
    // Several rows sit one past the limit (18 bytes for 17, 36 digits for 35, 9 Kanji for 8), so a
    // limit that is off by one shows up. In the tilde row "12~d065" becomes "12A", and the message
    // must point at byte 3 of the expanded text. The BMP row's side is a version 40 symbol of 177
    // modules plus 4 on each side, 185 in all, times 255 pixels: 47175.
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
         2,
         {"no error correction level H"}},
        {"micro M2 and byte data",
         {"-M", "-v", "2"},
         "abc",
         1,
         {"Micro QR M2 cannot carry byte data"}},
        {"micro M3 and level Q",
         {"-M", "-v", "M3", "-l", "Q"},
         "1",
         2,
         {"Micro QR M3 cannot take level Q"}},
        {"micro M1 and level M",
         {"-M", "-v", "1", "-l", "M"},
         "1",
         2,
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

// The data "x" is fine in the output rows, so the path alone causes the failure. The row for adir
// gives -t png because the name has no extension to tell the format from; without it the run would
// be refused earlier, as a usage error. The unreadable input row leaves data empty, since an
// argument beside -r is an error of its own.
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

// Each row expects status 2, and so the help hint as well. The data is kept harmless ("x", or "1"
// and "A" for Micro QR) so that the option is what gets refused.
TEST(QrsymErrors, BadUsage) {
    // Number rows use the first value outside the range, such as 0 and 256 for the module size.
    // "missing value" puts x before -o so that -o is the last argument. "argument and -r" names
    // zero.bin, which exists, so the clash is reported and not an unreadable file. Some Micro QR
    // rows put -M or --micro after the option it clashes with, so the check must not depend on the
    // order of options.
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
        {"colour of seven digits",
         {"--background", "FFFFFF0"},
         "x",
         2,
         {"bad value 'FFFFFF0' for --background: expected a colour RRGGBB or RRGGBBAA"}},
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
        {"-S in a batch",
         {"--batch", "-S", "--symbols", "2", "-o", "b/%n.png"},
         "",
         2,
         {"cannot go with --batch"}},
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
    // The steps build on each other in this one directory: a failed run over an old file, a
    // successful one over the same file, then one through a link to it. Reordering them changes
    // what each proves.
    ScratchDir dir;
    // The full path is for the test's own calls; the program is given the relative name, as it
    // runs inside the directory.
    const std::string out = dir.File("out.png");
    // Not a PNG on purpose: finding these three bytes again proves the file was neither truncated
    // nor rewritten.
    WriteFileBytes(out, "old");
    // Chosen to differ from what a new file usually gets: with a umask of 022 that would be 0644,
    // so finding 0640 later shows that the mode was carried over.
    ASSERT_EQ(chmod(out.c_str(), 0640), 0);
    // Fails for size: level H holds at most 1273 bytes of this data.
    RunResult r = RunQrsym({"-l", "H", "-o", "out.png", std::string(3000, 'z')}, dir.path());
    EXPECT_EQ(r.status, 1) << r.err;
    std::vector<uint8_t> kept = ReadFileBytes(out);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "old");
    // The old file must be the only entry, so a failed run may not leave a partial or temporary
    // file beside it.
    EXPECT_EQ(dir.Entries(), std::vector<std::string>{"out.png"});

    // The same name with data that fits. ASSERT is used because the steps below read the file this
    // run writes.
    r = RunQrsym({"-o", "out.png", "new"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    Decoded d = DecodeZxing(ReadPngFile(out));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "new");
    struct stat st;
    ASSERT_EQ(stat(out.c_str(), &st), 0);
    // st_mode also holds the file type, so the mask keeps just the permission bits.
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    // The target is relative and is resolved from the link's own directory, so it means the
    // out.png beside it.
    ASSERT_EQ(symlink("out.png", dir.File("link.png").c_str()), 0);
    r = RunQrsym({"-o", "link.png", "through the link"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    // is_symlink looks at the link itself without following it. Renaming a finished file over
    // link.png would turn it into a regular file and fail here.
    EXPECT_TRUE(std::filesystem::is_symlink(dir.File("link.png")));
    // Reads the target and not the link, so the new data must have arrived in out.png, which held
    // "new" until this run.
    d = DecodeZxing(ReadPngFile(out));
    EXPECT_EQ(d.bytes, "through the link");
    // In sorted order, as Entries() returns them; a third name would be a leftover.
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"link.png", "out.png"}));

    // A new file gets the permissions the process's umask gives.
    mode_t mask = umask(0);
    // umask() can only be read by setting it, so the old value is put back at once. It must happen
    // before the next run, because the child process inherits the mask and would otherwise create
    // its file with none.
    umask(mask);
    r = RunQrsym({"-o", "fresh.svg", "fresh"}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_EQ(stat(dir.File("fresh.svg").c_str(), &st), 0);
    // With a umask of 022 this is 0644. A file made by mkstemp starts as 0600, so a program that
    // writes to such a file and renames it has to set the mode itself to pass.
    EXPECT_EQ(st.st_mode & 0777, 0666u & ~mask);
}

// A device is written in place: the BMP bytes come from the program, not
// from the library's file export.
TEST(QrsymOutputFiles, DevicesAreWrittenInPlace) {
    ScratchDir dir;
    // The form is given with -t because /dev/null has no extension to choose it by.
    for (const char* type : {"bmp", "png", "svg", "utf8"}) {
        RunResult r = RunQrsym({"-t", type, "-o", "/dev/null", "device"}, dir.path());
        EXPECT_EQ(r.status, 0) << type << ": " << r.err;
        EXPECT_EQ(r.out, "") << type;
    }
    // Checked after all four runs: writing to a device must not leave a file in the working
    // directory either.
    EXPECT_TRUE(dir.Entries().empty());
}

// Bracketed GS1 data is refused with the AI and the reason.
TEST(QrsymErrors, Gs1DataThatFailsItsChecks) {
    // Builds a row for the common shape: --gs1, one output name, status 1 and one message. The
    // prefix is joined to the message, so the reason must follow "GS1 data: " directly. Rows that
    // need other options or a different prefix are written out in full at the end of the table.
    auto gs1 = [](const char* name, const std::string& data, const std::string& message) {
        return ErrorCase{
            name, {"--gs1", "-o", "out.png"}, data, 1, {"qrsym: GS1 data: " + message}};
    };
    // Check digits weigh the digits 3, 1, 3 and so on from the right: 0950110102091 sums to 43, so
    // 7 is needed to reach 50. Character positions within an AI count from 1 in its own data, but
    // bracket positions count through the whole input: "[01]" and 14 digits are 18 characters, so
    // the next bracket is character 19. February 2025 has 28 days, and day 00 is accepted. In the
    // length row the brackets do not count: "91" and 60 letters make 62 bytes.
    RunErrorCases({
        gs1("check digit of 01", "[01]09501101020918",
            "AI (01): check digit 8 is wrong: 0950110102091 needs 7"),
        gs1("check digit of 00", "[00]123456789012345670",
            "AI (00): check digit 0 is wrong: 12345678901234567 needs 5"),
        gs1("check digit of 414", "[414]9501101020918", "AI (414): check digit 8 is wrong"),
        gs1("fixed length short", "[02]0950110102091", "AI (02): 13 characters given, 14 wanted"),
        gs1("variable length long", "[10]" + std::string(21, 'A'),
            "AI (10): 21 characters given, 1 to 20 wanted"),
        gs1("composite too long", "[8003]01234567890128" + std::string(17, 'X'),
            "AI (8003): 31 characters given, 14 to 30 wanted"),
        gs1("digits only", "[01]0950110102091x", "AI (01): character 14 'x' is not a digit"),
        gs1("digits only in a composite", "[8003]0123456789012A",
            "AI (8003): character 14 'A' is not a digit"),
        gs1("GS1 character set", "[21]AB~1",
            "AI (21): character 3 '~' is not in the GS1 character set"),
        gs1("a blank", "[400]PO 7", "AI (400): character 3 ' ' is not in the GS1 character set"),
        gs1("month", "[17]261308", "AI (17): month 13 is not 01 to 12"),
        gs1("day", "[15]250229", "AI (15): day 29 is not in month 02 (00 to 28)"),
        gs1("second AI", "[01]09501101020917[11]2613", "AI (11): 4 characters given, 6 wanted"),
        gs1("no bracket", "0109501101020917", "it must begin with an AI in brackets"),
        gs1("AI too short", "[1]23", "[1] is not an AI: an AI is 2 to 4 digits"),
        gs1("AI not digits", "[0A]23", "[0A] is not an AI"),
        gs1("bracket not closed", "[01]09501101020917[10",
            "the bracket opened at character 19 is not closed"),
        gs1("stray closing bracket", "[10]AB]C", "AI (10): character 3 ']' has no opening bracket"),
        gs1("empty data", "[10]AB[21]", "AI (21) has no data"),
        gs1("hour of a date and time", "[7003]2401012500", "AI (7003): hour 25 is not 00 to 23"),
        gs1("decimal point beyond 5", "[3109]000123",
            "AI (3109): decimal point position 9 is not 0 to 5"),
        {"too long: the element string is counted",
         {"--gs1", "-v", "1", "--fixed-version", "-o", "out.png"},
         "[91]" + std::string(60, 'A'),
         1,
         {"qrsym: data too long for QR Code version 1 at level L in automatic mode: 62 bytes "
          "given, at most 24 fit (counted in the GS1 element string)"}},
        {"parentheses",
         {"--gs1parens", "-o", "out.png"},
         "(01)09501101020917(10",
         1,
         {"qrsym: GS1 data: the parenthesis opened at character 19 is not closed"}},
    });
}

// Covers options that are valid alone but not together, or not for the chosen output form. The
// classic segmentation clash is tried with --gs1 first and with --gs1parens last, so the order
// must not matter. The message names --gs1 for both spellings.
TEST(QrsymErrors, PrintSizesFormsAndGs1Usage) {
    // The last row is the only one with status 1, as its limits depend on the size of the symbol.
    // 21 modules plus 4 on each side are 29; at one pixel each and 72 dpi that is 29 / 72 * 25.4 =
    // 10.23 mm, and 255 pixels each give 2608.79 mm. The 5 mm asked for is about 14 pixels, less
    // than one per module.
    RunErrorCases({
        {"--gs1 with --micro", {"--gs1", "-M"}, "[21]1", 2, {"--micro cannot be used with --gs1"}},
        {"--gs1 with --fnc1",
         {"--gs1", "--fnc1", "first"},
         "[21]1",
         2,
         {"--fnc1 cannot be used with --gs1"}},
        {"--gs1 with a mode", {"--gs1", "-8"}, "[21]1", 2, {"-8/--8bit cannot be used with --gs1"}},
        {"--gs1 with an ECI",
         {"--gs1", "--eci", "26"},
         "[21]1",
         2,
         {"--eci cannot be used with --gs1"}},
        {"--gs1 with classic segmentation",
         {"--gs1", "--segmentation", "classic"},
         "[21]1",
         2,
         {"--segmentation classic cannot be used with --gs1"}},
        {"--gs1parens after classic segmentation",
         {"--segmentation", "classic", "--gs1parens"},
         "(21)1",
         2,
         {"--segmentation classic cannot be used with --gs1"}},
        {"--gs1parens with --micro",
         {"--gs1parens", "-M"},
         "(21)1",
         2,
         {"--micro cannot be used with --gs1"}},
        {"--check without --gs1", {"--check=none"}, "x", 2, {"--check belongs to --gs1"}},
        {"--check value", {"--gs1", "--check=some"}, "[21]1", 2, {"bad value 'some' for --check"}},
        {"-d zero", {"-d", "0", "-o", "out.png"}, "x", 2, {"bad value '0' for -d/--dpi"}},
        {"-d for a BMP",
         {"-d", "300", "-o", "out.bmp"},
         "x",
         2,
         {"-d/--dpi belongs to the png, svg and eps forms"}},
        {"--size-mm for text",
         {"--size-mm", "20"},
         "x",
         2,
         {"--size-mm belongs to the png, svg and eps forms"}},
        {"--size-in with -s",
         {"--size-in", "1", "-s", "4", "-o", "out.png"},
         "x",
         2,
         {"give either -s/--size or --size-in, not both"}},
        {"--size-mm not a number",
         {"--size-mm", "2cm", "-o", "out.png"},
         "x",
         2,
         {"bad value '2cm' for --size-mm"}},
        {"transparent BMP",
         {"--background", "FFFFFF00", "-o", "out.bmp"},
         "x",
         2,
         {"a BMP has no transparency"}},
        {"half-opaque EPS",
         {"--foreground", "00000080", "-o", "out.eps"},
         "x",
         2,
         {"EPS has no partial transparency"}},
        {"--invert for ansi",
         {"-t", "ansi", "--invert"},
         "x",
         2,
         {"--invert belongs to the text forms -t utf8, ascii and ansiutf8"}},
        {"side too small",
         {"--size-mm", "5", "-o", "out.png"},
         "x",
         1,
         {"--size-mm asks for 5.00 mm at 72 dpi: a 21-module symbol with a 4-module quiet zone "
          "takes 10.23 mm to 2608.79 mm (module sizes 1 to 255 pixels)"}},
    });
}

// Here the last argument is mostly the batch's input file. zero.bin exists in each scratch
// directory, so a missing input cannot be the reason for the failure.
TEST(QrsymErrors, BatchUsage) {
    // "two inputs" names the same file twice, once in --batch= and once as an argument, and is
    // still refused. The last row has valid options and an input that does not exist, so it
    // expects status 1 and no help hint is asked for.
    RunErrorCases({
        {"no -o", {"--batch"}, "zero.bin", 2, {"--batch writes files: name them with -o"}},
        {"-o to standard output", {"--batch", "-o", "-"}, "zero.bin", 2, {"--batch writes files"}},
        {"one name for all",
         {"--batch", "-o", "out.png"},
         "zero.bin",
         2,
         {"-o 'out.png' gives every symbol the same name: put %n in it"}},
        {"%s without CSV",
         {"--batch", "-o", "%s.png"},
         "zero.bin",
         2,
         {"%s in -o names the CSV name: give --batch-format csv, or use %n"}},
        {"unknown escape",
         {"--batch", "-o", "%d.png"},
         "zero.bin",
         2,
         {"after % comes n (the number), s (the CSV name) or %"}},
        {"two inputs",
         {"--batch=zero.bin", "-o", "%n.png"},
         "zero.bin",
         2,
         {"--batch reads one input"}},
        {"no threads",
         {"--batch", "-j", "0", "-o", "%n.png"},
         "zero.bin",
         2,
         {"bad value '0' for -j/--jobs: expected a number of threads, 1 to 256"}},
        {"-j without --batch", {"-j", "4"}, "x", 2, {"-j/--jobs belongs to --batch"}},
        {"--quiet without --batch", {"-q"}, "x", 2, {"-q/--quiet belongs to --batch"}},
        {"batch format",
         {"--batch", "--batch-format", "tsv", "-o", "%n.png"},
         "zero.bin",
         2,
         {"bad value 'tsv' for --batch-format: expected lines or csv"}},
        {"missing input",
         {"--batch", "-o", "%n.png"},
         "nofile.txt",
         1,
         {"cannot read 'nofile.txt': No such file or directory"}},
    });
}

}  // namespace
}  // namespace qrsym_test
