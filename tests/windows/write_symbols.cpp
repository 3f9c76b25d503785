// Writes the BMP files of the fixed request table into a directory:
//   write_symbols DIRECTORY
// Exit code 0 when every export returned the result the table expects.
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "windows/symbol_requests.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: write_symbols DIRECTORY\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(argv[1], error);
    if (error) {
        std::fprintf(stderr, "cannot create %s: %s\n", argv[1], error.message().c_str());
        return 2;
    }
    int mismatches = 0;
    for (std::size_t i = 0; i < qrsym_test::kSymbolRequestCount; ++i) {
        const qrsym_test::SymbolRequest& r = qrsym_test::kSymbolRequests[i];
        const int result = qrsym_test::WriteSymbol(argv[1], r);
        if (result != r.expected) {
            std::fprintf(stderr, "%s: result %d, expected %d\n", r.name, result, r.expected);
            ++mismatches;
        }
    }
    std::printf("\nwrote the %u requests into %s, %d unexpected results\n",
                static_cast<unsigned>(qrsym_test::kSymbolRequestCount), argv[1], mismatches);
    return mismatches == 0 ? 0 : 1;
}
