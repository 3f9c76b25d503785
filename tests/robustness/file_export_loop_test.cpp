// A host that writes one file after another: the file exports keep no
// bitmap, so the GDI object count stays where it was however many files are
// written (70,000 here, more than the 65,535 handles of the GDI layer).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "api/library_state.h"
#include "qrsym/workspace.h"
#include "render/gdi_fill.h"
#include "robustness/quiet_stdout.h"
#include "robustness/scratch_dir.h"
#include "support/symbol_images.h"

namespace {

constexpr long kFiles = 70000;

TEST(FileExportLoop, SeventyThousandFilesKeepTheGdiObjectCountFlat) {
    qrsym_test::ScratchDir dir;
    const std::string path = dir.File("symbol.bmp");
    WorkSpace qr;
    InitWorkSpace(&qr);
    std::strcpy(qr.szData, "HOST LOOP");
    qr.bAutoVersion = 1;
    qr.nMargin = 2;
    qr.nModuleSize = 1;
    WorkSpace micro = qr;
    std::strcpy(micro.szData, "12345");

    // The QR Code exports print their mask scores: 35,000 lines go to
    // /dev/null, and the first fault found is reported once they are done.
    std::string fault;
    auto quiet = std::make_unique<qrsym_test::QuietStdout>();
    ASSERT_TRUE(quiet->Ok());

    // Most files go to /dev/null, which costs no disk work; one in 1000 (and
    // the last) replaces a file in the scratch folder.
    const long objects = qrsym::GdiLiveObjectCount();
    for (long i = 0; i < kFiles && fault.empty(); ++i) {
        const bool isMicro = i % 2 == 1;
        const char* to = i % 1000 == 0 || i + 1 == kFiles ? path.c_str() : "/dev/null";
        const int result = isMicro ? MicroQREncode2File(&micro, to) : QRCodeEncode2File(&qr, to);
        const std::string at = " at file " + std::to_string(i);
        if (result != 1)
            fault = "export failed" + at;
        else if (qrsym::g_hBitmap != nullptr)
            fault = "bitmap held" + at;
        else if (qrsym::GdiLiveObjectCount() != objects)
            fault =
                std::to_string(qrsym::GdiLiveObjectCount() - objects) + " GDI objects more" + at;
    }
    quiet.reset();
    ASSERT_EQ(fault, "");
    qrsym_test::Decoded d = qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(path), true);
    EXPECT_EQ(d.bytes, "12345") << "the last file is the last symbol";
}

}  // namespace
