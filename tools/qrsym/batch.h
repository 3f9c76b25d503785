// Batches: one symbol per input record, made on several threads.
#ifndef QRSYM_TOOLS_BATCH_H
#define QRSYM_TOOLS_BATCH_H

#include "options.h"

namespace qrsym_cli {

// Reads o.batchInput record by record and writes one file per record, named
// by the -o template. A record that cannot become a symbol is reported on
// standard error with its number and the reason, and the others go on.
// Shows a progress bar on standard error when it is a terminal (not with
// --quiet) and a summary line at the end. Returns kExitOk, or kExitFailed
// when any record failed or the input could not be read.
int RunBatch(const Options& o);

}  // namespace qrsym_cli

#endif
