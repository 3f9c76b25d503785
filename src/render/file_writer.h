// Writing a whole file at a caller's path, with no more and no less than an
// ordinary open for writing would be allowed to do.
#ifndef QRSYM_RENDER_FILE_WRITER_H
#define QRSYM_RENDER_FILE_WRITER_H

#include <cstddef>

namespace qrsym {

// Where a producer puts the file's bytes.
struct FileSink;

// Appends count bytes to the file; false when they could not all be written.
// After a false result the file fails whatever the producer returns.
bool FileSinkWrite(FileSink* sink, const void* bytes, size_t count);

// Writes the file's bytes, in order and from the first, through the sink;
// false on a failure of its own (the file then fails). Called at most once
// per file.
using FileProducer = bool (*)(void* context, FileSink* sink);

// Writes the bytes the producer makes to path (an 8-bit path, as the
// run-time library's open takes it). True only when every byte was written
// and the file closed without error.
//  - A path that is not a regular file (a device, a pipe) is opened and
//    written as an ordinary open for writing would (created or truncated).
//  - An existing regular file the caller may not write (read-only, or
//    another user's without write permission, as an ordinary open decides
//    it) is refused: false, the file untouched (on Linux the producer may
//    have run into an unnamed file, which goes).
//  - A new name gets, on Linux, a file with no name in the folder, named
//    once it is complete (elsewhere, or where the folder takes no such file,
//    a temporary name as below). A regular file that a rename keeps what it
//    is gets a new file written under a short random name in the same
//    folder and renamed over it: a failure leaves the earlier file untouched and no
//    partial file. On POSIX hosts the replacement takes the earlier file's
//    permission bits without set-user-ID, set-group-ID and sticky, and its
//    owner and group; on Windows the folder's default security.
//  - A regular file that a rename would make into another file (it has other
//    hard links, it is a mount point, its owner or group cannot be given to
//    a new file, its folder lets no temporary file be made or renamed, on
//    Windows it cannot be replaced while in use) is truncated and written in
//    place; a failure is still reported, but the file may then be left
//    short. Its set-user-ID and set-group-ID bits are cleared where the
//    process may do so.
//  - A link to a file writes the file it names; the link stays. A dangling
//    link makes the file it names, as a new name would be made.
// After a failure errno holds the reason on POSIX hosts (EIO where a write
// gave none).
// Extended attributes and access lists are not carried to a replacement.
bool WriteOutputFile(const char* path, FileProducer produce, void* context);

// WriteOutputFile for a UTF-8 path: on Windows converted to the wide file
// calls (so any name works; a path that is not UTF-8 is refused), elsewhere
// the path's bytes as they are.
bool WriteOutputFileUtf8(const char* path, FileProducer produce, void* context);

// WriteOutputFileUtf8 for bytes already in memory.
bool WriteOutputBytesUtf8(const char* path, const void* bytes, size_t count);

}  // namespace qrsym

#endif
