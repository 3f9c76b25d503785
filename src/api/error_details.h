// Handing a filled qrsym_error_details record to the caller.
#ifndef QRSYM_API_ERROR_DETAILS_H
#define QRSYM_API_ERROR_DETAILS_H

#include "qrsym/qrsym.h"

namespace qrsym {

// Copies d into the caller's record, as much of it as details->size covers
// (nothing for a record too small to hold the code), with the message cut
// short still ending in a zero byte; details->size is kept. NULL is ignored.
void DeliverDetails(const qrsym_error_details& d, qrsym_error_details* details);

}  // namespace qrsym

#endif
