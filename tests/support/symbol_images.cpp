/*
 * Turns symbols into 8-bit grey images and hands such images to barcode readers. The converters
 * from modules share BlankImage and PaintModule, so scale and quiet margin mean the same in each,
 * while bitmaps and BMP files go through Luminance pixel by pixel. The decoders take a GrayImage
 * and return a Decoded whose ok stays false when nothing was read. On Windows they only fail the
 * running test; elsewhere zxing-cpp and zbar do the reading.
 */
#include "support/symbol_images.h"

#include <gtest/gtest.h>
#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#include <zbar.h>
#endif

#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <exception>
#include <iterator>

#ifndef _WIN32
#include <ZXing/ReadBarcode.h>
#endif

namespace qrsym_test {

namespace {
// The side is (modules + 2 * quiet) * scale pixels: 21 modules at scale 4 with a margin of 4 give
// 116. One count serves both directions, so the image is square. It starts all white, and callers
// paint only the dark modules.
GrayImage BlankImage(int modules, int scale, int quiet) {
    GrayImage img;
    img.width = img.height = (modules + 2 * quiet) * scale;
    img.pixels.assign(static_cast<size_t>(img.width) * img.height, 255);
    return img;
}

// x and y count modules without the margin: at scale 4 and quiet 4, module (0, 0) covers pixels 16
// to 19 both ways. The module must lie inside the image, and scale and quiet must be those given
// to BlankImage.
void PaintModule(GrayImage& img, int x, int y, int scale, int quiet) {
    for (int dy = 0; dy < scale; ++dy)
        for (int dx = 0; dx < scale; ++dx)
            img.pixels[static_cast<size_t>((y + quiet) * scale + dy) * img.width +
                       (x + quiet) * scale + dx] = 0;
}
}  // namespace

// Only the high four bits of a cell decide: 0x10 is dark, 0x0F is light. The side comes from
// nWidth, so the matrix has to be square.
GrayImage MatrixToImage(const qrsym::ModuleMatrix& m, int scale, int quiet) {
    GrayImage img = BlankImage(m.nWidth, scale, quiet);
    for (int x = 0; x < m.nWidth; ++x)
        for (int y = 0; y < m.nHeight; ++y)
            if ((m.cells[x][y] & 0xF0) != 0) PaintModule(img, x, y, scale, quiet);
    return img;
}

GrayImage MicroRowsToImage(const qrsym::MicroQrRequest& r, int scale, int quiet) {
    GrayImage img = BlankImage(r.nCols, scale, quiet);
    for (int y = 0; y < r.nRows; ++y)
        for (int x = 0; x < r.nCols; ++x)
            if (r.szRows[y][x] == '1') PaintModule(img, x, y, scale, quiet);
    return img;
}

// The number of rows sets the side, so the text must be as wide as it is high. Characters other
// than '1' stay white.
GrayImage RowsToImage(const std::vector<std::string>& rows, int scale, int quiet) {
    GrayImage img = BlankImage(static_cast<int>(rows.size()), scale, quiet);
    for (size_t y = 0; y < rows.size(); ++y)
        for (size_t x = 0; x < rows[y].size(); ++x)
            if (rows[y][x] == '1') PaintModule(img, int(x), int(y), scale, quiet);
    return img;
}

// The weights add up to 1000, so white stays exactly 255; pure red becomes 76 (76245 / 1000,
// rounded down).
static uint8_t Luminance(unsigned r, unsigned g, unsigned b) {
    return static_cast<uint8_t>((r * 299 + g * 587 + b * 114) / 1000);
}

GrayImage BitmapToImage(HBITMAP bitmap) {
    GrayImage img;
    BITMAP info{};
    if (GetObjectW(bitmap, sizeof(info), &info) == 0) return img;
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, bitmap);
    img.width = info.bmWidth;
    img.height = info.bmHeight;
    img.pixels.resize(static_cast<size_t>(img.width) * img.height);
    for (int y = 0; y < img.height; ++y)
        for (int x = 0; x < img.width; ++x) {
            COLORREF c = GetPixel(dc, x, y);
            img.pixels[static_cast<size_t>(y) * img.width + x] =
                Luminance(GetRValue(c), GetGValue(c), GetBValue(c));
        }
    // The bitmap has to leave the context before the context is deleted. It stays the caller's and
    // can then be selected into another one.
    SelectObject(dc, old);
    DeleteDC(dc);
    return img;
}

// Names of parameterised tests contain slashes, which would act as directory separators, so
// everything but letters and digits becomes an underscore. The same suffix gives the same path
// again within one test, so a test with two files needs two suffixes.
std::string TestTempPath(const std::string& suffix) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return testing::TempDir() + "qrsym_" + name + "_" + std::to_string(getpid()) + suffix;
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return {};
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// BMP numbers are little-endian: the bytes 36 00 00 00 give 54. The top byte is made unsigned
// first, because a value of 0x80 or more shifted by 24 does not fit an int. The caller checks that
// at + 3 is inside the vector.
static uint32_t Le32(const std::vector<uint8_t>& b, size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (uint32_t(b[at + 3]) << 24);
}

GrayImage ReadBmpFile(const std::string& path) {
    GrayImage img;
    std::vector<uint8_t> b = ReadFileBytes(path);
    // 54 bytes are the 14-byte file header and the 40-byte info header, so the fields read below
    // at 10, 18 and 22 lie inside the vector.
    if (b.size() < 54 || b[0] != 'B' || b[1] != 'M') return img;
    int w = static_cast<int>(Le32(b, 18));
    int h = static_cast<int>(Le32(b, 22));
    size_t offset = Le32(b, 10);
    // Rows are padded to a multiple of 4 bytes: 29 pixels take 87 bytes and a stride of 88.
    size_t stride = (static_cast<size_t>(w) * 3 + 3) & ~size_t(3);
    // A top-down BMP has a negative height and is refused here.
    if (w <= 0 || h <= 0 || b.size() < offset + stride * h) return img;
    img.width = w;
    img.height = h;
    img.pixels.resize(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y) {
        // The bottom row is stored first, so y = 0 takes the last stored row. The bytes of a pixel
        // are blue, green, red, hence index 2 for red.
        const uint8_t* row = &b[offset + stride * (h - 1 - y)];
        for (int x = 0; x < w; ++x)
            img.pixels[static_cast<size_t>(y) * w + x] =
                Luminance(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
    }
    return img;
}

// Each image adds its width and one gap, and a last gap closes the right edge: two images 100 wide
// with a gap of 16 give 248, starting at columns 16 and 132. Shorter images stand at the top with
// white below.
GrayImage SideBySide(const std::vector<GrayImage>& images, int gap) {
    GrayImage out;
    for (const GrayImage& image : images) {
        out.width += image.width + gap;
        if (image.height > out.height) out.height = image.height;
    }
    out.width += gap;
    out.pixels.assign(static_cast<size_t>(out.width) * out.height, 255);
    int left = gap;
    for (const GrayImage& image : images) {
        for (int y = 0; y < image.height; ++y)
            std::memcpy(&out.pixels[static_cast<size_t>(y) * out.width + left],
                        &image.pixels[static_cast<size_t>(y) * image.width], image.width);
        left += image.width + gap;
    }
    return out;
}

#ifdef _WIN32
Decoded DecodeZxing(const GrayImage&, bool) {
    ADD_FAILURE() << "zxing-cpp is a Linux library: tests that decode do not run on Windows";
    return Decoded();
}

Decoded DecodeZbar(const GrayImage&, bool) {
    ADD_FAILURE() << "zbar is a Linux library: tests that decode do not run on Windows";
    return Decoded();
}

Decoded DecodeZbarText(const GrayImage&) {
    ADD_FAILURE() << "zbar is a Linux library: tests that decode do not run on Windows";
    return Decoded();
}

Decoded DecodeZxingSequence(const std::vector<GrayImage>&) {
    ADD_FAILURE() << "zxing-cpp is a Linux library: tests that decode do not run on Windows";
    return Decoded();
}
#else
Decoded DecodeZxing(const GrayImage& image, bool micro) {
    Decoded d;
    // Stops an empty image before a view is made over a pixel buffer that is not there.
    if (image.width == 0) return d;
    ZXing::DecodeHints hints;
    hints.setFormats(micro ? ZXing::BarcodeFormat::MicroQRCode : ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    ZXing::ImageView view(image.pixels.data(), image.width, image.height, ZXing::ImageFormat::Lum);
    ZXing::Result r;
    try {
        r = ZXing::ReadBarcode(view, hints);
    } catch (const std::exception&) {
        return d;  // the reader gives up on some malformed symbols by throwing
    }
    if (!r.isValid()) return d;
    d.ok = true;
    d.bytes.assign(r.bytes().begin(), r.bytes().end());
    d.text = r.text();
    d.ecLevel = r.ecLevel();
    d.sequenceIndex = r.sequenceIndex();
    d.sequenceSize = r.sequenceSize();
    d.symbologyId = r.symbologyIdentifier();
    d.sequenceId = r.sequenceId();
    return d;
}

Decoded DecodeZxingSequence(const std::vector<GrayImage>& images) {
    Decoded d;
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setTryHarder(true);
    hints.setTryRotate(false);
    ZXing::Results results;
    try {
        for (const GrayImage& image : images) {
            ZXing::ImageView view(image.pixels.data(), image.width, image.height,
                                  ZXing::ImageFormat::Lum);
            ZXing::Result r = ZXing::ReadBarcode(view, hints);
            // All or nothing: one unreadable image ends the work, as an incomplete sequence could
            // not be merged.
            if (!r.isValid()) return d;
            results.push_back(r);
        }
        const ZXing::Result merged = ZXing::MergeStructuredAppendSequence(results);
        if (!merged.isValid()) return d;
        d.ok = true;
        d.bytes.assign(merged.bytes().begin(), merged.bytes().end());
        d.sequenceId = merged.sequenceId();
    } catch (const std::exception&) {
        // A new object is returned because d may already be marked ok when the exception comes.
        return Decoded{};
    }
    return d;
}

}  // namespace qrsym_test

// zbar keeps the iconv handles it opens to join a Structured Append
// sequence; the leak checker of the sanitizer builds leaves those to zbar.
extern "C" const char* __lsan_default_suppressions() {
    // The pattern covers any leak with iconv_open in its allocation stack, not only those from
    // zbar. The sanitizer runtime looks the function up by its C name, so it stands outside the
    // namespace.
    return "leak:iconv_open\n";
}

namespace qrsym_test {

namespace {

Decoded ZbarRead(const GrayImage& image, bool binary, bool tryInverted) {
    using namespace zbar;
    Decoded d;
    if (image.width == 0) return d;
    zbar_image_scanner_t* scanner = zbar_image_scanner_create();
    // ZBAR_NONE addresses all symbologies, so everything is switched off first and QR Code on
    // again afterwards; the reverse order would leave nothing enabled.
    zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_ENABLE, 0);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_ENABLE, 1);
    zbar_image_scanner_set_config(scanner, ZBAR_QRCODE, ZBAR_CFG_BINARY, binary ? 1 : 0);
    if (tryInverted) zbar_image_scanner_set_config(scanner, ZBAR_NONE, ZBAR_CFG_TEST_INVERTED, 1);
    zbar_image_t* img = zbar_image_create();
    zbar_image_set_format(img, zbar_fourcc('Y', '8', '0', '0'));
    zbar_image_set_size(img, static_cast<unsigned>(image.width),
                        static_cast<unsigned>(image.height));
    // The null cleanup handler leaves the pixels with the GrayImage; zbar borrows them until the
    // image is destroyed.
    zbar_image_set_data(img, image.pixels.data(), image.pixels.size(), nullptr);
    if (zbar_scan_image(scanner, img) > 0) {
        const zbar_symbol_t* s = zbar_image_first_symbol(img);
        if (s != nullptr) {
            d.ok = true;
            // Only the first symbol found is reported. Its data belongs to the zbar image, so it
            // is copied before zbar_image_destroy.
            d.bytes.assign(zbar_symbol_get_data(s), zbar_symbol_get_data_length(s));
            if (!binary) d.text = d.bytes;
        }
    }
    zbar_image_destroy(img);
    zbar_image_scanner_destroy(scanner);
    return d;
}

}  // namespace

Decoded DecodeZbar(const GrayImage& image, bool tryInverted) {
    return ZbarRead(image, true, tryInverted);
}

Decoded DecodeZbarText(const GrayImage& image) {
    return ZbarRead(image, false, false);
}
#endif  // _WIN32

}  // namespace qrsym_test
