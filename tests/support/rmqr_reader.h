// Test helper: reading rMQR symbols with the zxing-wasm reader (node), many
// symbols per process.
#ifndef QRSYM_TESTS_SUPPORT_RMQR_READER_H
#define QRSYM_TESTS_SUPPORT_RMQR_READER_H

#include <string>
#include <vector>

namespace qrsym_test {

struct RmqrRead {
    bool ok = false;
    std::string format;       // "RMQRCode"
    std::string version;      // "R11x27"
    std::string ecLevel;      // "M", "H"
    std::string bytes;        // raw content bytes
    std::string symbologyId;  // "]Q1" ...
    std::string contentType;  // "Text", "GS1", ...
    std::string reason;       // why a symbol was not read
    std::string text;         // the text the reader makes of the content (UTF-8)
};

// One symbol: rows of '0'/'1' (row 0 on top), or an image file.
struct RmqrInput {
    std::vector<std::string> rows;
    std::string path;  // used when rows is empty
};

// Decodes every input in one reader process; one result per input, in order.
// A reader that cannot run fails the calling test (a configuration error,
// never a skip) and gives results that are not ok.
std::vector<RmqrRead> DecodeZxingWasmRmqr(const std::vector<RmqrInput>& inputs);

// The same for symbols of another zxing format ("QRCode", "MicroQRCode").
std::vector<RmqrRead> DecodeZxingWasm(const std::vector<RmqrInput>& inputs,
                                      const std::string& format);

}  // namespace qrsym_test

#endif
