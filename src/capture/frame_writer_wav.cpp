// WavWriter: a RIFF header with a "fmt " chunk for PCM and one "data" chunk.
#include "capture/frame_writer_wav.h"

#include <array>
#include <bit>
#include <cerrno>
#include <cstring>

namespace player {

namespace {

constexpr int kChannels = 2;
// One frame of audio is a left and a right 16-bit sample, so 4 bytes; at 44100 Hz that makes a
// byte rate of 176400.
constexpr int kBytesPerFrame = kChannels * 2;
constexpr long kHeaderBytes = 44;
// The RIFF sizes are 32-bit: stop before the data chunk outgrows them.
constexpr int64_t kMaxDataBytes = 0xFFFFFFFFll - kHeaderBytes;

// RIFF stores numbers little-endian, so the low byte goes first whatever the host's byte order;
// put32 writes its low half, then its high half.
void put16(uint8_t* at, uint32_t value) {
    at[0] = static_cast<uint8_t>(value);
    at[1] = static_cast<uint8_t>(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFFu);
    put16(at + 2, value >> 16);
}

// open() writes this with dataBytes 0 and close() writes it again with the real size. The RIFF
// size is 36 + dataBytes, counting everything after its own 8 bytes: 1000 frames give dataBytes
// 4000 and a RIFF size of 4036.
std::array<uint8_t, kHeaderBytes> header(int sampleRate, uint32_t dataBytes) {
    std::array<uint8_t, kHeaderBytes> h{};
    std::memcpy(h.data(), "RIFF", 4);
    put32(h.data() + 4, 36 + dataBytes);
    std::memcpy(h.data() + 8, "WAVEfmt ", 8);
    put32(h.data() + 16, 16);  // size of the fmt chunk
    put16(h.data() + 20, 1);   // PCM
    put16(h.data() + 22, kChannels);
    put32(h.data() + 24, static_cast<uint32_t>(sampleRate));
    put32(h.data() + 28, static_cast<uint32_t>(sampleRate * kBytesPerFrame));
    put16(h.data() + 32, kBytesPerFrame);
    put16(h.data() + 34, 16);  // bits per sample
    std::memcpy(h.data() + 36, "data", 4);
    put32(h.data() + 40, dataBytes);
    return h;
}

std::string failure(const char* what, const std::filesystem::path& path) {
    return std::string("cannot ") + what + " " + path.string() + ": " + std::strerror(errno);
}

}  // namespace

// Closing here does not rewrite the header, so a writer never passed to close() leaves both sizes
// at zero.
WavWriter::~WavWriter() {
    if (file_ != nullptr) std::fclose(file_);
}

bool WavWriter::open(const std::filesystem::path& path, int sampleRate, std::string& error) {
    path_ = path;
    frames_ = 0;
    // "e": close-on-exec, so the encoder started later does not inherit the file.
    file_ = std::fopen(path.c_str(), "wbe");
    if (file_ == nullptr) {
        error = failure("create", path);
        return false;
    }
    sampleRate_ = sampleRate;
    const auto h = header(sampleRate, 0);
    if (std::fwrite(h.data(), 1, h.size(), file_) != h.size()) {
        error = failure("write", path);
        return false;
    }
    return true;
}

bool WavWriter::write(const int16_t* stereo, int frames, std::string& error) {
    if (file_ == nullptr) {
        error = "the audio file " + path_.string() + " is not open";
        return false;
    }
    // A block that would cross the limit is refused whole and nothing of it is written. This keeps
    // the data size that close() casts to 32 bits, and 36 plus it, within range.
    if ((frames_ + frames) * kBytesPerFrame > kMaxDataBytes) {
        error = "the audio of " + path_.string() + " outgrows what a WAV file can hold";
        return false;
    }
    const size_t values = static_cast<size_t>(frames) * kChannels;
    size_t written = 0;
    // On a big-endian host each value is swapped through put16, and the values are counted, so a
    // short write is caught the same way.
    if constexpr (std::endian::native == std::endian::little) {
        written = std::fwrite(stereo, sizeof(int16_t), values, file_);
    } else {
        for (size_t i = 0; i < values; ++i) {
            uint8_t bytes[2];
            put16(bytes, static_cast<uint16_t>(stereo[i]));
            if (std::fwrite(bytes, 1, 2, file_) != 2) break;
            ++written;
        }
    }
    if (written != values) {
        error = failure("write", path_);
        return false;
    }
    frames_ += frames;
    return true;
}

bool WavWriter::close(std::string& error) {
    if (file_ == nullptr) {
        error = "the audio file " + path_.string() + " is not open";
        return false;
    }
    // file_ is cleared first: after a failed close the writer counts as closed, and the destructor
    // does not close the file a second time.
    std::FILE* file = file_;
    file_ = nullptr;
    const auto h = header(sampleRate_, static_cast<uint32_t>(frames_ * kBytesPerFrame));
    // Buffered samples are flushed before the seek, then the 44 header bytes are overwritten in
    // place.
    bool ok = std::fflush(file) == 0 && std::fseek(file, 0, SEEK_SET) == 0 &&
              std::fwrite(h.data(), 1, h.size(), file) == h.size();
    if (!ok) error = failure("write", path_);
    // fclose can fail while writing the last buffered bytes; the first failure keeps its message.
    if (std::fclose(file) != 0 && ok) {
        error = failure("write", path_);
        ok = false;
    }
    return ok;
}

}  // namespace player
