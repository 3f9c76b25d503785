// The dark modules of a symbol as rectangles, for hosts that draw with their
// own graphics.
#ifndef QRSYM_RENDER_RECTANGLES_H
#define QRSYM_RENDER_RECTANGLES_H

#include <cstddef>
#include <cstdint>

#include "qrsym/qrsym.h"
#include "render/picture.h"

namespace qrsym {

// Covers every dark module exactly once: the runs of each row, a run that
// continues a rectangle of the row above with the same columns growing it
// downwards. *count receives the number of rectangles; the first `capacity`
// of them, ordered by their top-left corner (top to bottom, then left to
// right), go to out (out may be null). False when no memory is left.
bool DarkRectangles(const ModuleView& view, qrsym_rect* out, size_t capacity, size_t* count);

}  // namespace qrsym

#endif
