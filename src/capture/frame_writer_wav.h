// WavWriter: 16-bit stereo PCM written as it comes, the header's sizes filled in at the end.
#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace player {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // closes without completing the header, when close() was not called
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or empties) the file and writes a header for `sampleRate` Hz stereo.
    bool open(const std::filesystem::path& path, int sampleRate, std::string& error);
    // Appends `frames` stereo frames (interleaved, 2 x frames values).
    bool write(const int16_t* stereo, int frames, std::string& error);
    // Fills in the sizes and closes the file; false when any write, the flush or the close
    // failed (a full disk shows up at the latest here).
    bool close(std::string& error);

    int64_t frames() const { return frames_; }
    bool isOpen() const { return file_ != nullptr; }

private:
    std::FILE* file_ = nullptr;
    std::filesystem::path path_;
    int64_t frames_ = 0;
    int sampleRate_ = 0;
};

}  // namespace player
