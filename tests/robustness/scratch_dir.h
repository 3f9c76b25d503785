// A private temporary folder for the tests that write files.
#ifndef QRSYM_TESTS_ROBUSTNESS_SCRATCH_DIR_H
#define QRSYM_TESTS_ROBUSTNESS_SCRATCH_DIR_H

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace qrsym_test {

// Creates a uniquely named folder when constructed and removes it with its contents when
// destroyed, so the files live as long as the object. File only builds a path and creates nothing,
// while the static helpers accept paths outside the folder too.
class ScratchDir {
   public:
    ScratchDir() {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/qrsym-robust-XXXXXX";
        // mkdtemp overwrites the six X characters in place, so pattern holds the real folder name
        // afterwards.
        if (mkdtemp(pattern.data()) == nullptr) ADD_FAILURE() << "cannot make a scratch folder";
        path_ = pattern;
    }
    ~ScratchDir() {
        // With an error code, a failed removal does not throw out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    // A copy would delete the folder while the other object still uses it.
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

    // The names in the folder, sorted: shows a temporary file left behind.
    std::vector<std::string> Listing() const { return Listing(path_); }
    static std::vector<std::string> Listing(const std::string& folder) {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        // Directory order is unspecified; sorting lets callers compare against a fixed list.
        std::sort(names.begin(), names.end());
        return names;
    }

    static void WriteText(const std::string& path, const std::string& text) {
        // The temporary stream closes at the end of the statement, so the text is written before
        // returning.
        std::ofstream(path, std::ios::binary) << text;
    }
    static std::string ReadText(const std::string& path) {
        // A file that cannot be opened reads as an empty string.
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

   private:
    std::string path_;
};

}  // namespace qrsym_test

#endif
