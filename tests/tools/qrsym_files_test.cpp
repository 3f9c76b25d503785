// Every file the program writes, in single mode, -S sequences and batches,
// goes through the library's file writer: its promises hold for every
// format, as an ordinary user sees them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "cli_support.h"
#include "support/ordinary_user.h"

namespace qrsym_test {
namespace {

// Each entry runs through the single-mode, FIFO and sequence tests. A new text format must also be
// added to the comparison in SequencesFollowTheFormatTable, or that test will expect numbered
// picture files from it.
const char* const kFormats[] = {"bmp", "png", "svg", "eps", "utf8", "ascii", "ansi"};
const std::string kData = "https://example.com/files";

// Built from the byte range, not from a C string, so NUL bytes in bmp and png files survive and
// the result compares directly with captured standard output.
std::string FileText(const std::string& path) {
    const std::vector<uint8_t> bytes = ReadFileBytes(path);
    return std::string(bytes.begin(), bytes.end());
}

// Uses lstat so that a symbolic link is described itself and not its target; the checks for a
// replaced link depend on that. The result of the call is not looked at: on failure the zeroed
// struct comes back, and a mode of 0 is neither a link nor a FIFO.
struct stat LstatOf(const std::string& path) {
    struct stat st {};
    lstat(path.c_str(), &st);
    return st;
}

// A scratch folder an ordinary user owns and writes in.
class UserFolder {
   public:
    // path_ is built from dir_, so dir_ must stay declared before path_: members are initialised
    // in the order of their declaration.
    UserFolder() : path_(dir_.File("user")) {
        // The ordinary user's runs make their own scratch folders beside it,
        // as in a sticky folder for everyone.
        chmod(std::filesystem::path(dir_.path()).parent_path().c_str(), 01777);
        // The ordinary user must pass through this folder to reach "user" inside it, but gets no
        // right to write here.
        chmod(dir_.path().c_str(), 0755);
        mkdir(path_.c_str(), 0755);
        // Only root can give a folder away. Without root the tests already run as an ordinary
        // user, who owns what mkdir has just made.
        if (geteuid() == 0) {
            EXPECT_EQ(chown(path_.c_str(), kOtherUser, kOtherGroup), 0);
        }
    }
    const std::string& path() const { return path_; }
    // Only joins the names and creates nothing. The name may hold a subfolder, as in "b/1.png", if
    // that folder exists by the time it is used.
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Makes a file of the ordinary user's with text and mode.
    std::string Make(const std::string& name, const std::string& text, mode_t mode) const {
        const std::string file = File(name);
        WriteFileBytes(file, text);
        if (geteuid() == 0) {
            EXPECT_EQ(chown(file.c_str(), kOtherUser, kOtherGroup), 0);
        }
        // The mode is set last. A mode of 0444 set earlier would stop a user without root from
        // writing the text, and chown may clear the set-user-ID and set-group-ID bits, so 06755
        // would not last.
        EXPECT_EQ(chmod(file.c_str(), mode), 0);
        return file;
    }
    // directory_iterator gives names in no fixed order, hence the sort before comparing with a
    // literal list. Hidden names are listed too, so a temporary file left behind shows up.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

   private:
    ScratchDir dir_;
    std::string path_;
};

// The program's bytes for the format, from standard output.
std::string Expected(const char* format) {
    // Runs in a scratch folder of its own, so that it leaves nothing in the folder under test. A
    // failed run is reported here but still returns what was printed, which may be empty.
    ScratchDir dir;
    const RunResult r = RunQrsym({"-t", format, "-o", "-", kData}, dir.path());
    EXPECT_EQ(r.status, 0) << format << ": " << r.err;
    return r.out;
}

// One promise of the file writer, through -o NAME in single mode.
struct Promise {
    const char* name;
    // Root passes over permission bits, so a refusal can only be seen as an ordinary user. When
    // false, the run keeps the identity of the tests, and under root that means writing over a
    // file that belongs to someone else.
    bool asOrdinaryUser;
    // Makes what is there before; returns the -o name (relative to the folder).
    std::function<std::string(const UserFolder&)> before;
    // A status of 1 also makes the test demand the exact "Permission denied" message for the name.
    int status;
    // "" when everything holds after the run.
    std::function<std::string(const UserFolder&, const std::string& expected)> after;
};

// Turns a condition into the convention of Promise::after: "" when it held, else the text that the
// failed comparison will print.
std::string Check(bool held, const std::string& what) {
    return held ? "" : what;
}

// Built once and shared by every format. The functions capture nothing and get their folder as an
// argument, so no state passes from one run to the next.
const std::vector<Promise>& Promises() {
    static const std::vector<Promise> promises = {
        {"read-only file refused and kept", true,
         [](const UserFolder& f) {
             f.Make("out", "earlier", 0444);
             return std::string("out");
         },
         1,
         [](const UserFolder& f, const std::string&) {
             // The list of entries is part of the promise: a refused run must leave no temporary
             // file beside "out".
             return Check(FileText(f.File("out")) == "earlier" &&
                              (LstatOf(f.File("out")).st_mode & 07777) == 0444 &&
                              f.Entries() == std::vector<std::string>{"out"},
                          "the read-only file changed");
         }},
        {"set-user-ID never carried, owner kept", false,
         [](const UserFolder& f) {
             // 06755 is set-user-ID and set-group-ID on top of 0755. The run must drop the first
             // two and keep the rest, so 0755 is expected afterwards.
             f.Make("out", "earlier", 06755);
             return std::string("out");
         },
         0,
         [](const UserFolder& f, const std::string& expected) {
             const struct stat st = LstatOf(f.File("out"));
             // Under root, Make gave the file to the other user and the run as root must leave it
             // with that user; otherwise the owner is simply whoever runs the tests.
             const uid_t owner = geteuid() == 0 ? kOtherUser : geteuid();
             // The failure text prints the mode in decimal: 0755 appears as 493.
             return Check(FileText(f.File("out")) == expected && (st.st_mode & 07777) == 0755 &&
                              st.st_uid == owner,
                          "mode " + std::to_string(st.st_mode & 07777) + " owner " +
                              std::to_string(st.st_uid));
         }},
        {"hard link sees the new content", true,
         [](const UserFolder& f) {
             // Two names for one inode. A writer that renamed a new file over "out" would leave
             // "other" with the old text and split the inodes, so the check below looks at both.
             f.Make("out", "earlier", 0644);
             EXPECT_EQ(link(f.File("out").c_str(), f.File("other").c_str()), 0);
             return std::string("out");
         },
         0,
         [](const UserFolder& f, const std::string& expected) {
             return Check(FileText(f.File("other")) == expected &&
                              LstatOf(f.File("out")).st_ino == LstatOf(f.File("other")).st_ino,
                          "the other link kept the earlier content");
         }},
        {"dangling link written through", true,
         [](const UserFolder& f) {
             // The target is relative, so it resolves inside the folder that holds the link. It
             // does not exist yet: the run has to create it through the link.
             EXPECT_EQ(symlink("target", f.File("out").c_str()), 0);
             return std::string("out");
         },
         0,
         [](const UserFolder& f, const std::string& expected) {
             return Check(
                 S_ISLNK(LstatOf(f.File("out")).st_mode) && FileText(f.File("target")) == expected,
                 "the link was replaced");
         }},
        {"link to a file written through", true,
         [](const UserFolder& f) {
             // 0600 is narrower than the usual mode of a new file, so a target that was made anew
             // instead of written in place would probably show by its mode.
             f.Make("target", "earlier", 0600);
             EXPECT_EQ(symlink("target", f.File("out").c_str()), 0);
             return std::string("out");
         },
         0,
         [](const UserFolder& f, const std::string& expected) {
             return Check(S_ISLNK(LstatOf(f.File("out")).st_mode) &&
                              FileText(f.File("target")) == expected &&
                              (LstatOf(f.File("target")).st_mode & 07777) == 0600,
                          "the link was replaced");
         }},
    };
    return promises;
}

// Seven formats by five promises make 35 checked runs. SCOPED_TRACE names the pair, and because
// the inner checks are EXPECTs one broken promise does not hide the others.
TEST(QrsymFiles, EveryFormatKeepsEveryPromiseOfTheFileWriter) {
    for (const char* format : kFormats) {
        const std::string expected = Expected(format);
        // With an empty expectation, a run that left an empty file would pass the content checks,
        // so the test stops here.
        ASSERT_FALSE(expected.empty()) << format;
        for (const Promise& p : Promises()) {
            SCOPED_TRACE(std::string(format) + ": " + p.name);
            UserFolder folder;
            // The name is relative because the run below has the folder as its working directory;
            // the error message must quote it in that same form.
            const std::string name = p.before(folder);
            // The result travels as text, "" for success, so the same function can be called
            // directly or handed to AsOrdinaryUser.
            auto run = [&]() -> std::string {
                const RunResult r = RunQrsym({"-t", format, "-o", name, kData}, folder.path());
                if (r.status != p.status)
                    return "status " + std::to_string(r.status) + ": " + r.err;
                if (p.status == 1 &&
                    r.err != "qrsym: cannot write '" + name + "': Permission denied\n")
                    return "message " + r.err;
                return "";
            };
            EXPECT_EQ(p.asOrdinaryUser ? AsOrdinaryUser(run) : run(), "");
            // Checked after a refused run as well: the read-only promise is about what is left on
            // the disk, not only about the status.
            EXPECT_EQ(p.after(folder, expected), "");
        }
    }
}

// A FIFO and the program's own standard output are written as they are, in
// every format.
TEST(QrsymFiles, FifoAndStandardOutputAreWrittenDirectly) {
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        const std::string expected = Expected(format);
        ScratchDir dir;
        // Here the output is named by its device path, where Expected uses "-"; both ways must
        // give the same bytes.
        const RunResult out = RunQrsym({"-t", format, "-o", "/dev/stdout", kData}, dir.path());
        EXPECT_EQ(out.status, 0) << out.err;
        EXPECT_EQ(out.out, expected);
        ASSERT_EQ(mkfifo(dir.File("fifo").c_str(), 0600), 0);
        // Opening a FIFO for writing waits for a reader, so cat is started first, in the
        // background. The final wait lets cat empty the pipe before "got" is compared.
        const std::string command = std::string("cat fifo > got & ") + QRSYM_CLI_PATH + " -t " +
                                    format + " -o fifo '" + kData + "'; wait";
        EXPECT_EQ(RunShell("cd '" + dir.path() + "' && { " + command + "; }"), 0);
        EXPECT_EQ(FileText(dir.File("got")), expected);
        EXPECT_TRUE(S_ISFIFO(LstatOf(dir.File("fifo")).st_mode));
        // A regular file put in the FIFO's place would fail the check above; an extra temporary
        // file fails this one. The parentheses keep the comma in the braces from splitting the
        // macro's arguments.
        EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"fifo", "got"}));
    }
}

// -S: every text format puts the symbols one after another into one output;
// every picture format writes one numbered file a symbol, and refuses a
// device or descriptor name as it refuses standard output.
TEST(QrsymFiles, SequencesFollowTheFormatTable) {
    const std::string data(120, 'q');
    for (const char* format : kFormats) {
        SCOPED_TRACE(format);
        // Decides which half of the test applies. The name f.txt says nothing about it: -t sets
        // the format, and the picture files keep the .txt ending.
        const bool text = std::string(format) == "utf8" || std::string(format) == "ascii" ||
                          std::string(format) == "ansi";
        ScratchDir dir;
        const RunResult r =
            RunQrsym({"-S", "--symbols", "3", "-t", format, "-o", "f.txt", data}, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        if (text) {
            EXPECT_EQ(dir.Entries(), std::vector<std::string>{"f.txt"});
            // This run prints to standard output and comes after the folder was listed, so it
            // cannot disturb that check.
            const RunResult all =
                RunQrsym({"-S", "--symbols", "3", "-t", format, "-o", "-", data}, dir.path());
            EXPECT_EQ(FileText(dir.File("f.txt")), all.out) << "the three symbols in one file";
            // ansi draws modules as coloured backgrounds and the other two as characters, so each
            // needs its own reader.
            const std::vector<std::string> rows =
                std::string(format) == "ansi" ? AnsiToRows(all.out)
                                              : TextToRows(all.out, std::string(format) == "utf8");
            ASSERT_FALSE(rows.empty());
            // Three square symbols, each its side in rows (UTF-8: a half row more
            // where the side is odd).
            EXPECT_EQ(rows.size() % 3, 0u);
            // The subtraction is unsigned. A side of 29 in UTF-8 takes 15 lines, read back as 30
            // rows, and 30 - 29 = 1 passes; fewer rows than columns would wrap round to a huge
            // number and fail.
            EXPECT_LE(rows.size() / 3 - rows[0].size(), 1u) << rows.size() << " rows";
        } else {
            EXPECT_EQ(dir.Entries(),
                      (std::vector<std::string>{"f-01.txt", "f-02.txt", "f-03.txt"}));
            // Numbering cannot be applied to a device, so the run must stop with status 2, the
            // status for a wrong command line, and print nothing.
            for (const char* device : {"/dev/stdout", "/dev/fd/1", "/dev/null"}) {
                const RunResult refused = RunQrsym(
                    {"-S", "--symbols", "3", "-t", format, "-o", device, data}, dir.path());
                EXPECT_EQ(refused.status, 2) << device;
                EXPECT_EQ(refused.out, "") << device;
                EXPECT_EQ(refused.err, std::string("qrsym: -S/--structured writes one file per "
                                                   "symbol: '") +
                                           device +
                                           "' is a device, give -o NAME.EXT\nTry 'qrsym --help' "
                                           "for more information.\n")
                    << device;
            }
            // This is the name that numbering /dev/null would give. Run as root, such a file could
            // really be created.
            EXPECT_FALSE(std::filesystem::exists("/dev/null-01"));
        }
    }
}

// Batch files keep the same promises: a read-only file is refused (as an
// ordinary user), links are written through, and the others go on.
TEST(QrsymFiles, BatchFilesKeepThePromises) {
    for (const char* format : {"png", "svg", "bmp"}) {
        SCOPED_TRACE(format);
        UserFolder folder;
        const std::string ext = std::string(".") + format;
        const std::string b = folder.File("b");
        // The folder must exist before Make puts files in it, and under root it must belong to the
        // ordinary user, who has to create "made" and the fourth file there.
        ASSERT_EQ(mkdir(b.c_str(), 0755), 0);
        if (geteuid() == 0) {
            ASSERT_EQ(chown(b.c_str(), kOtherUser, kOtherGroup), 0);
        }
        // %n is the line number, so the four lines meet four situations: 1 a read-only file, 2 a
        // dangling link to "made", 3 a link to "kept", and 4 a name that does not exist yet.
        folder.Make("b/1" + ext, "earlier", 0444);
        ASSERT_EQ(symlink("made", (b + "/2" + ext).c_str()), 0);
        folder.Make("b/kept", "earlier", 0644);
        ASSERT_EQ(symlink("kept", (b + "/3" + ext).c_str()), 0);
        WriteFileBytes(folder.File("lines.txt"), "one\ntwo\nthree\nfour\n");
        const std::string failure = AsOrdinaryUser([&]() -> std::string {
            const RunResult r =
                RunQrsym({"--batch", "lines.txt", "-o", "b/%n" + ext}, folder.path());
            if (r.status != 1) return "status " + std::to_string(r.status) + ": " + r.err;
            // Comparing the position with 0 demands that this message comes first on standard
            // error; the summary below may stand anywhere after it.
            if (r.err.find("qrsym: line 1: cannot write 'b/1" + ext + "': Permission denied\n") !=
                0)
                return "message " + r.err;
            if (r.err.find("qrsym: 3 symbols written and 1 line failed") == std::string::npos)
                return "summary " + r.err;
            return "";
        });
        EXPECT_EQ(failure, "");
        EXPECT_EQ(FileText(b + "/1" + ext), "earlier");
        EXPECT_EQ(LstatOf(b + "/1" + ext).st_mode & 07777, 0444u);
        EXPECT_TRUE(S_ISLNK(LstatOf(b + "/2" + ext).st_mode));
        EXPECT_TRUE(S_ISLNK(LstatOf(b + "/3" + ext).st_mode));
        // Each batch file must equal the single run of its own line, so a picture written under
        // the wrong number would be noticed too.
        ScratchDir single;
        const std::string two = RunQrsym({"-t", format, "-o", "-", "two"}, single.path()).out;
        const std::string three = RunQrsym({"-t", format, "-o", "-", "three"}, single.path()).out;
        EXPECT_EQ(FileText(b + "/made"), two);
        EXPECT_EQ(FileText(b + "/kept"), three);
        EXPECT_EQ(FileText(b + "/4" + ext),
                  RunQrsym({"-t", format, "-o", "-", "four"}, single.path()).out);
    }
}

// Two rows that would write one file fail the batch before any file is
// written, naming both rows; from a file and from a pipe alike.
TEST(QrsymFiles, BatchNamesThatRepeatFailBeforeAnyFile) {
    // %s is the first column, so rows 2 and 5 both give out/b.png.
    const std::string csv = "a,first\nb,second\nc,third\nd,fourth\nb,fifth\n";
    // A file can be read again from its start but a pipe only once, so the repeat must be found
    // without relying on a second read.
    for (const bool piped : {false, true}) {
        SCOPED_TRACE(piped ? "piped" : "file");
        ScratchDir dir;
        WriteFileBytes(dir.File("rows.csv"), csv);
        const RunResult r =
            piped ? RunQrsym({"--batch", "-", "--batch-format", "csv", "-o", "out/%s.png"},
                             dir.path(), csv)
                  : RunQrsym({"--batch", "rows.csv", "--batch-format", "csv", "-o", "out/%s.png"},
                             dir.path());
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err,
                  "qrsym: rows 2 and 5 would both write 'out/b.png': give each its own name (or "
                  "put %n in -o); nothing was written\n");
        // Not even the folder may exist, although rows 1, 3 and 4 have names of their own.
        EXPECT_FALSE(std::filesystem::exists(dir.File("out")));
    }
    // A header row names the columns, not a file.
    ScratchDir dir;
    // The header's first field equals the name in the only data row. Counted as a row, it would
    // clash with name.png and fail the batch.
    WriteFileBytes(dir.File("rows.csv"), "name,data\nname,first\n");
    const RunResult r = RunQrsym(
        {"--batch", "rows.csv", "--batch-format", "csv", "--csv-header", "-q", "-o", "%s.png"},
        dir.path());
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(dir.Entries(), (std::vector<std::string>{"name.png", "rows.csv"}));
}

// A line of a batch and the same data as a single symbol's input meet the
// same limit and get the same answer (tilde escapes, Micro QR, data longer
// than any symbol).
TEST(QrsymFiles, BatchLinesAndSingleInputsMeetTheSameLimit) {
    std::string shrinking;
    for (int i = 0; i < 1419; ++i) shrinking += "~d065";  // 7095 bytes, 1419 after escapes
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string data;
    };
    // No row says whether its data fits; the test only asks that both ways agree. Several rows
    // stand just on either side of a limit: 7089 digits is the most a QR Code holds and 35 the
    // most for Micro QR.
    const std::vector<Case> cases = {
        {"tilde escapes shrink 7095 bytes", {"--tilde"}, shrinking},
        {"7089 digits", {}, std::string(7089, '7')},
        {"7090 digits", {}, std::string(7090, '7')},
        {"7100 bytes with escapes", {"--tilde"}, std::string(7100, 'a')},
        {"7101 bytes", {}, std::string(7101, 'a')},
        {"20000 bytes", {}, std::string(20000, 'b')},
        {"35 Micro QR digits", {"-M"}, std::string(35, '5')},
        {"36 Micro QR digits", {"-M"}, std::string(36, '5')},
        {"GS1 data", {"--gs1"}, "[01]09501101530003[10]ABC123"},
        {"GS1 data longer than any symbol", {"--gs1"}, "[10]" + std::string(15000, '1')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        WriteFileBytes(dir.File("data"), c.data);
        // The newline ends the line and is not data, so both runs see the same bytes.
        WriteFileBytes(dir.File("lines"), c.data + "\n");
        std::vector<std::string> single = c.options;
        for (const char* a : {"-r", "data", "-o", "one.png"}) single.push_back(a);
        std::vector<std::string> batch = c.options;
        // -q keeps the batch summary off standard error, which is compared whole below.
        for (const char* a : {"--batch", "lines", "-q", "-o", "%n.png"}) batch.push_back(a);
        const RunResult one = RunQrsym(single, dir.path());
        const RunResult many = RunQrsym(batch, dir.path());
        EXPECT_EQ(one.status, many.status) << one.err << many.err;
        const std::string said = one.err.empty() ? "" : "qrsym: line 1: " + one.err.substr(7);
        EXPECT_EQ(many.err, said);
        EXPECT_EQ(FileText(dir.File("one.png")), FileText(dir.File("1.png")));
    }
}

}  // namespace
}  // namespace qrsym_test
