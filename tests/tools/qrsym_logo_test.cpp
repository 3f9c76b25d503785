// The program's level boost, logo area and error correction budget.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cli_support.h"

namespace qrsym_test {
namespace {

TEST(QrsymLogo, LevelIsBoostedUnlessGivenAndReported) {
    ScratchDir dir;
    struct Case {
        std::vector<std::string> args;
        const char* level;
    } const cases[] = {
        {{}, "level Q"},                      // example.com fits version 1 at Q
        {{"-l", "L"}, "level L"},             // an explicit level is exact
        {{"-l", "L", "--boost"}, "level Q"},  // unless boosted
        {{"-l", "H", "--boost"}, "level H"},  // version 2 at H
    };
    for (const Case& c : cases) {
        std::vector<std::string> args = c.args;
        for (const char* a : {"--verbose", "-o", "x.png", "example.com"}) args.push_back(a);
        const RunResult r = RunQrsym(args, dir.path());
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_NE(r.err.find(std::string(", ") + c.level + "\n"), std::string::npos)
            << c.level << ": " << r.err;
        // The mask scores of the symbol chosen alone: 8 lines, then the
        // level.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 9) << r.err;
        const Decoded d = DecodeZxing(ReadPngFile(dir.File("x.png")));
        EXPECT_TRUE(d.ok && d.bytes == "example.com") << c.level;
        EXPECT_EQ("level " + d.ecLevel, c.level);
    }
}

TEST(QrsymLogo, LogoSizeClearsASafeAreaAndTheBudgetSaysSo) {
    ScratchDir dir;
    const std::string data = "https://example.com/logo";
    RunResult r =
        RunQrsym({"--logo-size", "25%", "--budget=json", "-o", "x.png", data}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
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
    EXPECT_NE(r.out.find("block  touched  correctable  allowed  reserve"), std::string::npos);
    // Written to standard output, the symbol keeps it and the budget goes
    // to standard error.
    r = RunQrsym({"--budget", "-t", "ascii", data}, dir.path());
    ASSERT_EQ(r.status, 0) << r.err;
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
        EXPECT_EQ(r.status, c.status) << c.says << ": " << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

}  // namespace
}  // namespace qrsym_test
