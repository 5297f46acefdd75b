// ProgramPipe over posix_spawn: the arguments go to the program as they are, so a file name
// from the command line can hold blanks, quotes or leading dashes without being reinterpreted.
#include "platform/ffmpeg_pipe.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

// The environment handed to each spawned program, so it inherits ours unchanged.
extern char** environ;

namespace player {

namespace {

// stat follows symbolic links; the regular-file test keeps out directories, which can also pass
// access(X_OK).
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// A program killed by SIGKILL (9) reports 128 + 9 = 137, the same number a shell shows.
int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

// A signal arriving during waitpid makes it fail with EINTR, so the wait is retried; any other
// failure returns -1 without a status.
int waitFor(pid_t pid) {
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return statusOf(waitStatus);
}

// Spawns `program` in its own process group with `input` (or /dev/null when -1) as its
// standard input. Returns the pid, or -1 with `error` set.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments, int input,
            std::string& error) {
    // argv points into the strings of `arguments`, which must stay unchanged until posix_spawn
    // returns; the const_cast only fits the C signature, and argv ends with the null entry exec
    // requires.
    std::vector<char*> argv;
    argv.reserve(arguments.size() + 1);
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
    if (input >= 0)
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);

    // Signals ignored here would stay ignored across exec, so SIGINT, SIGTERM and SIGPIPE are
    // reset to their defaults in the child even when we ignore SIGPIPE before writing; the empty
    // mask means the child also starts with nothing blocked.
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGPIPE);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    // Process group 0 makes a new group whose id is the child's pid.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
    // posix_spawn returns its error number instead of setting errno, which is why strerror takes
    // `result`.
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (result != 0) {
        error = "cannot start " + program.string() + ": " + std::strerror(result);
        return -1;
    }
    return pid;
}

}  // namespace

std::filesystem::path findProgram(const std::string& program, const std::string& searchPath) {
    if (program.empty()) return {};
    // A name with a slash is not searched for; it must itself be an executable regular file.
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? std::filesystem::path(program) : std::filesystem::path();
    size_t begin = 0;
    // With "<=" an empty last entry is still tried: "/usr/bin:" checks /usr/bin/ffmpeg, then
    // ./ffmpeg, and an empty searchPath checks ./ffmpeg once.
    while (begin <= searchPath.size()) {
        size_t end = searchPath.find(':', begin);
        if (end == std::string::npos) end = searchPath.size();
        const std::string dir = searchPath.substr(begin, end - begin);
        const std::filesystem::path candidate = (dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir)) / program;
        if (isExecutableFile(candidate)) return candidate;
        // After the last entry `end` is the size, so `begin` passes it and the loop stops.
        begin = end + 1;
    }
    return {};
}

ProgramPipe::~ProgramPipe() {
    if (input_ >= 0) ::close(input_);
    // SIGKILL cannot be caught, and the wait reaps the child so no zombie is left behind.
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);
        waitFor(pid_);
    }
}

bool ProgramPipe::start(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                        bool withInput) {
    error_.clear();
    if (pid_ > 0) {
        error_ = "a program is already running";
        return false;
    }
    int ends[2] = {-1, -1};
    if (withInput) {
        // Close-on-exec on both ends: the child gets the read end only as its standard input.
        if (::pipe2(ends, O_CLOEXEC) != 0) {
            error_ = std::string("cannot create a pipe: ") + std::strerror(errno);
            return false;
        }
        // A larger pipe lets a whole frame go over in fewer turns; the default still works.
        ::fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
    }
    pid_ = spawn(program, arguments, ends[0], error_);
    // The parent closes its read end whether or not the spawn worked; left open, writes would
    // never get EPIPE after the program ends.
    if (ends[0] >= 0) ::close(ends[0]);
    if (pid_ < 0) {
        if (ends[1] >= 0) ::close(ends[1]);
        return false;
    }
    // Stays -1 when started without input, so write() then refuses.
    input_ = ends[1];
    return true;
}

bool ProgramPipe::write(const void* data, size_t size) {
    if (input_ < 0) {
        error_ = "the program's input is closed";
        return false;
    }
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t written = ::write(input_, bytes, size);
        if (written < 0) {
            if (errno == EINTR) continue;
            error_ = errno == EPIPE ? "the program stopped reading (it has ended)"
                                    : std::string("cannot write to the program: ") + std::strerror(errno);
            return false;
        }
        // A partial write only advances the position; the loop sends the remainder.
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

int ProgramPipe::finish() {
    // Closing our end first gives the program end-of-file; waiting while it still expects input
    // would never return.
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return -1;
    const int status = waitFor(pid_);
    pid_ = -1;
    return status;
}

int ProgramPipe::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     std::string& error) {
    // Touches no member, so it can run while an instance also has a program running.
    const pid_t pid = spawn(program, arguments, -1, error);
    if (pid < 0) return -1;
    return waitFor(pid);
}

}  // namespace player
