// CaptureLock over flock(2). The lock file is removed while the lock is still held, so a capture
// that opened the old file in between finds, once it has the lock, that the name now leads
// elsewhere (or nowhere) and tries again.
#include "capture/capture_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace player {

std::filesystem::path pngDirectoryLockFile(const std::filesystem::path& dir) { return dir / ".3ds-player.lock"; }

std::filesystem::path videoLockFile(const std::filesystem::path& video) {
    return video.parent_path() / ("." + video.filename().string() + ".lock");
}

CaptureLock::~CaptureLock() {
    if (fd_ < 0) return;
    ::unlink(file_.c_str());
    ::close(fd_);
}

bool CaptureLock::acquire(const std::filesystem::path& file, const std::filesystem::path& what, std::string& error) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
        if (fd < 0) {
            error = "cannot create the lock file " + file.string() + ": " + std::strerror(errno);
            return false;
        }
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            const int saved = errno;
            ::close(fd);
            if (saved == EWOULDBLOCK) {
                error = "another capture is writing to " + what.string() + " (it holds " + file.string() + ")";
            } else {
                error = "cannot lock " + file.string() + ": " + std::strerror(saved);
            }
            return false;
        }
        struct stat held {}, named {};
        if (::fstat(fd, &held) == 0 && ::stat(file.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
            held.st_ino == named.st_ino) {
            file_ = file;
            fd_ = fd;
            return true;
        }
        ::close(fd);  // the holder removed it as we locked it: take the new one
    }
    error = "cannot lock " + file.string() + ": it keeps being replaced";
    return false;
}

}  // namespace player
