#include "core/logo_budget.h"

#include <cmath>
#include <cstring>

namespace qrsym {

void CountRegion(const BudgetMap& map, const uint8_t* covered, BudgetCount* count) {
    std::memset(count, 0, sizeof *count);
    uint8_t seen[kBudgetMaxCodewords] = {};
    const int n = map.width * map.height;
    for (int i = 0; i < n; ++i) {
        if (covered[i] == 0) continue;
        const int16_t m = map.module[i];
        if (m >= 0) {
            if (seen[m] == 0) {
                seen[m] = 1;
                ++count->touched[map.blockOf[m]];
            }
        } else if (m == kBudgetProtected) {
            ++count->protectedCovered;
        } else if (m == kBudgetAlignment) {
            ++count->alignmentCovered;
        }
    }
}

bool RegionHolds(const BudgetMap& map, const BudgetCount& count, int margin, AlignmentRule rule) {
    if (count.protectedCovered != 0) return false;
    if (rule == AlignmentRule::kKept && count.alignmentCovered != 0) return false;
    for (int b = 0; b < map.blocks; ++b)
        if (count.touched[b] > AllowedErrors(map.correctable[b], margin)) return false;
    return true;
}

namespace {

// The odd number nearest v, at least 1.
int NearestOdd(double v) {
    const int k = static_cast<int>(std::floor((v - 1) / 2 + 0.5));
    return k < 0 ? 1 : 2 * k + 1;
}

// The modules of row y the area clears, lo..hi (lo > hi: none), in symbol
// coordinates that may lie outside the symbol.
void RowSpan(const CentredArea& a, int y, int* lo, int* hi) {
    const int b = a.border;
    *lo = 1;
    *hi = 0;
    if (a.width <= 0) return;
    if (a.shape == LogoShape::kRectangle) {
        if (y < a.y - b || y > a.y + a.height - 1 + b) return;
        *lo = a.x - b;
        *hi = a.x + a.width - 1 + b;
        return;
    }
    // A circle of diameter d in its box; in doubled coordinates the centre is
    // (cx, cy) and the module (i, j) with its border is the rectangle
    // [2(i - b), 2(i + 1 + b)] x [2(j - b), 2(j + 1 + b)]: cleared when it
    // comes nearer the centre than the radius.
    const long d = a.width;
    const long cx = 2L * a.x + d;
    const long cy = 2L * a.y + d;
    long dy = 0;
    if (2L * (y - b) > cy) dy = 2L * (y - b) - cy;
    if (cy > 2L * (y + 1 + b)) dy = cy - 2L * (y + 1 + b);
    const long room = d * d - dy * dy;  // dx^2 must stay below it
    if (room <= 0) return;
    // The rightmost i with 2(i - b) - cx < sqrt(room), found from the root
    // and put right with exact integer tests.
    long i = static_cast<long>(std::floor((cx + std::sqrt(double(room))) / 2.0)) + b;
    auto reaches = [&](long col) {
        const long dx = 2 * (col - b) - cx;
        return dx <= 0 || dx * dx < room;
    };
    while (!reaches(i)) --i;
    while (reaches(i + 1)) ++i;
    const long centre = a.x + (a.width - 1) / 2;
    *hi = static_cast<int>(i);
    *lo = static_cast<int>(2 * centre - i);
}

// Adds covered modules one by one and says when the region stops holding.
struct Budget {
    const BudgetMap& map;
    AlignmentRule rule;
    int16_t allowed[kBudgetMaxBlocks];
    int16_t touched[kBudgetMaxBlocks];
    uint8_t seen[kBudgetMaxCodewords];

    Budget(const BudgetMap& m, int margin, AlignmentRule r) : map(m), rule(r) {
        for (int b = 0; b < m.blocks; ++b)
            allowed[b] = static_cast<int16_t>(AllowedErrors(m.correctable[b], margin));
        std::memset(touched, 0, sizeof touched);
        std::memset(seen, 0, sizeof seen);
    }

    // Modules x0..x1 of row y; false when one of them breaks the budget.
    bool Add(int y, int x0, int x1) {
        if (x0 > x1) return true;
        if (y < 0 || y >= map.height || x0 < 0 || x1 >= map.width) return false;
        const int16_t* row = map.module + y * map.width;
        for (int x = x0; x <= x1; ++x) {
            const int16_t m = row[x];
            if (m >= 0) {
                if (seen[m] != 0) continue;
                seen[m] = 1;
                const int b = map.blockOf[m];
                if (++touched[b] > allowed[b]) return false;
            } else if (m == kBudgetProtected) {
                return false;
            }
        }
        return true;
    }
};

}  // namespace

CentredArea CentredBox(const BudgetMap& map, LogoShape shape, double aspect, int side, int border) {
    CentredArea a{shape, 0, 0, side, side, border};
    if (shape == LogoShape::kRectangle && aspect > 0) {
        if (aspect >= 1)
            a.height = NearestOdd(side / aspect);
        else
            a.width = NearestOdd(side * aspect);
    }
    a.x = (map.width - a.width) / 2;
    a.y = (map.height - a.height) / 2;
    return a;
}

bool MarkArea(const BudgetMap& map, const CentredArea& area, AlignmentRule rule, uint8_t* covered) {
    bool inside = true;
    const int b = area.border;
    for (int y = area.y - b; y < area.y + area.height + b; ++y) {
        int lo = 0;
        int hi = 0;
        RowSpan(area, y, &lo, &hi);
        if (lo > hi) continue;
        if (y < 0 || y >= map.height || lo < 0 || hi >= map.width) inside = false;
        if (y < 0 || y >= map.height) continue;
        for (int x = lo < 0 ? 0 : lo; x <= hi && x < map.width; ++x)
            if (rule == AlignmentRule::kCoverable ||
                map.module[y * map.width + x] != kBudgetAlignment)
                covered[y * map.width + x] = 1;
    }
    return inside;
}

CentredArea LargestCentredArea(const BudgetMap& map, LogoShape shape, double aspect, int border,
                               int margin, AlignmentRule rule) {
    Budget budget(map, margin, rule);
    // The span each row had at the last size that held (lo > hi: none).
    int lastLo[kBudgetMaxSide];
    int lastHi[kBudgetMaxSide];
    for (int y = 0; y < map.height; ++y) {
        lastLo[y] = 1;
        lastHi[y] = 0;
    }
    CentredArea best = CentredBox(map, shape, aspect, 1, border);
    best.width = best.height = 0;
    const int longest = map.width > map.height ? map.width : map.height;
    for (int side = 1; side <= longest; side += 2) {
        const CentredArea a = CentredBox(map, shape, aspect, side, border);
        const int b = border;
        // A row of the area beyond the symbol is the quiet zone.
        if (a.y - b < 0 || a.y + a.height + b > map.height) return best;
        for (int y = a.y - b; y < a.y + a.height + b; ++y) {
            int lo = 0;
            int hi = 0;
            RowSpan(a, y, &lo, &hi);
            if (lo > hi) continue;
            if (lastLo[y] > lastHi[y]) {
                if (!budget.Add(y, lo, hi)) return best;
            } else if (!budget.Add(y, lo, lastLo[y] - 1) || !budget.Add(y, lastHi[y] + 1, hi)) {
                return best;
            }
            lastLo[y] = lo;
            lastHi[y] = hi;
        }
        best = a;
    }
    return best;
}

}  // namespace qrsym
