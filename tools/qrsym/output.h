// Where the output goes. A regular file is written under a temporary name
// beside it and renamed into place only when it is complete, so a failure
// never leaves a partial file and never destroys the file that was there.
#ifndef QRSYM_TOOLS_OUTPUT_H
#define QRSYM_TOOLS_OUTPUT_H

#include <cstdio>
#include <string>

namespace qrsym_cli {

enum class TargetKind {
    kStandardOutput,
    kRegularFile,  // new or existing regular file: temporary file and rename
    kDevice,       // an existing device or pipe: written in place
    kDescriptor,   // one of the program's own open descriptors, named by
                   // /dev/stdout, /dev/stderr, /dev/fd/N or /proc/self/fd/N
};

struct OutputTarget {
    TargetKind kind = TargetKind::kStandardOutput;
    std::string path;     // the file finally written (symbolic links followed)
    int descriptor = -1;  // kDescriptor: the descriptor written to
};

// Installs handler for the signals that end the program (TERM, INT, HUP),
// leaving alone those the program was started with ignored. The handler
// removes what it must and ends the program with the signal.
void CatchEndingSignals(void (*handler)(int));

// Classifies the output path ("-": standard output) and checks that it can
// be written. A name of one of the program's open descriptors means that
// descriptor, written where it stands. False with *error set when the path
// cannot be written.
bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error);

// The descriptor a path names through the system's descriptor folders
// (/dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1.
int DescriptorNamed(const std::string& path);

// A temporary file in the target's directory, named relative to it with a
// short name of its own, so that a target name of any length the file system
// takes still leaves room for it.
struct TemporaryFile {
    int directory = -1;           // the target's directory
    std::string name;             // the temporary file's name in it
    std::FILE* stream = nullptr;  // open for writing
};

// Creates the temporary file for a regular-file target. Until it is
// committed or discarded, a TERM, INT or HUP signal removes it before the
// program ends with that signal.
bool CreateTemporary(const OutputTarget& target, TemporaryFile* temp, std::string* error);

// Closes the temporary file (if still open), gives it the permissions a new
// file gets and renames it to the target. On failure the temporary file is
// removed and *error set.
bool CommitTemporary(TemporaryFile* temp, const OutputTarget& target, std::string* error);

// Closes and removes the temporary file.
void DiscardTemporary(TemporaryFile* temp);

}  // namespace qrsym_cli

#endif
