// Replays the fuzz targets' seed corpus and every saved finding through the
// same target bodies, so that each input stays checked in every build.
#define QRSYM_FUZZ_CHECK_THROWS 1
#include "fuzz/fuzz_targets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each table row pairs a folder name with a fuzz target body, and the suite turns each row into
// one test. The test hands the body the raw bytes of each file under that name, first from corpus,
// then from regressions. A std::exception from the body becomes a failure that names the input.
struct Target {
    const char* name;
    int (*body)(const uint8_t*, size_t);
};

const Target kTargets[] = {
    {"qr_export", qrsym_fuzz::QrExportOne},   {"micro_export", qrsym_fuzz::MicroExportOne},
    {"tilde", qrsym_fuzz::TildeOne},          {"auto_segment", qrsym_fuzz::AutoSegmentOne},
    {"api_encode", qrsym_fuzz::ApiEncodeOne}, {"rmqr", qrsym_fuzz::RmqrOne},
};

std::vector<uint8_t> ReadAll(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}

// GoogleTest finds this through the argument's namespace; without it a failing parameter would be
// shown as raw bytes.
void PrintTo(const Target& t, std::ostream* os) {
    *os << t.name;
}

class FuzzReplay : public testing::TestWithParam<Target> {};

TEST_P(FuzzReplay, CorpusAndFindingsPassTheChecks) {
    const Target& t = GetParam();
    int replayed = 0;
    for (const char* kind : {"corpus", "regressions"}) {
        fs::path folder = fs::path(QRSYM_FUZZ_DIR) / kind / t.name;
        // Iterating a missing folder would throw, so a target may have just one of the two.
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::directory_iterator(folder)) {
            std::vector<uint8_t> bytes = ReadAll(entry.path());
            testing::internal::CaptureStdout();  // the mask scores of QR Code symbols
            // Catching here lets the remaining inputs run and the capture end; GoogleTest aborts
            // if a second capture starts while one is active.
            try {
                t.body(bytes.data(), bytes.size());
            } catch (const std::exception& e) {
                ADD_FAILURE() << kind << "/" << t.name << "/" << entry.path().filename().string()
                              << ": " << e.what();
            }
            testing::internal::GetCapturedStdout();
            ++replayed;
        }
    }
    // Without this, a wrong path or empty folders would pass with nothing checked.
    EXPECT_GT(replayed, 0) << "no seed for " << t.name;
}

INSTANTIATE_TEST_SUITE_P(Targets, FuzzReplay, testing::ValuesIn(kTargets),
                         [](const testing::TestParamInfo<Target>& info) {
                             // Becomes the test name's suffix, as in .../qr_export, so names may
                             // hold just letters, digits and underscores.
                             return std::string(info.param.name);
                         });

}  // namespace
