// Where an encode sends its diagnostic text. The fixed exports print it on
// standard output, as they always have; the qrsym API hands mask-score lines
// to a host callback or drops them. The encoder stages only see the sink, so
// the same code serves both without any process-wide switch.
#ifndef QRSYM_BASE_DIAGNOSTICS_H
#define QRSYM_BASE_DIAGNOSTICS_H

namespace qrsym {

enum class DiagnosticKind {
    kMaskScores,  // "N1 N2 N3 N4\t\n" for each of the masks, in one text
    kFailure,     // a failure notice ("Too many codewords", ...)
};

struct DiagnosticSink {
    // Receives the exact text the fixed exports print; null sends it nowhere.
    void (*write)(void* context, DiagnosticKind kind, const char* text);
    void* context;
};

// The fixed exports' sink: printf("%s", text) on standard output.
DiagnosticSink StdoutDiagnostics();

// A sink that drops everything.
inline DiagnosticSink NoDiagnostics() {
    return DiagnosticSink{nullptr, nullptr};
}

inline void Report(const DiagnosticSink& sink, DiagnosticKind kind, const char* text) {
    if (sink.write != nullptr) sink.write(sink.context, kind, text);
}

}  // namespace qrsym

#endif
