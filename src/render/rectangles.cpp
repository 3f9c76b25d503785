/*
 * Covers the dark modules with rectangles in a single pass from top to bottom. Each row is split
 * into runs of dark modules, and a run either grows the rectangle of an identical run directly
 * above or starts a new one. Two run lists, one for the previous row and one for the current,
 * carry the link between rows and swap roles after each row.
 */
#include "render/rectangles.h"

#include "base/allocation.h"

namespace qrsym {

namespace {

// A run of the row above: its columns and the rectangle it belongs to.
struct OpenRun {
    int32_t x;
    int32_t width;
    size_t rect;
};

}  // namespace

bool DarkRectangles(const ModuleView& v, qrsym_rect* out, size_t capacity, size_t* count) {
    // A row has at most (width + 1) / 2 runs.
    const size_t most = size_t(v.width) / 2 + 1;
    // One block holds both lists; runs keeps its start for the release, because above and here
    // trade places.
    OpenRun* runs = static_cast<OpenRun*>(AllocateZeroed(2 * most, sizeof(OpenRun)));
    if (runs == nullptr) return false;
    OpenRun* above = runs;
    OpenRun* here = runs + most;
    size_t aboveCount = 0;
    size_t rects = 0;
    for (int32_t y = 0; y < v.height; ++y) {
        const uint8_t* row = v.modules + size_t(y) * size_t(v.width);
        size_t hereCount = 0;
        size_t k = 0;  // the first run above that may still match
        int32_t x = 0;
        while (x < v.width) {
            if (row[x] == 0) {
                ++x;
                continue;
            }
            int32_t end = x + 1;
            while (end < v.width && row[end] != 0) ++end;
            const int32_t width = end - x;
            while (k < aboveCount && above[k].x < x) ++k;
            size_t rect;
            if (k < aboveCount && above[k].x == x && above[k].width == width) {
                rect = above[k].rect;
                if (rect < capacity && out != nullptr) ++out[rect].height;
            } else {
                // Numbering continues past capacity, so a call with a null out still yields the
                // full count.
                rect = rects++;
                if (rect < capacity && out != nullptr) out[rect] = qrsym_rect{x, y, width, 1};
            }
            here[hereCount++] = OpenRun{x, width, rect};
            x = end;
        }
        OpenRun* t = above;
        above = here;
        here = t;
        aboveCount = hereCount;
    }
    ReleaseBlock(runs);
    *count = rects;
    return true;
}

}  // namespace qrsym
