// Test support for the drawing API: symbols made as the program makes them,
// drawings in memory, PNG pictures read back, and shell commands.
#ifndef QRSYM_TESTS_SUPPORT_DRAWINGS_H
#define QRSYM_TESTS_SUPPORT_DRAWINGS_H

#include <cstdint>
#include <string>
#include <vector>

#include "qrsym/qrsym.h"
#include "support/api_symbols.h"
#include "support/symbol_images.h"

namespace qrsym_test {

// A symbol of the kind with the program's defaults (optimal segmentation,
// automatic ECI); fails the test and returns null when it cannot be made.
SymbolPtr MakeSymbol(int kind, const std::string& data);

// qrsym_draw of the symbol into a vector of exactly its size; empty with
// *code set on failure (code may be null).
std::vector<uint8_t> DrawBytes(const qrsym_symbol* symbol, const qrsym_style& style, int format,
                               int* code = nullptr);

inline std::string AsText(const std::vector<uint8_t>& bytes) {
    return std::string(bytes.begin(), bytes.end());
}

// 8-bit R G B A pixels, row-major.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> pixels;
};

// Reads a PNG file's bytes with libpng (Linux builds; elsewhere fails the
// test). False when libpng refuses it.
bool ReadPng(const std::vector<uint8_t>& bytes, RgbaImage* image);

// Reads an XPM file with netpbm's xpmtoppm (a reader of its own, not the
// library's): the colours, and alpha 0 where the file says None, else 255.
// False when the tool refuses the file or is missing.
bool ReadXpmFile(const std::string& path, RgbaImage* image);

// The picture laid over white paper, as grey.
GrayImage OverWhite(const RgbaImage& image);

// Black and white exchanged.
GrayImage Negative(const GrayImage& image);

// A shell word for the argument.
std::string ShellQuote(const std::string& argument);

// Runs a shell command and returns its standard output; *status receives
// the exit status (may be null).
std::string RunCommand(const std::string& command, int* status = nullptr);

}  // namespace qrsym_test

#endif
