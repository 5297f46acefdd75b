// ModuleTiming over libopenmpt: seeking to a position answers the time at which it plays.
#include "platform/music/module_timing.h"

#include <libopenmpt/libopenmpt.hpp>

#include "platform/music/music_engine.h"

namespace player {

std::unique_ptr<ModuleTiming> ModuleTiming::open(const std::string& path, std::string* error) {
    const std::optional<FileBytes> bytes = readModuleFile(path, error);
    if (!bytes) return nullptr;
    // The empty-file message and libopenmpt's own failures both come from load.
    return load(bytes->bytes(), path, error);
}

std::unique_ptr<ModuleTiming> ModuleTiming::load(std::span<const uint8_t> bytes, const std::string& name,
                                                 std::string* error) {
    if (bytes.empty()) {
        if (error) *error = "cannot read music module \"" + name + "\": the file is empty";
        return nullptr;
    }
    // Plain new because the constructor is private, out of std::make_unique's reach.
    std::unique_ptr<ModuleTiming> timing(new ModuleTiming());
    try {
        // log_ is declared before module_, so it is destroyed after the module that writes to it.
        timing->module_ = std::make_unique<openmpt::module>(bytes.data(), bytes.size(), timing->log_);
    } catch (const std::exception& e) {
        if (error) *error = "cannot load music module \"" + name + "\": " + e.what();
        return nullptr;
    } catch (...) {
        if (error) *error = "cannot load music module \"" + name + "\": not a module libopenmpt can read";
        return nullptr;
    }
    // A repeat count of 0 plays the song once, so the duration excludes any loop back.
    timing->module_->set_repeat_count(0);
    timing->orderCount_ = timing->module_->get_num_orders();
    timing->duration_ = timing->module_->get_duration_seconds();
    return timing;
}

ModuleTiming::~ModuleTiming() = default;

int ModuleTiming::rowCount(int order) const {
    if (order < 0 || order >= orderCount_) return 0;
    const int pattern = module_->get_order_pattern(order);
    // An order entry naming no existing pattern yields 0 rows, which makes secondsAt reject every
    // row there.
    if (pattern < 0 || pattern >= module_->get_num_patterns()) return 0;  // a skip or end marker
    return module_->get_pattern_num_rows(pattern);
}

std::optional<double> ModuleTiming::secondsAt(int order, int row) const {
    if (row < 0 || row >= rowCount(order)) return std::nullopt;
    // libopenmpt places a position the song never plays at time 0; only order 0 row 0 is
    // really there.
    const double seconds = module_->set_position_order_row(order, row);
    // Order 0 row 0 at 0.0 seconds is kept, while order 3 row 0 also reported as 0.0 is not
    // reached and gives nothing.
    if (seconds <= 0.0 && (order != 0 || row != 0)) return std::nullopt;
    return seconds;
}

}  // namespace player
