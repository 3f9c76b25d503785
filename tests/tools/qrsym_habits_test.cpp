// The habits users bring from other encoders (qrencode, zint, segno): each a
// row of option, input, expected output and exit status; the rows that need a
// terminal run on a pseudo-terminal.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/drawings.h"

namespace qrsym_test {
namespace {

// Keeps NUL bytes, since the string is built from the byte range; the PNG checks need the file
// exactly as it was written.
std::string FileText(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// A count of zero or less gives an empty string.
std::string Repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

// Fifteen Japanese characters, UTF-8 as a terminal gives them.
const std::string kJapanese = u8"東京都渋谷区神宮前一丁目二番地";

// What standard output must hold.
enum class Out {
    // Exact: a single byte on standard output fails the row. It fits runs that write to a file as
    // well as refused ones.
    kEmpty,
    kPng,         // a PNG that decodes to `decoded`, `side` modules a side
    kColourText,  // UTF-8 text with colour codes
    kPlainText,   // UTF-8 text without colour codes, decoding to `decoded`
    kAny,
};

// Rows are filled by position, so a new field belongs at the end with a default, or the existing
// rows shift. A row that wants a late field must spell out those before it: the "-o - writes a
// PNG" row gives three empty strings to reach side 21.
struct HabitCase {
    const char* name;
    std::vector<std::string> args;
    std::string input;  // standard input
    int status;
    Out out = Out::kAny;
    std::string err = "";      // must appear on standard error ("" : anything)
    std::string file = "";     // a PNG the run writes, decoding to `decoded`
    std::string decoded = "";  // "" : the input
    // A QR Code of version v has 17 + 4v modules a side, so 21, 25 and 29 in the rows stand for
    // versions 1, 2 and 3.
    int side = 0;              // modules a side of the PNG (0: not checked)
};

// Each row runs in a scratch folder of its own and is judged with EXPECTs that print its name, so
// a failing row neither stops the table nor leaves files for the next one.
void RunHabitCases(const std::vector<HabitCase>& cases) {
    for (const HabitCase& c : cases) {
        ScratchDir dir;
        const RunResult r = RunQrsym(c.args, dir.path(), c.input);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        // Only a part of the message has to match, so rows can leave out figures that vary, such
        // as the mask or the time.
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos)
                << c.name << ": wanted '" << c.err << "' in: " << r.err;
        }
        // An empty `decoded` falls back to the input, so a row has to name the text only when the
        // program changes it, as -i does with its capitals.
        const std::string decoded = c.decoded.empty() ? c.input : c.decoded;
        // Serves both a picture on standard output and one in a file. It writes its copy to
        // read.png after the run has ended, so the program never meets that file.
        auto checkPng = [&](const std::string& bytes) {
            const std::string path = dir.File("read.png");
            WriteFileBytes(path, bytes);
            const Decoded d = DecodeImage(ReadPngFile(path), false, 12, 3);
            EXPECT_TRUE(d.ok) << c.name;
            EXPECT_EQ(d.text, decoded) << c.name;
            if (c.side > 0) {
                EXPECT_EQ(d.modules, c.side) << c.name;
            }
        };
        switch (c.out) {
            case Out::kEmpty:
                EXPECT_EQ(r.out, "") << c.name;
                break;
            case Out::kPng:
                // The signature is tested before decoding, so that another picture format is not
                // taken for a PNG. The escape \x89 ends at the P, which is no hexadecimal digit.
                EXPECT_EQ(r.out.compare(0, 4, "\x89PNG"), 0) << c.name;
                checkPng(r.out);
                break;
            case Out::kColourText:
                // Only the presence of a colour code is asked for; the symbol itself is not
                // decoded in this case.
                EXPECT_NE(r.out.find("\x1b["), std::string::npos) << c.name;
                break;
            case Out::kPlainText: {
                EXPECT_EQ(r.out.find('\x1b'), std::string::npos) << c.name;
                // The text is turned back into modules and decoded, so a drawing that merely looks
                // like a symbol fails.
                const Decoded d = DecodeRows(TextToRows(r.out, true), false);
                EXPECT_TRUE(d.ok && d.bytes == decoded) << c.name;
                break;
            }
            case Out::kAny:
                break;
        }
        // Comes on top of the check of standard output, so one row can demand a silent run and a
        // right picture. `decoded` and `side` apply here in the same way.
        if (!c.file.empty()) checkPng(FileText(dir.File(c.file)));
    }
}

// Rows with a limit carry its figures. Version 1 at level L holds 17 bytes, so 18 are refused
// under a fixed version. In a sequence each symbol also spends 20 bits on its header, which leaves
// 2951 bytes in version 40 at level L: 16 x 2951 = 47216, the number in the message for 50000
// bytes, while 10000 bytes pass.
TEST(QrsymHabits, OptionsOfOtherEncoders) {
    // The length is chosen between two limits of version 1 at level L, 17 bytes and 25
    // alphanumeric characters. In capitals the 23 characters fit version 1 (side 21); in their own
    // case they need byte mode and version 2 (side 25). Changing the length can make the -i and -c
    // rows stop telling the two apart.
    const std::string url = "https://example.com/abc";  // 23 characters
    // The --verbose figures can be worked out. Fifteen Kanji take 4 + 8 + 15 x 13 = 207 bits, too
    // many for the 152 of version 1-L, hence version 2 with 272. "café" is 5 bytes in UTF-8: 12
    // bits of ECI and 12 + 40 for the bytes make 64. "example.com" needs 4 + 8 + 88 = 100 bits,
    // which still fit the 104 of level Q, so the level rises from L or M to Q. In the rMQR row, 17
    // bits for five digits and 7 in front make 24.
    RunHabitCases({
        // qrencode's --strict-version is --fixed-version.
        {"--strict-version refuses what the version cannot hold",
         {"-v", "1", "--strict-version", "-8", "-o", "s.png"},
         std::string(18, 'b'),
         1,
         Out::kEmpty,
         "data too long for QR Code version 1 at level L in byte mode: 18 bytes given, at most "
         "17 fit"},
        {"--strict-version keeps the version",
         {"-v", "3", "--strict-version", "-o", "s.png"},
         "HELLO",
         0,
         Out::kEmpty,
         "",
         "s.png",
         "",
         29},
        // -i: upper case fits alphanumeric mode, version 1 where bytes need 2.
        {"-i upper-cases letters",
         {"-i", "-o", "s.png"},
         url,
         0,
         Out::kEmpty,
         "",
         "s.png",
         "HTTPS://EXAMPLE.COM/ABC",
         21},
        {"--ignorecase",
         {"--ignorecase", "-o", "s.png"},
         url,
         0,
         Out::kEmpty,
         "",
         "s.png",
         "HTTPS://EXAMPLE.COM/ABC",
         21},
        {"-c keeps the case (the default)",
         {"-o", "s.png", "-c"},
         url,
         0,
         Out::kEmpty,
         "",
         "s.png",
         "",
         25},
        {"-c after -i wins", {"-i", "-c", "-o", "s.png"}, url, 0, Out::kEmpty, "", "s.png", "", 25},
        // -o - writes the picture, a PNG, as qrencode does.
        {"-o - writes a PNG", {"-o", "-"}, "HELLO", 0, Out::kPng, "", "", "", 21},
        {"-o - -t utf8 draws text", {"-o", "-", "-t", "utf8"}, "HELLO", 0, Out::kPlainText},
        {"-S -o - without -t",
         {"-S", "-v", "1", "-o", "-"},
         std::string(40, 'x'),
         2,
         Out::kEmpty,
         "-S/--structured writes one file per symbol"},
        {"no -o draws text", {}, "HELLO", 0, Out::kPlainText},
        // --color: codes on a pipe only when asked for.
        {"--color=always on a pipe", {"--color=always"}, "HELLO", 0, Out::kColourText},
        {"bare --color is always", {"--color"}, "HELLO", 0, Out::kColourText},
        {"--colour=never", {"--colour=never"}, "HELLO", 0, Out::kPlainText},
        {"--color=auto on a pipe", {"--color=auto"}, "HELLO", 0, Out::kPlainText},
        {"--color with a bad word",
         {"--color=sometimes"},
         "HELLO",
         2,
         Out::kEmpty,
         "bad value 'sometimes' for --color: expected always, auto or never"},
        {"-t ansi with --color=never",
         {"-t", "ansi", "--color=never"},
         "HELLO",
         2,
         Out::kEmpty,
         "-t ansi draws with colour codes"},
        // Long options without a value are written in full.
        {"--vers 3 is no --version",
         {"--vers", "3"},
         "",
         2,
         Out::kEmpty,
         "--vers is short for --version: write it in full (only options that need a value "
         "may be shortened)"},
        {"--verb is no --verbose",
         {"--verb", "-o", "s.png"},
         "HELLO",
         2,
         Out::kEmpty,
         "--verb is short for --verbose"},
        {"--mic is no --micro",
         {"--mic", "-o", "s.png"},
         "1",
         2,
         Out::kEmpty,
         "--mic is short for --micro"},
        {"--version in full", {"--version"}, "", 0, Out::kAny},
        {"--col is no --color",
         {"--col=always"},
         "HELLO",
         2,
         Out::kEmpty,
         "--col is short for --color"},
        {"a prefix of an option with a value",
         {"--lev", "H", "--out", "s.png"},
         "HELLO",
         0,
         Out::kEmpty,
         "",
         "s.png",
         "",
         21},
        {"an ambiguous prefix", {"--sym", "3"}, "HELLO", 2, Out::kEmpty, "unknown option --sym"},
        // UTF-8 Japanese goes to Kanji mode, as zint does; -k takes it too.
        {"Japanese UTF-8 in Kanji mode",
         {"-o", "s.png"},
         kJapanese,
         0,
         Out::kEmpty,
         "",
         "s.png",
         "",
         25},
        {"-k with UTF-8 text",
         {"-k", "-o", "s.png"},
         kJapanese,
         0,
         Out::kEmpty,
         "",
         "s.png",
         "",
         25},
        {"-k with UTF-8 text beyond Shift JIS",
         {"-k", "-o", "s.png"},
         u8"東京 café",
         1,
         Out::kEmpty,
         "the data cannot be written in Kanji mode"},
        // A sequence takes what 16 symbols hold.
        {"-S with 10000 bytes",
         {"-S", "-v", "40", "-o", "s.png"},
         Repeat("abcdefghij", 1000),
         0,
         Out::kEmpty},
        {"-S beyond 16 symbols",
         {"-S", "-v", "40", "-o", "s.png"},
         Repeat("abcdefghij", 5000),
         1,
         Out::kEmpty,
         "data too long for 16 symbols of QR Code version 40 at level L: 50000 bytes given, "
         "the first 47216 fit"},
        // --verbose: the summary from the library's figures.
        {"--verbose summary",
         {"--verbose", "-l", "L", "-o", "s.png"},
         kJapanese,
         0,
         Out::kEmpty,
         "qrsym: QR Code version 2, level L, mask "},
        {"--verbose segments",
         {"--verbose", "-l", "L", "-o", "s.png"},
         kJapanese,
         0,
         Out::kEmpty,
         "qrsym: segments: Kanji 15 characters\nqrsym: data: 207 of 272 bits (76%)\n"
         "qrsym: encoded in "},
        {"--verbose with ECI and bytes",
         {"--verbose", "-l", "L", "-o", "s.png"},
         u8"café",
         0,
         Out::kEmpty,
         "qrsym: segments: ECI 26, byte 5 bytes\nqrsym: data: 64 of 152 bits (42%)"},
        {"--verbose boosted",
         {"--verbose", "-o", "s.png"},
         "example.com",
         0,
         Out::kEmpty,
         "qrsym: QR Code version 1, level Q (boosted from L), mask "},
        {"--verbose boosted from the level given",
         {"--verbose", "-l", "M", "--boost", "-o", "s.png"},
         "example.com",
         0,
         Out::kEmpty,
         "level Q (boosted from M)"},
        {"--verbose rMQR",
         {"--verbose", "-R", "-l", "M", "-o", "s.png"},
         "12345",
         0,
         Out::kEmpty,
         "qrsym: rMQR R11x27, level M, its one mask\nqrsym: segments: numeric 5 digits\n"
         "qrsym: data: 24 of 56 bits (43%)"},
        {"--csv-header without csv",
         {"--batch", "-o", "%n.png", "--csv-header"},
         "a\n",
         2,
         Out::kEmpty,
         "--csv-header belongs to --batch-format csv"},
    });
}

// One table of exit statuses: 0 done, 1 the data or the files, 2 the command
// line (a level a kind lacks the same for Micro QR and rMQR).
TEST(QrsymHabits, ExitStatuses) {
    // The line between 1 and 2 is whether the command line alone is wrong: a level that the kind
    // of symbol lacks gives 2 whatever the data, while data too long for the version asked for
    // gives 1. In the GS1 row the weighted digits 0950110102091 add up to 43, so the check digit
    // would be 7 and the 8 given fails. The batch row also ends with 1 although its first line
    // fits.
    RunHabitCases({
        {"success", {"-o", "s.png"}, "HELLO", 0, Out::kEmpty},
        {"--help", {"--help"}, "", 0, Out::kAny},
        {"data too long",
         {"-v", "1", "--fixed-version", "-o", "s.png"},
         std::string(100, 'a'),
         1,
         Out::kEmpty,
         "data too long"},
        {"a byte the mode cannot carry",
         {"--mode", "numeric", "-o", "s.png"},
         "12a",
         1,
         Out::kEmpty,
         "is not a digit"},
        {"GS1 check fails",
         {"--gs1", "-o", "s.png"},
         "[01]09501101020918",
         1,
         Out::kEmpty,
         "check digit"},
        {"input unreadable",
         {"-r", "missing.txt", "-o", "s.png"},
         "",
         1,
         Out::kEmpty,
         "cannot read 'missing.txt'"},
        {"output unwritable", {"-o", "no/such/dir/s.png"}, "HELLO", 1, Out::kEmpty},
        {"Micro QR has no level H",
         {"-M", "-l", "H", "-o", "s.png"},
         "1",
         2,
         Out::kEmpty,
         "Micro QR symbols have no error correction level H"},
        {"rMQR has no level L",
         {"-R", "-l", "L", "-o", "s.png"},
         "1",
         2,
         Out::kEmpty,
         "rMQR symbols have no error correction level L"},
        {"Micro QR M1 has no level M",
         {"-M", "-v", "1", "-l", "M"},
         "1",
         2,
         Out::kEmpty,
         "Micro QR M1 cannot take level M"},
        {"unknown option", {"--no-such-option"}, "HELLO", 2, Out::kEmpty, "unknown option"},
        {"bad value", {"-l", "X"}, "HELLO", 2, Out::kEmpty, "bad value 'X' for -l/--level"},
        {"options that do not go together",
         {"-M", "--eci", "26"},
         "1",
         2,
         Out::kEmpty,
         "cannot be used with --micro"},
        {"a batch line fails",
         {"--batch", "-v", "1", "--fixed-version", "-o", "%n.png"},
         "OK\n" + std::string(100, 'a') + "\n",
         1,
         Out::kEmpty,
         "qrsym: line 2: data too long for QR Code version 1 at level L"},
    });
    // Every write to a full device fails, the help text as the version.
    for (const char* option : {"--help", "--version"}) {
        // Every write to /dev/full fails as if the disk were full. Output is often buffered, so
        // the error may appear only at the flush, and the program has to look at that too before
        // it returns 0. The shell does the redirection, and the error message is thrown away
        // because only the status counts.
        const int status = RunShell(std::string("'") + QRSYM_CLI_PATH + "' " + option +
                                    " > /dev/full 2>/dev/null");
        EXPECT_EQ(status, 1) << option;
    }
    // The same for a symbol drawn as text, and below for one written as a PNG with -o -.
    EXPECT_EQ(RunShell(std::string("'") + QRSYM_CLI_PATH + "' HELLO > /dev/full 2>/dev/null"), 1);
    EXPECT_EQ(RunShell(std::string("'") + QRSYM_CLI_PATH + "' -o - HELLO > /dev/full 2>/dev/null"),
              1);
}

// README's batch example: the messages the program prints.
TEST(QrsymHabits, ReadmeBatchExample) {
    ScratchDir dir;
    std::string lines;
    for (int k = 1; k <= 20; ++k)
        lines += (k == 17 ? std::string(3000, 'x') : "TICKET " + std::to_string(k)) + "\n";
    WriteFileBytes(dir.File("tickets.txt"), lines);
    const RunResult r =
        RunQrsym({"--batch", "tickets.txt", "-l", "M", "-o", "tickets/%n.png"}, dir.path());
    EXPECT_EQ(r.status, 1);
    // Position 0 means that nothing may be printed before the two messages. The text stops at
    // "failed in " because the time after it differs from run to run.
    EXPECT_EQ(r.err.find("qrsym: line 17: data too long for QR Code at level M in automatic mode: "
                         "3000 bytes given, at most 2331 fit\n"
                         "qrsym: 19 symbols written and 1 line failed in "),
              0u)
        << r.err;
}

// --csv-header: the first row names the columns and makes no symbol.
TEST(QrsymHabits, CsvHeaderRow) {
    ScratchDir dir;
    // Three rows, the first of which counts as data or not depending on --csv-header; the same
    // file serves both runs below.
    WriteFileBytes(dir.File("labels.csv"), "name,data\nfirst,HELLO\nsecond,WORLD\n");
    const RunResult r = RunQrsym(
        {"--batch", "labels.csv", "--batch-format", "csv", "--csv-header", "-o", "out/%s.png"},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.err.find("2 symbols written"), std::string::npos) << r.err;
    const std::vector<std::string> want = {"first.png", "second.png"};
    ScratchDir probe;
    std::vector<std::string> files;
    // This form of directory_iterator throws if the folder is missing, so a run that made no "out"
    // fails the test here.
    for (const auto& e : std::filesystem::directory_iterator(dir.File("out")))
        files.push_back(e.path().filename().string());
    // The order of a folder's entries is not fixed, so they are sorted to match the list.
    std::sort(files.begin(), files.end());
    EXPECT_EQ(files, want);
    // Without it the header row is a symbol of its own.
    const RunResult plain = RunQrsym(
        {"--batch", "labels.csv", "--batch-format", "csv", "-o", "plain/%s.png"}, dir.path());
    // Three, because the header now gives a symbol for "data" under the name "name". The separate
    // folder "plain" keeps it out of the list checked above.
    EXPECT_NE(plain.err.find("3 symbols written"), std::string::npos) << plain.err;
}

// On a terminal: colours by default, none under NO_COLOR; a warning when the
// symbol is wider than the terminal; a progress bar that stays on its line.
TEST(QrsymHabits, TerminalBehaviours) {
    ScratchDir dir;
    // 200 columns are plenty for this symbol, so no width warning gets mixed into the output.
    RunResult r = RunQrsymOnTerminal({"HELLO"}, dir.path(), 200);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("\x1b["), std::string::npos) << "colours on a terminal";
    r = RunQrsymOnTerminal({"HELLO"}, dir.path(), 200, {"NO_COLOR=1"});
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find("\x1b["), std::string::npos) << "NO_COLOR honoured";
    // A variable that is set but empty must behave as if it were not there, so testing only for
    // its presence would fail here.
    r = RunQrsymOnTerminal({"HELLO"}, dir.path(), 200, {"NO_COLOR="});
    EXPECT_NE(r.out.find("\x1b["), std::string::npos) << "an empty NO_COLOR is unset";
    // What is asked for on the command line goes before the environment.
    r = RunQrsymOnTerminal({"--color=always", "HELLO"}, dir.path(), 200, {"NO_COLOR=1"});
    EXPECT_NE(r.out.find("\x1b["), std::string::npos) << "--color=always over NO_COLOR";

    // Version 10 (57 modules) and a quiet zone of 4: 65 columns of UTF-8,
    // 130 of ASCII.
    const std::string data(150, 'a');
    // One column too few. The warning is looked for in r.out because on the terminal the messages
    // and the drawing arrive together.
    r = RunQrsymOnTerminal({"-v", "10", data}, dir.path(), 64);
    EXPECT_NE(r.out.find("qrsym: warning: the symbol is 65 columns wide, the terminal 64"),
              std::string::npos)
        << StripColourCodes(r.out).substr(0, 200);
    // The exact fit: at 65 columns nothing is cut, so the warning must appear only when the symbol
    // is wider than the terminal, not when it is equal.
    r = RunQrsymOnTerminal({"-v", "10", data}, dir.path(), 65);
    EXPECT_EQ(r.out.find("warning"), std::string::npos);
    // ASCII draws two columns for each module, so 57 + 2 x 4 = 65 modules take 130. The count has
    // to follow the format and not only the version.
    r = RunQrsymOnTerminal({"-v", "10", "-t", "ascii", data}, dir.path(), 100);
    EXPECT_NE(r.out.find("the symbol is 130 columns wide, the terminal 100"), std::string::npos);

    // The progress bar on a 30-column terminal: no line longer than 29.
    std::string lines;
    // The loop below asks for a progress line to have been drawn at least once, so the batch must
    // not be so short that it ends without one.
    for (int k = 0; k < 400; ++k) lines += "LINE " + std::to_string(k) + "\n";
    WriteFileBytes(dir.File("in.txt"), lines);
    // 12 columns leave room for very little, yet the rate must still be shown and the line must
    // still fit.
    for (int columns : {30, 12}) {
        r = RunQrsymOnTerminal({"--batch", "in.txt", "-o", "b/%n.svg"}, dir.path(), columns);
        EXPECT_EQ(r.status, 0);
        std::string line;
        bool drawn = false;
        // Colour codes take no room on the screen, so they are removed before measuring. The added
        // newline closes the last line; without it text after the final break would go unchecked.
        for (char c : StripColourCodes(r.out) + "\n") {
            // A carriage return ends a line as well: the bar is redrawn over itself, and each
            // redraw has to fit on its own. Counting only newlines would join all the redraws into
            // one long line.
            if (c == '\r' || c == '\n') {
                // The rate, with its "/s", is what marks a line as progress. Once seen it stays
                // noted, whatever lines follow.
                drawn = drawn || line.find("/s") != std::string::npos;
                const bool summary = line.find("symbols written") != std::string::npos;
                // The closing summary is an ordinary message and may be longer than the terminal
                // is wide, so it is left out of the measuring.
                if (!summary) {
                    // Strictly less: at most 29 characters on 30 columns and 11 on 12. A line that
                    // fills the last column can wrap, and a carriage return would then go back
                    // only to the start of the wrapped part.
                    EXPECT_LT(line.size(), static_cast<size_t>(columns))
                        << columns << " columns: '" << line << "'";
                }
                line.clear();
            } else {
                line += c;
            }
        }
        EXPECT_TRUE(drawn) << columns << " columns: no progress drawn";
    }
}

// qrencode's -t names: each gives what its users expect, in any case.
TEST(QrsymHabits, QrencodeTypeNames) {
    enum class Check {
        // Only the status and the texts or files that the row names are checked.
        kNone,
        kSameAs,    // standard output and `file` as the run of `sameAs` gives them
        kAnsiUtf8,  // half blocks in colour codes (`outHas` starts it, default black on
                    // white), decoding
        kAnsi256,   // 256-colour backgrounds 16 and 231, decoding
        kPng,       // a PNG (`file`, or standard output) of colour type `pngType`, decoding
        kXpm,       // an XPM `file` read back by xpmtoppm, decoding
    };
    // Filled by position like HabitCase, so new fields go at the end. Rows that need only `err` or
    // `files` give empty values for the fields between.
    struct TypeCase {
        const char* name;
        std::vector<std::string> args;
        int status;
        Check check;
        std::vector<std::string> sameAs = {};
        std::string file = "";
        // The number as PNG stores it: 6 is RGBA and 0 is grey. Only kPng reads it; the 0 in rows
        // with other checks is there just to reach the later fields.
        int pngType = 6;
        std::string outHas = "";              // must appear on standard output
        std::string err = "";                 // must appear on standard error
        std::vector<std::string> files = {};  // must exist afterwards
    };
    // The lower-case letters keep the data out of alphanumeric mode, so a type that changed the
    // case would not decode to the same text.
    const std::string data = "HELLO qrencode";
    // The colour rows expect the nearest entry of the usual 256-colour palette. Its cube has the
    // levels 0, 95, 135, 175, 215 and 255: 336699 is 51, 102, 153, nearest to steps 1, 1 and 2, so
    // 16 + 36 + 6 + 2 = 60. FFFFF0 goes to the cube's white, 231. 102030 is nearer to the grey 28
    // (234) than to any cube colour, and EEEEEE is exactly the grey 238 (255). The eight spaces
    // before the first dark module are the quiet zone, 4 modules of two columns.
    const std::vector<TypeCase> cases = {
        {"utf8i is utf8 --invert", {"-t", "utf8i"}, 0, Check::kSameAs, {"-t", "utf8", "--invert"}},
        {"UTF8I in capitals", {"-t", "UTF8I"}, 0, Check::kSameAs, {"-t", "utf8", "--invert"}},
        {"utf8i with --invert as well",
         {"-t", "utf8i", "--invert"},
         0,
         Check::kSameAs,
         {"-t", "utf8", "--invert"}},
        {"asciii is ascii --invert",
         {"-t", "asciii"},
         0,
         Check::kSameAs,
         {"-t", "ascii", "--invert"}},
        {"ansiutf8 on a pipe", {"-t", "ansiutf8"}, 0, Check::kAnsiUtf8},
        {"ansiutf8 is utf8 --color=always", {"-t", "AnsiUtf8"}, 0, Check::kSameAs, {"--color"}},
        {"ansiutf8i is ansiutf8 --invert",
         {"-t", "ansiutf8i"},
         0,
         Check::kSameAs,
         {"-t", "ansiutf8", "--invert"}},
        {"ansiutf8 with --color=never",
         {"-t", "ansiutf8", "--color=never"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "-t ansiutf8 draws with colour codes"},
        {"png32 is 8-bit RGBA", {"-t", "png32", "-o", "s.png"}, 0, Check::kPng, {}, "s.png"},
        {"PNG32 to standard output", {"-t", "PNG32", "-o", "-"}, 0, Check::kPng},
        {"png32 with a transparent background",
         {"-t", "png32", "--background", "FFFFFF00", "-o", "s.png"},
         0,
         Check::kPng,
         {},
         "s.png"},
        {"png keeps 1-bit grey", {"-t", "Png", "-o", "s.png"}, 0, Check::kPng, {}, "s.png", 0},
        {"xpm by the extension", {"-o", "s.xpm"}, 0, Check::kXpm, {}, "s.xpm"},
        {"XPM to another name",
         {"-t", "XPM", "-s", "1", "-o", "s.pic"},
         0,
         Check::kXpm,
         {},
         "s.pic"},
        {"xpm in colours, transparent",
         {"-o", "s.xpm", "--foreground", "203040", "--background", "FFFFFF00"},
         0,
         Check::kXpm,
         {},
         "s.xpm"},
        {"xpm half transparent",
         {"-o", "s.xpm", "--background", "FFFFFF80"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "XPM has no partial transparency"},
        {"xpm with --dpi",
         {"-o", "s.xpm", "-d", "300"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "-d/--dpi belongs to the png, svg and eps forms"},
        {"-S -t xpm numbers the files",
         {"-S", "-v", "1", "-t", "xpm", "-o", "q.xpm"},
         0,
         Check::kNone,
         {},
         "",
         0,
         "",
         "",
         {"q-01.xpm", "q-02.xpm"}},
        {"ansi256", {"-t", "ansi256"}, 0, Check::kAnsi256},
        {"ANSI256 with colours mapped",
         {"-t", "ANSI256", "--foreground", "336699", "--background", "FFFFF0"},
         0,
         Check::kNone,
         {},
         "",
         0,
         "\x1b[48;5;231m        \x1b[48;5;60m"},
        {"ansi256utf8",
         {"-t", "ansi256utf8"},
         0,
         Check::kAnsiUtf8,
         {},
         "",
         0,
         "\x1b[38;5;16;48;5;231m"},
        {"ansi256utf8 in colours",
         {"-t", "Ansi256Utf8", "--foreground", "102030", "--background", "EEEEEE"},
         0,
         Check::kAnsiUtf8,
         {},
         "",
         0,
         "\x1b[38;5;234;48;5;255m"},
        {"ansi256 with --color=never",
         {"-t", "ansi256", "--color=never"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "-t ansi256 draws with colour codes"},
        {"--invert with ansi256",
         {"-t", "ansi256", "--invert"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "--invert belongs to the text forms -t utf8, ascii and ansiutf8"},
        {"an unknown type lists the names",
         {"-t", "gif"},
         2,
         Check::kNone,
         {},
         "",
         0,
         "",
         "xpm, utf8, utf8i, ascii, asciii, ansi, ansi256, ansi256utf8, ansiutf8 or ansiutf8i"},
    };
    for (const TypeCase& c : cases) {
        ScratchDir dir;
        // -S splits the data into two version-1 symbols.
        const std::string input = c.files.empty() ? data : std::string(30, 'x');
        // The data arrives on standard input, so the arguments of a row hold options only and can
        // be compared with those in `sameAs`.
        const RunResult r = RunQrsym(c.args, dir.path(), input);
        EXPECT_EQ(r.status, c.status) << c.name << ": " << r.err;
        if (!c.err.empty()) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << c.name << ": " << r.err;
        }
        if (!c.outHas.empty()) {
            EXPECT_NE(r.out.find(c.outHas), std::string::npos) << c.name;
        }
        for (const std::string& f : c.files)
            EXPECT_TRUE(std::filesystem::exists(dir.File(f))) << c.name << ": " << f;
        // Without a file name the picture is taken from standard output, so the PNG check serves
        // both ways of writing.
        const std::string written = c.file.empty() ? r.out : FileText(dir.File(c.file));
        switch (c.check) {
            case Check::kNone:
                break;
            case Check::kSameAs: {
                ScratchDir other;
                // The reference run gets the same input but its own scratch folder. Its status is
                // checked too, so that two failing runs cannot agree.
                const RunResult same = RunQrsym(c.sameAs, other.path(), input);
                EXPECT_EQ(same.status, 0) << c.name;
                // Two empty outputs would be equal, so something must have been drawn.
                EXPECT_FALSE(r.out.empty()) << c.name;
                EXPECT_EQ(r.out, same.out) << c.name;
                break;
            }
            case Check::kAnsiUtf8: {
                // The codes must stand at the very start. A row with its own colours gives them in
                // `outHas`, which is then not only searched for but also compared here.
                const std::string start = c.outHas.empty() ? "\x1b[30;47m" : c.outHas;
                EXPECT_EQ(r.out.compare(0, start.size(), start), 0) << c.name;
                // With the codes gone, what remains is the plain half-block drawing, which is read
                // like -t utf8.
                const Decoded d = DecodeRows(TextToRows(StripColourCodes(r.out), true), false);
                EXPECT_TRUE(d.ok && d.bytes == input) << c.name;
                break;
            }
            case Check::kAnsi256: {
                // Visits each escape code in turn and cuts it out up to and including its "m": in
                // "\x1b[48;5;16m" the m is at 9, so with the escape at 0 the length is 10. Any
                // code besides the two backgrounds and the reset fails.
                for (size_t at = r.out.find('\x1b'); at != std::string::npos;
                     at = r.out.find('\x1b', at + 1)) {
                    const std::string code = r.out.substr(at, r.out.find('m', at) + 1 - at);
                    // The failure text leaves out the escape character, so that the message shows
                    // the code instead of colouring the terminal.
                    EXPECT_TRUE(code == "\x1b[48;5;16m" || code == "\x1b[48;5;231m" ||
                                code == "\x1b[0m")
                        << c.name << ": " << code.substr(1);
                }
                // The reader has to be told which background is dark, since this type uses a
                // 256-colour code for it.
                const Decoded d = DecodeRows(AnsiToRows(r.out, "\x1b[48;5;16m"), false);
                EXPECT_TRUE(d.ok && d.bytes == input) << c.name;
                break;
            }
            case Check::kPng: {
                // The bytes read below must exist. ASSERT leaves the whole test, so the rows after
                // this one are not run if it fails.
                ASSERT_GT(written.size(), 26u) << c.name;
                EXPECT_EQ(written.compare(0, 4, "\x89PNG"), 0) << c.name;
                // A PNG starts with 8 bytes of signature, then 4 of length, 4 of type, 4 of width
                // and 4 of height; the bit depth is therefore at 24 and the colour type at 25. The
                // casts print the value as a number, not as a character.
                EXPECT_EQ(int(uint8_t(written[25])), c.pngType) << c.name << ": colour type";
                // RGBA is expected with 8 bits a channel, the grey form with one bit a pixel.
                EXPECT_EQ(int(uint8_t(written[24])), c.pngType == 6 ? 8 : 1) << c.name;
                // Laid over white: a transparent background reads as paper.
                RgbaImage image;
                ASSERT_TRUE(ReadPng(std::vector<uint8_t>(written.begin(), written.end()), &image))
                    << c.name;
                const Decoded d = DecodeImage(OverWhite(image), false, 12, 3);
                EXPECT_TRUE(d.ok && d.text == input) << c.name;
                break;
            }
            case Check::kXpm: {
                // The comment that opens an XPM file is nine characters long and must be the first
                // thing in it.
                EXPECT_EQ(written.compare(0, 9, "/* XPM */"), 0) << c.name;
                RgbaImage image;
                ASSERT_TRUE(ReadXpmFile(dir.File(c.file), &image)) << c.name;
                // Laid over white as for the PNGs, so that the row with a transparent background
                // reads as dark on paper.
                const Decoded d = DecodeZxing(OverWhite(image));
                EXPECT_TRUE(d.ok && d.bytes == input) << c.name << ": " << d.bytes;
                break;
            }
        }
    }
    // On a terminal the i forms draw in the terminal's own colours, as
    // --invert does; ansiutf8 keeps its codes whatever NO_COLOR says.
    ScratchDir dir;
    RunResult r = RunQrsymOnTerminal({"-t", "utf8i", "HELLO"}, dir.path(), 200);
    EXPECT_EQ(r.status, 0);
    // Both sides run on a terminal of the same width, so only the way of asking for the inverted
    // drawing differs.
    EXPECT_EQ(r.out, RunQrsymOnTerminal({"--invert", "HELLO"}, dir.path(), 200).out);
    EXPECT_EQ(r.out.find("\x1b["), std::string::npos);
    // The type itself asks for colour codes, so NO_COLOR must not take them away, whereas a plain
    // drawing loses them under the same setting.
    r = RunQrsymOnTerminal({"-t", "ansiutf8", "HELLO"}, dir.path(), 200, {"NO_COLOR=1"});
    EXPECT_NE(r.out.find("\x1b[30;47m"), std::string::npos);
}

}  // namespace
}  // namespace qrsym_test
