// ModuleTiming: when a tracker module reaches a pattern order and row, read from libopenmpt's
// playback timing without rendering any audio. The capture mode uses it to check orders on
// the command line, to know how long the capture will take, and to pick frames by time.
#pragma once

#include <memory>
#include <cstdint>
#include <optional>
#include <span>
#include <sstream>
#include <string>

namespace openmpt {
class module;
}

namespace player {

class ModuleTiming {
public:
    // Loads the module file at `path`. Null with *error set (naming the file) when it cannot be
    // read or is not a module.
    static std::unique_ptr<ModuleTiming> open(const std::string& path, std::string* error);
    // The same from the file's bytes; `name` stands for the file in messages.
    static std::unique_ptr<ModuleTiming> load(std::span<const uint8_t> bytes, const std::string& name,
                                              std::string* error);
    ~ModuleTiming();
    ModuleTiming(const ModuleTiming&) = delete;
    ModuleTiming& operator=(const ModuleTiming&) = delete;

    // Entries of the order list: valid orders are 0 .. orderCount() - 1.
    int orderCount() const { return orderCount_; }
    // Rows of the pattern at `order`; 0 for an order outside the list.
    int rowCount(int order) const;
    // Seconds from the start of the song to the first time it plays (order, row); nothing for a
    // position outside the order list or its pattern, or one the song never reaches.
    std::optional<double> secondsAt(int order, int row) const;
    // Seconds from the start to the end of the song, played once.
    double durationSeconds() const { return duration_; }

private:
    ModuleTiming() = default;
    std::ostringstream log_;  // libopenmpt's messages, kept off stderr; must outlive module_
    std::unique_ptr<openmpt::module> module_;
    int orderCount_ = 0;
    double duration_ = 0.0;
};

}  // namespace player
