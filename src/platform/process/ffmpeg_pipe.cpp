// ProgramPipe over posix_spawn: the arguments go to the program as they are, so a file name
// from the command line can hold blanks, quotes or leading dashes without being reinterpreted.
#include "platform/process/ffmpeg_pipe.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

extern char** environ;

namespace player {

namespace {

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

int statusOf(int waitStatus) {
    if (WIFEXITED(waitStatus)) return WEXITSTATUS(waitStatus);
    if (WIFSIGNALED(waitStatus)) return 128 + WTERMSIG(waitStatus);
    return -1;
}

int waitFor(pid_t pid) {
    int waitStatus = 0;
    while (::waitpid(pid, &waitStatus, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return statusOf(waitStatus);
}

// The program runs in a process group of its own (a wrapper script's children included).
void killGroup(pid_t pid) {
    if (::kill(-pid, SIGKILL) != 0) ::kill(pid, SIGKILL);
}

// Waits for `pid` to end, asking `giveUp` every 20 ms; when it says so, ends the program.
int waitUnless(pid_t pid, const GiveUp& giveUp) {
    if (!giveUp) return waitFor(pid);
    for (;;) {
        int waitStatus = 0;
        const pid_t ended = ::waitpid(pid, &waitStatus, WNOHANG);
        if (ended == pid) return statusOf(waitStatus);
        if (ended < 0 && errno != EINTR) return -1;
        if (giveUp()) {
            killGroup(pid);
            return waitFor(pid);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Spawns `program` in its own process group with `input` (or /dev/null when -1) as its
// standard input. Returns the pid, or -1 with `error` set.
pid_t spawn(const std::filesystem::path& program, const std::vector<std::string>& arguments, int input,
            std::string& error) {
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

    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    sigaddset(&defaults, SIGHUP);
    sigaddset(&defaults, SIGPIPE);
    sigset_t noneBlocked;
    sigemptyset(&noneBlocked);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setsigmask(&attributes, &noneBlocked);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETPGROUP);

    pid_t pid = -1;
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
    if (program.find('/') != std::string::npos) return isExecutableFile(program) ? std::filesystem::path(program) : std::filesystem::path();
    size_t begin = 0;
    while (begin <= searchPath.size()) {
        size_t end = searchPath.find(':', begin);
        if (end == std::string::npos) end = searchPath.size();
        const std::string dir = searchPath.substr(begin, end - begin);
        const std::filesystem::path candidate = (dir.empty() ? std::filesystem::path(".") : std::filesystem::path(dir)) / program;
        if (isExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return {};
}

ProgramPipe::~ProgramPipe() { kill(); }

void ProgramPipe::kill() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ > 0) {
        killGroup(pid_);
        waitFor(pid_);
        pid_ = -1;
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
        // Our end only: write() waits in poll(), where it can give up.
        ::fcntl(ends[1], F_SETFL, ::fcntl(ends[1], F_GETFL) | O_NONBLOCK);
    }
    pid_ = spawn(program, arguments, ends[0], error_);
    if (ends[0] >= 0) ::close(ends[0]);
    if (pid_ < 0) {
        if (ends[1] >= 0) ::close(ends[1]);
        return false;
    }
    input_ = ends[1];
    return true;
}

bool ProgramPipe::write(const void* data, size_t size, const GiveUp& stop, std::chrono::milliseconds stallLimit) {
    stopped_ = stalled_ = false;
    if (input_ < 0) {
        error_ = "the program's input is closed";
        return false;
    }
    constexpr int kPollMs = 100;
    const char* bytes = static_cast<const char*>(data);
    auto lastProgress = std::chrono::steady_clock::now();
    while (size > 0) {
        const ssize_t written = ::write(input_, bytes, size);
        if (written > 0) {
            bytes += written;
            size -= static_cast<size_t>(written);
            lastProgress = std::chrono::steady_clock::now();
            continue;
        }
        if (written < 0 && errno != EINTR && errno != EAGAIN) {
            error_ = errno == EPIPE ? "the program stopped reading (it has ended)"
                                    : std::string("cannot write to the program: ") + std::strerror(errno);
            return false;
        }
        // The pipe is full (or a signal came): wait for room, looking at the stop request and
        // the time the program has gone without reading.
        if (stop && stop()) {
            stopped_ = true;
            error_ = "stopped while the program was not reading";
            return false;
        }
        if (std::chrono::steady_clock::now() - lastProgress >= stallLimit) {
            stalled_ = true;
            error_ = "the program has read nothing for " +
                     std::to_string(std::chrono::duration_cast<std::chrono::seconds>(stallLimit).count()) + " s";
            return false;
        }
        pollfd room{input_, POLLOUT, 0};
        ::poll(&room, 1, kPollMs);
    }
    return true;
}

int ProgramPipe::finish(const GiveUp& giveUp) {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
    if (pid_ <= 0) return -1;
    const int status = waitUnless(pid_, giveUp);
    pid_ = -1;
    return status;
}

int ProgramPipe::run(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                     std::string& error, const GiveUp& giveUp) {
    const pid_t pid = spawn(program, arguments, -1, error);
    if (pid < 0) return -1;
    return waitUnless(pid, giveUp);
}

}  // namespace player
