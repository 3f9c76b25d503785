// Drawing symbols through the library: the program maps its options to a
// qrsym_style and one of the library's formats, and prints what it draws.
#ifndef QRSYM_TOOLS_DRAW_H
#define QRSYM_TOOLS_DRAW_H

#include <cstdlib>
#include <string>

#include "options.h"
#include "symbol.h"

namespace qrsym_cli {

// Bytes that grow without being cleared first (a drawing fills them).
class Bytes {
   public:
    Bytes() = default;
    ~Bytes() { std::free(data_); }
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    const char* data() const { return data_; }
    char* data() { return data_; }
    size_t size() const { return size_; }
    void Clear() { size_ = 0; }
    // Room for n more bytes after size(); false without memory.
    bool Reserve(size_t n);
    void Grow(size_t n) { size_ += n; }

   private:
    char* data_ = nullptr;
    size_t size_ = 0;
    size_t capacity_ = 0;
};

// The symbol in the form, size and colours the options ask for, appended to
// *bytes. False with *error set to the program's message (a print size no
// module size reaches, a BMP too large, no memory) and, when code is not
// null, *code to the library's code (QRSYM_ERR_UNSUPPORTED: a logo or shape
// the picture cannot take).
bool DrawSymbol(const Options& o, const ModuleGrid& grid, Bytes* bytes, std::string* error,
                int* code = nullptr);

// With --size-mm or --size-in: the module size and side the library chose,
// as --verbose reports them ("" without a print size or when it fails).
std::string PrintSizeReport(const Options& o, const ModuleGrid& grid);

}  // namespace qrsym_cli

#endif
