// Where the output goes: standard output, one of the program's own
// descriptors, or a file written through the library's file writer.
#ifndef QRSYM_TOOLS_OUTPUT_H
#define QRSYM_TOOLS_OUTPUT_H

#include <cstdio>
#include <string>

namespace qrsym_cli {

// The descriptor a path names through the system's descriptor folders
// (/dev/stdin, /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N), or -1.
// Opening such a name anew would truncate or replace what the descriptor
// leads to, so the program writes to the descriptor itself.
int DescriptorNamed(const std::string& path);

// Whether path names something other than a file a name can be made beside:
// one of the program's descriptors, or an existing device, pipe or socket.
bool NamesDevice(const std::string& path);

// Writes the bytes to the file at path with the library's file writer (a
// read-only file refused, a replaced file keeping its owner and mode without
// set-user-ID or set-group-ID, hard links and symbolic links written
// through, devices and pipes written directly, a failure leaving the earlier
// file). The signals that end the program (TERM, INT, HUP) are held back
// while it writes, so that they end it before or after a file, never with
// the writer's temporary file left behind. False with *error set to the
// program's message.
bool WriteFileBytes(const std::string& path, const void* bytes, size_t size, std::string* error);

}  // namespace qrsym_cli

#endif
