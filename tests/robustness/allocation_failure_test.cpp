// Allocation failures: for representative requests, the n-th allocation is
// made to fail for every n along the request's path. Each time the request
// must fail cleanly (null, 0 or the Micro QR out-of-memory code), release
// everything it made, leave no file behind and no earlier file damaged, and
// the next request must succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/allocation.h"
#include "api/library_state.h"
#include "microqr/micro_qr.h"
#include "qrsym/workspace.h"
#include "robustness/scratch_dir.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::ScratchDir;

struct Request {
    const char* name;
    bool writesFile;
    // Runs the request against the path (file requests); true on success.
    std::function<bool(const std::string& path)> run;
};

WorkSpace Settings(const char* data, int level, int mode, int version, bool autoVersion) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    std::snprintf(ws.szData, sizeof(ws.szData), "%s", data);
    ws.nEcLevel = level;
    ws.nMode = mode;
    ws.nVersion = version;
    ws.bAutoVersion = autoVersion ? 1 : 0;
    return ws;
}

std::vector<Request> Requests() {
    return {
        {"Micro QR bitmap, M2-M", false,
         [](const std::string&) {
             WorkSpace ws = Settings("MICRO", 1, 4, -1, false);
             return MicroQREncode2Bitmap(&ws) != nullptr;
         }},
        {"Micro QR bitmap, M3 Kanji", false,
         [](const std::string&) {
             WorkSpace ws = Settings("\x93\x5F\xE4\xAA", 0, 3, -1, false);
             return MicroQREncode2Bitmap(&ws) != nullptr;
         }},
        {"Micro QR file, M4 byte data", true,
         [](const std::string& path) {
             WorkSpace ws = Settings("micro qr", 0, 1, 4, false);
             return MicroQREncode2File(&ws, path.c_str()) == 1;
         }},
    };
}

class AllocationFailure : public testing::Test {
   protected:
    void SetUp() override { FreeWorkSpace(); }
    void TearDown() override {
        qrsym::SetAllocationFailureCountdown(0);
        FreeWorkSpace();
    }
    ScratchDir dir_;
};

TEST_F(AllocationFailure, EveryAllocationOfARequestCanFail) {
    const std::string path = dir_.File("out.bmp");
    for (const Request& r : Requests()) {
        SCOPED_TRACE(r.name);
        // The first run may grow process-wide tables (the GDI handle table)
        // that later runs reuse; the counts are taken from the second.
        ASSERT_TRUE(r.run(path)) << r.name;
        FreeWorkSpace();
        const long live = qrsym::LiveBlockCount();
        const long before = qrsym::AllocationCount();
        ASSERT_TRUE(r.run(path)) << r.name;
        const long steps = qrsym::AllocationCount() - before;
        FreeWorkSpace();
        ASSERT_EQ(qrsym::LiveBlockCount(), live) << r.name << ": a successful run leaks";
        ASSERT_GT(steps, 0) << r.name;

        for (long n = 1; n <= steps; ++n) {
            if (r.writesFile) ScratchDir::WriteText(path, "earlier file");
            qrsym::SetAllocationFailureCountdown(n);
            const bool ok = r.run(path);
            qrsym::SetAllocationFailureCountdown(0);
            EXPECT_FALSE(ok) << r.name << ": allocation " << n << " of " << steps
                             << " failed, yet the request succeeded";
            // A file export whose writing fails keeps the bitmap it drew held;
            // nothing else may be held after a failure.
            if (r.writesFile && qrsym::g_hBitmap != nullptr) {
                BITMAP info{};
                EXPECT_NE(GetObjectW(qrsym::g_hBitmap, sizeof(info), &info), 0)
                    << r.name << ", allocation " << n << ": the held handle is no bitmap";
            } else {
                EXPECT_EQ(qrsym::g_hBitmap, nullptr) << r.name << ", allocation " << n;
            }
            EXPECT_EQ(qrsym::g_hMemDC, nullptr) << r.name << ", allocation " << n;
            if (r.writesFile) {
                EXPECT_EQ(ScratchDir::ReadText(path), "earlier file")
                    << r.name << ", allocation " << n;
                EXPECT_EQ(dir_.Listing(), std::vector<std::string>{"out.bmp"})
                    << r.name << ", allocation " << n;
            }
            FreeWorkSpace();
            EXPECT_EQ(qrsym::LiveBlockCount(), live)
                << r.name << ": blocks leaked when allocation " << n << " failed";
            EXPECT_TRUE(r.run(path)) << r.name << ": the request after failing allocation " << n;
            FreeWorkSpace();
        }
    }
}

// Inside the Micro QR encoder a failed allocation is code 9 with its text,
// and the coder holds nothing afterwards.
TEST_F(AllocationFailure, MicroQrEncoderReportsOutOfMemory) {
    const char* data = "12345";
    qrsym::MicroQrRequest request;
    std::memset(&request, 0, sizeof(request));
    request.nLevel = 1;
    request.nModeReq = 5;
    request.nVersion = -1;
    const long before = qrsym::AllocationCount();
    ASSERT_EQ(qrsym::MicroQREncodeSymbol(&request, data), qrsym::MICRO_OK);
    const long steps = qrsym::AllocationCount() - before;
    ASSERT_GT(steps, 0);
    const long live = qrsym::LiveBlockCount();
    for (long n = 1; n <= steps; ++n) {
        std::memset(&request, 0, sizeof(request));
        request.nLevel = 1;
        request.nModeReq = 5;
        request.nVersion = -1;
        qrsym::SetAllocationFailureCountdown(n);
        const int code = qrsym::MicroQREncodeSymbol(&request, data);
        qrsym::SetAllocationFailureCountdown(0);
        EXPECT_EQ(code, qrsym::MICRO_OUT_OF_MEMORY) << "allocation " << n;
        EXPECT_STREQ(request.szError, "Not enough memory") << "allocation " << n;
        EXPECT_EQ(qrsym::LiveBlockCount(), live) << "allocation " << n;
    }
    std::memset(&request, 0, sizeof(request));
    request.nLevel = 1;
    request.nModeReq = 5;
    request.nVersion = -1;
    EXPECT_EQ(qrsym::MicroQREncodeSymbol(&request, data), qrsym::MICRO_OK);
    qrsym_test::Decoded d =
        qrsym_test::DecodeZxing(qrsym_test::MicroRowsToImage(request), /*micro=*/true);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, data);
}

}  // namespace
