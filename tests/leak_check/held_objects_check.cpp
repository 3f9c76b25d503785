// Linked into every test program: after each test, whatever the library
// still holds is released (FreeWorkSpace), and then no context or bitmap of
// the GDI layer may be left alive. A bitmap handed to the host (the one a
// QR Code export leaves behind) or a context a test forgot lives on in the
// layer's handle table, where LeakSanitizer cannot tell it from a live one;
// this check can. A test that leaves one makes its test program fail.
#ifndef _WIN32

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "qrsym/workspace.h"
#include "render/gdi_fill.h"

namespace {

class HeldObjectsCheck : public testing::EmptyTestEventListener {
   public:
    void OnTestStart(const testing::TestInfo&) override { before_ = qrsym::GdiLiveObjectCount(); }

    void OnTestEnd(const testing::TestInfo& test) override {
        FreeWorkSpace();
        const long left = qrsym::GdiLiveObjectCount() - before_;
        if (left <= 0) return;
        std::fprintf(stderr,
                     "%s.%s leaves %ld GDI object(s) alive: delete the bitmaps the library "
                     "hands over and the contexts the test makes\n",
                     test.test_suite_name(), test.name(), left);
        failed_ = true;
    }

    void OnTestProgramEnd(const testing::UnitTest&) override {
        if (!failed_) return;
        std::fflush(nullptr);
        std::_Exit(1);
    }

   private:
    long before_ = 0;
    bool failed_ = false;
};

const bool registered = [] {
    testing::UnitTest::GetInstance()->listeners().Append(new HeldObjectsCheck);
    return true;
}();

}  // namespace

#endif
