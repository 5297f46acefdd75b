// PlayerProcess over fork and execve.
#include "support/player_process.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <thread>

#include "support/test_files.h"

// Runs the player as a child process: the constructor builds argv and the merged environment,
// opens the stderr file and /dev/null, then forks, and the child redirects its output and calls
// execve. ended_ records that the child has been reaped; waitUntil, wait and the destructor reap
// it at most once and set it, and after that signal and the destructor send nothing. wait and err
// read the stderr file, which the destructor removes.
extern char** environ;

namespace player::test {

namespace {
// A child ended by SIGKILL (9) gives 128 + 9 = 137.
int statusOf(int waitStatus) { return WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus); }
}  // namespace

PlayerProcess::PlayerProcess(const std::filesystem::path& program, const std::vector<std::string>& args,
                             const std::vector<std::string>& env) {
    static int serial = 0;
    // The pid keeps concurrent test programs apart, and serial keeps apart the runs within one
    // program.
    errFile_ = std::filesystem::temp_directory_path() /
               ("player-run-" + std::to_string(getpid()) + "-" + std::to_string(serial++) + ".err");
    std::vector<std::string> argStrings = {program.string()};
    argStrings.insert(argStrings.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // The pointers point into argStrings, which is not changed again before execve.
    for (std::string& a : argStrings) argv.push_back(a.data());
    argv.push_back(nullptr);

    // Everything the child needs is built before fork: after it only exec-safe calls are made.
    std::vector<std::string> envStrings = env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        const std::string name = entry.substr(0, entry.find('='));
        bool replaced = false;
        // Matching "NAME=" with its '=' means an extra "HOME=/tmp" drops the inherited HOME but
        // leaves a "HOMEDIR" entry.
        for (const std::string& mine : env) replaced |= mine.compare(0, name.size() + 1, name + "=") == 0;
        if (!replaced) envStrings.push_back(entry);
    }
    std::vector<char*> envp;
    for (std::string& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    // O_CLOEXEC closes both files in the child at exec, except the copies dup2 puts on stdout and
    // stderr.
    const int errFd = ::open(errFile_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const int nullFd = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    pid_ = fork();
    if (pid_ == 0) {
        ::dup2(nullFd, STDOUT_FILENO);
        ::dup2(errFd, STDERR_FILENO);
        ::execve(argv[0], argv.data(), envp.data());
        // Reached only when execve fails; the run then ends with status 127.
        _exit(127);
    }
    ::close(errFd);
    ::close(nullFd);
    // A failed fork counts as ended, so no signal or wait goes to pid -1.
    if (pid_ < 0) ended_ = true;
}

PlayerProcess::~PlayerProcess() {
    if (!ended_) {
        ::kill(pid_, SIGKILL);
        wait();
    }
    std::error_code ignored;
    std::filesystem::remove(errFile_, ignored);
}

bool PlayerProcess::waitUntil(const std::function<bool()>& condition, std::chrono::seconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (std::chrono::steady_clock::now() < deadline) {
        if (condition()) return true;
        int waitStatus = 0;
        if (!ended_ && ::waitpid(pid_, &waitStatus, WNOHANG) == pid_) {
            ended_ = true;
            run_.status = statusOf(waitStatus);
        }
        // Once the child has ended, one last check is made, since its output is complete.
        if (ended_) return condition();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return false;
}

std::string PlayerProcess::err() const {
    const std::vector<uint8_t> bytes = readFileBytes(errFile_);
    return std::string(bytes.begin(), bytes.end());
}

void PlayerProcess::signal(int number) {
    if (!ended_) ::kill(pid_, number);
}

PlayerRun PlayerProcess::wait() {
    if (!ended_) {
        int waitStatus = 0;
        // Retried when a signal interrupts the wait.
        while (::waitpid(pid_, &waitStatus, 0) < 0 && errno == EINTR) {
        }
        ended_ = true;
        run_.status = statusOf(waitStatus);
    }
    run_.err = err();
    return run_;
}

int countLines(const std::filesystem::path& file) {
    std::ifstream in(file);
    int lines = 0;
    for (std::string line; std::getline(in, line);) ++lines;
    return lines;
}

CommandOutput runCommand(const std::string& command) {
    CommandOutput run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, n);
    const int status = pclose(pipe);
    // A command ended by a signal reports -1; a failed popen leaves -1 and no output.
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

}  // namespace player::test
