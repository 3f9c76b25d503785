// The qrsym API from many threads at once: every result equals the result of
// the same request made alone. The build with ThreadSanitizer runs this too.
//
// QRSYM_THREAD_ITERATIONS sets the passes over the table per thread (10000
// by default).
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "support/api_requests.h"

namespace {

long Iterations() {
    const char* text = std::getenv("QRSYM_THREAD_ITERATIONS");
    const long n = text != nullptr ? std::atol(text) : 0;
    return n > 0 ? n : 10000;
}

TEST(ApiThreads, SixteenThreadsGiveTheSerialResults) {
    const std::vector<qrsym_test::ApiRequest> table = qrsym_test::MixedApiRequests();
    std::vector<qrsym_test::ApiOutcome> serial;
    for (const auto& r : table) serial.push_back(qrsym_test::RunApiRequest(r));
    // The table holds symbols and failures of both kinds.
    int made = 0;
    for (const auto& o : serial) made += o.code == QRSYM_OK;
    ASSERT_GT(made, 10);
    ASSERT_GT(static_cast<int>(serial.size()) - made, 5);

    const long iterations = Iterations();
    constexpr int kThreads = 16;
    std::atomic<long> mismatches{0};
    std::atomic<long> firstBad{-1};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            // Each thread walks the table from its own place, so that
            // different requests meet.
            const size_t n = table.size();
            for (long i = 0; i < iterations; ++i) {
                const size_t k = (static_cast<size_t>(i) + static_cast<size_t>(t) * 7) % n;
                if (!(qrsym_test::RunApiRequest(table[k]) == serial[k])) {
                    ++mismatches;
                    long none = -1;
                    firstBad.compare_exchange_strong(none, static_cast<long>(k));
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(mismatches.load(), 0) << "first request that differed: " << firstBad.load();
}

}  // namespace
