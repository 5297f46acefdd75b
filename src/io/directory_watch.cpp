#include "io/directory_watch.h"

#include <map>
#include <system_error>

namespace player {

namespace {

struct FileLook {
    uintmax_t size = 0;
    std::filesystem::file_time_type written{};
    bool operator==(const FileLook&) const = default;
};

using DirectoryLook = std::map<std::string, FileLook>;

// Every regular file under `dir` (or directly in it) with its size and modification time.
// Files that vanish while being looked at are left out; a directory that cannot be read looks
// empty.
template <class Iterator>
DirectoryLook lookWith(const std::filesystem::path& dir, const DirectoryWatch::Ignore& ignore) {
    DirectoryLook files;
    std::error_code error;
    Iterator it(dir, std::filesystem::directory_options::skip_permission_denied, error);
    for (; !error && it != Iterator(); it.increment(error)) {
        std::error_code fileError;
        if (!it->is_regular_file(fileError)) continue;
        FileLook file;
        file.size = it->file_size(fileError);
        if (fileError) continue;
        file.written = it->last_write_time(fileError);
        if (fileError) continue;
        std::string name = it->path().lexically_relative(dir).string();
        if (ignore && ignore(name)) continue;
        files[std::move(name)] = file;
    }
    return files;
}

DirectoryLook look(const std::filesystem::path& dir, const DirectoryWatch::Ignore& ignore, DirectoryWatch::Depth depth) {
    if (depth == DirectoryWatch::Depth::TopOnly) return lookWith<std::filesystem::directory_iterator>(dir, ignore);
    return lookWith<std::filesystem::recursive_directory_iterator>(dir, ignore);
}

// A file present in only one of the looks, or different in them; empty when they agree.
std::string firstDifference(const DirectoryLook& before, const DirectoryLook& after) {
    for (const auto& [name, file] : after) {
        auto it = before.find(name);
        if (it == before.end() || !(it->second == file)) return name;
    }
    for (const auto& [name, file] : before) {
        if (after.find(name) == after.end()) return name;
    }
    return {};
}

}  // namespace

DirectoryWatch::DirectoryWatch(std::filesystem::path dir, Ignore ignore, std::chrono::milliseconds interval, Depth depth)
    : dir_(std::move(dir)), ignore_(std::move(ignore)), interval_(interval), depth_(depth) {
    thread_ = std::thread([this] { run(); });
    // The first look is taken before the watch is handed over: a change made once it exists is
    // one, however late the thread starts.
    std::unique_lock<std::mutex> lock(mutex_);
    looked_.wait(lock, [this] { return looks_ > 0; });
}

DirectoryWatch::~DirectoryWatch() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

int DirectoryWatch::looks() {
    std::lock_guard<std::mutex> lock(mutex_);
    return looks_;
}

bool DirectoryWatch::takeChange(std::string* changed) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!changed_) return false;
    changed_ = false;
    if (changed) *changed = changedName_;
    return true;
}

void DirectoryWatch::run() {
    DirectoryLook settled = look(dir_, ignore_, depth_);
    DirectoryLook previous = settled;
    std::string pendingName;
    std::unique_lock<std::mutex> lock(mutex_);
    ++looks_;
    looked_.notify_all();
    while (!stopping_) {
        wake_.wait_for(lock, interval_, [this] { return stopping_; });
        if (stopping_) break;
        lock.unlock();
        DirectoryLook now = look(dir_, ignore_, depth_);
        std::string name = firstDifference(settled, now);
        const bool steady = now == previous;
        if (!name.empty()) pendingName = name;
        lock.lock();
        ++looks_;
        // Reported once the files look the same twice in a row and differ from the last report.
        if (!name.empty() && steady) {
            changed_ = true;
            changedName_ = pendingName;
            settled = std::move(now);
            previous = settled;
            continue;
        }
        previous = std::move(now);
    }
}

}  // namespace player
