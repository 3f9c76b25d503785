// A mixed table of qrsym API requests (both kinds, failures among them) and
// the outcome of each, for the tests that run them from many threads.
#ifndef QRSYM_TESTS_SUPPORT_API_REQUESTS_H
#define QRSYM_TESTS_SUPPORT_API_REQUESTS_H

#include <cstdint>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"

namespace qrsym_test {

struct ApiRequest {
    qrsym_options options;
    std::string data;
    bool bmp;  // also make the BMP in memory
};

// What one request gives: the code, the failure details or the symbol's
// modules, version, mask and segments, the BMP bytes when asked for, and the
// number of diagnostic lines it reported.
struct ApiOutcome {
    int code = -1;
    int field = 0, version = 0, mask = -1, segments = 0;
    long long given = 0, capacity = 0, offset = 0;
    std::string message;
    std::vector<uint8_t> modules;
    std::vector<uint8_t> bmp;
    int diagnosticLines = 0;
    bool operator==(const ApiOutcome& o) const {
        return code == o.code && field == o.field && version == o.version && mask == o.mask &&
               segments == o.segments && given == o.given && capacity == o.capacity &&
               offset == o.offset && message == o.message && modules == o.modules && bmp == o.bmp &&
               diagnosticLines == o.diagnosticLines;
    }
};

// About thirty requests of both kinds: every mode, levels, fixed versions,
// ECI, Structured Append, forced masks, and failures of every kind.
std::vector<ApiRequest> MixedApiRequests();

// Runs one request through qrsym_encode_detailed (and the BMP writer).
ApiOutcome RunApiRequest(const ApiRequest& request);

}  // namespace qrsym_test

#endif
