// qrsym_write_file: the library's file writer for bytes a host already has.
#include <cerrno>

#include "qrsym/qrsym.h"
#include "render/file_writer.h"

extern "C" {

QRSYM_API int QRSYM_CALL qrsym_write_file(const char* path, const void* bytes, size_t size) {
    if (path == nullptr || (bytes == nullptr && size > 0)) return QRSYM_ERR_ARGUMENT;
    static const char kNothing = 0;
    errno = 0;
    if (qrsym::WriteOutputBytesUtf8(path, bytes != nullptr ? bytes : &kNothing, size))
        return QRSYM_OK;
    // A failure without a reason of the system's (nothing written) still gives one.
    if (errno == 0) errno = EIO;
    return QRSYM_ERR_IO;
}

}  // extern "C"
