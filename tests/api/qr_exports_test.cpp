// The QR Code exports: handle lifetimes, refused inputs, files.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "api/library_state.h"
#include "qrsym/workspace.h"
#include "support/symbol_images.h"

namespace {

using qrsym::g_hBitmap;

bool IsLiveBitmap(HBITMAP b) {
    BITMAP info{};
    return b != nullptr && GetObjectW(b, sizeof info, &info) != 0;
}

int BitmapWidth(HBITMAP b) {
    BITMAP info{};
    return GetObjectW(b, sizeof info, &info) != 0 ? info.bmWidth : -1;
}

class QrExports : public testing::Test {
   protected:
    void SetUp() override {
        FreeWorkSpace();
        InitWorkSpace(&ws_);
        SetData("HELLO");
        ws_.bAutoVersion = 1;
    }
    void TearDown() override {
        FreeWorkSpace();
        std::remove(path_.c_str());
    }
    void SetData(const std::string& text) {
        std::memset(ws_.szData, 0, sizeof ws_.szData);
        std::memcpy(ws_.szData, text.data(), text.size());
        ws_.nDataLength = 0;
    }
    WorkSpace ws_;
    std::string path_ = qrsym_test::TestTempPath(".bmp");
};

TEST_F(QrExports, SuccessReplacesTheHeldBitmapWithoutDeletingIt) {
    HBITMAP first = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(g_hBitmap, first);
    EXPECT_EQ(BitmapWidth(first), 83);  // version 1, margin 10, module 3
    HBITMAP second = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(g_hBitmap, second);
    EXPECT_TRUE(IsLiveBitmap(first));
    EXPECT_TRUE(IsLiveBitmap(second));
    FreeWorkSpace();
    EXPECT_FALSE(IsLiveBitmap(second));
    EXPECT_TRUE(IsLiveBitmap(first)) << "the earlier bitmap is the host's";
    DeleteObject(first);
}

TEST_F(QrExports, FailedEncodeLeavesTheHeldBitmap) {
    HBITMAP held = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(held, nullptr);
    WorkSpace bad = ws_;
    bad.nEcLevel = 4;
    EXPECT_EQ(QRCodeEncode2Bitmap(&bad), nullptr);
    bad = ws_;
    bad.bAutoVersion = 0;  // nVersion is still -1: no fixed version given
    EXPECT_EQ(QRCodeEncode2Bitmap(&bad), nullptr);
    EXPECT_EQ(QRCodeEncode2File(&bad, path_.c_str()), 0);
    EXPECT_TRUE(qrsym_test::ReadFileBytes(path_).empty());
    EXPECT_EQ(g_hBitmap, held);
    EXPECT_TRUE(IsLiveBitmap(held));
}

// A drawing that fails is a failed export like any other: the bitmap held
// before stays held (the host could not tell it was now its own, and
// FreeWorkSpace would never delete it).
TEST_F(QrExports, DrawingFailureGivesNullAndHoldsNothing) {
    HBITMAP before = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(before, nullptr);
    WorkSpace huge = ws_;
    huge.nVersion = 40;
    huge.bAutoVersion = 0;
    huge.nModuleSize = 255;
    huge.nMargin = 255;
    EXPECT_EQ(QRCodeEncode2Bitmap(&huge), nullptr);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_TRUE(IsLiveBitmap(before)) << "the encode reached drawing: the bitmap is the host's";
    FreeWorkSpace();
    EXPECT_TRUE(IsLiveBitmap(before)) << "FreeWorkSpace no longer holds it";
    DeleteObject(before);
}

TEST_F(QrExports, WorkSpaceIsOnlyRead) {
    ws_.bTilde = 1;
    SetData("A~~B~e000026C");
    WorkSpace copy = ws_;
    HBITMAP first = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(QRCodeEncode2File(&ws_, path_.c_str()), 1);
    EXPECT_EQ(std::memcmp(&copy, &ws_, sizeof ws_), 0);
    DeleteObject(first);  // replaced by the file export: the host's
}

TEST_F(QrExports, DataBoundsAreChecked) {
    // No zero byte in all of szData, and no length: the data has no end.
    std::memset(ws_.szData, 'x', sizeof ws_.szData);
    ws_.nDataLength = 0;
    EXPECT_EQ(QRCodeEncode2Bitmap(&ws_), nullptr);
    ws_.nDataLength = 20;
    HBITMAP b = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(qrsym_test::DecodeZxing(qrsym_test::BitmapToImage(b)).bytes, std::string(20, 'x'));
    testing::internal::CaptureStdout();
    HBITMAP refused[2];
    for (int i : {0, 1}) {
        ws_.nDataLength = i == 0 ? 7101 : -1;
        refused[i] = QRCodeEncode2Bitmap(&ws_);
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "refused before any encoding";
    EXPECT_EQ(refused[0], nullptr) << "nDataLength 7101";
    EXPECT_EQ(refused[1], nullptr) << "nDataLength -1";
    EXPECT_EQ(g_hBitmap, b);
}

// The bitmap drawn for a file is never the host's: it is deleted once the
// file is written or has failed. The bitmap held before the export is the
// host's, as after any QR Code export whose encode succeeds.
TEST_F(QrExports, FileExportHoldsNoBitmap) {
    HBITMAP earlier = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(earlier, nullptr);
    ASSERT_EQ(QRCodeEncode2File(&ws_, path_.c_str()), 1);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_TRUE(IsLiveBitmap(earlier));
    FreeWorkSpace();
    EXPECT_TRUE(IsLiveBitmap(earlier)) << "the earlier bitmap is the host's";
    EXPECT_TRUE(DeleteObject(earlier));
    const auto bytes = qrsym_test::ReadFileBytes(path_);
    EXPECT_EQ(bytes.size(), 20970u);  // 83 x 83 pixels, rows of 252 bytes
    EXPECT_EQ(qrsym_test::DecodeZxing(qrsym_test::ReadBmpFile(path_)).bytes, "HELLO");

    EXPECT_EQ(QRCodeEncode2File(&ws_, "/nonexistent-dir/x.bmp"), 0);
    EXPECT_EQ(g_hBitmap, nullptr) << "nor when the file cannot be made";
    EXPECT_EQ(QRCodeEncode2File(&ws_, nullptr), 0);
}

TEST_F(QrExports, Encode2FileHoldsNothing) {
    HBITMAP earlier = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(earlier, nullptr);
    EXPECT_EQ(Encode2File("HELLO WORLD", 2, 266, 3, path_.c_str()), 1);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_TRUE(IsLiveBitmap(earlier)) << "replaced by the encode: the host's";
    DeleteObject(earlier);
    qrsym_test::GrayImage image = qrsym_test::ReadBmpFile(path_);
    EXPECT_EQ(image.width, 83) << "margin 266 keeps its low 8 bits: 10";
    auto d = qrsym_test::DecodeZxing(image);
    EXPECT_EQ(d.bytes, "HELLO WORLD");
    EXPECT_EQ(d.ecLevel, "Q");

    EXPECT_EQ(Encode2File("HELLO", 0, 10, 3, "/nonexistent-dir/x.bmp"), 0);
    EXPECT_EQ(g_hBitmap, nullptr);
    std::remove(path_.c_str());
    EXPECT_EQ(Encode2File(std::string(7101, '1').c_str(), 0, 10, 3, path_.c_str()), 0);
    EXPECT_TRUE(qrsym_test::ReadFileBytes(path_).empty());
    EXPECT_EQ(Encode2File(std::string(7100, '1').c_str(), 0, 10, 1, path_.c_str()), 0)
        << "7100 digits do not fit version 40-L";
    EXPECT_EQ(Encode2File(std::string(7089, '1').c_str(), 0, 4, 1, path_.c_str()), 1);
    EXPECT_EQ(Encode2File(nullptr, 0, 10, 3, path_.c_str()), 0);
    EXPECT_EQ(g_hBitmap, nullptr);

    // A refused or failed request still leaves nothing held.
    HBITMAP held = QRCodeEncode2Bitmap(&ws_);
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(Encode2File(std::string(7101, 'x').c_str(), 0, 10, 3, path_.c_str()), 0);
    EXPECT_EQ(g_hBitmap, nullptr);
    EXPECT_FALSE(IsLiveBitmap(held));
}

}  // namespace
