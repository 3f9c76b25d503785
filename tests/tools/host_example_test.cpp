// Installation, and the C host of examples/ built against what was
// installed: as C99 with pkg-config, and through the CMake package; and by
// projects in C alone against the static library.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "cli_support.h"

namespace qrsym_test {
namespace {

// Single quotes keep the shell from splitting a path at spaces or expanding a $ in it. The text
// itself must not contain a single quote, which would end the quoting early.
std::string Quote(const std::string& s) {
    return "'" + s + "'";
}

// Also used for the output of objdump and pkg-config, which the tests send to files because
// RunShell returns only a status.
std::string Log(const std::string& path) {
    std::vector<uint8_t> b = ReadFileBytes(path);
    return std::string(b.begin(), b.end());
}

// Installs the build tree into dir/prefix; the prefix, or "" on failure.
std::string Install(const ScratchDir& dir) {
    const std::string prefix = dir.File("prefix");
    const std::string log = dir.File("install.log");
    // The log is named before 2>&1 so that errors follow standard output into it; the other way
    // round they would miss the file.
    int status = RunShell(Quote(QRSYM_CMAKE_COMMAND) + " --install " + Quote(QRSYM_BUILD_DIR) +
                          " --prefix " + Quote(prefix) + " >" + Quote(log) + " 2>&1");
    // A function that returns a value cannot use ASSERT_EQ, so the failure is recorded here and
    // each caller stops on the empty prefix.
    EXPECT_EQ(status, 0) << Log(log);
    return status == 0 ? prefix : "";
}

// The BMP files the host wrote decode to what it encoded.
void ExpectHostFiles(const std::string& dir) {
    struct File {
        const char* name;
        bool micro;
        std::string data;
    };
    // The binary entry is given its length, 7, to keep both zero bytes; built from the literal
    // alone it would end after "qr".
    const File files[] = {
        {"host_qr.bmp", false, "Hello from a C host"},
        {"host_binary.bmp", false, std::string("qr\0sym\0", 7)},
        {"host_micro.bmp", true, "0123456789"},
        {"host_encode2file.bmp", false, "Encode2File from C"},
    };
    for (const File& f : files) {
        Decoded d = DecodeZxing(ReadBmpFile(dir + "/" + f.name), f.micro);
        // Leaves only this helper, not the test that called it, so the callers run it as their
        // last step.
        ASSERT_TRUE(d.ok) << f.name;
        EXPECT_EQ(d.bytes, f.data) << f.name;
    }
}

TEST(Installation, InstallsLibrariesHeadersProgramAndPackageFiles) {
    ScratchDir dir;
    const std::string prefix = Install(dir);
    ASSERT_FALSE(prefix.empty());
    // The install directories are joined to the prefix, so they have to be relative paths.
    const std::string lib = prefix + "/" + QRSYM_INSTALL_LIBDIR;
    const std::string include = prefix + "/" + QRSYM_INSTALL_INCLUDEDIR;
    for (const std::string& path :
         {include + "/qrsym/workspace.h", include + "/qrsym/gdi.h", include + "/qrsym/qrsym.h",
          lib + "/libqrsym.so", lib + "/libqrsym.a", lib + "/pkgconfig/qrsym.pc",
          lib + "/cmake/qrsym/qrsymConfig.cmake", lib + "/cmake/qrsym/qrsymConfigVersion.cmake",
          prefix + "/" + QRSYM_INSTALL_MANDIR + "/man1/qrsym.1",
          prefix + "/" + QRSYM_INSTALL_BINDIR + "/qrsym"})
        EXPECT_TRUE(std::filesystem::exists(path)) << path;

    // The installed program runs on its own and still writes what it should.
    RunResult r = RunProgram(prefix + "/" + QRSYM_INSTALL_BINDIR + "/qrsym",
                             {"-o", "installed.png", "installed"}, "", dir.path());
    // The output name was relative and the program ran in the scratch directory, which is where
    // the file is looked for next.
    ASSERT_EQ(r.status, 0) << r.err;
    Decoded d = DecodeZxing(ReadPngFile(dir.File("installed.png")));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, "installed");

    // The program carries the C++ and GCC run-times: it loads neither.
    const std::string dynamic = dir.File("dynamic");
    ASSERT_EQ(
        RunShell(Quote(QRSYM_OBJDUMP) + " -p " +
                 Quote(prefix + "/" + QRSYM_INSTALL_BINDIR + "/qrsym") + " >" + Quote(dynamic)),
        0);
    const std::string needed = Log(dynamic);
    // Shows that the dump does list dependencies. Without this, an empty dump would pass the two
    // absence checks that follow.
    EXPECT_NE(needed.find("NEEDED"), std::string::npos) << needed;
    for (const char* runtime : {"libstdc++", "libgcc_s"})
        EXPECT_EQ(needed.find(runtime), std::string::npos) << runtime << "\n" << needed;

    // pkg-config finds the relocated prefix from the .pc file's own place.
    const std::string flags = dir.File("flags");
    ASSERT_EQ(RunShell("PKG_CONFIG_PATH=" + Quote(lib + "/pkgconfig") + " " +
                       Quote(QRSYM_PKG_CONFIG) + " --cflags --libs qrsym >" + Quote(flags)),
              0);
    const std::string text = Log(flags);
    const size_t at = text.find("-I");
    ASSERT_NE(at, std::string::npos) << text;
    // Cuts the path out from behind "-I" up to the next space or line end. In "-I/p/include
    // -L/p/lib" at is 0 and the space is at 12, so 12 - 0 - 2 = 10 characters from index 2 give
    // "/p/include".
    const std::string named = text.substr(at + 2, text.find_first_of(" \n", at) - at - 2);
    std::error_code ignored;
    // The .pc file may spell the directory with ".." steps, so both sides are resolved before
    // comparing. With the error code, a named directory that does not exist gives an empty path
    // and a failed check with the flags shown, not an exception.
    EXPECT_EQ(std::filesystem::canonical(named, ignored), std::filesystem::canonical(include))
        << text;
    EXPECT_NE(text.find("-lqrsym"), std::string::npos) << text;
}

TEST(HostExample, BuildsAsC99WithPkgConfigAndRuns) {
    ScratchDir dir;
    const std::string prefix = Install(dir);
    ASSERT_FALSE(prefix.empty());
    const std::string lib = prefix + "/" + QRSYM_INSTALL_LIBDIR;
    const std::string host = dir.File("host");
    const std::string log = dir.File("compile.log");
    // The variable is exported in a step of its own because $(...) is expanded before the compiler
    // starts: an assignment in front of the compiler would not reach pkg-config. The rpath lets
    // the host find the shared library in the scratch prefix at run time. QRSYM_HOST_FLAGS stays
    // unquoted so that it may hold several flags.
    const std::string command =
        "PKG_CONFIG_PATH=" + Quote(lib + "/pkgconfig") + " && export PKG_CONFIG_PATH && " +
        Quote(QRSYM_C_COMPILER) + " -std=c99 -pedantic-errors -Wall -Wextra -Werror " +
        QRSYM_HOST_FLAGS + " " + Quote(std::string(QRSYM_SOURCE_DIR) + "/examples/host.c") + " $(" +
        Quote(QRSYM_PKG_CONFIG) + " --cflags --libs qrsym) -Wl,-rpath," + Quote(lib) + " -o " +
        Quote(host) + " >" + Quote(log) + " 2>&1";
    ASSERT_EQ(RunShell(command), 0) << Log(log);
    // The directory is passed as the host's argument as well as its working directory;
    // ExpectHostFiles then looks there for the images.
    RunResult r = RunProgram(host, {dir.path()}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("all checks passed"), std::string::npos) << r.out;
    ExpectHostFiles(dir.path());
}

// The C example of README's section on the qrsym API, as printed there,
// builds as C99 against the installed copy; what it prints is the symbol.
TEST(HostExample, ReadmeApiExampleBuildsAsC99AndRuns) {
    const std::vector<uint8_t> readme = ReadFileBytes(std::string(QRSYM_SOURCE_DIR) + "/README.md");
    const std::string text(readme.begin(), readme.end());
    // The line ends on both sides make this match a whole heading line, not a mention of the title
    // in running text or a deeper heading.
    const size_t section = text.find("\n## The qrsym API\n");
    ASSERT_NE(section, std::string::npos);
    // Searching from the heading skips C blocks in earlier sections.
    const size_t open = text.find("```c\n", section);
    ASSERT_NE(open, std::string::npos);
    const size_t close = text.find("\n```\n", open);
    ASSERT_NE(close, std::string::npos);
    ScratchDir dir;
    const std::string source = dir.File("api_example.c");
    // The opening fence is 5 characters long, and the length takes in the line end at close. For
    // "```c\nint x;\n```\n" with open 0, close is 11, so 7 characters from index 5 give "int
    // x;\n".
    WriteFileBytes(source, text.substr(open + 5, close - open - 4));

    const std::string prefix = Install(dir);
    ASSERT_FALSE(prefix.empty());
    const std::string lib = prefix + "/" + QRSYM_INSTALL_LIBDIR;
    const std::string program = dir.File("api_example");
    const std::string log = dir.File("compile.log");
    const std::string command = "PKG_CONFIG_PATH=" + Quote(lib + "/pkgconfig") +
                                " && export PKG_CONFIG_PATH && " + Quote(QRSYM_C_COMPILER) +
                                " -std=c99 -pedantic-errors -Wall -Wextra -Werror " +
                                QRSYM_HOST_FLAGS + " " + Quote(source) + " $(" +
                                Quote(QRSYM_PKG_CONFIG) + " --cflags --libs qrsym) -Wl,-rpath," +
                                Quote(lib) + " -o " + Quote(program) + " >" + Quote(log) + " 2>&1";
    ASSERT_EQ(RunShell(command), 0) << Log(log);
    RunResult r = RunProgram(program, {}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> rows;
    // Turns the printed symbol back into module rows, two characters to a module: "##  ##" becomes
    // "101".
    for (size_t at = 0; at < r.out.size();) {
        const size_t end = r.out.find('\n', at);
        const std::string line = r.out.substr(at, end - at);
        std::string row;
        // The condition amounts to i < line.size(), so a single character left at the end of an
        // odd line still counts as a module, a light one.
        for (size_t i = 0; i + 1 < line.size() + 1; i += 2)
            row += line.compare(i, 2, "##") == 0 ? '1' : '0';
        rows.push_back(row);
        // Output without a final line end stops the loop here, after its last line has been taken.
        at = end == std::string::npos ? r.out.size() : end + 1;
    }
    // A version has 17 + 4 * version modules a side, so 25 also means that no margin was printed.
    // The text's 24 bytes at level M exceed the 14 of version 1 and fit the 26 of version 2.
    ASSERT_EQ(rows.size(), 25u) << r.out;  // version 2
    Decoded d = DecodeZxing(RowsToImage(rows));
    EXPECT_EQ(d.bytes, "Hello from the qrsym API");
    EXPECT_EQ(d.ecLevel, "M");
}

TEST(HostExample, BuildsThroughTheCMakePackage) {
    ScratchDir dir;
    const std::string prefix = Install(dir);
    ASSERT_FALSE(prefix.empty());
    const std::string build = dir.File("host-build");
    const std::string log = dir.File("cmake.log");
    const std::string cmake = Quote(QRSYM_CMAKE_COMMAND);
    // CMAKE_PREFIX_PATH points the example project at the scratch installation. The build runs
    // only if configuring succeeded, and it appends to the log so that the configure messages stay
    // readable on failure.
    const std::string command =
        cmake + " -S " + Quote(std::string(QRSYM_SOURCE_DIR) + "/examples") + " -B " +
        Quote(build) + " -DCMAKE_PREFIX_PATH=" + Quote(prefix) +
        " -DCMAKE_C_COMPILER=" + Quote(QRSYM_C_COMPILER) +
        " -DCMAKE_C_FLAGS=" + Quote(QRSYM_HOST_FLAGS) + " >" + Quote(log) + " 2>&1 && " + cmake +
        " --build " + Quote(build) + " >>" + Quote(log) + " 2>&1";
    ASSERT_EQ(RunShell(command), 0) << Log(log);
    RunResult r = RunProgram(build + "/host", {dir.path()}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ExpectHostFiles(dir.path());
}

// A project that enables only C links qrsym::qrsym_static (or the archive
// that qrsym.pc names), so the C++ run-time must come with the library.
class CConsumer : public ::testing::TestWithParam<const char*> {};

TEST_P(CConsumer, BuildsTheHostAgainstTheStaticLibraryAndRuns) {
    // Held as a string so that the comparison below looks at the text and not at pointers.
    const std::string way = GetParam();
    ScratchDir dir;
    std::string prefix;
    // The subdirectory way works from the source tree and needs no installation. Its prefix stays
    // empty, though the command below still passes the settings made from it.
    if (way != "subdirectory") {
        prefix = Install(dir);
        ASSERT_FALSE(prefix.empty());
    }
    const std::string build = dir.File("consumer-build");
    const std::string log = dir.File("cmake.log");
    const std::string cmake = Quote(QRSYM_CMAKE_COMMAND);
    const std::string source = QRSYM_SOURCE_DIR;
    // One command serves all three ways; QRSYM_CONSUMER tells the consumer project which to take.
    // PKG_CONFIG_PATH can stand in front of cmake here because cmake and the programs it starts
    // inherit it.
    const std::string command =
        "PKG_CONFIG_PATH=" + Quote(prefix + "/" + QRSYM_INSTALL_LIBDIR + "/pkgconfig") + " " +
        cmake + " -S " + Quote(source + "/tests/tools/c_consumer") + " -B " + Quote(build) +
        " -DQRSYM_CONSUMER=" + way + " -DQRSYM_SOURCE_DIR=" + Quote(source) +
        " -DQRSYM_HOST_SOURCE=" + Quote(source + "/examples/host.c") +
        " -DCMAKE_PREFIX_PATH=" + Quote(prefix) + " -DCMAKE_C_COMPILER=" + Quote(QRSYM_C_COMPILER) +
        " -DCMAKE_C_FLAGS=" + Quote(QRSYM_HOST_FLAGS) + " >" + Quote(log) + " 2>&1 && " + cmake +
        " --build " + Quote(build) + " -j 4 >>" + Quote(log) + " 2>&1";
    ASSERT_EQ(RunShell(command), 0) << Log(log);

    const std::string host = build + "/parent-bin/host";
    const std::string dynamic = dir.File("dynamic");
    ASSERT_EQ(RunShell(Quote(QRSYM_OBJDUMP) + " -p " + Quote(host) + " >" + Quote(dynamic)), 0);
    // A host linked to the shared library would list libqrsym among its needed libraries, and the
    // test would then pass without trying the archive at all.
    EXPECT_EQ(Log(dynamic).find("libqrsym"), std::string::npos) << "not the static library";

    RunResult r = RunProgram(host, {dir.path()}, "", dir.path());
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    ExpectHostFiles(dir.path());
}

INSTANTIATE_TEST_SUITE_P(Ways, CConsumer,
                         ::testing::Values("package", "pkg-config", "subdirectory"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // Test names may not contain a dash, so "pkg-config" becomes
                             // "pkgconfig". std::remove only moves the kept characters forward;
                             // erase then cuts off the leftover tail.
                             name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
                             return name;
                         });

}  // namespace
}  // namespace qrsym_test
