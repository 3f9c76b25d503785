// The error correction budget of a logo: which codewords, and so which
// Reed-Solomon blocks, a set of covered modules damages, and the largest
// centred shape every block still corrects. Shared by every symbol kind: a
// kind describes its modules in a BudgetMap and the rules here do the rest.
#ifndef QRSYM_CORE_LOGO_BUDGET_H
#define QRSYM_CORE_LOGO_BUDGET_H

#include <cstdint>

namespace qrsym {

// What a module carries, where it is not a codeword's (codeword indexes are
// 0 and up).
enum : int16_t {
    kBudgetProtected = -1,  // finder, separator, timing, format or version information
    kBudgetAlignment = -2,  // an alignment pattern away from the timing lines
    kBudgetRemainder = -3,  // a remainder bit, which carries nothing
};

// The largest symbol of any kind (QR Code version 40) and the most
// codewords and blocks any symbol has.
constexpr int kBudgetMaxSide = 177;
constexpr int kBudgetMaxModules = kBudgetMaxSide * kBudgetMaxSide;
constexpr int kBudgetMaxCodewords = 3706;
constexpr int kBudgetMaxBlocks = 81;

struct BudgetMap {
    int32_t width;
    int32_t height;
    int32_t codewords;
    int32_t blocks;
    const int16_t* module;                  // width * height, row-major: codeword index or kBudget*
    uint8_t blockOf[kBudgetMaxCodewords];   // the block of each codeword
    int16_t correctable[kBudgetMaxBlocks];  // errors each block corrects
};

// Alignment patterns under a logo. kCoverable: a logo may cover them, as
// readers that locate the grid from the finder patterns alone allow. kKept:
// they stay visible, drawn over the logo, as readers that fit their grid to
// the alignment patterns need: a region covering one does not hold, and a
// centred area leaves them out (windows in the logo).
enum class AlignmentRule { kCoverable, kKept };

// Errors a block of `correctable` may take from a logo when `margin`
// percent (0..100) of them are kept for damage: the rest, rounded down.
inline int AllowedErrors(int correctable, int margin) {
    return correctable * (100 - margin) / 100;
}

// What a region covers.
struct BudgetCount {
    int32_t protectedCovered;  // protected modules, and modules outside the symbol
    int32_t alignmentCovered;
    int16_t touched[kBudgetMaxBlocks];  // codewords of each block with a covered module
};

// Counts the codewords of every block that the covered modules (width *
// height bytes, row-major, non-zero covered) touch.
void CountRegion(const BudgetMap& map, const uint8_t* covered, BudgetCount* count);

// True when no protected module (nor, under kKept, alignment module) is
// covered and every block's touched codewords stay within its allowed
// errors at the margin.
bool RegionHolds(const BudgetMap& map, const BudgetCount& count, int margin, AlignmentRule rule);

// Centred shapes.
enum class LogoShape { kRectangle, kCircle };

// A logo box centred on the symbol: width x height modules, both odd, from
// module (x, y); a circle fills its (square) box. `border` light modules
// around the logo are cleared with it and count as covered.
struct CentredArea {
    LogoShape shape;
    int32_t x;
    int32_t y;
    int32_t width;  // 0: not even the smallest logo fits
    int32_t height;
    int32_t border;
};

// The box of a centred shape whose longer side is `side` modules (odd) at
// width / height = aspect (rectangles; circles are square); the shorter side
// is the odd number nearest the ratio, at least 1.
CentredArea CentredBox(const BudgetMap& map, LogoShape shape, double aspect, int side, int border);

// Marks the modules a centred area clears (the shape, each module it
// reaches in part, and the border around it; under kKept not the alignment
// modules) in covered (width * height bytes, set to 1; others are left as
// they are). Modules outside the symbol are not written; true when the area
// stays within the symbol.
bool MarkArea(const BudgetMap& map, const CentredArea& area, AlignmentRule rule, uint8_t* covered);

// The largest centred area of the shape that holds at the margin: the
// longer side grown by two modules at a time until a block would take more
// than it is allowed or a protected module would be covered. Works in
// O(modules) without a mask.
CentredArea LargestCentredArea(const BudgetMap& map, LogoShape shape, double aspect, int border,
                               int margin, AlignmentRule rule);

}  // namespace qrsym

#endif
