// ProgramPipe: another program (ffmpeg) started from an argument vector, never through a shell,
// with its standard input a pipe that we write to. The capture mode feeds it raw frames.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

namespace player {

// Looks `program` up the way execvp does, in `searchPath` (a PATH value, directories separated
// by ':'; an empty entry means the working directory): the first executable regular file of
// that name. A name holding a '/' is taken as it stands. Empty when nothing is found.
std::filesystem::path findProgram(const std::string& program, const std::string& searchPath);

class ProgramPipe {
public:
    ProgramPipe() = default;
    // A program still running is stopped (SIGKILL) and waited for.
    ~ProgramPipe();
    ProgramPipe(const ProgramPipe&) = delete;
    ProgramPipe& operator=(const ProgramPipe&) = delete;

    // Starts `program` with `arguments` (arguments[0] is its name) and, when `withInput`, a pipe
    // to its standard input; otherwise its standard input is /dev/null. Its standard output and
    // error are ours. It runs in a process group of its own, so a Ctrl-C at the terminal
    // reaches only us and we decide how it ends; SIGINT, SIGTERM and SIGPIPE are at their
    // defaults in it. False with error() set when it cannot be started.
    bool start(const std::filesystem::path& program, const std::vector<std::string>& arguments, bool withInput);

    // Writes all `size` bytes to the program's input, resuming after interrupted or partial
    // writes. False with error() set when the program has closed its input (it ended) or the
    // write fails. Ignore SIGPIPE in the process before writing, or a closed pipe kills it.
    bool write(const void* data, size_t size);

    // Closes the input and waits for the program to end. Returns its exit status (0..255),
    // 128 + the signal number when a signal ended it, or -1 when it was not running.
    int finish();

    bool running() const { return pid_ > 0; }
    const std::string& error() const { return error_; }

    // Starts `program` without input and waits for it: the exit status as finish() gives it, or
    // -1 with `error` set when it cannot be started.
    static int run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   std::string& error);

private:
    pid_t pid_ = -1;
    int input_ = -1;  // our end of the pipe
    std::string error_;
};

}  // namespace player
