// The built player run as a child process, for tests of the whole program: its stderr collected
// in a file, signals sent to it while it runs, its exit code (or 128 + the signal that ended it).
#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace player::test {

struct PlayerRun {
    int status = -1;  // exit code, or 128 + signal
    std::string err;
};

class PlayerProcess {
public:
    // Starts `program` with `args` and extra environment entries ("NAME=value", replacing any
    // inherited one); its stdout goes to /dev/null.
    PlayerProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                  const std::vector<std::string>& env = {});
    ~PlayerProcess();  // a child still running is killed
    PlayerProcess(const PlayerProcess&) = delete;
    PlayerProcess& operator=(const PlayerProcess&) = delete;

    // Polls `condition` every 20 ms until it holds (true), the process ends or `timeout` passes
    // (false).
    bool waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout = std::chrono::seconds(120));
    // Its stderr so far.
    std::string err() const;
    void signal(int number);
    // Waits for the end and collects the exit status and stderr.
    PlayerRun wait();

private:
    pid_t pid_ = -1;
    std::filesystem::path errFile_;
    bool ended_ = false;
    PlayerRun run_;
};

// A shell command run to its end: its exit status (-1 when it did not exit) and its stdout.
struct CommandOutput {
    int status = -1;
    std::string out;
};
CommandOutput runCommand(const std::string& command);

// Lines in a text file; 0 when it does not exist.
int countLines(const std::filesystem::path& file);

}  // namespace player::test
