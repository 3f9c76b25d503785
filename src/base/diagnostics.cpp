/*
 * Backs a stateless sink that prints through "%s", so percent signs in the text stay literal.
 */
#include "base/diagnostics.h"

#include <cstdio>

namespace qrsym {

namespace {
void PrintText(void*, DiagnosticKind, const char* text) {
    std::printf("%s", text);
}
}  // namespace

DiagnosticSink StdoutDiagnostics() {
    return DiagnosticSink{PrintText, nullptr};
}

}  // namespace qrsym
