/*
 * Works out how much error correction a logo uses up in each block of a symbol and prints it as
 * JSON or a text table. The logo area, reserved or searched for, becomes a mask of covered
 * modules, and the budget check turns that mask into figures per block. Nothing is printed until
 * all library calls have succeeded, so a failure there leaves the stream untouched.
 */
#include "budget.h"

#include <vector>

namespace qrsym_cli {

bool PrintBudget(const Options& o, const ModuleGrid& grid, std::FILE* out) {
    qrsym_logo_area area = grid.logo;
    area.size = sizeof area;
    // Width 0 means the grid reserves no area, so the largest one is looked up instead.
    if (area.width == 0 &&
        qrsym_logo_largest(grid.kind, grid.version, grid.level, &o.logoRequest, &area) != QRSYM_OK)
        return false;
    // One byte a module; with no area at all it stays zero and the budget counts nothing as
    // covered.
    std::vector<uint8_t> covered(static_cast<size_t>(grid.width) * grid.height, 0);
    if (area.width > 0 &&
        qrsym_logo_mask(grid.kind, grid.version, &area, covered.data(), covered.size()) != QRSYM_OK)
        return false;
    qrsym_budget budget;
    budget.size = sizeof budget;
    // 81 is the most blocks a QR Code has (version 40, level H).
    std::vector<qrsym_budget_block> blocks(81);
    if (qrsym_budget_check(grid.kind, grid.version, grid.level, covered.data(), o.ecReserve,
                           &budget, blocks.data(), blocks.size()) != QRSYM_OK)
        return false;
    blocks.resize(static_cast<size_t>(budget.blocks));
    const char level = "LMQH"[grid.level & 3];
    const char* shape = area.shape == QRSYM_LOGO_CIRCLE ? "circle" : "rectangle";
    if (o.budget == 2) {
        std::fprintf(out,
                     "{\"version\":%d,\"level\":\"%c\",\"reserve_percent\":%d,"
                     "\"logo\":{\"shape\":\"%s\",\"x\":%d,\"y\":%d,\"width\":%d,\"height\":%d,"
                     "\"border\":%d,\"reserved\":%s},\"safe\":%s,\"blocks\":[",
                     grid.version, level, o.ecReserve, shape, area.x, area.y, area.width,
                     area.height, area.border, grid.logo.width > 0 ? "true" : "false",
                     budget.holds ? "true" : "false");
        for (size_t b = 0; b < blocks.size(); ++b)
            std::fprintf(out, "%s{\"touched\":%d,\"correctable\":%d,\"allowed\":%d,\"reserve\":%d}",
                         b ? "," : "", blocks[b].touched, blocks[b].correctable, blocks[b].allowed,
                         blocks[b].correctable - blocks[b].touched);
        std::fprintf(out, "]}\n");
    } else {
        // The grid's width is tested, not the area's, which the search may have filled in.
        std::fprintf(out, "QR Code version %d, level %c; %s logo area %d x %d modules at (%d, %d)",
                     grid.version, level, grid.logo.width > 0 ? "reserved" : "largest safe",
                     area.width, area.height, area.x, area.y);
        std::fprintf(out, ", %d light around it; %d %% of each block kept free: %s\n", area.border,
                     o.ecReserve, budget.holds ? "safe" : "NOT safe");
        std::fprintf(out, "block  touched  correctable  allowed  reserve\n");
        // Reserve goes negative when a block is overdrawn: 10 touched of 8 correctable prints -2.
        for (size_t b = 0; b < blocks.size(); ++b)
            std::fprintf(out, "%5zu  %7d  %11d  %7d  %7d\n", b + 1, blocks[b].touched,
                         blocks[b].correctable, blocks[b].allowed,
                         blocks[b].correctable - blocks[b].touched);
    }
    // Flushing brings a write error in buffered output into the result.
    return std::fflush(out) == 0;
}

}  // namespace qrsym_cli
