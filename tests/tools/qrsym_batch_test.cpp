// The qrsym program's batches: one file per record, the same bytes on any
// number of threads, failed records reported while the rest go on.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

std::string FileText(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// Every file below dir, by its path relative to dir, with its bytes.
std::vector<std::pair<std::string, std::string>> Tree(const std::string& dir) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir))
        if (e.is_regular_file())
            files.emplace_back(std::filesystem::relative(e.path(), dir).string(),
                               FileText(e.path().string()));
    std::sort(files.begin(), files.end());
    return files;
}

// Lines of every kind: short and long, digits, text, bytes above 0x7F,
// a Windows line end, and three that fail.
std::vector<std::string> BatchLines() {
    std::vector<std::string> lines;
    for (int i = 1; i <= 240; ++i) {
        switch (i % 6) {
            case 0:
                lines.push_back("https://example.com/ticket/" + std::to_string(i * 7919));
                break;
            case 1:
                lines.push_back(std::to_string(1000000007LL * i));
                break;
            case 2:
                lines.push_back("LABEL " + std::to_string(i) + " $%*+-./:");
                break;
            case 3:
                lines.push_back("Gr\xC3\xBC\xC3\x9F" + std::string(i, 'x'));
                break;
            case 4:
                lines.push_back("windows line " + std::to_string(i) + "\r");
                break;
            default:
                lines.push_back(std::string(400 + i, 'A' + i % 26));
        }
    }
    lines[9] = "";                        // line 10: no data
    lines[99] = std::string(7090, '7');   // line 100: more than any symbol holds
    lines[199] = std::string(3000, 'z');  // line 200: too long at level H
    return lines;
}

std::string Joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& l : lines) text += l + "\n";
    return text;
}

TEST(QrsymBatch, FilesAreTheSameOnOneAndEightThreads) {
    ScratchDir dir;
    const std::vector<std::string> lines = BatchLines();
    WriteFileBytes(dir.File("lines.txt"), Joined(lines));
    std::vector<std::vector<std::pair<std::string, std::string>>> trees;
    std::vector<std::string> errors;
    for (const char* jobs : {"1", "8"}) {
        const std::string out = std::string("j") + jobs;
        RunResult r =
            RunQrsym({"--batch", "lines.txt", "-l", "H", "-j", jobs, "-o", out + "/deep/%n.png"},
                     dir.path());
        EXPECT_EQ(r.status, 1) << jobs << ": " << r.err;
        EXPECT_EQ(r.out, "");
        trees.push_back(Tree(dir.File(out)));
        // The summary carries a time; the messages before it must match.
        errors.push_back(
            r.err.substr(0, r.err.rfind("qrsym: 237 symbols written and 3 lines failed in ")));
        EXPECT_NE(r.err.find("qrsym: 237 symbols written and 3 lines failed in "),
                  std::string::npos)
            << r.err;
    }
    EXPECT_EQ(errors[0],
              "qrsym: line 10: no data\n"
              "qrsym: line 100: data too long for QR Code at level H in automatic mode: 7090 "
              "bytes given, at most 3057 fit\n"
              "qrsym: line 200: data too long for QR Code at level H in automatic mode: 3000 "
              "bytes given, at most 1273 fit\n");
    EXPECT_EQ(errors[1], errors[0]);
    ASSERT_EQ(trees[0].size(), 237u);
    ASSERT_TRUE(trees[0] == trees[1]) << "the same files, byte for byte";
    // Run again over the files of the first run: they are replaced, and
    // nothing else is left in the folder.
    RunResult again =
        RunQrsym({"--batch", "lines.txt", "-l", "H", "-q", "-o", "j1/deep/%n.png"}, dir.path());
    EXPECT_EQ(again.status, 1);
    EXPECT_TRUE(Tree(dir.File("j1")) == trees[0]);
    EXPECT_EQ(trees[0].front().first, "deep/001.png") << "numbers padded to the count's width";
    for (int line : {1, 3, 6}) {
        RunResult one = RunQrsym({"-l", "H", "-o", "one.png", lines[line - 1]}, dir.path());
        ASSERT_EQ(one.status, 0) << one.err;
        char name[16];
        std::snprintf(name, sizeof name, "deep/%03d.png", line);
        EXPECT_EQ(FileText(dir.File("one.png")), trees[0][line - 1].second)
            << name << " is the file the program makes for the line alone";
    }
    for (size_t i = 0; i < lines.size(); i += 7) {
        if (i == 9 || i == 99 || i == 199) continue;
        char name[48];
        std::snprintf(name, sizeof name, "j8/deep/%03zu.png", i + 1);
        Decoded d = DecodeZxing(ReadPngFile(dir.File(name)));
        ASSERT_TRUE(d.ok) << name;
        std::string expected = lines[i];
        if (!expected.empty() && expected.back() == '\r') expected.pop_back();
        EXPECT_EQ(d.bytes, expected) << name;
        EXPECT_EQ(d.ecLevel, "H") << name;
    }
}

// CSV rows carry names and data with commas, quotes and line ends; a row
// that breaks the quoting rules fails alone.
TEST(QrsymBatch, CsvRowsNameTheirFiles) {
    ScratchDir dir;
    const std::string csv =
        "plain,hello\r\n"
        "\"with/slash\",\"a, b\"\r\n"
        "\"q\"\"uote\",\"say \"\"hi\"\"\nnext line\"\n"
        "only one field\n"
        "\"x\"y,broken\n"
        ".hidden,\"\"\n"
        "last,no line end";
    struct Expected {
        const char* file;
        const char* data;
    };
    const Expected files[] = {
        {"1-plain.svg", "hello"},
        {"2-with_slash.svg", "a, b"},
        {"3-q_uote.svg", "say \"hi\"\nnext line"},
        {"7-last.svg", "no line end"},
    };
    RunResult r =
        RunQrsym({"--batch", "-", "--batch-format", "csv", "-o", "out/%n-%s.svg"}, dir.path(), csv);
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_EQ(r.err.substr(0, r.err.find("qrsym: 4 symbols written and 3 rows failed in ")),
              "qrsym: row 4: 1 field, 2 (name,data) wanted\n"
              "qrsym: row 5: a quote inside a field: quote the whole field and double the quotes "
              "in it\n"
              "qrsym: row 6: no data\n")
        << r.err;
    std::vector<std::string> names;
    for (const auto& f : Tree(dir.File("out"))) names.push_back(f.first);
    ASSERT_EQ(names.size(), 4u) << "standard input has no count: no padding";
    for (const Expected& e : files) {
        Decoded d = DecodeImage(RasteriseSvg(dir.File(std::string("out/") + e.file)), false, 12, 3);
        ASSERT_TRUE(d.ok) << e.file;
        EXPECT_EQ(d.bytes, e.data) << e.file;
    }
}

TEST(QrsymBatch, Gs1LinesAreCheckedOneByOne) {
    ScratchDir dir;
    WriteFileBytes(dir.File("gs1.txt"),
                   "[01]09501101020917[10]A1\n"
                   "[01]09501101020918[10]A2\n"
                   "[7240]x[10]A3\n"
                   "[7240]y\n"
                   "[10]5%[21]%\n");
    RunResult r = RunQrsym({"--batch=gs1.txt", "--gs1", "-q", "-o", "%n.png"}, dir.path());
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err,
              "qrsym: line 2: GS1 data: AI (01): check digit 8 is wrong: 0950110102091 needs 7\n"
              "qrsym: line 3: warning: AI (7240) is not one the program knows: its data is not "
              "checked\n")
        << "each warning once; --quiet leaves no summary";
    Decoded d = DecodeZxing(ReadPngFile(dir.File("3.png")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.symbologyId, "]Q3");
    EXPECT_EQ(d.bytes,
              "7240x\x1D"
              "10A3");
    // zxing-cpp drops what follows a doubled '%' under FNC1 (zint's symbols
    // for the same data read back the same way there), so zbar reads this one.
    d = DecodeZbar(ReadPngFile(dir.File("5.png")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes,
              "105%\x1D"
              "21%")
        << "a '%' stays a '%', GS stays GS";
}

// The progress bar is drawn on a terminal only, and --quiet keeps it and the
// summary away.
TEST(QrsymBatch, ProgressBarOnlyOnATerminal) {
    ScratchDir dir;
    std::string lines;
    for (int i = 0; i < 400; ++i) lines += "progress " + std::to_string(i) + "\n";
    WriteFileBytes(dir.File("in.txt"), lines);
    RunResult shown = RunQrsymOnTerminal({"--batch", "in.txt", "-o", "t/%n.svg"}, dir.path());
    EXPECT_EQ(shown.status, 0) << shown.out;
    EXPECT_NE(shown.out.find("/400  "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("/s  "), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find(" left"), std::string::npos) << shown.out;
    EXPECT_NE(shown.out.find("\r\x1b[Kqrsym: 400 symbols written in "), std::string::npos)
        << "the bar is cleared before the summary: " << shown.out;

    RunResult quiet = RunQrsymOnTerminal({"--batch", "in.txt", "-q", "-o", "q/%n.svg"}, dir.path());
    EXPECT_EQ(quiet.status, 0);
    EXPECT_EQ(quiet.out, "");

    RunResult piped = RunQrsym({"--batch", "in.txt", "-o", "p/%n.svg"}, dir.path());
    EXPECT_EQ(piped.status, 0);
    EXPECT_EQ(piped.err.find('\r'), std::string::npos) << piped.err;
    EXPECT_EQ(piped.err.rfind("qrsym: 400 symbols written in ", 0), 0u) << piped.err;
    EXPECT_EQ(Tree(dir.File("p")).size(), 400u);
}

// Lines are streamed: a large input that fails line by line never sits in
// memory whole.
TEST(QrsymBatch, MemoryStaysFlatOverALargeInput) {
    ScratchDir dir;
    {
        // Written a line at a time, so that this process stays small too (a
        // child's peak counts what it shared with the parent before exec).
        std::ofstream out(dir.File("big.txt"), std::ios::binary);
        const std::string line = std::string(9000, '9') + "\n";
        for (int i = 0; i < 8000; ++i) out << line;  // 72 MB
    }
    // Each line reaches the encoder, which refuses it: in a sanitizer build
    // the freed blocks are held back (up to 256 MB) unless told otherwise.
    const char* given = std::getenv("ASAN_OPTIONS");
    const std::string before = given != nullptr ? given : "";
    setenv("ASAN_OPTIONS", (before + (before.empty() ? "" : ":") + "quarantine_size_mb=4").c_str(),
           1);
    RunResult r = RunQrsym({"--batch", "big.txt", "-j", "2", "-q", "-o", "%n.png"}, dir.path());
    if (given != nullptr) {
        setenv("ASAN_OPTIONS", before.c_str(), 1);
    } else {
        unsetenv("ASAN_OPTIONS");
    }
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("qrsym: line 8000: data too long for QR Code at level L in automatic "
                         "mode: more than 7100 bytes given"),
              std::string::npos);
    rusage usage{};
    ASSERT_EQ(getrusage(RUSAGE_CHILDREN, &usage), 0);
    EXPECT_LT(usage.ru_maxrss, 40 * 1024) << "kilobytes at most in any run";
}

// The other options reach every line: kind, level, print size, resolution.
TEST(QrsymBatch, EveryOptionAppliesToEachLine) {
    ScratchDir dir;
    RunResult r = RunQrsym(
        {"--batch", "-M", "-l", "M", "-d", "300", "--size-mm", "10", "-q", "-o", "m/%n.png"},
        dir.path(), "12345\nMICRO 7\n");
    ASSERT_EQ(r.status, 0) << r.err;
    const struct {
        const char* file;
        const char* data;
        int modules;
    } cases[] = {{"m/1.png", "12345", 13}, {"m/2.png", "MICRO 7", 15}};
    for (const auto& c : cases) {
        GrayImage image = ReadPngFile(dir.File(c.file));
        // 10 mm at 300 dpi is 118 pixels: the nearest whole module size for
        // the symbol and its quiet zone of 2 modules a side.
        const int across = c.modules + 4;
        const int size = (118 + across / 2) / across;
        EXPECT_EQ(image.width, across * size) << c.file;
        Decoded d = DecodeImage(image, true, 2 * size, size);
        ASSERT_TRUE(d.ok) << c.file;
        EXPECT_EQ(d.bytes, c.data) << c.file;
        EXPECT_EQ(d.ecLevel, "M") << c.file;
        EXPECT_EQ(d.modules, c.modules) << c.file;
        unsigned x = 0, y = 0;
        int unit = 0;
        EXPECT_TRUE(ReadPngResolution(dir.File(c.file), &x, &y, &unit)) << c.file;
        EXPECT_EQ(x, 11811u) << c.file;
    }
}

// A TERM in the middle of a batch leaves whole files and no temporary one.
TEST(QrsymBatch, SignalLeavesOnlyWholeFiles) {
    ScratchDir dir;
    {
        std::ofstream out(dir.File("many.txt"), std::ios::binary);
        for (int i = 0; i < 200000; ++i) out << "https://example.com/" << i << "\n";
    }
    const std::vector<std::string> args = {QRSYM_CLI_PATH, "--batch", "many.txt", "-j",        "4",
                                           "-s",           "9",       "-o",       "out/%n.png"};
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGTERM, SIG_DFL);
        if (chdir(dir.path().c_str()) != 0) _exit(127);
        int none = open("/dev/null", O_WRONLY);
        dup2(none, 2);
        execv(argv[0], argv.data());
        _exit(127);
    }
    ASSERT_GT(pid, 0);
    const std::string out = dir.File("out");
    size_t made = 0;
    for (int i = 0; i < 2000 && made < 200; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::error_code e;
        if (std::filesystem::is_directory(out, e))
            made = static_cast<size_t>(std::distance(std::filesystem::directory_iterator(out),
                                                     std::filesystem::directory_iterator()));
    }
    ASSERT_GE(made, 200u) << "the batch did not get going";
    kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
    EXPECT_EQ(WTERMSIG(status), SIGTERM);
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(out)) {
        const std::string name = e.path().filename().string();
        ASSERT_NE(name[0], '.') << "a temporary file is left: " << name;
        ASSERT_GT(ReadPngFile(e.path().string()).width, 0) << name << " is not a whole PNG";
        ++files;
    }
    EXPECT_LT(files, 200000u) << "the signal came before the end";
}

}  // namespace
}  // namespace qrsym_test
