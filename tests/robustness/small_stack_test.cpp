// Every export works on a thread with a 64 KiB stack, as handheld hosts run
// them: the large records of an encode live on the heap. Checked in builds
// without sanitizers, whose instrumentation needs stack of its own.
#include <gtest/gtest.h>
#include <pthread.h>

#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define QRSYM_STACK_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test sits in an #if of its own because a preprocessor without __has_feature could
// not parse the call, even behind a defined() check on the same line.
#define QRSYM_STACK_SANITIZED 1
#endif
#endif

namespace {

constexpr size_t kStackBytes = 64 * 1024;

// Runs work on a new thread whose stack is kStackBytes (with the system's
// guard page below it, so an overflow is a crash, not a quiet corruption).
bool RunOnSmallStack(const std::function<bool()>& work) {
    // The attributes only have to live until pthread_create returns, so they are destroyed before
    // the result is looked at and both paths release them.
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    EXPECT_EQ(pthread_attr_setstacksize(&attr, kStackBytes), 0);
    // The job lives in this frame and holds only a pointer to work. That is sound because the
    // function does not return before the thread has been joined.
    struct Job {
        const std::function<bool()>* work;
        bool result;
    } job{&work, false};
    pthread_t thread;
    // The thread function captures nothing, which lets it convert to the plain function pointer
    // pthread_create takes; everything it needs comes through the job pointer.
    const int made = pthread_create(
        &thread, &attr,
        [](void* p) -> void* {
            Job* j = static_cast<Job*>(p);
            j->result = (*j->work)();
            return nullptr;
        },
        &job);
    pthread_attr_destroy(&attr);
    // Without a thread there is nothing to join, and the case counts as failed.
    if (made != 0) return false;
    // The join also orders the memory accesses: the result written by the thread is visible here
    // without a lock.
    pthread_join(thread, nullptr);
    return job.result;
}

// Builds a request whose data must fit szData, since the copy takes its length from data alone. At
// module size 2 a version 40 symbol of 177 modules is 354 pixels a side before its margin.
WorkSpace LargeRequest(const std::string& data, bool micro) {
    WorkSpace ws;
    InitWorkSpace(&ws);
    ws.bAutoVersion = 1;
    ws.nModuleSize = micro ? 8 : 2;
    ws.nMode = micro ? 4 : 1;
    std::memcpy(ws.szData, data.data(), data.size());
    return ws;
}

TEST(SmallStack, EveryExportRunsOnA64KiBStack) {
#ifdef QRSYM_STACK_SANITIZED
    // The skip returns from the test at once, so the rest is still compiled in sanitizer builds
    // but does not run.
    GTEST_SKIP() << "sanitizer builds need more stack";
#endif
    const std::string path = qrsym_test::TestTempPath(".bmp");
    // At level L version 39 holds 2809 bytes and version 40 holds 2953, so 2900 bytes leave
    // version 40 as the only fit. No higher level could hold them.
    const std::string big(2900, 'x');  // version 40
    const WorkSpace qr = LargeRequest(big, false);
    const WorkSpace micro = LargeRequest("1234567890", true);
    struct Case {
        const char* name;
        std::function<bool()> call;
    } cases[] = {
        {"InitWorkSpace",
         [] {
             WorkSpace ws;
             InitWorkSpace(&ws);
             return ws.nMode == 4;
         }},
        {"QRCodeEncode2Bitmap", [&] { return QRCodeEncode2Bitmap(&qr) != nullptr; }},
        {"QRCodeEncode2File", [&] { return QRCodeEncode2File(&qr, path.c_str()) == 1; }},
        {"MicroQREncode2Bitmap", [&] { return MicroQREncode2Bitmap(&micro) != nullptr; }},
        {"MicroQREncode2File", [&] { return MicroQREncode2File(&micro, path.c_str()) == 1; }},
        {"Encode2File", [&] { return Encode2File(big.c_str(), 0, 10, 2, path.c_str()) == 1; }},
        {"FreeWorkSpace", [] { return FreeWorkSpace() == 0; }},
        {"qrsym_encode and qrsym_write_bmp",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             qrsym_symbol* s = nullptr;
             if (qrsym_encode(&o, big.data(), big.size(), &s) != QRSYM_OK) return false;
             qrsym_bmp_style style;
             qrsym_bmp_style_init(&style);
             // The version check proves that the case really ran the largest symbol; a smaller one
             // would use less memory and show less.
             const bool ok = qrsym_symbol_version(s) == 40 &&
                             qrsym_write_bmp(s, &style, path.c_str()) == QRSYM_OK;
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_draw_file and qrsym_draw in every format, rectangles, pixel rows",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             qrsym_symbol* s = nullptr;
             if (qrsym_encode(&o, big.data(), big.size(), &s) != QRSYM_OK) return false;
             qrsym_style style;
             qrsym_style_init(&style);
             bool ok = true;
             // After a first failure ok stays false and the remaining formats are passed over.
             // Formats that are not built in are skipped without counting as failures.
             for (int format = 0; format < QRSYM_FORMAT_COUNT; ++format) {
                 qrsym_format_info info;
                 info.size = sizeof info;
                 size_t size = 0;
                 // The size field is set before this call, and info.built is read only if the call
                 // succeeded.
                 ok = ok && qrsym_format_get(format, &info) == QRSYM_OK;
                 if (!ok || !info.built) continue;
                 ok = qrsym_draw_file(s, &style, format, path.c_str(), nullptr) == QRSYM_OK &&
                      qrsym_draw(s, &style, format, nullptr, 0, &size, nullptr) == QRSYM_OK;
             }
             size_t count = 0;
             // This buffer of 1 MiB is sixteen times the whole stack, so it has to be on the heap,
             // where the vector puts it.
             std::vector<uint8_t> pixels(1 << 20);
             ok = ok && qrsym_symbol_rectangles(s, nullptr, 0, &count) == QRSYM_OK &&
                  qrsym_draw_pixels(s, &style, QRSYM_PIXELS_BITS, pixels.data(), pixels.size(),
                                    &count, nullptr) == QRSYM_OK;
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode_detailed, too long",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             // Version 40 at level L takes up to 7089 digits, so 7000 characters are too long only
             // because x needs byte mode, where the limit is the 2953 checked below.
             const std::string tooLong(7000, 'x');
             qrsym_error_details d;
             d.size = sizeof d;
             qrsym_symbol* s = nullptr;
             return qrsym_encode_detailed(&o, tooLong.data(), tooLong.size(), &s, &d) ==
                        QRSYM_ERR_TOO_LONG &&
                    d.capacity == 2953;
         }},
        {"qrsym_encode, Micro QR",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             o.kind = QRSYM_KIND_MICRO;
             qrsym_symbol* s = nullptr;
             const int code = qrsym_encode(&o, "12345", 5, &s);
             qrsym_symbol_free(s);
             return code == QRSYM_OK;
         }},
        {"qrsym_encode, rMQR, mixed data at the largest size",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             o.kind = QRSYM_KIND_RMQR;
             o.level = QRSYM_LEVEL_M;
             // These are 100 + 60 + 7 = 167 characters. As bytes alone they would exceed the 150
             // that the largest rMQR symbol holds at level M, so the encoder has to switch modes
             // to fit them.
             const std::string mixed = std::string(100, '7') + std::string(60, 'a') + "ABC-123";
             qrsym_symbol* s = nullptr;
             const int code = qrsym_encode(&o, mixed.data(), mixed.size(), &s);
             const bool ok = code == QRSYM_OK && qrsym_symbol_width(s) == 139;
             qrsym_symbol_free(s);
             return ok;
         }},
        {"qrsym_encode_detailed, rMQR, too long (the longest prefix searched)",
         [&] {
             qrsym_options o;
             qrsym_options_init(&o);
             o.kind = QRSYM_KIND_RMQR;
             o.level = QRSYM_LEVEL_H;
             const std::string tooLong(300, 'x');
             qrsym_error_details d;
             d.size = sizeof d;
             qrsym_symbol* s = nullptr;
             // The 74 expected below is the byte capacity of the largest rMQR symbol at level H,
             // far under the 300 given.
             return qrsym_encode_detailed(&o, tooLong.data(), tooLong.size(), &s, &d) ==
                        QRSYM_ERR_TOO_LONG &&
                    d.capacity == 74;
         }},
    };
    // One capture spans all the cases, as the worker threads share the process's standard output;
    // the text is dropped at the end.
    testing::internal::CaptureStdout();
    for (const Case& c : cases) {
        // A false result means that the case failed or its thread could not be made. A stack
        // overflow ends the whole process instead, so no case name is printed for it.
        EXPECT_TRUE(RunOnSmallStack(c.call)) << c.name;
        FreeWorkSpace();  // each bitmap stays held, none becomes the test's
    }
    testing::internal::GetCapturedStdout();
    FreeWorkSpace();
    std::remove(path.c_str());
}

}  // namespace
