/*
 * Holds the parts that picture writers share: the format table, number and colour formatting,
 * buffered text output, and the expansion of modules into pixel rows. TextOut gathers text in a
 * block and passes it to a ByteSink when the block is full; a failed write is remembered and
 * reported by Finish, so a writer has to end with that call. BitRows and InkRgbaRow produce one
 * pixel row for a module row and leave repeating it down the module's height to the caller.
 */
#include "render/picture.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/allocation.h"

namespace qrsym {

namespace {

#ifdef QRSYM_WITH_PNG
constexpr bool kPngBuilt = true;
#else
constexpr bool kPngBuilt = false;
#endif

// The one table of the formats: names, file extensions, and whether a
// sequence goes into one output (text) or into a file a symbol (pictures).
const FormatTraits kFormats[kFormatCount] = {
#if defined(QRSYM_PLAIN_PICTURES)
#define QRSYM_BMP_XPM_BUILT false
#else
#define QRSYM_BMP_XPM_BUILT true
#endif
    {"bmp", ".bmp", "image/bmp", false, false, QRSYM_BMP_XPM_BUILT},
    {"png", ".png", "image/png", false, false, kPngBuilt},
    {"svg", ".svg", "image/svg+xml", false, true, true},
    {"eps", ".eps", "application/postscript", false, true, true},
    {"utf8", ".txt", "text/plain; charset=utf-8", true, false, true},
    {"ascii", ".txt", "text/plain; charset=us-ascii", true, false, true},
    {"ansi", ".txt", "text/plain; charset=us-ascii", true, false, true},
    {"ansiutf8", ".txt", "text/plain; charset=utf-8", true, false, true},
    {"ansi256", ".txt", "text/plain; charset=us-ascii", true, false, true},
    {"xpm", ".xpm", "image/x-xpixmap", false, false, QRSYM_BMP_XPM_BUILT},
    {"ansi256utf8", ".txt", "text/plain; charset=utf-8", true, false, true},
};

// Sets count bits from bit `from` on, most significant bit first.
void SetBits(uint8_t* row, int64_t from, int64_t count) {
    // Bits are only ever added, so the row must be zeroed first. From 3 with count 10, the first
    // loop sets the low five bits of byte 0 and the last loop the high five of byte 1; whole bytes
    // in between are stored at once.
    int64_t end = from + count;
    while (from < end && (from & 7) != 0) {
        row[from >> 3] |= uint8_t(0x80 >> (from & 7));
        ++from;
    }
    while (from + 8 <= end) {
        row[from >> 3] = 0xFF;
        from += 8;
    }
    while (from < end) {
        row[from >> 3] |= uint8_t(0x80 >> (from & 7));
        ++from;
    }
}

}  // namespace

// The format is used directly as the index, so it must be from 0 to kFormatCount - 1 and the
// table's order must follow the format constants.
const FormatTraits& TraitsOf(int format) {
    return kFormats[format];
}

// Rounds to the nearest whole module size, so the side is met only approximately: 30 mm at 300 dpi
// is about 354.3 pixels, and 29 modules across give 12. A result outside 1 to 255 returns 0.
int32_t ModuleSizeForSide(double sizeMm, int32_t across, int32_t dpi) {
    const double target = sizeMm / 25.4 * dpi;  // pixels
    const double size = std::round(target / across);
    return size >= 1 && size <= 255 ? int32_t(size) : 0;
}

// Prints six decimals, then trims: 2.5 goes from "2.500000" to "2.5", and 3 loses its point as
// well. Text that did not fit in room is returned cut and untrimmed.
const char* FormatDecimal(double value, char* out, size_t room) {
    int n = std::snprintf(out, room, "%.6f", value);
    if (n <= 0 || size_t(n) >= room) return out;
    while (n > 1 && out[n - 1] == '0') out[--n] = '\0';
    if (n > 1 && out[n - 1] == '.') out[--n] = '\0';
    // A tiny negative value rounds to "-0.000000" and trims to "-0"; the sign is dropped.
    if (std::strcmp(out, "-0") == 0) std::snprintf(out, room, "0");
    return out;
}

Multiples::~Multiples() {
    ReleaseBlock(text_);
}

// Stores the text of 0, step, 2 * step and so on up to count * step in slots of 8 bytes: up to
// seven digits from the left, and their number in the last byte. 120 is kept as '1', '2', '0' with
// a 3 at the end. A repeated call replaces the earlier table.
bool Multiples::Make(int64_t step, int32_t count) {
    ReleaseBlock(text_);
    text_ = static_cast<char*>(AllocateBlock(8 * (size_t(count) + 1)));
    if (text_ == nullptr) return false;
    for (int32_t k = 0; k <= count; ++k) {
        char* at = text_ + 8 * size_t(k);
        std::memset(at, 0, 8);
        char digits[20];
        int n = 0;
        // The n == 0 test makes zero produce one digit; the digits come out lowest first and are
        // reversed below.
        for (int64_t value = k * step; n == 0 || value != 0; value /= 10)
            digits[n++] = char('0' + value % 10);
        for (int i = 0; i < n && i < 7; ++i) at[i] = digits[n - 1 - i];
        at[7] = char(n < 7 ? n : 7);  // the values stay below 10^7
    }
    return true;
}

// Counts bytes even when they do not fit or there is no buffer, so size_ ends as the room the
// whole output needs. A write that would overflow is skipped whole, and the call still succeeds.
bool MemorySink::Write(const void* bytes, size_t count) {
    if (buffer_ != nullptr && size_ + count <= capacity_)
        std::memcpy(buffer_ + size_, bytes, count);
    size_ += count;
    return true;
}

void TextOut::Flush() {
    // After one failed write ok_ stays false, and later text is discarded instead of being sent.
    if (used_ > 0 && ok_) ok_ = sink_->Write(block_, used_);
    used_ = 0;
}

void TextOut::Put(const char* text, size_t count) {
    while (count > 0) {
        // Flushing empties the block even after a failure, so there is room again and the loop
        // always advances.
        if (used_ == sizeof block_) Flush();
        const size_t room = sizeof block_ - used_;
        const size_t n = count < room ? count : room;
        std::memcpy(block_ + used_, text, n);
        used_ += n;
        text += n;
        count -= n;
    }
}

// Writes no terminating zero and returns the position after the last digit; the caller provides
// the room.
char* PutInteger(char* at, int64_t value) {
    uint64_t u = static_cast<uint64_t>(value);
    if (value < 0) {
        *at++ = '-';
        // Negating as unsigned also works for the lowest int64_t, whose positive value does not
        // fit the signed type.
        u = 0 - u;
    }
    char digits[20];
    int n = 0;
    do {
        digits[n++] = static_cast<char>('0' + u % 10);
        u /= 10;
    } while (u != 0);
    while (n > 0) *at++ = digits[--n];
    return at;
}

char* PutHexColour(char* at, uint32_t rgba) {
    static const char kHex[] = "0123456789abcdef";
    *at++ = '#';
    // Stops at shift 8, which leaves out the alpha byte: 0x1A2B3CFF gives "#1a2b3c".
    for (int shift = 28; shift >= 8; shift -= 4) *at++ = kHex[(rgba >> shift) & 0xF];
    return at;
}

void TextOut::Put(const char* text) {
    Put(text, std::strlen(text));
}

void TextOut::Format(const char* format, ...) {
    char line[256];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // vsnprintf returns the full length even when it cut the text, so the count is limited to the
    // 255 characters present in line.
    if (n > 0) Put(line, size_t(n) < sizeof line ? size_t(n) : sizeof line - 1);
}

bool TextOut::Finish() {
    Flush();
    return ok_;
}

BitRows::BitRows(const ModuleView& v, const PictureStyle& s)
    : v_(v), s_(s), bytes_(size_t((PictureWidth(v, s) + 7) / 8)) {
    const int32_t m = s.moduleSize;
    // Eight cells of more than 8 pixels do not fit in 64 bits, so the table stays unfilled and Row
    // takes its other branch by the same limit.
    if (m > 8) return;
    // Each table entry is the entry without its lowest cell, and that cell.
    uint64_t spread[256];
    spread[0] = 0;
    for (int c = 1; c < 256; ++c) {
        int low = 0;  // the first cell set
        while ((c >> low & 1) == 0) ++low;
        // Cell 0 is the leftmost and takes the top m bits. With m = 3, c = 1 starts with byte
        // 0xE0, and c = 3 with 0xFC.
        const uint64_t cell = ((uint64_t(1) << m) - 1) << (64 - (low + 1) * m);
        spread[c] = spread[c & (c - 1)] | cell;
    }
    for (int c = 0; c < 256; ++c)
        for (int k = 0; k < 8; ++k) spread_[c][k] = uint8_t(spread[c] >> (56 - 8 * k));
}

void BitRows::Row(int32_t moduleRow, uint8_t* out) const {
    const int32_t across = v_.width + 2 * s_.quietZone;
    const int32_t m = s_.moduleSize;
    uint64_t bits[kRowWords + 1];
    PictureRowBits(v_, s_, moduleRow, bits);
    if (m <= 8) {
        // Eight cells at a time, m whole bytes each.
        uint8_t* const end = out + bytes_;
        for (int32_t x = 0; x < across; x += 8, out += m) {
            const unsigned c = unsigned(bits[x / 64] >> (x % 64)) & 0xFF;
            const size_t left = size_t(end - out);
            // Copies a fixed 8 bytes although only m count; the surplus is overwritten by the next
            // step, and near the end the copy is limited to the bytes left in the row.
            std::memcpy(out, spread_[c], left < 8 ? left : 8);
        }
        return;
    }
    // Wide modules: whole spans of bits.
    std::memset(out, 0, bytes_);
    for (int32_t x = 0; x < across; ++x)
        if (bits[x / 64] >> (x % 64) & 1) SetBits(out, int64_t(x) * m, m);
}

void InkRgbaRow(const ModuleView& v, const PictureStyle& s, int32_t moduleRow, uint8_t* out) {
    const uint8_t paper[4] = {uint8_t(s.background >> 24), uint8_t(s.background >> 16),
                              uint8_t(s.background >> 8), uint8_t(s.background)};
    const uint8_t ink[4] = {uint8_t(s.foreground >> 24), uint8_t(s.foreground >> 16),
                            uint8_t(s.foreground >> 8), uint8_t(s.foreground)};
    const int32_t q = s.quietZone;
    const int32_t my = moduleRow - q;
    const uint8_t* light = s.invert ? ink : paper;
    const uint8_t* dark = s.invert ? paper : ink;
    // Stays null for rows in the quiet zone above and below the symbol, which makes every pixel of
    // them light.
    const uint8_t* cells =
        my >= 0 && my < v.height ? v.modules + size_t(my) * size_t(v.width) : nullptr;
    const int64_t m = s.moduleSize;
    uint8_t* at = out;
    const int64_t across = int64_t(v.width) + 2 * q;
    for (int64_t x = 0; x < across; ++x) {
        const int64_t mx = x - q;
        const bool isDark = cells != nullptr && mx >= 0 && mx < v.width && cells[mx] != 0;
        const uint8_t* c = isDark ? dark : light;
        for (int64_t k = 0; k < m; ++k, at += 4) std::memcpy(at, c, 4);
    }
}

}  // namespace qrsym
