// Test helpers: symbols as grey images, and decoding them with real readers.
#ifndef QRSYM_TESTS_SUPPORT_SYMBOL_IMAGES_H
#define QRSYM_TESTS_SUPPORT_SYMBOL_IMAGES_H

#include <cstdint>
#include <string>
#include <vector>

#include "microqr/micro_request.h"
#include "qr/matrix/module_matrix.h"
#include "qrsym/gdi.h"

namespace qrsym_test {

// 8-bit grey image, row-major, 0 = black, 255 = white.
struct GrayImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
    uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// A matrix drawn with `scale` pixels per module and `quiet` modules of light
// margin; cell [x][y] is column x, row y; dark when (value & 0xF0) != 0.
GrayImage MatrixToImage(const qrsym::ModuleMatrix& m, int scale = 4, int quiet = 4);

// The rows of a finished Micro QR request ('1' dark).
GrayImage MicroRowsToImage(const qrsym::MicroQrRequest& r, int scale = 4, int quiet = 4);

// Rows of '0'/'1' text, row 0 on top.
GrayImage RowsToImage(const std::vector<std::string>& rows, int scale = 4, int quiet = 4);

// Reads a bitmap through GetPixel (luminance of each COLORREF).
GrayImage BitmapToImage(HBITMAP bitmap);

// Reads a 24-bit bottom-up BMP file; empty image when it is not one.
GrayImage ReadBmpFile(const std::string& path);

// A temporary file path of the running test alone: ctest runs every test in
// its own process, in parallel, so a shared name would mix their files.
std::string TestTempPath(const std::string& suffix);

// Reads a whole file (empty when missing).
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// Decoding. The readers are Linux libraries: in Windows builds these calls
// fail the running test, and the tests that decode are left out there.
struct Decoded {
    bool ok = false;
    std::string bytes;       // raw content bytes as the reader gives them
    std::string ecLevel;     // "L", "M", "Q", "H" as the reader reports it
    int sequenceIndex = -1;  // Structured Append, 0-based (zxing)
    int sequenceSize = -1;
    std::string symbologyId;  // "]Q1" etc. (zxing)
    std::string sequenceId;   // Structured Append parity as zxing gives it
    int modules = 0;          // modules per side found by the test (0 = unknown)
    std::string text;         // the reader's text of the content, UTF-8 (zxing; zbar
                              // in text mode)
};

// zxing-cpp; micro selects Micro QR instead of QR Code.
Decoded DecodeZxing(const GrayImage& image, bool micro = false);

// zxing-cpp reads each image and merges the results as one Structured Append
// sequence; not ok unless every image reads and the merge succeeds.
Decoded DecodeZxingSequence(const std::vector<GrayImage>& images);

// The images in one row, `gap` white pixels apart, on a white ground as tall
// as the tallest.
GrayImage SideBySide(const std::vector<GrayImage>& images, int gap = 16);

// zbar (QR Code only), in binary mode so that byte data comes back unchanged;
// tryInverted lets it read light modules on a dark ground too.
Decoded DecodeZbar(const GrayImage& image, bool tryInverted = false);

// zbar in text mode: the content as the text zbar makes of it (UTF-8), in
// text; bytes is the same.
Decoded DecodeZbarText(const GrayImage& image);

}  // namespace qrsym_test

#endif
