// ProgramPipe: another program (ffmpeg) started from an argument vector, never through a shell,
// with its standard input a pipe that we write to. The capture mode feeds it raw frames.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace player {

// Looks `program` up the way execvp does, in `searchPath` (a PATH value, directories separated
// by ':'; an empty entry means the working directory): the first executable regular file of
// that name. A name holding a '/' is taken as it stands. Empty when nothing is found.
std::filesystem::path findProgram(const std::string& program, const std::string& searchPath);

// Asked a few times a second while a call waits for the program: true gives the wait up.
using GiveUp = std::function<bool()>;

class ProgramPipe {
public:
    // How long write() waits for a program that reads nothing before it gives up.
    static constexpr std::chrono::milliseconds kStallLimit{30000};

    ProgramPipe() = default;
    // A program still running is ended (SIGKILL to its process group) and waited for.
    ~ProgramPipe();
    ProgramPipe(const ProgramPipe&) = delete;
    ProgramPipe& operator=(const ProgramPipe&) = delete;

    // Starts `program` with `arguments` (arguments[0] is its name) and, when `withInput`, a pipe
    // to its standard input; otherwise its standard input is /dev/null. Its standard output and
    // error are ours. It runs in a process group of its own, so a Ctrl-C at the terminal
    // reaches only us and we decide how it ends; SIGINT, SIGTERM, SIGHUP and SIGPIPE are at their
    // defaults in it. False with error() set when it cannot be started.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool withInput);

    // Writes all `size` bytes to the program's input, resuming after interrupted or partial
    // writes. False with error() set when the program has closed its input (it ended), the
    // write fails, `stop` says so (asked while the program is not reading), or the program has
    // read nothing for `stallLimit`; stopped() and stalled() tell those two from the rest. Ignore SIGPIPE in
    // the process before writing, or a closed pipe kills it.
    bool write(const void* data, size_t size, const GiveUp& stop = nullptr,
               std::chrono::milliseconds stallLimit = kStallLimit);
    // Whether the last write() gave up because `stop` said so.
    bool stopped() const { return stopped_; }
    // Whether the last write() gave up on a program that read nothing for `stallLimit`.
    bool stalled() const { return stalled_; }

    // Closes the input and waits for the program to end; when `giveUp` says so first, ends it
    // (SIGKILL to its process group). Returns its exit status (0..255), 128 + the signal number
    // when a signal ended it, or -1 when it was not running.
    int finish(const GiveUp& giveUp = nullptr);

    // Ends the program at once (SIGKILL to its process group) and waits for it.
    void kill();

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Starts `program` without input and waits for it as finish() does: the exit status, or -1
    // with `error` set when it cannot be started.
    static int run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   std::string& error, const GiveUp& giveUp = nullptr);

private:
    pid_t pid_ = -1;
    int input_ = -1;  // our end of the pipe, non-blocking
    bool stopped_ = false;
    bool stalled_ = false;
    std::string error_;
};

}  // namespace player
