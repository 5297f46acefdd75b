// Notices when the files of a directory change, without blocking the caller: a thread looks at
// every file's size and modification time a few times a second and reports a change once it
// has settled (the same look twice in a row), so that a file still being written by an exporter
// is not taken half-way.
#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace player {

class DirectoryWatch {
public:
    // Which files to leave out, by their path relative to the directory.
    using Ignore = std::function<bool(const std::string& relativePath)>;
    // How deep the watch looks: the files of the directory and of its sub-directories, or only
    // the directory's own (a file's folder, which may hold much else).
    enum class Depth { Subdirectories, TopOnly };

    // Starts watching `dir` at once: the files as they are when it returns are the ones a
    // change is told against.
    explicit DirectoryWatch(std::filesystem::path dir, Ignore ignore = {},
                            std::chrono::milliseconds interval = std::chrono::milliseconds(250),
                            Depth depth = Depth::Subdirectories);
    ~DirectoryWatch();
    DirectoryWatch(const DirectoryWatch&) = delete;
    DirectoryWatch& operator=(const DirectoryWatch&) = delete;

    // True once after the directory's files changed and settled since the last call (or since
    // the watch started); the name of one changed file in *changed, when given.
    bool takeChange(std::string* changed = nullptr);

    // How many times the watch has looked at the files since it started: a caller that wants to
    // know what the watch made of a moment waits for the looks after it, however slow they are.
    int looks();

private:
    void run();

    const std::filesystem::path dir_;
    const Ignore ignore_;
    const std::chrono::milliseconds interval_;
    const Depth depth_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable looked_;  // the first look is taken
    bool stopping_ = false;
    bool changed_ = false;
    int looks_ = 0;
    std::string changedName_;
    std::thread thread_;
};

}  // namespace player
