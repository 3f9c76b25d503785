// A fixed table of encode requests that the Windows and the Linux builds both
// write to BMP files through the exports; the files must be byte-identical.
#ifndef QRSYM_TESTS_WINDOWS_SYMBOL_REQUESTS_H
#define QRSYM_TESTS_WINDOWS_SYMBOL_REQUESTS_H

#include <cstddef>
#include <string>

#include "qrsym/workspace.h"

namespace qrsym_test {

enum class SymbolExport { kQRCodeEncode2File, kMicroQREncode2File, kEncode2File };

struct SymbolRequest {
    const char* name;  // file name without ".bmp"; unique
    SymbolExport call;
    const char* data;  // zero-terminated
    int ecLevel;       // nEcLevel, or Encode2File's ecLevel
    int mode;          // nMode
    int version;       // nVersion
    bool autoVersion;  // bAutoVersion
    int eci;           // nEci (-1: none)
    int margin;        // nMargin, or Encode2File's margin (any int)
    int moduleSize;    // nModuleSize, or Encode2File's moduleSize
    COLORREF background;
    COLORREF foreground;
    int expected;  // the export's result: 1 written, 0 refused
};

extern const SymbolRequest kSymbolRequests[];
extern const std::size_t kSymbolRequestCount;

// True for the rows that make a Micro QR symbol.
inline bool IsMicro(const SymbolRequest& r) {
    return r.call == SymbolExport::kMicroQREncode2File;
}

// The file of one row inside directory dir.
std::string SymbolPath(const std::string& dir, const SymbolRequest& r);

// Writes one row's file through its export and returns the export's result.
// An existing file of that name is removed first.
int WriteSymbol(const std::string& dir, const SymbolRequest& r);

}  // namespace qrsym_test

#endif
