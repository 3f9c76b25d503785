// The library's GDI layer: handle checks, selection rules, pixel formats,
// limits and BitBlt conversion.
#include "qrsym/gdi.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "base/allocation.h"

namespace {

// Ties a screen context to a scope. It goes back through ReleaseDC because DeleteDC refuses a
// screen context, and the destructor also runs when an ASSERT leaves a test early.
struct Screen {
    HDC dc = GetDC(nullptr);
    ~Screen() { ReleaseDC(nullptr, dc); }
};

// The bitmap outlives the screen context it was made from, so the caller owns it and ends it with
// DeleteObject. A refused size comes back as null, unchecked, which the limit tests rely on.
HBITMAP Compatible(int w, int h) {
    Screen screen;
    return CreateCompatibleBitmap(screen.dc, w, h);
}

// Describes the one layout the DIB tests treat as valid. A positive height means bottom-up rows,
// and biSizeImage may stay zero for BI_RGB. Sizes pass through unchecked so that bad ones reach
// CreateDIBSection.
BITMAPINFO Info24(LONG w, LONG h) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = h;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// On success *bits points into memory that belongs to the bitmap, so it must not be read after
// DeleteObject. On refusal the result is null and *bits is set to null.
HBITMAP Dib(int w, int h, void** bits) {
    BITMAPINFO info = Info24(w, h);
    return CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0);
}

// A distinct colour for every position.
COLORREF Pattern(int x, int y, int salt = 0) {
    // Each channel wraps at 256. Position (1, 2) gives (37, 106, 25) with salt 0 and (136, 205,
    // 124) with salt 99. At one position the two salts differ by 99 in each channel, so an
    // untouched target pixel can't pass for a repainted one.
    return RGB((x * 37 + salt) & 0xFF, (y * 53 + salt) & 0xFF, (x * 11 + y * 7 + salt) & 0xFF);
}

// A memory context holding the bitmap, deleted with the guard (the bitmap stays).
struct Selected {
    HDC dc;
    explicit Selected(HBITMAP bitmap) : dc(CreateCompatibleDC(nullptr)) {
        // SelectObject returns the bitmap it displaced, and null when it refuses, for instance
        // because another context still holds this one. EXPECT is used because the ASSERT macros
        // can't return from a constructor.
        EXPECT_NE(SelectObject(dc, bitmap), nullptr);
    }
    // Deleting the context also deselects the bitmap. Until then it can't be selected elsewhere or
    // deleted, which is why the tests close the guard's scope before they read a bitmap back.
    ~Selected() { DeleteDC(dc); }
};

// Goes through SetPixel, so the same code fills 24-bit and 32-bit bitmaps. No other context may
// hold the bitmap during the call, and it is free again on return.
void Paint(HBITMAP bitmap, int w, int h, int salt) {
    Selected s(bitmap);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) SetPixel(s.dc, x, y, Pattern(x, y, salt));
}

TEST(GdiHandles, DeletedUnknownAndWrongKindHandlesFail) {
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = Compatible(4, 4);
    ASSERT_NE(dc, nullptr);
    ASSERT_NE(bitmap, nullptr);
    ASSERT_TRUE(DeleteDC(dc));
    ASSERT_TRUE(DeleteObject(bitmap));

    // Reusing the freed slots must not bring the old handles back to life.
    HDC newDc = CreateCompatibleDC(nullptr);
    HBITMAP newBitmap = Compatible(4, 4);
    // Were a new handle equal to an old one, the "deleted" case below would act on live objects
    // and its failures would prove nothing, so the test stops here.
    ASSERT_NE(newDc, dc);
    ASSERT_NE(newBitmap, bitmap);

    struct Case {
        const char* name;
        HDC dc;
        HBITMAP bitmap;
    };
    // The "wrong kind" handles are both live, so a lookup that checks only whether a slot is in
    // use would accept them. The kind has to be compared too.
    const Case cases[] = {
        {"deleted", dc, bitmap},
        {"unknown", reinterpret_cast<HDC>(0x12345678), reinterpret_cast<HBITMAP>(0x7777)},
        {"all ones", reinterpret_cast<HDC>(~uintptr_t(0)),
         reinterpret_cast<HBITMAP>(~uintptr_t(0))},
        {"wrong kind", reinterpret_cast<HDC>(newBitmap), reinterpret_cast<HBITMAP>(newDc)},
    };
    BITMAP info;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(GetObjectW(c.bitmap, sizeof(info), &info), 0);
        // A null buffer asks for the size, which succeeds for a live bitmap even though nothing is
        // written. The handle must therefore be checked before the buffer is looked at.
        EXPECT_EQ(GetObjectW(c.bitmap, sizeof(info), nullptr), 0);
        EXPECT_FALSE(DeleteObject(c.bitmap));
        EXPECT_EQ(SelectObject(newDc, c.bitmap), nullptr);
        EXPECT_EQ(SelectObject(c.dc, newBitmap), nullptr);
        EXPECT_EQ(SetPixel(c.dc, 0, 0, 0), CLR_INVALID);
        EXPECT_EQ(GetPixel(c.dc, 0, 0), CLR_INVALID);
        // The bad context is tried first as the target and then as the source, each time with a
        // live context on the other side, so both arguments need their own check.
        EXPECT_FALSE(BitBlt(c.dc, 0, 0, 1, 1, newDc, 0, 0, SRCCOPY));
        EXPECT_FALSE(BitBlt(newDc, 0, 0, 1, 1, c.dc, 0, 0, SRCCOPY));
        // A null context is accepted here, as the setup above shows, but a bad handle that is not
        // null must not be treated like null.
        EXPECT_EQ(CreateCompatibleDC(c.dc), nullptr);
        EXPECT_EQ(CreateCompatibleBitmap(c.dc, 2, 2), nullptr);
        EXPECT_FALSE(DeleteDC(c.dc));
        EXPECT_EQ(ReleaseDC(nullptr, c.dc), 0);
    }
    // The refused calls must have left the two live objects alone: they serve all the cases, and
    // both must still answer and be deletable at the end.
    EXPECT_EQ(GetObjectW(newBitmap, sizeof(info), &info), int(sizeof(BITMAP)));
    EXPECT_TRUE(DeleteDC(newDc));
    EXPECT_TRUE(DeleteObject(newBitmap));
}

TEST(GdiHandles, ScreenAndDisplayContexts) {
    // The layer knows no windows, so just the null window yields a context.
    EXPECT_EQ(GetDC(reinterpret_cast<HWND>(0x10)), nullptr);
    HDC screen = GetDC(nullptr);
    ASSERT_NE(screen, nullptr);
    // The refusal must also leave the context alive, because the next lines create a bitmap from
    // it and release it.
    EXPECT_FALSE(DeleteDC(screen)) << "a screen context is given back, not deleted";
    HBITMAP bitmap = CreateCompatibleBitmap(screen, 2, 2);
    EXPECT_EQ(SelectObject(screen, bitmap), nullptr) << "only memory contexts hold bitmaps";
    // A release that names the wrong window fails without ending the context. That is why the next
    // call still returns 1, and the one after it, on a context now gone, returns 0.
    EXPECT_EQ(ReleaseDC(reinterpret_cast<HWND>(0x10), screen), 0);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 1);
    EXPECT_EQ(ReleaseDC(nullptr, screen), 0);

    EXPECT_EQ(CreateDCW(L"PRINTER", nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(CreateDCW(nullptr, nullptr, nullptr, nullptr), nullptr);
    // A context from CreateDCW ends with DeleteDC, unlike one from GetDC, although both stand for
    // the display.
    HDC display = CreateDCW(L"DISPLAY", nullptr, nullptr, nullptr);
    ASSERT_NE(display, nullptr);
    HDC memory = CreateCompatibleDC(display);
    EXPECT_NE(memory, nullptr);
    EXPECT_EQ(ReleaseDC(nullptr, memory), 0) << "a memory context is deleted, not given back";
    EXPECT_TRUE(DeleteDC(memory));
    EXPECT_TRUE(DeleteDC(display));
    EXPECT_FALSE(DeleteDC(display));
    // The bitmap was made from the screen context released earlier, and is still a live object of
    // its own.
    EXPECT_TRUE(DeleteObject(bitmap));
}

TEST(GdiSelection, ABitmapLivesInOneContextAtATime) {
    HBITMAP bitmap = Compatible(3, 3);
    HDC first = CreateCompatibleDC(nullptr);
    HDC second = CreateCompatibleDC(nullptr);

    // A fresh context holds the 1 x 1 default bitmap, which comes back from
    // the first selection and can be selected again to let go of ours.
    HGDIOBJ original = SelectObject(first, bitmap);
    ASSERT_NE(original, nullptr);
    BITMAP info;
    ASSERT_EQ(GetObjectW(original, sizeof(info), &info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 1);
    EXPECT_EQ(info.bmHeight, 1);
    // The bitmap displaced is the bitmap itself, so its own handle comes back. The rule that a
    // held bitmap can't be selected applies to other contexts, not to the one holding it.
    EXPECT_EQ(SelectObject(first, bitmap), bitmap) << "selecting it again is harmless";

    EXPECT_EQ(SelectObject(second, bitmap), nullptr) << "held by the first context";
    EXPECT_FALSE(DeleteObject(bitmap)) << "a selected bitmap is not deleted";
    // The refused deletion must not have marked or freed the bitmap: it still describes itself and
    // stays in the first context.
    EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), int(sizeof(BITMAP)));

    // Putting the default back is how a context lets go without being deleted. The return value is
    // the bitmap that was held until now.
    EXPECT_EQ(SelectObject(first, original), bitmap);
    EXPECT_NE(SelectObject(second, bitmap), nullptr) << "free again after deselection";

    // DeleteDC lets go of the bitmap, which stays alive.
    EXPECT_TRUE(DeleteDC(second));
    EXPECT_EQ(GetObjectW(bitmap, sizeof(info), &info), int(sizeof(BITMAP)));
    EXPECT_NE(SelectObject(first, bitmap), nullptr);
    EXPECT_TRUE(DeleteDC(first));

    // The call reports success but the default bitmap lives on: the next context starts with the
    // same handle, so contexts share one default object.
    EXPECT_TRUE(DeleteObject(original)) << "deleting the default bitmap does no harm";
    HDC third = CreateCompatibleDC(nullptr);
    EXPECT_EQ(SelectObject(third, bitmap), original);
    EXPECT_TRUE(DeleteDC(third));
    EXPECT_TRUE(DeleteObject(bitmap));
    EXPECT_FALSE(DeleteObject(bitmap));
}

TEST(GdiLimits, BitmapsOutsideTheLimitsAreNotMade) {
    struct Case {
        const char* name;
        int w, h;
    };
    // The limit lies at 2^28 pixels or below: 16384 x 16385 is 268451840, just over 268435456. For
    // "huge", a 32-bit product would wrap to 1 and look like a tiny bitmap, so the size must be
    // checked in wider arithmetic.
    const Case cases[] = {
        {"zero width", 0, 5},
        {"zero height", 5, 0},
        {"negative", -3, 5},
        {"both zero", 0, 0},
        {"one pixel over", 16384, 16385},
        {"long strip over", (1 << 28) + 1, 1},
        {"huge", 0x7FFFFFFF, 0x7FFFFFFF},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Compatible(c.w, c.h), nullptr) << c.name;
        // Starts out as a non-null marker, so that finding null afterwards proves the failing call
        // wrote to it.
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(Dib(c.w, c.h, &bits), nullptr) << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
}

TEST(GdiLimits, DibSectionsOfOtherFormatsAreRefused) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing. Each takes
        // all three arguments by reference and alters one value.
        void (*change)(BITMAPINFO&, UINT&, HANDLE&);
    };
    const Case cases[] = {
        {"32 bits", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biBitCount = 32; }},
        {"top-down", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biHeight = -4; }},
        {"compressed", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biCompression = 1; }},
        {"short header", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biSize = 12; }},
        {"two planes", [](BITMAPINFO& i, UINT&, HANDLE&) { i.bmiHeader.biPlanes = 2; }},
        {"palette colours", [](BITMAPINFO&, UINT& u, HANDLE&) { u = 1; }},
        {"file mapping", [](BITMAPINFO&, UINT&, HANDLE& s) { s = reinterpret_cast<HANDLE>(8); }},
    };
    for (const Case& c : cases) {
        // Every case starts from a fresh valid description and departs from it in one point, so a
        // refusal can be put down to that point alone.
        BITMAPINFO info = Info24(4, 4);
        UINT usage = DIB_RGB_COLORS;
        HANDLE section = nullptr;
        c.change(info, usage, section);
        void* bits = reinterpret_cast<void*>(1);
        EXPECT_EQ(CreateDIBSection(nullptr, &info, usage, &bits, section, 0), nullptr) << c.name;
        EXPECT_EQ(bits, nullptr) << c.name;
    }
    void* bits = nullptr;
    EXPECT_EQ(CreateDIBSection(nullptr, nullptr, DIB_RGB_COLORS, &bits, nullptr, 0), nullptr);
}

TEST(GdiLimits, AFailedAllocationGivesNull) {
    // A countdown of 1 makes the following bitmap creation fail. It is set again before the DIB,
    // so that each kind of bitmap meets a failure of its own.
    qrsym::SetAllocationFailureCountdown(1);
    EXPECT_EQ(Compatible(10, 10), nullptr);
    qrsym::SetAllocationFailureCountdown(1);
    void* bits = nullptr;
    EXPECT_EQ(Dib(10, 10, &bits), nullptr);
    // The setting outlives the call and this test has no fixture to reset it, so leaving it armed
    // could fail a later allocation elsewhere.
    qrsym::SetAllocationFailureCountdown(0);
    HBITMAP fine = Compatible(10, 10);
    EXPECT_NE(fine, nullptr);
    DeleteObject(fine);
}

TEST(GdiLimits, AFullHandleTableRefusesNewObjectsAndRecovers) {
    std::vector<HBITMAP> made;
    HBITMAP b;
    {
        // Taken before the table fills up, since GetDC itself returns null once no slot is left.
        Screen screen;
        // The count is tested before the creation, so no bitmap is made and then dropped from the
        // list. The bound of 100000 ends the loop if the table never fills, and 1 x 1 bitmaps keep
        // memory use low.
        while (made.size() < 100000 && (b = CreateCompatibleBitmap(screen.dc, 1, 1)) != nullptr)
            made.push_back(b);
        EXPECT_LT(made.size(), 100000u) << "the table must have a limit";
        EXPECT_GT(made.size(), 60000u);
        // Contexts and bitmaps draw on the same table: bitmaps alone have filled it, yet neither
        // kind of context can be made.
        EXPECT_EQ(CreateCompatibleDC(nullptr), nullptr);
        EXPECT_EQ(GetDC(nullptr), nullptr);
        ASSERT_TRUE(DeleteObject(made.back()));
        made.pop_back();
        HDC dc = CreateCompatibleDC(nullptr);
        EXPECT_NE(dc, nullptr) << "a freed slot is used again";
        DeleteDC(dc);
    }
    // The one deleted above was popped, so each handle left is live. Without this loop the table
    // would stay full for the tests that follow in the same process.
    for (HBITMAP m : made) EXPECT_TRUE(DeleteObject(m));
}

TEST(GdiPixels, SetPixelAndGetPixelAreExactInBothFormats) {
    void* bits = nullptr;
    struct Case {
        const char* name;
        HBITMAP bitmap;
    } cases[] = {{"compatible", Compatible(7, 5)}, {"dib", Dib(7, 5, &bits)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NE(c.bitmap, nullptr);
        Selected s(c.bitmap);
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 7; ++x) EXPECT_EQ(GetPixel(s.dc, x, y), RGB(0, 0, 0)) << "black";
        // Colours with unequal channels show up a swap of red and blue, which white or grey would
        // hide.
        const COLORREF colours[] = {RGB(255, 255, 255), RGB(0x12, 0x34, 0x56), RGB(1, 2, 3),
                                    RGB(254, 0, 128)};
        for (COLORREF colour : colours) {
            // (6, 4) is the last pixel of a 7 x 5 bitmap. In the bottom-up DIB it sits at the end
            // of the first stored row, so a wrong row flip or stride would show here.
            EXPECT_EQ(SetPixel(s.dc, 6, 4, colour), colour);
            EXPECT_EQ(GetPixel(s.dc, 6, 4), colour);
        }
        EXPECT_EQ(SetPixel(s.dc, 2, 1, 0x01ABCDEF), 0x00ABCDEFu) << "top byte ignored";
        EXPECT_EQ(GetPixel(s.dc, 2, 1), 0x00ABCDEFu);
        // (7, 0) and (0, 5) are one past the edge. With 2^30, a byte offset of four per pixel
        // would wrap to 0 in 32 bits, so coordinates must be compared with the size before any
        // offset is computed.
        const int outside[][2] = {{-1, 0}, {0, -1}, {7, 0}, {0, 5}, {1 << 30, 1 << 30}};
        for (const auto& p : outside) {
            EXPECT_EQ(SetPixel(s.dc, p[0], p[1], 0), CLR_INVALID) << p[0] << "," << p[1];
            EXPECT_EQ(GetPixel(s.dc, p[0], p[1]), CLR_INVALID) << p[0] << "," << p[1];
        }
    }
    // Deletion waits for a second loop because the guard above holds its bitmap until the end of
    // its iteration, and a selected bitmap can't be deleted.
    for (const Case& c : cases) EXPECT_TRUE(DeleteObject(c.bitmap));
}

TEST(GdiPixels, GetObjectWDescribesBothFormats) {
    void* bits = nullptr;
    HBITMAP dib = Dib(5, 3, &bits);
    HBITMAP compatible = Compatible(5, 3);
    ASSERT_NE(bits, nullptr);
    BITMAP info;
    ASSERT_EQ(GetObjectW(dib, sizeof(info), &info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidth, 5);
    EXPECT_EQ(info.bmHeight, 3);
    // Five pixels of 3 bytes take 15, rounded up to a multiple of four. The 32-bit rows below need
    // 5 x 4 = 20 and no padding.
    EXPECT_EQ(info.bmWidthBytes, 16);
    EXPECT_EQ(info.bmPlanes, 1);
    EXPECT_EQ(info.bmBitsPixel, 24);
    EXPECT_EQ(info.bmBits, bits);
    ASSERT_EQ(GetObjectW(compatible, sizeof(info), &info), int(sizeof(BITMAP)));
    EXPECT_EQ(info.bmWidthBytes, 20);
    EXPECT_EQ(info.bmBitsPixel, 32);
    EXPECT_EQ(GetObjectW(compatible, sizeof(info) - 1, &info), 0) << "buffer too small";
    // Size 0 with a null buffer succeeds, whereas a real buffer one byte short, just above, gets
    // nothing.
    EXPECT_EQ(GetObjectW(compatible, 0, nullptr), int(sizeof(BITMAP))) << "size query";

    // The DIB's bits are bottom-up blue-green-red rows of 16 bytes.
    {
        Selected s(dib);
        // Pixel (1, 0) is in the top row, which is stored last, so its bytes start at 2 * 16 + 1 *
        // 3 = 35. Pixel (4, 2) is in the bottom row, stored first, at 4 * 3 = 12.
        SetPixel(s.dc, 1, 0, RGB(0x11, 0x22, 0x33));
        SetPixel(s.dc, 4, 2, RGB(0x44, 0x55, 0x66));
    }
    const auto* b = static_cast<const unsigned char*>(bits);
    EXPECT_EQ(b[2 * 16 + 3], 0x33);
    EXPECT_EQ(b[2 * 16 + 4], 0x22);
    EXPECT_EQ(b[2 * 16 + 5], 0x11);
    EXPECT_EQ(b[0 * 16 + 12], 0x66);
    EXPECT_EQ(b[0 * 16 + 13], 0x55);
    EXPECT_EQ(b[0 * 16 + 14], 0x44);
    for (int row = 0; row < 3; ++row) EXPECT_EQ(b[row * 16 + 15], 0) << "padding of row " << row;
    DeleteObject(dib);
    DeleteObject(compatible);
}

// Every pixel of a bitmap, read through GetPixel.
std::vector<COLORREF> Pixels(HBITMAP bitmap, int w, int h) {
    // The result is in row order, so pixel (x, y) is at y * w + x. The bitmap must be selected
    // nowhere else when this is called.
    Selected s(bitmap);
    std::vector<COLORREF> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(GetPixel(s.dc, x, y));
    return out;
}

TEST(GdiBitBlt, CopiesAndConvertsWithClipping) {
    struct Case {
        const char* name;
        bool srcDib, dstDib;
        int dx, dy, cx, cy, sx, sy;
    };
    // In "clipped by the target" the start (-2, -1) puts source pixel (2, 1) at the target's
    // corner. In "negative source start" the first pixel copied lands at (2, 3), as what lies
    // before it has no source. The last two cases copy nothing.
    const Case cases[] = {
        {"32 to 24, whole", false, true, 0, 0, 9, 6, 0, 0},
        {"24 to 32, whole", true, false, 0, 0, 9, 6, 0, 0},
        {"32 to 32, offset", false, false, 2, 1, 4, 3, 3, 2},
        {"24 to 24, offset", true, true, 1, 2, 5, 2, 0, 3},
        {"clipped by the target", false, true, -2, -1, 20, 20, 0, 0},
        {"clipped by the source", true, false, 3, 0, 20, 20, 4, 2},
        {"negative source start", false, true, 0, 0, 5, 5, -2, -3},
        {"nothing to copy", false, true, 9, 0, 4, 4, 0, 0},
        {"empty extent", true, false, 0, 0, 0, -3, 0, 0},
    };
    // The sizes differ both ways: the source is wider and the target taller. Clipping against the
    // wrong bitmap would therefore change the result.
    const int sw = 9, sh = 6, tw = 8, th = 7;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        void* bits = nullptr;
        HBITMAP src = c.srcDib ? Dib(sw, sh, &bits) : Compatible(sw, sh);
        HBITMAP dst = c.dstDib ? Dib(tw, th, &bits) : Compatible(tw, th);
        Paint(src, sw, sh, 0);
        Paint(dst, tw, th, 99);
        std::vector<COLORREF> before = Pixels(dst, tw, th);
        {
            // The inner block ends both selections, since reading the target back has to select it
            // again.
            Selected from(src), to(dst);
            // A copy that is clipped away entirely still counts as a success.
            EXPECT_TRUE(BitBlt(to.dc, c.dx, c.dy, c.cx, c.cy, from.dc, c.sx, c.sy, SRCCOPY));
        }
        std::vector<COLORREF> after = Pixels(dst, tw, th);
        for (int y = 0; y < th; ++y)
            for (int x = 0; x < tw; ++x) {
                // Works backwards from a target pixel to its source pixel. It was copied only if
                // it lies in the target rectangle and its source exists, otherwise its old colour
                // must remain.
                int fx = x - c.dx + c.sx, fy = y - c.dy + c.sy;
                bool copied = x >= c.dx && x < c.dx + c.cx && y >= c.dy && y < c.dy + c.cy &&
                              fx >= 0 && fx < sw && fy >= 0 && fy < sh;
                COLORREF want = copied ? Pattern(fx, fy) : before[y * tw + x];
                EXPECT_EQ(after[y * tw + x], want) << "pixel " << x << "," << y;
            }
        DeleteObject(src);
        DeleteObject(dst);
    }
}

// The 32-bit to 24-bit conversion runs in groups of pixels: every span length
// and start, with the pixels beside the span left as they were.
TEST(GdiBitBlt, ConvertsSpansOfEveryLength) {
    const int sw = 24, tw = 30;
    void* bits = nullptr;
    HBITMAP src = Compatible(sw, 1);
    HBITMAP dst = Dib(tw, 1, &bits);
    Paint(src, sw, 1, 0);
    // The largest start plus the longest span is 5 + 24 = 29, below the target's 30, so at least
    // one pixel to the right of each span is there to show an overrun.
    for (int dx : {0, 1, 5})
        for (int sx : {0, 3})
            for (int cx = 1; cx <= sw - sx; ++cx) {
                // Repainted for each span, because the previous copy has left source colours
                // behind.
                Paint(dst, tw, 1, 99);
                {
                    Selected from(src), to(dst);
                    ASSERT_TRUE(BitBlt(to.dc, dx, 0, cx, 1, from.dc, sx, 0, SRCCOPY));
                }
                std::vector<COLORREF> after = Pixels(dst, tw, 1);
                // Mismatches are counted and reported once per span, which keeps the output short
                // when a whole group of pixels goes wrong.
                int wrong = 0;
                for (int x = 0; x < tw; ++x) {
                    bool copied = x >= dx && x < dx + cx && x - dx + sx < sw;
                    wrong += after[x] != (copied ? Pattern(x - dx + sx, 0) : Pattern(x, 0, 99));
                }
                EXPECT_EQ(wrong, 0) << "dx " << dx << " sx " << sx << " cx " << cx;
            }
    DeleteObject(src);
    DeleteObject(dst);
}

TEST(GdiBitBlt, OverlappingCopyWithinOneBitmap) {
    const int w = 6, h = 5;
    // The shifts run in opposite directions because one copying order can't suit them all. Moving
    // by (1, 1) from the top down would overwrite row 1 before it is read, and moving up from the
    // bottom has the same problem.
    const int shifts[][2] = {{1, 1}, {-1, -1}, {2, 0}, {0, -2}};
    for (const auto& shift : shifts) {
        SCOPED_TRACE(testing::Message() << "shift " << shift[0] << "," << shift[1]);
        HBITMAP bitmap = Compatible(w, h);
        Paint(bitmap, w, h, 0);
        {
            Selected s(bitmap);
            EXPECT_TRUE(BitBlt(s.dc, shift[0], shift[1], w, h, s.dc, 0, 0, SRCCOPY));
        }
        std::vector<COLORREF> after = Pixels(bitmap, w, h);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                int fx = x - shift[0], fy = y - shift[1];
                bool copied = fx >= 0 && fx < w && fy >= 0 && fy < h;
                // The strip with no source keeps its old colour: after a shift of (1, 1) that is
                // row 0 and column 0.
                EXPECT_EQ(after[y * w + x], copied ? Pattern(fx, fy) : Pattern(x, y))
                    << "pixel " << x << "," << y;
            }
        DeleteObject(bitmap);
    }
}

TEST(GdiBitBlt, OnlySourceCopyIsSupported) {
    HBITMAP a = Compatible(2, 2), b = Compatible(2, 2);
    {
        Selected sa(a), sb(b);
        // Both contexts and the rectangle are valid here, so the refusal comes from the raster
        // operation. The next call has the right operation but no source.
        EXPECT_FALSE(BitBlt(sa.dc, 0, 0, 2, 2, sb.dc, 0, 0, 0x00EE0086 /* SRCPAINT */));
        EXPECT_FALSE(BitBlt(sa.dc, 0, 0, 2, 2, nullptr, 0, 0, SRCCOPY));
    }
    DeleteObject(a);
    DeleteObject(b);
}

}  // namespace
