// Whole-file reading: open without blocking, check the type and size on the open descriptor,
// then read to the end (a file may be shorter or longer than its size said a moment ago).
#include "io/whole_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace player {

namespace {

// What a non-regular file is, as the message names it.
const char* typeOf(mode_t mode) {
    if (S_ISDIR(mode)) return "is a directory, not a file";
    if (S_ISFIFO(mode)) return "is a named pipe (FIFO), not a regular file";
    if (S_ISCHR(mode)) return "is a character device, not a regular file";
    if (S_ISBLK(mode)) return "is a block device, not a regular file";
    if (S_ISSOCK(mode)) return "is a socket, not a regular file";
    return "is not a regular file";
}

std::string tooLarge(uint64_t size, uint64_t maxBytes, const char* kind) {
    return "is " + std::to_string(size) + " bytes, more than the " + std::to_string(maxBytes) + " bytes " + kind +
           " may have";
}

class Descriptor {
public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
};

}  // namespace

std::optional<FileBytes> readWholeFile(const std::filesystem::path& path, uint64_t maxBytes, const char* kind,
                                       std::string& error, ReadFault* fault) {
    auto fail = [&](ReadFault why, std::string text) {
        error = std::move(text);
        if (fault) *fault = why;
        return std::nullopt;
    };
    if (path.empty()) return fail(ReadFault::CannotOpen, "cannot be opened: the name is empty");
    // O_NONBLOCK: opening a named pipe would otherwise wait for a writer. The type is checked on
    // the open descriptor, so nothing can swap the file in between.
    const Descriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (file.get() < 0) return fail(ReadFault::CannotOpen, std::string("cannot be opened: ") + std::strerror(errno));
    struct stat info {};
    if (::fstat(file.get(), &info) != 0)
        return fail(ReadFault::CannotOpen, std::string("cannot be examined: ") + std::strerror(errno));
    if (!S_ISREG(info.st_mode)) return fail(ReadFault::NotRegular, typeOf(info.st_mode));
    const uint64_t size = static_cast<uint64_t>(info.st_size);
    if (size > maxBytes) return fail(ReadFault::TooLarge, tooLarge(size, maxBytes, kind));

    // One byte more than the size said, so that the end is seen in the same pass; a file that
    // has grown since is read on in larger steps, up to the limit.
    size_t capacity = static_cast<size_t>(std::min(size, maxBytes) + 1);
    auto buffer = std::make_unique_for_overwrite<uint8_t[]>(capacity);
    size_t got = 0;
    for (;;) {
        if (got == capacity) {
            if (capacity > maxBytes)
                return fail(ReadFault::TooLarge, "grew beyond the " + std::to_string(maxBytes) + " bytes " + kind +
                                                     " may have while it was read");
            const size_t larger = static_cast<size_t>(std::min<uint64_t>(uint64_t{capacity} * 2, maxBytes + 1));
            auto grown = std::make_unique_for_overwrite<uint8_t[]>(larger);
            std::memcpy(grown.get(), buffer.get(), got);
            buffer = std::move(grown);
            capacity = larger;
        }
        const ssize_t n = ::read(file.get(), buffer.get() + got, capacity - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return fail(ReadFault::ReadFailed, std::string("cannot be read: ") + std::strerror(errno));
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    FileBytes result;
    result.data_ = std::move(buffer);
    result.size_ = got;
    return result;
}

}  // namespace player
