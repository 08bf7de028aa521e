/*
 * Starts the built orvane program as a child process, with standard input empty, and returns its
 * exit code and captured output. RunTool names two capture files with CaptureFile, has Spawn start
 * the program and wait for it (CreateProcessA on Windows, posix_spawn elsewhere), reads both files
 * back with Slurp and deletes them. Outside Windows, RunToolInterrupted shares Start and
 * ExitCodeOf to send SIGINT after a delay, and RunToolInTerminal uses forkpty to read what a
 * terminal would show. CommandLine always puts ORVANE_TOOL_PATH in front of the given arguments.
 */
#include "tests/tool/ToolRunner.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>

#ifdef _WIN32
#include "platform/Platform.h"
#else
#include <fcntl.h>
#include <pty.h>
#include <csignal>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
// The process environment, handed to posix_spawn so the child inherits the test's variables.
extern char** environ;
#endif

namespace {

// The captured text, with the CR LF line ends of Windows programs read as LF.
std::string Slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream captured;
    captured << in.rdbuf();
    std::string text = captured.str();
    // Removes the CR of each CR LF pair, searching again from the start after each removal; a lone
    // CR is kept.
    for (std::size_t at; (at = text.find("\r\n")) != std::string::npos;) text.erase(at, 1);
    return text;
}

int ProcessId() {
#ifdef _WIN32
    return static_cast<int>(GetCurrentProcessId());
#else
    return static_cast<int>(getpid());
#endif
}

// A file of its own for each capture: test processes may run side by side.
std::filesystem::path CaptureFile(const char* stream) {
    // The process id keeps parallel test processes apart, and the counter keeps successive
    // captures within one process apart, e.g. "orvane-tool-test-4242-out-1.txt".
    static int counter = 0;
    return std::filesystem::temp_directory_path() / ("orvane-tool-test-" + std::to_string(ProcessId()) + "-" +
                                                     std::string(stream) + "-" + std::to_string(++counter) + ".txt");
}

#ifdef _WIN32
// Double quotes keep an argument that contains spaces as one argument on the Windows command line.
std::string Quoted(const std::string& arg) { return "\"" + arg + "\""; }

// The handle is marked inheritable so the CreateProcessA call, which passes TRUE for handle
// inheritance, gives it to the child; sharing allows other readers and writers.
HANDLE InheritableFile(const std::filesystem::path& path, DWORD access, DWORD disposition) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.string().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

int Spawn(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err) {
    std::string line;
    for (const std::string& arg : argv) line += (line.empty() ? "" : " ") + Quoted(arg);
    HANDLE outFile = InheritableFile(out, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE errFile = InheritableFile(err, GENERIC_WRITE, CREATE_ALWAYS);
    HANDLE input = InheritableFile("NUL", GENERIC_READ, OPEN_EXISTING);
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = outFile;
    startup.hStdError = errFile;
    PROCESS_INFORMATION process{};
    // No application name is given, so the first quoted token of line names the program; the
    // command line is passed as a writable buffer because the parameter is not const.
    const BOOL started = CreateProcessA(nullptr, &line[0], nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup, &process);
    // The parent closes its copies whether or not the start succeeded; the child keeps its
    // inherited ones, and the capture files are complete once it exits.
    CloseHandle(outFile);
    CloseHandle(errFile);
    CloseHandle(input);
    if (!started) throw std::runtime_error("cannot start " + argv[0]);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}
#else
std::vector<char*> ArgvOf(const std::vector<std::string>& argv) {
    std::vector<char*> pointers;
    // The pointers point into argv's strings, so argv must outlive their use; the trailing null
    // ends the list as exec-style calls require.
    for (const std::string& arg : argv) pointers.push_back(const_cast<char*>(arg.c_str()));
    pointers.push_back(nullptr);
    return pointers;
}

int ExitCodeOf(pid_t pid) {
    int status = 0;
    if (waitpid(pid, &status, 0) != pid) throw std::runtime_error("waitpid failed");
    // A normal exit gives its status; death by a signal gives 128 plus the signal number, e.g.
    // SIGINT (2) gives 130.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Starts argv with standard input empty and the two streams into files.
pid_t Start(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Descriptor 0 reads /dev/null, and 1 and 2 are truncated into the capture files, all opened
    // in the child before the program runs.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = 0;
    std::vector<char*> pointers = ArgvOf(argv);
    // posix_spawn does no PATH search, so argv[0] must be a path; it reports failure through its
    // return value.
    const int started = posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, pointers.data(), environ);
    // The file actions are freed before the check, so they are released on failure as well.
    posix_spawn_file_actions_destroy(&actions);
    if (started != 0) throw std::runtime_error("cannot start " + argv[0]);
    return pid;
}

int Spawn(const std::vector<std::string>& argv, const std::filesystem::path& out, const std::filesystem::path& err) {
    return ExitCodeOf(Start(argv, out, err));
}
#endif

std::vector<std::string> CommandLine(const std::vector<std::string>& args) {
    std::vector<std::string> argv{ORVANE_TOOL_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

}  // namespace

// Each run gets fresh capture files, which are read only after the child has exited and are then
// deleted.
ToolRun RunTool(const std::vector<std::string>& args) {
    const std::filesystem::path out = CaptureFile("out"), err = CaptureFile("err");
    ToolRun run;
    run.exitCode = Spawn(CommandLine(args), out, err);
    run.out = Slurp(out);
    run.err = Slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}

#ifndef _WIN32
ToolRun RunToolInTerminal(const std::vector<std::string>& args) {
    const std::vector<std::string> argv = CommandLine(args);
    // Built before the fork, so the child does nothing but execv and _exit.
    std::vector<char*> pointers = ArgvOf(argv);
    int terminal = -1;
    // The child gets a new pseudo-terminal as its standard input, output and error; terminal is
    // the parent's side of it.
    const pid_t pid = forkpty(&terminal, nullptr, nullptr, nullptr);
    if (pid < 0) throw std::runtime_error("forkpty failed");
    if (pid == 0) {
        execv(pointers[0], pointers.data());
        // 127 reports a failed exec; _exit skips the parent's atexit handlers and stdio flushing
        // in the copied process.
        _exit(127);
    }
    ToolRun run;
    char buffer[4096];
    ssize_t got;
    // The terminal reports an error (EIO) once the program has closed its side.
    while ((got = read(terminal, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(got));
    close(terminal);
    // Reaped only after reading to the end, so the child never stays blocked writing to a terminal
    // nobody reads.
    run.exitCode = ExitCodeOf(pid);
    return run;
}
#endif

#ifndef _WIN32
ToolRun RunToolInterrupted(const std::vector<std::string>& args, int milliseconds) {
    const std::filesystem::path out = CaptureFile("out"), err = CaptureFile("err");
    const pid_t pid = Start(CommandLine(args), out, err);
    usleep(static_cast<useconds_t>(milliseconds) * 1000);
    // Sent after the delay even if the program has already exited; it stays unreaped until
    // ExitCodeOf, so its pid cannot be reused in the meantime.
    kill(pid, SIGINT);
    ToolRun run;
    run.exitCode = ExitCodeOf(pid);
    run.out = Slurp(out);
    run.err = Slurp(err);
    std::filesystem::remove(out);
    std::filesystem::remove(err);
    return run;
}
#endif
