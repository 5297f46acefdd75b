// Whole-file reading for the loaders (scenes, pictures, the music module): a file is read into
// memory at once, but only after checking that it is a regular file no larger than the caller
// allows. A named pipe would block the reader forever, a device such as /dev/zero never ends,
// and a directory has no bytes to give; each is refused with a message saying what was found.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace player {

// Why a file could not be read, for callers that answer each case differently.
enum class ReadFault { CannotOpen, NotRegular, TooLarge, ReadFailed };

// The bytes of a file, in a buffer that is not zero-filled before the read (for large scenes
// the fill would cost as much as the read).
class FileBytes {
public:
    const uint8_t* data() const { return data_.get(); }
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    std::span<const uint8_t> bytes() const { return {data_.get(), size_}; }

private:
    friend std::optional<FileBytes> readWholeFile(const std::filesystem::path&, uint64_t, const char*,
                                                  std::string&, ReadFault*);
    std::unique_ptr<uint8_t[]> data_;
    size_t size_ = 0;
};

// Reads the whole file at `path` when it is a regular file of at most `maxBytes` bytes (symbolic
// links are followed). Otherwise nothing, with `error` saying what is there, worded to follow
// the path: "is a directory, not a file", "is a named pipe (FIFO), not a regular file",
// "cannot be opened: No such file or directory", "is 300000000 bytes, more than the 268435456
// bytes a scene may have" (`kind` names the file in that last message). The file is opened
// without blocking, so a pipe or device is refused without waiting for a writer. `fault`, when
// given, is set on failure.
std::optional<FileBytes> readWholeFile(const std::filesystem::path& path, uint64_t maxBytes, const char* kind,
                                       std::string& error, ReadFault* fault = nullptr);

}  // namespace player
