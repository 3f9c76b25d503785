// The bitmap renderers: geometry, colours, the bitmaps handed over and the
// release of the matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "api/library_state.h"
#include "base/allocation.h"
#include "qrsym/workspace.h"
#include "api/micro_drawing.h"
#include "api/qr_drawing.h"

namespace {

using qrsym::g_hBitmap;
using qrsym::g_hMemDC;
using qrsym::MicroQrRequest;
using qrsym::ModuleMatrix;

// A 21 x 21 matrix that is not symmetric: a finder-like ring at the top-left,
// a scatter of dark cells of every kind, light cells of every kind.
ModuleMatrix* MakeMatrix(int n = 21, int height = 0) {
    // The block comes from the library's allocator and no test frees it by hand. Only the cells
    // inside nWidth by nHeight are written here, so a caller must not read beyond them.
    auto* m = static_cast<ModuleMatrix*>(qrsym::AllocateBlock(sizeof(ModuleMatrix)));
    m->nVersion = 1;
    m->nWidth = m->nHeight = n;
    // A height of 0 means a square matrix; any positive height replaces nHeight alone, which gives
    // the shapes whose rows and columns differ.
    if (height > 0) m->nHeight = height;
    // Six kinds of each shade are spread over the cells, so a renderer that knows only some kinds
    // shows up as wrong pixels. The tests take a cell as dark when its value has a bit in 0xF0.
    const int32_t dark[] = {qrsym::DATA_DARK,   qrsym::TIMING_DARK, qrsym::ALIGNMENT_DARK,
                            qrsym::FINDER_DARK, qrsym::FORMAT_DARK, qrsym::VERSION_DARK};
    const int32_t light[] = {qrsym::DATA_LIGHT,   qrsym::TIMING_LIGHT, qrsym::SEPARATOR_LIGHT,
                             qrsym::FINDER_LIGHT, qrsym::FORMAT_LIGHT, qrsym::VERSION_LIGHT};
    for (int x = 0; x < m->nWidth; ++x)
        for (int y = 0; y < m->nHeight; ++y) {
            // The ring is the border of the 7 x 7 square at the top-left. Elsewhere the formula
            // weighs x and y differently, so swapping the indices changes the picture.
            bool ring = x < 7 && y < 7 && (x == 0 || y == 0 || x == 6 || y == 6);
            bool isDark = ring || (x * 7 + y * 3 + x * y) % 5 == 0;
            m->cells[x][y] = isDark ? dark[(x + 2 * y) % 6] : light[(2 * x + y) % 6];
        }
    // The formula already makes this cell dark, as DATA_DARK. Fixing it as a finder cell keeps the
    // corner dark for the tests that look at the first module.
    m->cells[0][0] = qrsym::FINDER_DARK;
    // The formula alone would leave this cell light: 8 * 7 + 1 * 3 + 8 * 1 = 67, and 67 % 5 is 2.
    // Without the override the pair would not tell columns from rows.
    m->cells[8][1] = qrsym::DATA_DARK;   // dark at column 8, row 1 ...
    m->cells[1][8] = qrsym::DATA_LIGHT;  // ... light at its mirror image
    return m;
}

struct Settings {
    const char* name;
    int margin;
    int moduleSize;
    COLORREF background;
    COLORREF foreground;
};

qrsym::DrawStyle MakeStyle(const Settings& s) {
    return qrsym::DrawStyle{s.margin, s.moduleSize, s.background, s.foreground};
}

// Pixels are stored row by row, so at(10, 10) in an image 83 wide reads index 10 * 83 + 10 = 840.
// Neither coordinate is checked; callers compare the sizes first or stay within them.
struct Image {
    int width = 0, height = 0;
    std::vector<COLORREF> pixels;
    COLORREF at(int x, int y) const { return pixels[size_t(y) * width + x]; }
};

// Copies a bitmap's pixels into memory without taking ownership; the caller still deletes the
// bitmap. A handle that GetObjectW refuses gives an empty 0 x 0 image, which then fails a size
// check.
Image Read(HBITMAP bitmap) {
    Image image;
    BITMAP info;
    if (GetObjectW(bitmap, sizeof(info), &info) == 0) return image;
    image.width = info.bmWidth;
    image.height = info.bmHeight;
    HDC dc = CreateCompatibleDC(nullptr);
    // GDI lets a bitmap be selected into one context at a time, so this also proves that the
    // renderer let go of it.
    EXPECT_NE(SelectObject(dc, bitmap), nullptr) << "the bitmap must be selected nowhere";
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x) image.pixels.push_back(GetPixel(dc, x, y));
    // Deleting the context ends the selection, without which the caller's DeleteObject would fail.
    DeleteDC(dc);
    return image;
}

// The drawing done one pixel at a time: a background band over every pixel
// with x <= m, y <= m, x >= size - m or y >= size - m, then every module's
// square in its colour. isDark(col, row) gives the module colours.
template <typename IsDark>
Image PixelByPixel(int m, int s, int cols, int rows, COLORREF bg, COLORREF fg, IsDark isDark) {
    // The side depends on the columns only, and the image is square whatever the number of rows.
    // Pixels of surplus rows that fall outside it are dropped by SetPixel.
    int size = 2 * m + s * cols;
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    // Made from the screen and not from dc: a new memory context holds a monochrome bitmap, and a
    // bitmap compatible with it would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, size, size);
    SelectObject(dc, bitmap);
    // The band includes column m and row m, one pixel past the margin. Modules normally cover
    // these, but beside missing rows column m stays background while the pixels to its right are
    // never painted.
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            if (x <= m || y <= m || x >= size - m || y >= size - m) SetPixel(dc, x, y, bg);
    // Modules must come after the band, since they overwrite its pixel at column m and row m, and
    // surplus rows also paint over the lower margin.
    for (int c = 0; c < cols; ++c)
        for (int r = 0; r < rows; ++r)
            for (int py = 0; py < s; ++py)
                for (int px = 0; px < s; ++px)
                    SetPixel(dc, m + c * s + px, m + r * s + py, isDark(c, r) ? fg : bg);
    // The context must go before Read, which selects the bitmap into a context of its own.
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    Image image = Read(bitmap);
    DeleteObject(bitmap);
    return image;
}

// The size checks come first because a failed ASSERT leaves this function, so at() never runs past
// the smaller image.
void ExpectSameImage(const Image& got, const Image& want, const char* name) {
    ASSERT_EQ(got.width, want.width) << name;
    ASSERT_EQ(got.height, want.height) << name;
    // Counts every differing pixel but prints the first five only, so a wholly wrong picture does
    // not flood the log.
    int wrong = 0;
    for (int y = 0; y < got.height; ++y)
        for (int x = 0; x < got.width; ++x)
            if (got.at(x, y) != want.at(x, y) && ++wrong <= 5)
                ADD_FAILURE() << name << ": pixel " << x << "," << y << " is " << std::hex
                              << got.at(x, y) << ", expected " << want.at(x, y);
    EXPECT_EQ(wrong, 0) << name;
}

// Other tests pick entries 0, 1 and 5 by index, and some expect the exact sizes of entry 0, so new
// entries belong after these. The odd colours differ in every channel, which exposes swapped red
// and blue.
const Settings kSettings[] = {
    {"defaults", 10, 3, RGB(255, 255, 255), RGB(0, 0, 0)},
    {"margin 0", 0, 3, RGB(255, 255, 255), RGB(0, 0, 0)},
    {"swapped colours", 10, 3, RGB(0, 0, 0), RGB(255, 255, 255)},
    {"odd colours", 4, 2, RGB(0x12, 0x34, 0x56), RGB(0xAB, 0xCD, 0xEF)},
    {"margin 1, module 1", 1, 1, RGB(255, 255, 255), RGB(0, 0, 0)},
    {"margin 0, module 1", 0, 1, RGB(200, 100, 50), RGB(1, 2, 3)},
    {"wide margin", 255, 5, RGB(255, 255, 255), RGB(0, 0, 0)},
#ifndef _WIN32
    // The library's own layer ignores a colour's top byte, like its SetPixel
    // (a real GDI reads it as a palette flag).
    {"colours with a top byte", 3, 2, 0xFF00FFFF, 0x7F102030},
#endif
};

class RendererTest : public testing::Test {
   protected:
    // Runs after each test, even one stopped by a failed ASSERT. Clearing the countdown here keeps
    // a failure armed in one test from reaching the next.
    void TearDown() override {
        EXPECT_EQ(g_hMemDC, nullptr) << "no context may stay behind";
        FreeWorkSpace();
        qrsym::SetAllocationFailureCountdown(0);
    }
};

TEST_F(RendererTest, QrCodeMatchesThePixelByPixelDrawing) {
    // Taken by value because the colours are masked further down, after the drawing has used the
    // full ones.
    for (Settings s : kSettings) {
        const qrsym::DrawStyle style = MakeStyle(s);
        ModuleMatrix* matrix = MakeMatrix();
        // The expected image is built before the renderer is called, as the matrix is handed over
        // there and not read afterwards.
        Image want = PixelByPixel(s.margin, s.moduleSize, 21, 21, s.background, s.foreground,
                                  [&](int x, int y) { return (matrix->cells[x][y] & 0xF0) != 0; });
        HBITMAP bitmap = qrsym::RenderQRCodeBitmap(style, matrix);
        ASSERT_NE(bitmap, nullptr) << s.name;
        EXPECT_EQ(g_hBitmap, nullptr) << s.name << ": the renderer holds nothing";
        EXPECT_EQ(g_hMemDC, nullptr) << s.name;
        Image got = Read(bitmap);
        EXPECT_EQ(got.width, 2 * s.margin + 21 * s.moduleSize) << s.name;
        ExpectSameImage(got, want, s.name);
        // The pure colours: SetPixel ignores the top byte.
        s = Settings{s.name, s.margin, s.moduleSize, s.background & 0xFFFFFF,
                     s.foreground & 0xFFFFFF};
        // The margin is exactly m pixels wide on every side.
        int size = got.width;
        // i runs along the whole side, so the corners are checked too. With margin 0 the inner
        // loop checks nothing.
        for (int i = 0; i < size; ++i)
            for (int j = 0; j < s.margin; ++j) {
                EXPECT_EQ(got.at(j, i), s.background) << s.name << " left " << j << "," << i;
                EXPECT_EQ(got.at(size - 1 - j, i), s.background) << s.name << " right";
                EXPECT_EQ(got.at(i, j), s.background) << s.name << " top";
                EXPECT_EQ(got.at(i, size - 1 - j), s.background) << s.name << " bottom";
            }
        EXPECT_EQ(got.at(s.margin, s.margin), s.foreground)
            << s.name << ": the corner module is dark";
        EXPECT_TRUE(DeleteObject(bitmap)) << s.name;
    }
}

// The side comes from the width alone; a matrix with fewer rows leaves the
// untouched middle of the lower rows black, one with more paints its extra
// rows over the lower margin, clipped, exactly as pixel by pixel.
TEST_F(RendererTest, MatricesWithOtherHeightsMatchThePixelByPixelDrawing) {
    // At the defaults the side is 83 in all three shapes. With 15 rows the modules end at y = 54
    // and the lower margin starts at 73. With 27 rows, row 21 starts at y = 73, inside the margin,
    // and row 24 at 82 keeps one pixel line of three.
    const struct {
        const char* name;
        int width, height;
    } kShapes[] = {{"15 rows of 21", 21, 15}, {"27 rows of 21", 21, 27}, {"1 row of 21", 21, 1}};
    for (const auto& shape : kShapes)
        for (const Settings& s : {kSettings[0], kSettings[1], kSettings[5]}) {
            std::string name = std::string(shape.name) + ", " + s.name;
            const qrsym::DrawStyle style = MakeStyle(s);
            ModuleMatrix* matrix = MakeMatrix(shape.width, shape.height);
            Image want = PixelByPixel(
                s.margin, s.moduleSize, shape.width, shape.height, s.background, s.foreground,
                [&](int x, int y) { return (matrix->cells[x][y] & 0xF0) != 0; });
            HBITMAP bitmap = qrsym::RenderQRCodeBitmap(style, matrix);
            ASSERT_NE(bitmap, nullptr) << name;
            ExpectSameImage(Read(bitmap), want, name.c_str());
            EXPECT_TRUE(DeleteObject(bitmap)) << name;
        }
}

TEST_F(RendererTest, DefaultGeometryOfAVersion1Symbol) {
    const qrsym::DrawStyle style = MakeStyle(kSettings[0]);
    ModuleMatrix* matrix = MakeMatrix();
    ModuleMatrix copy;
    // The cells are compared after the drawing, when the matrix itself has been handed over, so
    // the test keeps its own copy.
    std::memcpy(&copy, matrix, sizeof(copy));
    HBITMAP bitmap = qrsym::RenderQRCodeBitmap(style, matrix);
    Image got = Read(bitmap);
    DeleteObject(bitmap);
    ASSERT_EQ(got.width, 83);
    ASSERT_EQ(got.height, 83);
    const COLORREF white = RGB(255, 255, 255), black = RGB(0, 0, 0);
    // The 21 modules take pixels 10 to 72, so 0 and 9 are the outer and inner edges of the near
    // margin, and 73 and 82 those of the far one.
    for (int i = 0; i < 83; ++i)
        for (int j : {0, 9, 73, 82}) {
            EXPECT_EQ(got.at(j, i), white) << "column " << j << " row " << i;
            EXPECT_EQ(got.at(i, j), white) << "row " << j << " column " << i;
        }
    EXPECT_EQ(got.at(10, 10), black) << "the finder's outer ring starts at (10, 10)";
    // Module x covers pixels 10 + 3x to 12 + 3x; the last one, x = 20, covers 70 to 72.
    for (int x = 0; x < 21; ++x)
        for (int y = 0; y < 21; ++y) {
            COLORREF want = (copy.cells[x][y] & 0xF0) != 0 ? black : white;
            for (int px = 10 + 3 * x; px <= 12 + 3 * x; ++px)
                for (int py = 10 + 3 * y; py <= 12 + 3 * y; ++py)
                    ASSERT_EQ(got.at(px, py), want) << "module " << x << "," << y;
        }
    // The first index is the column: cell [8][1] is dark, [1][8] light.
    EXPECT_EQ(got.at(10 + 3 * 8, 10 + 3 * 1), black);
    EXPECT_EQ(got.at(10 + 3 * 1, 10 + 3 * 8), white);
}

TEST_F(RendererTest, MicroQrMatchesThePixelByPixelDrawing) {
    static MicroQrRequest request;
    std::memset(&request, 0, sizeof(request));
    request.nRows = request.nCols = 11;
    for (int r = 0; r < 11; ++r)
        for (int c = 0; c < 11; ++c) {
            bool ring = r < 7 && c < 7 && (r == 0 || c == 0 || r == 6 || c == 6);
            // Here the row is the first index, the reverse of the matrix cells, where the column
            // comes first.
            request.szRows[r][c] = ring || (r * 5 + c * 3 + r * c) % 4 == 0 ? '1' : '0';
        }
    // The formula gives 5 + 24 + 8 = 37, and 37 % 4 is 1, so this cell would be light without the
    // override.
    request.szRows[1][8] = '1';  // row 1, column 8 dark ...
    request.szRows[8][1] = '0';  // ... its mirror light
    request.szRows[9][9] = 'x';  // anything but '1' is light
    // The formula makes this cell '1' (180 % 4 is 0), so the zero byte really turns a dark module
    // light.
    request.szRows[10][10] = '\0';
    for (const Settings& s : kSettings) {
        Image want = PixelByPixel(s.margin, s.moduleSize, 11, 11, s.background, s.foreground,
                                  [&](int c, int r) { return request.szRows[r][c] == '1'; });
        HBITMAP bitmap = qrsym::RenderMicroQRBitmap(MakeStyle(s), &request);
        ASSERT_NE(bitmap, nullptr) << s.name;
        EXPECT_EQ(g_hBitmap, nullptr) << s.name << ": the renderer holds nothing";
        Image got = Read(bitmap);
        ExpectSameImage(got, want, s.name);
        // Holds for both the defaults and the swapped colours, hence the colours from s. The side
        // is 2 * 10 + 11 * 3 = 53.
        if (s.margin == 10 && s.moduleSize == 3) {
            EXPECT_EQ(got.width, 53) << "M1 at the defaults";
            EXPECT_EQ(got.at(10 + 3 * 8, 10 + 3 * 1), s.foreground) << "rows are bitmap rows";
            EXPECT_EQ(got.at(10 + 3 * 1, 10 + 3 * 8), s.background);
        }
        EXPECT_TRUE(DeleteObject(bitmap)) << s.name;
    }
}

TEST_F(RendererTest, EachBitmapIsTheCallersAndSelectedNowhere) {
    const qrsym::DrawStyle style = MakeStyle(kSettings[0]);
    HBITMAP first = qrsym::RenderQRCodeBitmap(style, MakeMatrix());
    // Drawn while the first bitmap is still alive, to show that a second drawing neither reuses
    // nor deletes it.
    HBITMAP second = qrsym::RenderQRCodeBitmap(style, MakeMatrix());
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(g_hBitmap, nullptr) << "only the exports hold a bitmap";
    EXPECT_EQ(Read(first).width, 83) << "the earlier bitmap stays valid";
    EXPECT_TRUE(DeleteObject(first));
    EXPECT_TRUE(DeleteObject(second));
}

TEST_F(RendererTest, SymbolsThatCannotBeDrawnGiveNull) {
    struct Case {
        const char* name;
        int margin, moduleSize, width;
    };
    const Case cases[] = {
        {"side 0", 0, 0, 21},
        {"module size 0: margin only", 10, 0, 21},
        {"width 0: margin only", 10, 3, 0},
        {"side 45645 is over the pixel limit", 255, 255, 177},
        {"width beyond the matrix", 10, 3, qrsym::kMatrixStride + 1},
        {"negative width", 10, 3, -1},
    };
    for (const Case& c : cases) {
        const qrsym::DrawStyle style = MakeStyle({c.name, c.margin, c.moduleSize, 0xFFFFFF, 0});
        HDC screen = GetDC(nullptr);
        // Stands in for a bitmap held by an earlier call. The refused drawing must leave the
        // global and the bitmap behind it alone.
        g_hBitmap = CreateCompatibleBitmap(screen, 2, 2);  // a bitmap held before
        ReleaseDC(nullptr, screen);
        HBITMAP before = g_hBitmap;
        ModuleMatrix* matrix = MakeMatrix();
        // The size is changed after MakeMatrix, whose loops would write outside the cells for a
        // width of kMatrixStride + 1.
        matrix->nWidth = matrix->nHeight = c.width;
        EXPECT_EQ(qrsym::RenderQRCodeBitmap(style, matrix), nullptr) << c.name;
        EXPECT_EQ(g_hBitmap, before) << c.name << ": the held bitmap is not the renderer's";
        EXPECT_EQ(g_hMemDC, nullptr) << c.name;
        EXPECT_TRUE(DeleteObject(before)) << c.name << ": not deleted by the renderer";
        // The handle was just deleted, so the global is cleared before the next case and before
        // the check for null at the end.
        g_hBitmap = nullptr;
    }
    const qrsym::DrawStyle style = MakeStyle(kSettings[0]);
    EXPECT_EQ(qrsym::RenderQRCodeBitmap(style, nullptr), nullptr);

    static MicroQrRequest request;
    std::memset(&request, 0, sizeof(request));
    request.nRows = request.nCols = 11;
    const auto micro = [&](int margin, int moduleSize, const MicroQrRequest* r) {
        return qrsym::RenderMicroQRBitmap({margin, moduleSize, 0xFFFFFF, 0}, r);
    };
    EXPECT_EQ(micro(0, 0, &request), nullptr) << "side 0";
    EXPECT_EQ(micro(10, 0, &request), nullptr) << "module size 0: margin only";
    request.nRows = request.nCols = 0;
    EXPECT_EQ(micro(10, 3, &request), nullptr) << "no rows: margin only";
    request.nRows = request.nCols = 11;
    // Only the rows are raised, so the row count alone must cause the refusal; it is set back to
    // 11 before the next case for the same reason.
    request.nRows = 91;
    EXPECT_EQ(micro(10, 3, &request), nullptr) << "more rows than the record";
    request.nRows = 11;
    EXPECT_EQ(micro(10, -2, &request), nullptr) << "negative module size";
    EXPECT_EQ(micro(10, 3, nullptr), nullptr);
    EXPECT_EQ(g_hBitmap, nullptr);

    // Rows drawing cannot read: wider than it takes, or fewer words per row
    // than the width needs.
    static uint64_t words[4][17] = {};
    const qrsym::DrawStyle plain{1, 1, 0xFFFFFF, 0};
    EXPECT_EQ(qrsym::DrawModuleRows(plain, {words[0], 17, qrsym::kModuleRowsMaxWidth + 1, 4}),
              nullptr);
    // 65 modules need two 64-bit words a row, and only one is given.
    EXPECT_EQ(qrsym::DrawModuleRows(plain, {words[0], 1, 65, 4}), nullptr);
    EXPECT_EQ(qrsym::DrawModuleRows(plain, {nullptr, 1, 21, 4}), nullptr);
    // The largest width is accepted when the row has words enough: 4 rows of 16 words fit in the
    // 68 of the array.
    HBITMAP widest = qrsym::DrawModuleRows(plain, {words[0], 16, qrsym::kModuleRowsMaxWidth, 4});
    EXPECT_NE(widest, nullptr);
    DeleteObject(widest);
}

TEST_F(RendererTest, AFailedBitmapAllocationGivesNull) {
    const qrsym::DrawStyle style = MakeStyle(kSettings[0]);
    ModuleMatrix* matrix = MakeMatrix();
    // Armed after MakeMatrix, which allocates as well, so that the failure falls in the drawing.
    // For the same reason it is cleared before the next matrix is made.
    qrsym::SetAllocationFailureCountdown(1);
    EXPECT_EQ(qrsym::RenderQRCodeBitmap(style, matrix), nullptr);
    qrsym::SetAllocationFailureCountdown(0);
    HBITMAP later = qrsym::RenderQRCodeBitmap(style, MakeMatrix());
    EXPECT_NE(later, nullptr) << "the failure left nothing behind that blocks the next drawing";
    DeleteObject(later);
}

}  // namespace
