// Allocation failures: for representative requests, the n-th allocation is
// made to fail for every n along the request's path. Each time the request
// must fail cleanly (a null bitmap or 0), release everything it made, leave
// no file behind and no earlier file damaged, and the next request must
// succeed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "api/library_state.h"
#include "base/allocation.h"
#include "microqr/micro_qr.h"
#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "robustness/scratch_dir.h"
#include "support/symbol_images.h"

namespace {

using qrsym_test::ScratchDir;

// One request to run over and over. A request leaves its result in the library's globals or frees
// it itself, so the tests judge it only by the bool from run, the block counts, the held handles
// and the files on disk.
struct Request {
    const char* name;
    // Makes the first test plant an earlier file before each failing run and check it afterwards,
    // and allows a bitmap to stay held after a failure.
    bool writesFile;
    // Runs the request against the path (file requests); true on success.
    std::function<bool(const std::string& path)> run;
};

// Builds a workspace from the defaults and overrides only the five fields that nearly every
// request sets; callers change further fields on the returned copy. The text is copied up to its
// first NUL and cut to fit szData, so data need not outlive the call.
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

// These requests ignore the path, so the second test can run them with an empty one. Each drops
// the returned handle, because the library keeps it in g_hBitmap and the caller's FreeWorkSpace
// deletes it.
std::vector<Request> QrBitmapRequests() {
    return {
        {"QR bitmap, automatic version, HELLO WORLD at Q", false,
         [](const std::string&) {
             WorkSpace ws = Settings("HELLO WORLD", 2, 4, -1, true);
             return QRCodeEncode2Bitmap(&ws) != nullptr;
         }},
        {"QR bitmap, fixed version 10, byte mode", false,
         [](const std::string&) {
             WorkSpace ws = Settings(std::string(200, 'x').c_str(), 0, 1, 10, false);
             return QRCodeEncode2Bitmap(&ws) != nullptr;
         }},
        {"QR bitmap, version search rebuilt for a second group", false,
         [](const std::string&) {
             // At level L, version 9 holds 230 bytes, so 231 bytes need version 10. There the byte
             // mode character count grows from 8 to 16 bits, so lengths worked out for versions 1
             // to 9 no longer apply.
             WorkSpace ws = Settings(std::string(231, 'x').c_str(), 0, 1, -1, true);
             return QRCodeEncode2Bitmap(&ws) != nullptr;
         }},
        {"QR bitmap, Kanji mode, fixed version 3", false,
         [](const std::string&) {
             // Six bytes that make three double-byte Shift JIS characters, the form Kanji mode
             // packs into 13 bits each.
             WorkSpace ws = Settings("\x93\x5F\xE4\xAA\x88\x9F", 3, 3, 3, false);
             return QRCodeEncode2Bitmap(&ws) != nullptr;
         }},
        {"QR bitmap, Structured Append and ECI, version 7 and up", false,
         [](const std::string&) {
             WorkSpace ws = Settings("abc 0123456789 ABCDEFGHIJ", 1, 4, 7, true);
             ws.bStructuredAppend = 1;
             ws.nSaIndex = 2;
             ws.nSaTotal = 3;
             ws.nEci = 26;
             return QRCodeEncode2Bitmap(&ws) != nullptr;
         }},
    };
}

// qrsym API requests: a failed allocation must give QRSYM_ERR_NO_MEMORY and
// nothing else.
int ExpectOutOfMemoryOr(int wanted, int code) {
    if (code != wanted) {
        EXPECT_EQ(code, QRSYM_ERR_NO_MEMORY) << "a failure other than memory";
    }
    return code;
}

// Clears the output pointer before encoding, so callers that free the symbol whatever the outcome
// never pass an uninitialised pointer.
bool ApiEncode(const qrsym_options& o, const std::string& data, qrsym_symbol** out) {
    *out = nullptr;
    return ExpectOutOfMemoryOr(QRSYM_OK, qrsym_encode(&o, data.data(), data.size(), out)) ==
           QRSYM_OK;
}

std::vector<Request> ApiRequests() {
    return {
        {"qrsym_encode, QR Code, ECI automatic", false,
         [](const std::string&) {
             qrsym_options o;
             qrsym_options_init(&o);
             o.eci = QRSYM_ECI_AUTO;
             qrsym_symbol* s;
             // The text is UTF-8 with two characters outside ASCII, followed by a run of digits.
             // The space after the last hex escape also ends it; a digit there would be read as
             // part of the escape.
             const bool ok = ApiEncode(o, "gr\xC3\xBC\xC3\x9F 12345678901234", &s);
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode, Micro QR", false,
         [](const std::string&) {
             qrsym_options o;
             qrsym_options_init(&o);
             o.kind = QRSYM_KIND_MICRO;
             qrsym_symbol* s;
             const bool ok = ApiEncode(o, "MICRO", &s);
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode, rMQR", false,
         [](const std::string&) {
             qrsym_options o;
             qrsym_options_init(&o);
             o.kind = QRSYM_KIND_RMQR;
             o.level = QRSYM_LEVEL_M;
             qrsym_symbol* s;
             const bool ok = ApiEncode(o, "Mix 0123456789 END", &s);
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode, GS1 data", false,
         [](const std::string&) {
             qrsym_options o;
             qrsym_options_init(&o);
             o.gs1 = QRSYM_GS1_PARENTHESES;
             qrsym_symbol* s;
             const bool ok = ApiEncode(o, "(01)09501101020917(10)AB-123(21)X1", &s);
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode_detailed, too long with tilde escapes", false,
         [](const std::string&) {
             qrsym_options o;
             qrsym_options_init(&o);
             o.tilde = 1;
             o.level = QRSYM_LEVEL_H;
             // Too long by design. Version 40-H has 1276 data codewords, or 10208 bits. The ECI
             // header takes 12 bits and the byte mode header 20, which leaves 10176 bits, or 1272
             // bytes, fewer than the 1300 given.
             const std::string data = "~e000026" + std::string(1300, 'a');
             qrsym_error_details d;
             d.size = sizeof d;
             qrsym_symbol* s = nullptr;
             const int code = ExpectOutOfMemoryOr(
                 QRSYM_ERR_TOO_LONG, qrsym_encode_detailed(&o, data.data(), data.size(), &s, &d));
             // Success here means the expected refusal, so running out of memory counts as failure
             // like in the other requests. The code is tested first, so the capacity is read only
             // after a too-long error.
             return code == QRSYM_ERR_TOO_LONG && d.capacity == 1272 && s == nullptr;
         }},
        {"qrsym_write_bmp", true,
         [](const std::string& path) {
             qrsym_options o;
             qrsym_options_init(&o);
             qrsym_symbol* s;
             // Returns without freeing anything, so a symbol left behind by a failed encode would
             // show up in the live block count.
             if (!ApiEncode(o, "qrsym_write_bmp", &s)) return false;
             qrsym_bmp_style style;
             qrsym_bmp_style_init(&style);
             // The file writer reports memory it lacks as a file not written.
             const int code = qrsym_write_bmp(s, &style, path.c_str());
             if (code != QRSYM_OK && code != QRSYM_ERR_NO_MEMORY) {
                 EXPECT_EQ(code, QRSYM_ERR_IO);
             }
             qrsym_symbol_free(s);
             return code == QRSYM_OK;
         }},
    };
}

// Joins the QR bitmap requests, the other workspace requests and the API requests into the list
// for the first test. The second test uses only the first group, since it concerns the bitmap held
// by QR Code exports.
std::vector<Request> Requests() {
    std::vector<Request> requests = QrBitmapRequests();
    std::vector<Request> more = {
        {"QR file, tilde escapes with an ECI escape", true,
         [](const std::string& path) {
             WorkSpace ws = Settings("A~e000026B~d065~~C", 0, 4, -1, true);
             ws.bTilde = 1;
             return QRCodeEncode2File(&ws, path.c_str()) == 1;
         }},
        {"Encode2File", true,
         [](const std::string& path) {
             return Encode2File("Encode2File 12345", 1, 4, 2, path.c_str()) == 1;
         }},
        {"Micro QR bitmap, M2-M", false,
         [](const std::string&) {
             // Five alphanumeric characters fill M2-M exactly: 1 mode bit, 3 count bits and 28
             // data bits make 32. Version -1 leaves the choice to the encoder although
             // bAutoVersion is 0.
             WorkSpace ws = Settings("MICRO", 1, 4, -1, false);
             return MicroQREncode2Bitmap(&ws) != nullptr;
         }},
        {"Micro QR bitmap, M3 Kanji", false,
         [](const std::string&) {
             // M1 and M2 have no Kanji mode, so M3 is the smallest version that can take these two
             // characters.
             WorkSpace ws = Settings("\x93\x5F\xE4\xAA", 0, 3, -1, false);
             return MicroQREncode2Bitmap(&ws) != nullptr;
         }},
        {"Micro QR file, M4 byte data", true,
         [](const std::string& path) {
             // Eight bytes would also fit M3-L, which holds nine; the fixed version is what makes
             // this an M4 symbol.
             WorkSpace ws = Settings("micro qr", 0, 1, 4, false);
             return MicroQREncode2File(&ws, path.c_str()) == 1;
         }},
    };
    requests.insert(requests.end(), more.begin(), more.end());
    std::vector<Request> api = ApiRequests();
    requests.insert(requests.end(), api.begin(), api.end());
    return requests;
}

// Gives each test an empty workspace, a disarmed failure countdown and a scratch directory of its
// own.
class AllocationFailure : public testing::Test {
   protected:
    // Standard output is captured: every QR Code symbol prints its mask scores.
    void SetUp() override {
        // Drops a bitmap still held from earlier work, which would otherwise be counted in the
        // test's baseline.
        FreeWorkSpace();
        testing::internal::CaptureStdout();
    }
    void TearDown() override {
        // Disarmed first, because a fatal assertion can leave a test body while a failure is still
        // armed, and it would then strike later code.
        qrsym::SetAllocationFailureCountdown(0);
        FreeWorkSpace();
        // Ends the capture begun in SetUp and discards the text; GoogleTest allows only one
        // capture of standard output at a time.
        testing::internal::GetCapturedStdout();
    }
    ScratchDir dir_;
};

// Two clean runs come first, the second to count allocations; then each n gets a failing run and a
// clean one. A request with 5 allocations is thus run 2 + 2 * 5 = 12 times.
TEST_F(AllocationFailure, EveryAllocationOfARequestCanFail) {
    const std::string path = dir_.File("out.bmp");
    for (const Request& r : Requests()) {
        SCOPED_TRACE(r.name);
        // The first run may grow process-wide tables (the GDI handle table)
        // that later runs reuse; the counts are taken from the second.
        ASSERT_TRUE(r.run(path)) << r.name;
        FreeWorkSpace();
        // Taken with nothing held, so this is the level the block count must return to after each
        // later run and its FreeWorkSpace.
        const long live = qrsym::LiveBlockCount();
        const long before = qrsym::AllocationCount();
        ASSERT_TRUE(r.run(path)) << r.name;
        // The counter is a running total, so the difference is what this one run allocated. It is
        // read before FreeWorkSpace so that it covers the request alone.
        const long steps = qrsym::AllocationCount() - before;
        FreeWorkSpace();
        ASSERT_EQ(qrsym::LiveBlockCount(), live) << r.name << ": a successful run leaks";
        // With no allocations counted, the loop below would not run at all and the request would
        // pass untested.
        ASSERT_GT(steps, 0) << r.name;

        // The upper bound is exact: with n at steps + 1 the failure would not be reached and the
        // request would succeed.
        for (long n = 1; n <= steps; ++n) {
            // Planted anew for every n, because the clean run that ends each round replaces the
            // file with a real bitmap.
            if (r.writesFile) ScratchDir::WriteText(path, "earlier file");
            qrsym::SetAllocationFailureCountdown(n);
            const bool ok = r.run(path);
            // Disarmed before any check, so that a countdown the request did not use up cannot
            // fail something later.
            qrsym::SetAllocationFailureCountdown(0);
            EXPECT_FALSE(ok) << r.name << ": allocation " << n << " of " << steps
                             << " failed, yet the request succeeded";
            // A file export whose writing fails keeps the bitmap it drew held;
            // nothing else may be held after a failure.
            if (r.writesFile && qrsym::g_hBitmap != nullptr) {
                BITMAP info{};
                // GetObjectW returns 0 for a handle that is not a live object, so this tells a
                // held bitmap from a dangling handle.
                EXPECT_NE(GetObjectW(qrsym::g_hBitmap, sizeof(info), &info), 0)
                    << r.name << ", allocation " << n << ": the held handle is no bitmap";
            } else {
                EXPECT_EQ(qrsym::g_hBitmap, nullptr) << r.name << ", allocation " << n;
            }
            EXPECT_EQ(qrsym::g_hMemDC, nullptr) << r.name << ", allocation " << n;
            if (r.writesFile) {
                EXPECT_EQ(ScratchDir::ReadText(path), "earlier file")
                    << r.name << ", allocation " << n;
                // The listing must show the planted file and no other, so a partly written or
                // temporary file left behind is noticed too.
                EXPECT_EQ(dir_.Listing(), std::vector<std::string>{"out.bmp"})
                    << r.name << ", allocation " << n;
            }
            // Must come before the count, since a bitmap that a failed export may keep held would
            // look like a leak.
            FreeWorkSpace();
            EXPECT_EQ(qrsym::LiveBlockCount(), live)
                << r.name << ": blocks leaked when allocation " << n << " failed";
            // Shows that the failure left no broken state behind. What this run holds is freed at
            // once, so the next n starts from the same baseline.
            EXPECT_TRUE(r.run(path)) << r.name << ": the request after failing allocation " << n;
            FreeWorkSpace();
        }
    }
}

// A QR Code export that fails for want of memory never deletes the bitmap
// held before and never loses track of it: a failure in the encoder leaves it
// held (FreeWorkSpace deletes it), a failure in drawing hands it to the host
// and holds nothing.
TEST_F(AllocationFailure, AFailedQrExportLeavesTheEarlierBitmapAccountedFor) {
    WorkSpace earlier = Settings("EARLIER", 0, 4, -1, true);
    for (const Request& r : QrBitmapRequests()) {
        SCOPED_TRACE(r.name);
        ASSERT_TRUE(r.run(""));
        FreeWorkSpace();
        const long live = qrsym::LiveBlockCount();
        const long before = qrsym::AllocationCount();
        ASSERT_TRUE(r.run(""));
        const long steps = qrsym::AllocationCount() - before;
        FreeWorkSpace();
        for (long n = 1; n <= steps; ++n) {
            // Made before the countdown is armed, so its own allocations do not use up any of the
            // n.
            HBITMAP held = QRCodeEncode2Bitmap(&earlier);
            ASSERT_NE(held, nullptr);
            qrsym::SetAllocationFailureCountdown(n);
            const bool ok = r.run("");
            qrsym::SetAllocationFailureCountdown(0);
            EXPECT_FALSE(ok) << r.name << ", allocation " << n;
            BITMAP info{};
            // The earlier bitmap must still be alive in both outcomes; only who has to delete it
            // differs.
            EXPECT_NE(GetObjectW(held, sizeof(info), &info), 0)
                << r.name << ", allocation " << n << ": the earlier bitmap was deleted";
            // Still held means the library owns it, so FreeWorkSpace must delete it, and
            // GetObjectW returning 0 confirms that.
            if (qrsym::g_hBitmap == held) {
                FreeWorkSpace();
                EXPECT_EQ(GetObjectW(held, sizeof(info), &info), 0)
                    << r.name << ", allocation " << n << ": FreeWorkSpace did not delete it";
            } else {
                EXPECT_EQ(qrsym::g_hBitmap, nullptr) << r.name << ", allocation " << n;
                DeleteObject(held);  // the drawing failed: the host's
            }
            // The earlier bitmap was created after the baseline was taken, so the counts match
            // only if the branch taken really released it.
            EXPECT_EQ(qrsym::LiveBlockCount(), live) << r.name << ", allocation " << n;
        }
    }
}

// The Micro QR encoder takes no heap block at all (its tables are
// constants), so no allocation failure can reach it: with a failure armed it
// still succeeds, and the failure stays armed for the next allocation.
TEST_F(AllocationFailure, MicroQrEncoderNeedsNoHeap) {
    const char* data = "12345";
    qrsym::MicroQrRequest request;
    std::memset(&request, 0, sizeof(request));
    request.nLevel = 1;
    request.nModeReq = 5;
    request.nVersion = -1;
    const long before = qrsym::AllocationCount();
    // With a countdown of 1 the very next allocation fails, so even a single one inside the
    // encoder would use it up.
    qrsym::SetAllocationFailureCountdown(1);
    ASSERT_EQ(qrsym::MicroQREncodeSymbol(&request, data), qrsym::MICRO_OK);
    // Checked before the probe on the next line, which is itself a call to the allocator.
    EXPECT_EQ(qrsym::AllocationCount(), before);
    EXPECT_EQ(qrsym::AllocateBlock(1), nullptr) << "the armed failure was not consumed";
    qrsym::SetAllocationFailureCountdown(0);
    // Reading the symbol back with an independent decoder shows that the encoder produced a
    // correct symbol while the failure was armed, not just a success code.
    qrsym_test::Decoded d =
        qrsym_test::DecodeZxing(qrsym_test::MicroRowsToImage(request), /*micro=*/true);
    EXPECT_TRUE(d.ok);
    EXPECT_EQ(d.bytes, data);
}

}  // namespace
