// SVG pictures: the background as one rectangle and every foreground cell in
// one path of row runs, in pixel coordinates (module size a module).
#include <cstdio>
#include <cstring>

#include "render/formats.h"
#include "render/styled.h"

namespace qrsym {

namespace {

// A fill: the colour, and its opacity when not opaque.
void PutFill(TextOut* out, uint32_t rgba) {
    const unsigned alpha = rgba & 0xFF;
    char* at = out->Room(16);
    std::memcpy(at, "fill=\"", 6);
    at = PutHexColour(at + 6, rgba);
    *at++ = '"';
    out->Used(at);
    if (alpha != 255) out->Format(" fill-opacity=\"%.3g\"", alpha / 255.0);
}

const char* const kUnitSuffix[] = {"", "mm", "in", "pt"};

}  // namespace

DrawResult DrawSvg(const ModuleView& v, const PictureStyle& s, ByteSink* sink) {
    const int64_t width = PictureWidth(v, s);
    const int64_t height = PictureHeight(v, s);
    const int64_t m = s.moduleSize;
    char extentX[48];
    char extentY[48];
    if (s.extentKind == kExtentLength) {
        char number[40];
        std::snprintf(extentX, sizeof extentX, "%s%s",
                      FormatDecimal(s.extentX, number, sizeof number), kUnitSuffix[s.extentUnit]);
        std::snprintf(extentY, sizeof extentY, "%s%s",
                      FormatDecimal(s.extentY, number, sizeof number), kUnitSuffix[s.extentUnit]);
    } else if (s.extentKind == kExtentDpi) {
        std::snprintf(extentX, sizeof extentX, "%.6gin", double(width) / s.dpi);
        std::snprintf(extentY, sizeof extentY, "%.6gin", double(height) / s.dpi);
    } else {
        *PutInteger(extentX, width) = '\0';
        *PutInteger(extentY, height) = '\0';
    }
    // Whole numbers are written by PutInteger: printf is kept for the rare
    // lines with fractions.
    char widthText[24];
    char heightText[24];
    *PutInteger(widthText, width) = '\0';
    *PutInteger(heightText, height) = '\0';
    TextOut out(sink);
    if (!s.svgFragment) out.Put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n");
    out.Put("<svg xmlns=\"http://www.w3.org/2000/svg\" version=\"1.1\" width=\"");
    out.Put(extentX);
    out.Put("\" height=\"");
    out.Put(extentY);
    out.Put("\" viewBox=\"0 0 ");
    out.Put(widthText);
    out.Put(' ');
    out.Put(heightText);
    out.Put("\" shape-rendering=\"crispEdges\">\n");
    if ((s.background & 0xFF) != 0) {
        out.Put("<rect width=\"");
        out.Put(widthText);
        out.Put("\" height=\"");
        out.Put(heightText);
        out.Put("\" ");
        PutFill(&out, s.background);
        out.Put("/>\n");
    }
    if (IsStyled(s)) {
        PutStyledSvg(v, s, &out);
        out.Put("</svg>\n");
        return out.Finish() ? kDrawOk : kDrawWriteFailed;
    }
    out.Put("<path ");
    PutFill(&out, s.foreground);
    out.Put(" d=\"");
    // One closed rectangle a run: M x y h w v m h -w z, every number a
    // multiple of the module size.
    Multiples numbers;
    const int32_t across = v.width > v.height ? v.width : v.height;
    if (!numbers.Make(m, across + 2 * s.quietZone)) return kDrawNoMemory;
    const char* const table = numbers.Table();
    // The parts between the numbers that change: " y h" for each row and
    // "v m h-" for all, kept as 16-byte pieces with their lengths.
    char rowPart[16] = {' '};
    size_t rowLength = 0;
    int32_t partRow = -1;
    char sidePart[16] = {'v'};
    const size_t sideLength = size_t(PutMultiple(table, sidePart + 1, 1) - sidePart) + 2;
    sidePart[sideLength - 2] = 'h';
    sidePart[sideLength - 1] = '-';
    ForEachInkRun(v, s, [&](int32_t x, int32_t y, int32_t run) {
        if (y != partRow) {
            char* end = PutMultiple(table, rowPart + 1, y);
            *end++ = 'h';
            rowLength = size_t(end - rowPart);
            partRow = y;
        }
        char* at = out.Room(64);
        *at++ = 'M';
        at = PutMultiple(table, at, x);
        std::memcpy(at, rowPart, 16);
        at = PutMultiple(table, at + rowLength, run);
        std::memcpy(at, sidePart, 16);
        at = PutMultiple(table, at + sideLength, run);
        *at++ = 'z';
        out.Used(at);
    });
    out.Put("\"/>\n</svg>\n");
    return out.Finish() ? kDrawOk : kDrawWriteFailed;
}

}  // namespace qrsym
