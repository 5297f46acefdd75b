// CaptureLock: keeps two captures from writing into the same place at once. A capture holds an
// exclusive flock on a lock file for as long as it writes (a PNG directory's own lock file, or a
// hidden one beside a video); a second capture finds it held and is refused.
#pragma once

#include <filesystem>
#include <string>

namespace player {

// The lock file of a capture output: inside a PNG directory, beside a video.
std::filesystem::path pngDirectoryLockFile(const std::filesystem::path& dir);
std::filesystem::path videoLockFile(const std::filesystem::path& video);

class CaptureLock {
public:
    CaptureLock() = default;
    ~CaptureLock();  // releases the lock and removes its file
    CaptureLock(const CaptureLock&) = delete;
    CaptureLock& operator=(const CaptureLock&) = delete;

    // Creates `file` when needed and locks it without waiting. False with `error` set when
    // another capture holds it (naming `what`, the output it guards) or it cannot be created.
    bool acquire(const std::filesystem::path& file, const std::filesystem::path& what, std::string& error);

private:
    std::filesystem::path file_;
    int fd_ = -1;
};

}  // namespace player
