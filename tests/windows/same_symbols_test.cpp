// The files that Windows builds wrote for the request table (write_symbols)
// must be byte-identical to the ones this build writes, and must decode.
// QRSYM_WINDOWS_SYMBOL_DIRS names their directories, separated by ':'.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "support/symbol_images.h"
#include "windows/symbol_requests.h"

namespace {

using qrsym_test::kSymbolRequestCount;
using qrsym_test::kSymbolRequests;
using qrsym_test::SymbolRequest;

// Splits the variable at each colon: "a:b" gives "a" and "b", and a trailing colon adds nothing. A
// leading or doubled colon yields an empty name, which then fails the is_directory check. An unset
// variable gives an empty list.
std::vector<std::string> WindowsDirs() {
    std::vector<std::string> dirs;
    const char* list = std::getenv("QRSYM_WINDOWS_SYMBOL_DIRS");
    std::string rest = list != nullptr ? list : "";
    while (!rest.empty()) {
        const std::size_t colon = rest.find(':');
        dirs.push_back(rest.substr(0, colon));
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return dirs;
}

class SameSymbols : public ::testing::Test {
   protected:
    // GoogleTest calls this once before the suite's first test, so both tests share one set of
    // files and either can run alone.
    static void SetUpTestSuite() {
        // In the test's working directory (the build tree).
        linuxDir_ = "symbols-linux";
        std::filesystem::create_directories(linuxDir_);
        // Static members outlive a suite run; with --gtest_repeat, index i would otherwise still
        // read the first run's result.
        linuxResults_.clear();
        for (std::size_t i = 0; i < kSymbolRequestCount; ++i)
            linuxResults_.push_back(qrsym_test::WriteSymbol(linuxDir_, kSymbolRequests[i]));
    }
    static std::string linuxDir_;
    static std::vector<int> linuxResults_;
};
std::string SameSymbols::linuxDir_;
std::vector<int> SameSymbols::linuxResults_;

TEST_F(SameSymbols, TheLinuxBuildGivesTheExpectedResults) {
    for (std::size_t i = 0; i < kSymbolRequestCount; ++i)
        EXPECT_EQ(linuxResults_[i], kSymbolRequests[i].expected) << kSymbolRequests[i].name;
}

TEST_F(SameSymbols, WindowsFilesAreByteIdenticalAndDecode) {
    const std::vector<std::string> dirs = WindowsDirs();
    ASSERT_FALSE(dirs.empty()) << "QRSYM_WINDOWS_SYMBOL_DIRS names no directory";
    for (const std::string& dir : dirs) {
        ASSERT_TRUE(std::filesystem::is_directory(dir)) << dir << " does not exist";
        for (std::size_t i = 0; i < kSymbolRequestCount; ++i) {
            const SymbolRequest& r = kSymbolRequests[i];
            const std::string windowsFile = qrsym_test::SymbolPath(dir, r);
            // A refused row must leave no file in the Windows directory either, and there is
            // nothing to compare or decode.
            if (r.expected == 0) {
                EXPECT_FALSE(std::filesystem::exists(windowsFile)) << windowsFile;
                continue;
            }
            const std::vector<uint8_t> windowsBytes = qrsym_test::ReadFileBytes(windowsFile);
            // Checked before the comparison because two empty vectors would compare equal. A
            // failed ASSERT ends the whole test, including later rows and directories, while the
            // EXPECTs below let it go on.
            ASSERT_FALSE(windowsBytes.empty()) << windowsFile << " is missing";
            EXPECT_TRUE(windowsBytes ==
                        qrsym_test::ReadFileBytes(qrsym_test::SymbolPath(linuxDir_, r)))
                << r.name << ": " << windowsFile << " differs from the Linux file";

            // Equal bytes only show that the builds agree; decoding also catches a mistake that
            // both of them make.
            const qrsym_test::Decoded d =
                qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(windowsFile), IsMicro(r));
            EXPECT_TRUE(d.ok) << r.name << ": " << windowsFile << " does not decode";
            if (d.ok) {
                EXPECT_EQ(d.bytes, r.data) << r.name;
            }
        }
    }
}

}  // namespace
