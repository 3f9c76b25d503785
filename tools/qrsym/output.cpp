#include "output.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace qrsym_cli {

namespace {

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string CannotWrite(const std::string& path, int err) {
    return "cannot write '" + path + "': " + std::strerror(err);
}

}  // namespace

bool ResolveOutput(const std::string& path, OutputTarget* target, std::string* error) {
    if (path == "-") {
        target->kind = TargetKind::kStandardOutput;
        return true;
    }
    target->path = path;
    struct stat st;
    if (lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // Write through the link, so that the link itself stays.
        if (char* real = realpath(path.c_str(), nullptr)) {
            target->path = real;
            std::free(real);
        }
    }
    if (stat(target->path.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            *error = "cannot write '" + path + "': it is a directory";
            return false;
        }
        if (access(target->path.c_str(), W_OK) != 0) {
            *error = CannotWrite(path, errno);
            return false;
        }
        target->kind = S_ISREG(st.st_mode) ? TargetKind::kRegularFile : TargetKind::kDevice;
        if (target->kind == TargetKind::kDevice) return true;
    } else if (errno != ENOENT) {
        *error = CannotWrite(path, errno);
        return false;
    }
    target->kind = TargetKind::kRegularFile;
    std::string dir = DirectoryOf(target->path);
    if (access(dir.c_str(), W_OK | X_OK) != 0) {
        *error = CannotWrite(path, errno);
        return false;
    }
    return true;
}

bool CreateTemporary(const OutputTarget& target, TemporaryFile* temp, std::string* error) {
    std::string name = target.path;
    size_t slash = name.find_last_of('/');
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    std::string pattern = DirectoryOf(target.path) + "/." + base + ".XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    int fd = mkstemp(buffer.data());
    if (fd < 0) {
        *error = CannotWrite(target.path, errno);
        return false;
    }
    temp->path = buffer.data();
    temp->stream = fdopen(fd, "wb");
    if (temp->stream == nullptr) {
        *error = CannotWrite(target.path, errno);
        close(fd);
        unlink(temp->path.c_str());
        return false;
    }
    return true;
}

bool CommitTemporary(TemporaryFile* temp, const OutputTarget& target, std::string* error) {
    if (temp->stream != nullptr) {
        bool failed = std::ferror(temp->stream) != 0;
        failed = std::fclose(temp->stream) != 0 || failed;
        temp->stream = nullptr;
        if (failed) {
            *error = CannotWrite(target.path, errno != 0 ? errno : EIO);
            unlink(temp->path.c_str());
            return false;
        }
    }
    // mkstemp makes the file private; give it what a new file would get, or
    // keep the permissions of the file it replaces.
    mode_t mask = umask(0);
    umask(mask);
    mode_t mode = 0666 & ~mask;
    struct stat st;
    if (stat(target.path.c_str(), &st) == 0) mode = st.st_mode & 07777;
    if (chmod(temp->path.c_str(), mode) != 0 ||
        rename(temp->path.c_str(), target.path.c_str()) != 0) {
        *error = CannotWrite(target.path, errno);
        unlink(temp->path.c_str());
        return false;
    }
    return true;
}

void DiscardTemporary(TemporaryFile* temp) {
    if (temp->stream != nullptr) std::fclose(temp->stream);
    temp->stream = nullptr;
    if (!temp->path.empty()) unlink(temp->path.c_str());
}

}  // namespace qrsym_cli
