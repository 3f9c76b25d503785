// The logo budget as the API's calls and the encoder's logo option use it.
#ifndef QRSYM_API_LOGO_PLAN_H
#define QRSYM_API_LOGO_PLAN_H

#include "core/logo_budget.h"
#include "qrsym/qrsym.h"

namespace qrsym {

// Alignment patterns stay visible through a logo: zbar fits its sampling
// grid to them and misreads symbols whose alignment patterns a logo hides,
// while the error correction budget alone would let the logo cover them.
constexpr AlignmentRule kLogoAlignmentRule = AlignmentRule::kKept;

// The budget map of a symbol (the caller releases it with ReleaseBlock):
// QRSYM_OK, QRSYM_ERR_UNSUPPORTED (Micro QR, rMQR), QRSYM_ERR_OPTION (kind,
// version or level out of range) or QRSYM_ERR_NO_MEMORY.
int BuildBudgetMap(int kind, int version, int level, BudgetMap** out);

// The request with its defaults where given is NULL; false when given is too
// small or a field is out of range.
bool ReadLogoRequest(const qrsym_logo_request* given, qrsym_logo_request* r);

// The largest safe centred area of a request.
CentredArea LargestArea(const BudgetMap& map, const qrsym_logo_request& r);

// The area as the API reports it.
void WriteArea(const CentredArea& a, int symbolWidth, qrsym_logo_area* area);

// The logo area an encode reserved in the symbol (width 0: none).
CentredArea ReservedArea(const qrsym_symbol& symbol);

}  // namespace qrsym

#endif
