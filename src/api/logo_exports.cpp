// The qrsym API's logo budget: the symbol kind's module map handed to the
// shared budget rules.
#include <cstring>

#include "api/logo_plan.h"
#include "api/symbol.h"
#include "base/allocation.h"
#include "qr/matrix/budget_map.h"
#include "rmqr/rmqr_budget.h"
#include "rmqr/rmqr_versions.h"
#include "qrsym/qrsym.h"

namespace qrsym {

// Checks kind, version and level before allocating, so a refused call has nothing to release. *out
// is cleared first and set only once the map is built; on every other return it stays null.
int BuildBudgetMap(int kind, int version, int level, BudgetMap** out) {
    *out = nullptr;
    if (kind == QRSYM_KIND_MICRO) return QRSYM_ERR_UNSUPPORTED;
    if (kind == QRSYM_KIND_RMQR) {
        // rMQR takes only the levels M and H, while QR Code takes the whole range from L to H, so
        // each kind has its own test.
        if (version < 1 || version > kRmqrVersionCount ||
            (level != QRSYM_LEVEL_M && level != QRSYM_LEVEL_H))
            return QRSYM_ERR_OPTION;
    } else if (kind != QRSYM_KIND_QR || version < 1 || version > 40 || level < QRSYM_LEVEL_L ||
               level > QRSYM_LEVEL_H) {
        return QRSYM_ERR_OPTION;
    }
    BudgetMap* map = static_cast<BudgetMap*>(AllocateBlock(sizeof(BudgetMap)));
    if (map == nullptr) return QRSYM_ERR_NO_MEMORY;
    // The rMQR builder counts versions from zero and has its own level constants: version 1 is
    // passed as 0. QR Code versions go through unchanged.
    const bool built =
        kind == QRSYM_KIND_RMQR
            ? RmqrBudgetMap(version - 1, level == QRSYM_LEVEL_H ? RMQR_LEVEL_H : RMQR_LEVEL_M, map)
            : QRCodeBudgetMap(version, level, map);
    if (!built) {
        ReleaseBlock(map);
        return QRSYM_ERR_NO_MEMORY;
    }
    *out = map;
    return QRSYM_OK;
}

// Starts from the defaults, which are the whole answer for a null request. The host's record is
// copied over them only after the size check, as a shorter one would be read past its end. A
// larger size is accepted, but only the fields known here are copied, so size is set back to
// match.
bool ReadLogoRequest(const qrsym_logo_request* given, qrsym_logo_request* r) {
    qrsym_logo_request_init(r);
    if (given != nullptr) {
        if (given->size < sizeof *r) return false;
        *r = *given;
        r->size = sizeof *r;
    }
    // Written as ranges that must hold, so that an aspect that is not a number fails the
    // comparisons and is refused.
    return (r->shape == QRSYM_LOGO_RECTANGLE || r->shape == QRSYM_LOGO_CIRCLE) &&
           r->aspect >= 0.01 && r->aspect <= 100 && r->margin >= 0 && r->margin <= 100 &&
           r->border >= 0 && r->border <= 8;
}

CentredArea LargestArea(const BudgetMap& map, const qrsym_logo_request& r) {
    return LargestCentredArea(
        map, r.shape == QRSYM_LOGO_CIRCLE ? LogoShape::kCircle : LogoShape::kRectangle, r.aspect,
        r.border, r.margin, kLogoAlignmentRule);
}

// Leaves area->size as the host set it. The share is taken of the symbol's width, not of its
// surface: an area 7 wide in a symbol 25 wide gives 0.28.
void WriteArea(const CentredArea& a, int symbolWidth, qrsym_logo_area* area) {
    area->shape = a.shape == LogoShape::kCircle ? QRSYM_LOGO_CIRCLE : QRSYM_LOGO_RECTANGLE;
    area->x = a.x;
    area->y = a.y;
    area->width = a.width;
    area->height = a.height;
    area->border = a.border;
    area->share = symbolWidth > 0 ? double(a.width) / symbolWidth : 0;
}

CentredArea ReservedArea(const qrsym_symbol& symbol) {
    return CentredArea{
        symbol.logoShape == QRSYM_LOGO_CIRCLE ? LogoShape::kCircle : LogoShape::kRectangle,
        symbol.logoX,
        symbol.logoY,
        symbol.logoWidth,
        symbol.logoHeight,
        symbol.logoBorder};
}

}  // namespace qrsym

using qrsym::BudgetMap;

// Overwrites the whole record, size included, without reading it, so the host need not prepare it
// but must provide room for the full structure.
QRSYM_API void QRSYM_CALL qrsym_logo_request_init(qrsym_logo_request* request) {
    if (request == nullptr) return;
    std::memset(request, 0, sizeof *request);
    request->size = sizeof *request;
    request->shape = QRSYM_LOGO_RECTANGLE;
    request->aspect = 1.0;
    request->margin = QRSYM_LOGO_MARGIN_DEFAULT;
    request->border = 1;
}

QRSYM_API int QRSYM_CALL qrsym_logo_largest(int kind, int version, int level,
                                            const qrsym_logo_request* request,
                                            qrsym_logo_area* area) {
    qrsym_logo_request r;
    // ReadLogoRequest fills r within this test, so r is used only once it has been accepted.
    if (area == nullptr || area->size < sizeof *area || !qrsym::ReadLogoRequest(request, &r))
        return QRSYM_ERR_ARGUMENT;
    BudgetMap* map = nullptr;
    const int code = qrsym::BuildBudgetMap(kind, version, level, &map);
    if (code != QRSYM_OK) return code;
    qrsym::WriteArea(qrsym::LargestArea(*map, r), map->width, area);
    qrsym::ReleaseBlock(map);
    return QRSYM_OK;
}

// Reads the area stored in the symbol; no map is built and no search is repeated. A symbol without
// a logo still gives QRSYM_OK, with a width of 0.
QRSYM_API int QRSYM_CALL qrsym_symbol_logo(const qrsym_symbol* symbol, qrsym_logo_area* area) {
    if (symbol == nullptr || area == nullptr || area->size < sizeof *area)
        return QRSYM_ERR_ARGUMENT;
    qrsym::WriteArea(qrsym::ReservedArea(*symbol), symbol->width, area);
    return QRSYM_OK;
}

// An area of width 0 that passes the checks gives QRSYM_OK and leaves covered unwritten.
QRSYM_API int QRSYM_CALL qrsym_logo_mask(int kind, int version, const qrsym_logo_area* area,
                                         uint8_t* covered, size_t capacity) {
    if (area == nullptr || covered == nullptr || area->size < sizeof *area ||
        (area->shape != QRSYM_LOGO_RECTANGLE && area->shape != QRSYM_LOGO_CIRCLE) ||
        area->width < 0 || area->height < 0 || area->border < 0 || area->border > 8)
        return QRSYM_ERR_ARGUMENT;
    BudgetMap* map = nullptr;
    // The level does not change where modules lie.
    int code = qrsym::BuildBudgetMap(kind, version,
                                     kind == QRSYM_KIND_RMQR ? QRSYM_LEVEL_M : QRSYM_LEVEL_L, &map);
    if (code != QRSYM_OK) return code;
    const qrsym::CentredArea a{
        area->shape == QRSYM_LOGO_CIRCLE ? qrsym::LogoShape::kCircle : qrsym::LogoShape::kRectangle,
        area->x,
        area->y,
        area->width,
        area->height,
        area->border};
    // These limits depend on the map's dimensions, so they wait until it is built. The mask takes
    // one byte per module: a map 21 by 21 needs a capacity of 441. A failure sets code instead of
    // returning, so that the map is still released.
    const bool fits = capacity >= size_t(map->width) * size_t(map->height) && a.x >= 0 &&
                      a.y >= 0 && a.x + a.width <= map->width && a.y + a.height <= map->height &&
                      (a.shape != qrsym::LogoShape::kCircle || a.width == a.height);
    if (!fits) {
        code = QRSYM_ERR_ARGUMENT;
    } else if (a.width > 0 && !qrsym::MarkArea(*map, a, qrsym::kLogoAlignmentRule, covered)) {
        code = QRSYM_ERR_ARGUMENT;
    }
    qrsym::ReleaseBlock(map);
    return code;
}

// QRSYM_OK says only that the check ran; the verdict on the region is in budget->holds.
QRSYM_API int QRSYM_CALL qrsym_budget_check(int kind, int version, int level,
                                            const uint8_t* covered, int margin,
                                            qrsym_budget* budget, qrsym_budget_block* blocks,
                                            size_t capacity) {
    if (covered == nullptr || budget == nullptr || budget->size < sizeof *budget || margin < 0 ||
        margin > 100 || (blocks == nullptr && capacity > 0))
        return QRSYM_ERR_ARGUMENT;
    BudgetMap* map = nullptr;
    const int code = qrsym::BuildBudgetMap(kind, version, level, &map);
    if (code != QRSYM_OK) return code;
    qrsym::BudgetCount* count =
        static_cast<qrsym::BudgetCount*>(qrsym::AllocateBlock(sizeof(qrsym::BudgetCount)));
    if (count == nullptr) {
        qrsym::ReleaseBlock(map);
        return QRSYM_ERR_NO_MEMORY;
    }
    qrsym::CountRegion(*map, covered, count);
    budget->holds = qrsym::RegionHolds(*map, *count, margin, qrsym::kLogoAlignmentRule) ? 1 : 0;
    budget->blocks = map->blocks;
    budget->protected_covered = count->protectedCovered;
    budget->alignment_covered = count->alignmentCovered;
    budget->least_reserve = 0;
    for (int b = 0; b < map->blocks; ++b) {
        const int allowed = qrsym::AllowedErrors(map->correctable[b], margin);
        const int reserve = allowed - count->touched[b];
        // The first block sets the starting value: reserves of 3, 1 and 4 give 1, where comparing
        // against the initial 0 would leave 0. A block with 7 touched and 5 allowed gives -2, so a
        // negative value means a block is over its allowance.
        if (b == 0 || reserve < budget->least_reserve) budget->least_reserve = reserve;
        // Blocks beyond capacity are not written but still count towards least_reserve. As
        // budget->blocks holds the full number, a host can call with null and 0 first to learn how
        // much room it needs.
        if (size_t(b) < capacity)
            blocks[b] = qrsym_budget_block{count->touched[b], map->correctable[b], allowed,
                                           count->touched[b] <= allowed ? 1 : 0};
    }
    qrsym::ReleaseBlock(count);
    qrsym::ReleaseBlock(map);
    return QRSYM_OK;
}
