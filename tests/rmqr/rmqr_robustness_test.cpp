// The rMQR encoder, alone and through the qrsym API, under failing
// allocations and on many threads at once.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/allocation.h"
#include "qrsym/qrsym.h"
#include "rmqr/rmqr_encode.h"

namespace {

using namespace qrsym;

// A request in a form both the library and the API tests can use: version 0 and mode 0 are
// automatic, eci -1 is none. In the table, 361 digits just fit the largest symbol and 362 do not.
// The Kanji literal is split because the 'a' of "abc123" would otherwise extend the hex escape
// before it.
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

// The request borrows the bytes of q.data for the length of the call. The caller owns the symbol
// and the failure record and may reuse them for the next call.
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

// Compares only the height * width cells in use, as a reused symbol may hold older cells behind
// them. The sizes are compared before memcmp, so n is valid for both matrices.
bool SameSymbol(const RmqrSymbol& a, const RmqrSymbol& b) {
    const int n = a.matrix.nHeight * a.matrix.nWidth;
    return a.nIndex == b.nIndex && a.nLevel == b.nLevel && a.nSegmentCount == b.nSegmentCount &&
           a.matrix.nHeight == b.matrix.nHeight && a.matrix.nWidth == b.matrix.nWidth &&
           std::memcmp(a.matrix.cell, b.matrix.cell, static_cast<size_t>(n)) == 0;
}

// Counts the allocations of an undisturbed run, then repeats the request once for each and makes
// the first, second and so on fail. This relies on a request allocating in the same sequence each
// time.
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
            // Guards the loop below, which would test nothing if the count were 0.
            EXPECT_GE(allocations, 1);
        }
        for (long n = 1; n <= allocations; ++n) {
            const long live = LiveBlockCount();
            // Created before the countdown starts, so that the allocation that fails is one made
            // inside Encode.
            auto got = std::make_unique<RmqrSymbol>();
            RmqrFailure f;
            SetAllocationFailureCountdown(n);
            const int failed = Encode(q, got.get(), &f);
            // Switched off before the checks, so that nothing after the call can be made to fail.
            SetAllocationFailureCountdown(0);
            // Holds also for requests that fail anyway: running out of memory comes before the
            // verdict they would otherwise reach.
            EXPECT_EQ(failed, RMQR_ERR_NO_MEMORY) << "allocation " << n;
            EXPECT_EQ(f.nStatus, RMQR_ERR_NO_MEMORY);
            EXPECT_EQ(LiveBlockCount(), live) << "allocation " << n;
        }
        // One more undisturbed run shows that the failures left nothing behind that changes a
        // later result.
        auto again = std::make_unique<RmqrSymbol>();
        RmqrFailure f;
        ASSERT_EQ(Encode(q, again.get(), &f), status);
        if (status == RMQR_OK) {
            EXPECT_TRUE(SameSymbol(*again, *want));
        }
    }
}

// The serial results are finished before the first thread starts and are only read from then on,
// so they need no lock.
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
    // Each thread writes only its own counter, and the counters are read after the joins.
    std::vector<int> mismatches(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            // One symbol serves all 300 rounds, so results of different sizes, and failures,
            // follow each other in the same memory.
            auto s = std::make_unique<RmqrSymbol>();
            for (int round = 0; round < 300; ++round) {
                // The start is shifted by t, so the 8 threads begin on different requests; with 10
                // requests, each thread runs each one 30 times.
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

qrsym_options ApiOptions(const Req& q) {
    qrsym_options o;
    qrsym_options_init(&o);
    o.kind = QRSYM_KIND_RMQR;
    // A level that is neither H nor M becomes Q, which rMQR does not have, so the bad request
    // stays bad through the API.
    o.level = q.level == RMQR_LEVEL_H   ? QRSYM_LEVEL_H
              : q.level == RMQR_LEVEL_M ? QRSYM_LEVEL_M
                                        : QRSYM_LEVEL_Q;
    o.version = q.version;
    o.fixed_version = q.version != 0 ? 1 : 0;
    o.mode = q.mode;
    o.eci = q.eci;
    o.fnc1 = q.fnc1;
    return o;
}

// Through the qrsym API: every allocation of a request (the symbol, the
// encoder's records, the segment search) can fail, with nothing leaked.
TEST(RmqrRobustness, EveryAllocationThroughTheApiCanFail) {
    for (const Req& q : kRequests) {
        SCOPED_TRACE(q.data.substr(0, 24));
        const qrsym_options o = ApiOptions(q);
        qrsym_symbol* want = nullptr;
        // Counted with qrsym_encode, while the failures below go through qrsym_encode_detailed; if
        // that made fewer allocations, the last rounds would not fail as expected.
        const long before = AllocationCount();
        const int code = qrsym_encode(&o, q.data.data(), q.data.size(), &want);
        const long allocations = AllocationCount() - before;
        if (code == QRSYM_OK) {
            EXPECT_GE(allocations, 2);  // the symbol and the encoder's record
        }
        for (long n = 1; n <= allocations; ++n) {
            // The wanted symbol is still held, so it is part of this baseline and does not look
            // like a leak.
            const long live = LiveBlockCount();
            qrsym_symbol* got = nullptr;
            qrsym_error_details d;
            d.size = sizeof d;
            SetAllocationFailureCountdown(n);
            const int failed = qrsym_encode_detailed(&o, q.data.data(), q.data.size(), &got, &d);
            SetAllocationFailureCountdown(0);
            EXPECT_EQ(failed, QRSYM_ERR_NO_MEMORY) << "allocation " << n;
            // The failed call must hand out no symbol, so there is none to free here.
            EXPECT_EQ(got, nullptr);
            EXPECT_EQ(LiveBlockCount(), live) << "allocation " << n;
        }
        qrsym_symbol_free(want);
    }
}

// Many threads on the qrsym API at once give the serial results.
TEST(RmqrRobustness, ApiThreadsGiveTheSerialResults) {
    constexpr int kCount = sizeof kRequests / sizeof kRequests[0];
    // A request without a symbol leaves its entry empty, and then only its code counts.
    std::vector<std::vector<uint8_t>> serial(kCount);
    int codes[kCount];
    for (int k = 0; k < kCount; ++k) {
        const qrsym_options o = ApiOptions(kRequests[k]);
        qrsym_symbol* s = nullptr;
        codes[k] = qrsym_encode(&o, kRequests[k].data.data(), kRequests[k].data.size(), &s);
        if (s != nullptr) {
            const uint8_t* m = qrsym_symbol_modules(s);
            // The modules are copied, one byte each, because the symbol is freed at the end of the
            // round.
            serial[k].assign(m, m + qrsym_symbol_width(s) * qrsym_symbol_height(s));
        }
        qrsym_symbol_free(s);
    }
    std::vector<std::thread> threads;
    std::vector<int> mismatches(16, 0);
    for (int t = 0; t < 16; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 200; ++round) {
                // 7 and 10 share no factor, so ten rounds visit all ten requests: thread 0 takes
                // 0, 7, 4, 1, 8, 5, 2, 9, 6, 3.
                const int k = (round * 7 + t) % kCount;
                const qrsym_options o = ApiOptions(kRequests[k]);
                qrsym_symbol* s = nullptr;
                const int code =
                    qrsym_encode(&o, kRequests[k].data.data(), kRequests[k].data.size(), &s);
                // The modules are compared only if the code agrees. A difference is counted here
                // and reported after the threads are joined.
                bool same = code == codes[k];
                if (s != nullptr) {
                    const uint8_t* m = qrsym_symbol_modules(s);
                    same = same &&
                           std::vector<uint8_t>(
                               m, m + qrsym_symbol_width(s) * qrsym_symbol_height(s)) == serial[k];
                }
                qrsym_symbol_free(s);
                if (!same) ++mismatches[t];
            }
        });
    for (std::thread& t : threads) t.join();
    for (int t = 0; t < 16; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

}  // namespace
