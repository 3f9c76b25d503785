/*
 * Reads many symbols with a single run of a node script. The inputs go into a temporary text file,
 * one line each, and the script's standard output comes back through a pipe as tab-separated
 * lines, matched to the inputs by their order alone. A failed start, a non-zero exit status or too
 * few answers fail the running test, and results that were not filled stay not ok.
 */
#include "support/rmqr_reader.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "support/symbol_images.h"

namespace qrsym_test {

#ifdef _WIN32
std::vector<RmqrRead> DecodeZxingWasm(const std::vector<RmqrInput>& inputs, const std::string&) {
    ADD_FAILURE() << "the zxing-wasm reader runs on the Linux host only";
    return std::vector<RmqrRead>(inputs.size());
}
#else
namespace {

// Two digits make one byte, so "4a4b" gives "JK"; an odd last digit is dropped.
std::string HexToBytes(const std::string& hex) {
    std::string bytes;
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes += static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16));
    return bytes;
}

// An empty last field is not returned, since getline finds nothing more after a final tab: a line
// ending in a tab after its seventh field gives seven fields, not eight.
std::vector<std::string> SplitTabs(const std::string& line) {
    std::vector<std::string> fields;
    std::stringstream in(line);
    std::string field;
    while (std::getline(in, field, '\t')) fields.push_back(field);
    return fields;
}

}  // namespace

std::vector<RmqrRead> DecodeZxingWasm(const std::vector<RmqrInput>& inputs,
                                      const std::string& format) {
    std::vector<RmqrRead> results(inputs.size());
    const std::string list = TestTempPath("-rmqr-read.txt");
    {
        // The inner block closes the stream, so the list is complete on disk before the reader
        // starts.
        std::ofstream out(list);
        for (const RmqrInput& in : inputs) {
            if (in.rows.empty()) {
                out << "F " << in.path << "\n";
                continue;
            }
            // Eleven rows of 27 cells give "M 11 27 " and 297 digits. The width is taken from row
            // 0, so all rows must be equally long.
            out << "M " << in.rows.size() << ' ' << in.rows[0].size() << ' ';
            for (const std::string& row : in.rows) out << row;
            out << "\n";
        }
    }
    const std::string command = std::string("'") + QRSYM_NODE + "' '" + QRSYM_RMQR_READER_SCRIPT +
                                "' '" + QRSYM_ZXING_WASM_DIR + "' '" + list + "' '" + format + "'";
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) {
        ADD_FAILURE() << "cannot start the zxing-wasm reader: " << command;
        return results;
    }
    std::string output;
    char buffer[4096];
    size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
    const int status = pclose(pipe);
    std::remove(list.c_str());
    if (status != 0) {
        ADD_FAILURE() << "the zxing-wasm reader failed (status " << status << "): " << command;
        return results;
    }
    std::stringstream lines(output);
    std::string line;
    size_t k = 0;
    for (; k < results.size() && std::getline(lines, line); ++k) {
        const std::vector<std::string> f = SplitTabs(line);
        RmqrRead& r = results[k];
        if (f.size() >= 7 && f[0] == "ok") {
            r.ok = true;
            r.format = f[1];
            r.version = f[2];
            r.ecLevel = f[3];
            r.bytes = HexToBytes(f[4]);
            r.symbologyId = f[5];
            r.contentType = f[6];
            // The text is optional because SplitTabs drops it when it is empty.
            if (f.size() > 7) r.text = HexToBytes(f[7]);
        } else {
            r.reason = f.size() > 1 ? f[1] : line;
        }
    }
    if (k != results.size())
        ADD_FAILURE() << "the zxing-wasm reader answered " << k << " of " << results.size()
                      << " symbols";
    return results;
}
#endif  // _WIN32

std::vector<RmqrRead> DecodeZxingWasmRmqr(const std::vector<RmqrInput>& inputs) {
    return DecodeZxingWasm(inputs, "rMQRCode");
}

}  // namespace qrsym_test
