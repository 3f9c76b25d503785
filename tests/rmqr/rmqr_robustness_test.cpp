// The rMQR encoder under failing allocations and on many threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "api/allocation.h"
#include "rmqr/rmqr_encode.h"

namespace {

using namespace qrsym;

struct Req {
    std::string data;
    int version;
    int level;
    int mode;
    int eci;
    int fnc1;
};

// Mixed requests, failures among them.
const Req kRequests[] = {
    {"Mix 0123456789 END", 0, RMQR_LEVEL_M, 0, -1, 0},
    {"https://example.com/item/12345678?ref=ABCDEF", 0, RMQR_LEVEL_H, 0, -1, 0},
    {"\x93\x5F\xE4\xAA"
     "abc123",
     0, RMQR_LEVEL_M, 0, -1, 0},
    {"0109501101530003", 12, RMQR_LEVEL_M, 0, -1, 1},
    {"ECI data \xE9", 0, RMQR_LEVEL_M, 0, 26, 0},
    {std::string(361, '7'), 0, RMQR_LEVEL_M, 0, -1, 0},
    {std::string(362, '7'), 0, RMQR_LEVEL_M, 0, -1, 0},
    {"HELLO", 1, RMQR_LEVEL_H, RMQR_ALPHANUMERIC, -1, 0},
    {"toolong for R7x43", 1, RMQR_LEVEL_H, 0, -1, 0},
    {"x", 0, 2, 0, -1, 0},
};

int Encode(const Req& q, RmqrSymbol* s, RmqrFailure* f) {
    RmqrRequest r;
    RmqrRequestInit(&r);
    r.pData = reinterpret_cast<const uint8_t*>(q.data.data());
    r.nLength = static_cast<int32_t>(q.data.size());
    r.nVersion = q.version;
    r.nLevel = q.level;
    r.nMode = q.mode;
    r.nEci = q.eci;
    r.nFnc1 = q.fnc1;
    return RmqrEncode(&r, s, f);
}

bool SameSymbol(const RmqrSymbol& a, const RmqrSymbol& b) {
    const int n = a.matrix.nHeight * a.matrix.nWidth;
    return a.nIndex == b.nIndex && a.nLevel == b.nLevel && a.nSegmentCount == b.nSegmentCount &&
           a.matrix.nHeight == b.matrix.nHeight && a.matrix.nWidth == b.matrix.nWidth &&
           std::memcmp(a.matrix.cell, b.matrix.cell, static_cast<size_t>(n)) == 0;
}

TEST(RmqrRobustness, EveryAllocationCanFailWithoutALeak) {
    for (const Req& q : kRequests) {
        SCOPED_TRACE(q.data.substr(0, 24));
        auto want = std::make_unique<RmqrSymbol>();
        RmqrFailure wantFailure;
        const long before = AllocationCount();
        const int status = Encode(q, want.get(), &wantFailure);
        const long allocations = AllocationCount() - before;
        // The automatic mode's segment search takes memory.
        if (q.mode == 0 && status == RMQR_OK) {
            EXPECT_GE(allocations, 1);
        }
        for (long n = 1; n <= allocations; ++n) {
            const long live = LiveBlockCount();
            auto got = std::make_unique<RmqrSymbol>();
            RmqrFailure f;
            SetAllocationFailureCountdown(n);
            const int failed = Encode(q, got.get(), &f);
            SetAllocationFailureCountdown(0);
            EXPECT_EQ(failed, RMQR_ERR_NO_MEMORY) << "allocation " << n;
            EXPECT_EQ(f.nStatus, RMQR_ERR_NO_MEMORY);
            EXPECT_EQ(LiveBlockCount(), live) << "allocation " << n;
        }
        auto again = std::make_unique<RmqrSymbol>();
        RmqrFailure f;
        ASSERT_EQ(Encode(q, again.get(), &f), status);
        if (status == RMQR_OK) {
            EXPECT_TRUE(SameSymbol(*again, *want));
        }
    }
}

TEST(RmqrRobustness, ThreadsGiveTheSerialResults) {
    constexpr int kCount = sizeof kRequests / sizeof kRequests[0];
    std::vector<std::unique_ptr<RmqrSymbol>> serial;
    int status[kCount];
    for (int k = 0; k < kCount; ++k) {
        serial.push_back(std::make_unique<RmqrSymbol>());
        RmqrFailure f;
        status[k] = Encode(kRequests[k], serial.back().get(), &f);
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            auto s = std::make_unique<RmqrSymbol>();
            for (int round = 0; round < 300; ++round) {
                const int k = (round + t) % kCount;
                RmqrFailure f;
                const int got = Encode(kRequests[k], s.get(), &f);
                if (got != status[k] || (got == RMQR_OK && !SameSymbol(*s, *serial[k])))
                    ++mismatches[t];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
