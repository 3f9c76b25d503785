// Writing a bitmap as an uncompressed 24-bit BMP file.
//
// The bitmap's rows are copied, a band of rows at a time and bottom band
// first, into a 24-bit bottom-up DIB section, whose rows are then the file's
// pixel array in file order. A file that is or will be a regular file is
// written under a temporary name beside it and renamed into place once every
// byte is out, so a failure never leaves a truncated image nor destroys the
// file that was there before; devices and pipes are written directly.
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include "api/allocation.h"
#include "render/render.h"

namespace qrsym {
namespace {

constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;
constexpr size_t kBandBytes = 64 * 1024;

void Put16(uint8_t* at, uint32_t v) {
    at[0] = uint8_t(v);
    at[1] = uint8_t(v >> 8);
}

void Put32(uint8_t* at, uint32_t v) {
    Put16(at, v);
    Put16(at + 2, v >> 16);
}

// The 14-byte file header and the 40-byte information header.
void BuildHeaders(uint8_t* h, int32_t width, int32_t height, uint32_t pixelBytes) {
    std::memset(h, 0, kHeaderBytes);
    h[0] = 'B';
    h[1] = 'M';
    Put32(h + 2, uint32_t(kHeaderBytes) + pixelBytes);
    Put32(h + 10, uint32_t(kHeaderBytes));
    Put32(h + 14, uint32_t(kInfoHeaderBytes));
    Put32(h + 18, uint32_t(width));
    Put32(h + 22, uint32_t(height));
    Put16(h + 26, 1);   // planes
    Put16(h + 28, 24);  // bits per pixel; compression, sizes and colours stay 0
}

// The pixel array, made band by band: a DIB section a few rows high takes
// the bitmap's rows by BitBlt, bottom band first, and each band goes out as
// soon as it holds them. A full-height copy of a large image would cost as
// much memory as the bitmap itself and be written only once.
struct PixelBands {
    HDC target;      // holds the DIB section
    HDC source;      // holds the bitmap
    uint8_t* bits;   // the DIB section's rows, bottom-up
    int32_t width;   // of the bitmap and the band
    int32_t height;  // of the bitmap
    int32_t rows;    // of the band
    size_t rowBytes;
    size_t stride;
    int32_t filledTop;  // first bitmap row the band holds now, -1 for none
};

// Rows of the band ending at the file's row done (counted from the bottom).
int32_t BandRows(const PixelBands& p, int32_t done) {
    return p.height - done < p.rows ? p.height - done : p.rows;
}

// Copies the bitmap rows top .. top + count - 1 into the last count rows of
// the band, which bottom-up puts them at the start of its bits in file order,
// and clears their padding. False when the copy fails.
bool FillBand(PixelBands& p, int32_t top, int32_t count) {
    if (p.filledTop == top) return true;
    p.filledTop = -1;
    if (!BitBlt(p.target, 0, p.rows - count, p.width, count, p.source, 0, top, SRCCOPY))
        return false;
#ifdef _WIN32
    GdiFlush();  // the copy must have reached the bits before they are read
#endif
    if (p.stride != p.rowBytes)  // the padding goes out as zero bytes
        for (int32_t y = 0; y < count; ++y)
            std::memset(p.bits + size_t(y) * p.stride + p.rowBytes, 0, p.stride - p.rowBytes);
    p.filledTop = top;
    return true;
}

// Writes the headers and the pixel array and closes the file; false when a
// band could not be copied, any byte could not be written or the file could
// not be flushed and closed.
bool WriteAndClose(FILE* file, const uint8_t* headers, PixelBands& pixels) {
    bool ok = std::fwrite(headers, 1, kHeaderBytes, file) == kHeaderBytes;
    for (int32_t done = 0; ok && done < pixels.height;) {
        int32_t count = BandRows(pixels, done);
        size_t bytes = pixels.stride * size_t(count);
        ok = FillBand(pixels, pixels.height - done - count, count) &&
             std::fwrite(pixels.bits, 1, bytes, file) == bytes;
        done += count;
    }
    ok = ok && std::fflush(file) == 0;
    return std::fclose(file) == 0 && ok;
}

bool WriteDirectly(const char* path, const uint8_t* headers, PixelBands& pixels) {
    FILE* file = std::fopen(path, "wb");
    return file != nullptr && WriteAndClose(file, headers, pixels);
}

unsigned g_tempSequence = 0;

// Opens a file that must not exist yet (errno EEXIST when it does).
FILE* OpenNewFile(const char* name) {
#ifdef _WIN32
    int fd = _open(name, _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    FILE* file = fd >= 0 ? _fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) _close(fd);
#else
    int fd = open(name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
    if (fd >= 0 && file == nullptr) close(fd);
#endif
    if (fd >= 0 && file == nullptr) std::remove(name);
    return file;
}

// Writes a new file under a temporary name in the target's directory and
// renames it over the target. keepMode (POSIX) carries the permission bits of
// the file being replaced, or -1 for a new file.
bool WriteReplacing(const char* target, long keepMode, const uint8_t* headers, PixelBands& pixels) {
    size_t dirLength = 0;
    for (size_t i = 0; target[i] != '\0'; ++i) {
#ifdef _WIN32
        if (target[i] == '\\' || target[i] == ':') dirLength = i + 1;
#endif
        if (target[i] == '/') dirLength = i + 1;
    }
    constexpr size_t kNameRoom = 64;
    char* temp = static_cast<char*>(AllocateBlock(dirLength + kNameRoom));
    if (temp == nullptr) return false;
#ifdef _WIN32
    unsigned long pid = GetCurrentProcessId();
#else
    unsigned long pid = static_cast<unsigned long>(getpid());
#endif
    FILE* file = nullptr;
    for (int attempt = 0; attempt < 100 && file == nullptr; ++attempt) {
        std::memcpy(temp, target, dirLength);
        std::snprintf(temp + dirLength, kNameRoom, ".qrsym-%lu-%u.tmp", pid, g_tempSequence++);
        file = OpenNewFile(temp);
        if (file == nullptr && errno != EEXIST) break;
    }
    bool ok = false;
    if (file != nullptr) {
#ifndef _WIN32
        if (keepMode >= 0) (void)fchmod(fileno(file), mode_t(keepMode));
#else
        (void)keepMode;
#endif
        ok = WriteAndClose(file, headers, pixels);
#ifdef _WIN32
        ok = ok && MoveFileExA(temp, target, MOVEFILE_REPLACE_EXISTING) != 0;
#else
        ok = ok && std::rename(temp, target) == 0;
#endif
        if (!ok) std::remove(temp);
    }
    ReleaseBlock(temp);
    return ok;
}

// Puts the image at path: replaced safely when path is a regular file or a
// new name, written directly when it is anything else (a device, a pipe).
bool WriteImageFile(const char* path, const uint8_t* headers, PixelBands& pixels) {
#ifdef _WIN32
    HANDLE h = CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                           OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        DWORD type = GetFileType(h);
        CloseHandle(h);
        DWORD attributes = GetFileAttributesA(path);
        bool regular = type == FILE_TYPE_DISK && attributes != INVALID_FILE_ATTRIBUTES &&
                       (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (!regular) return WriteDirectly(path, headers, pixels);
    }
    return WriteReplacing(path, -1, headers, pixels);
#else
    const char* target = path;
    char resolved[PATH_MAX];
    struct stat info;
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        // Replace the file the link names, not the link itself; a link to
        // nothing is written through, which makes its target.
        if (realpath(path, resolved) == nullptr) return WriteDirectly(path, headers, pixels);
        target = resolved;
    }
    if (stat(target, &info) != 0) return WriteReplacing(target, -1, headers, pixels);
    if (!S_ISREG(info.st_mode)) return WriteDirectly(path, headers, pixels);
    return WriteReplacing(target, long(info.st_mode & 07777), headers, pixels);
#endif
}

}  // namespace

int WriteBitmapFile(HBITMAP bitmap, const char* path) {
    if (bitmap == nullptr || path == nullptr) return 0;
    BITMAP source{};
    if (GetObjectW(bitmap, sizeof(BITMAP), &source) == 0) return 0;
    const int32_t width = source.bmWidth;
    const int32_t height = source.bmHeight;
    if (width <= 0 || height <= 0) return 0;
    const size_t rowBytes = size_t(width) * 3;
    const size_t stride = (rowBytes + 3) & ~size_t(3);
    const size_t pixelBytes = stride * size_t(height);
    if (pixelBytes > UINT32_MAX - kHeaderBytes) return 0;
    // Bands of about kBandBytes, at least one row: small enough to stay in
    // the cache and in the allocator's ordinary heap.
    const size_t bandRows = stride >= kBandBytes ? 1 : kBandBytes / stride;
    const int32_t rows = bandRows < size_t(height) ? int32_t(bandRows) : height;

    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    HDC targetDc = display != nullptr ? CreateCompatibleDC(display) : nullptr;
    HDC sourceDc = display != nullptr ? CreateCompatibleDC(display) : nullptr;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = rows;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP dib = targetDc != nullptr
                      ? CreateDIBSection(targetDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0)
                      : nullptr;

    int result = 0;
    PixelBands pixels = {
        targetDc, sourceDc, static_cast<uint8_t*>(bits), width, height, rows, rowBytes, stride, -1};
    // The bottom band is copied before the file is touched, so a bitmap that
    // cannot be read or copied leaves no file behind.
    if (dib != nullptr && bits != nullptr && sourceDc != nullptr &&
        SelectObject(targetDc, dib) != nullptr && SelectObject(sourceDc, bitmap) != nullptr &&
        FillBand(pixels, height - rows, rows)) {
        uint8_t headers[kHeaderBytes];
        BuildHeaders(headers, width, height, uint32_t(pixelBytes));
        result = WriteImageFile(path, headers, pixels) ? 1 : 0;
    }

    // Deleting the source context lets go of the caller's bitmap, which can
    // then be selected, drawn or written again.
    if (sourceDc != nullptr) DeleteDC(sourceDc);
    if (targetDc != nullptr) DeleteDC(targetDc);
    if (display != nullptr) DeleteDC(display);
    if (dib != nullptr) DeleteObject(dib);
    return result;
}

}  // namespace qrsym
