/*
 * Starts the pack tool as a child process, waits for it to end and hands back its exit code and
 * both output streams. Standard output and error go to temporary files, which are read and removed
 * after the run; outside Windows one of the two can go to a pseudo-terminal instead. The rest
 * prepares and examines what the tool works on: scratch directories that vanish with their object,
 * repeatable noise and text, a staged copy of the sample, and readers for files, trees and the
 * output of list.
 */
#include "ToolRunner.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <fcntl.h>
#include <pty.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace fs = std::filesystem;

namespace {

// Tells apart the directories of one process; the process id in the name tells apart test programs
// running side by side.
std::atomic<unsigned> scratchCounter{0};

#ifndef _WIN32
// `terminal` is the stream (1 stdout, 2 stderr) that goes to a
// pseudo-terminal, 0 for none.
ToolRun spawnTool(const std::vector<std::string>& args, int terminal,
                  const std::string& input) {
    static unsigned serial = 0;
    fs::path base = fs::temp_directory_path() /
                    ("lyrenta-pack-run-" + std::to_string(getpid()) + "-" +
                     std::to_string(serial++));
    // Indexed by stream number like fds and texts below, so slot 0 stays unused.
    const std::string paths[3] = {std::string(), base.string() + ".out",
                                  base.string() + ".err"};
    int fds[3] = {-1, -1, -1};
    int master = -1;
    for (int stream = 1; stream <= 2; ++stream) {
        if (stream == terminal)
            openpty(&master, &fds[stream], nullptr, nullptr, nullptr);
        else
            fds[stream] =
                open(paths[stream].c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], 1);
    posix_spawn_file_actions_adddup2(&actions, fds[2], 2);
    // With no input file the tool inherits the test's own standard input.
    if (!input.empty())
        posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY,
                                         0);
    std::vector<char*> argv;
    std::string tool = LYRENTA_PACK_TOOL;
    argv.push_back(tool.data());
    // posix_spawn wants pointers to writable, null-terminated strings. They point into these
    // copies, so the vector must not change before the spawn.
    std::vector<std::string> copies = args;
    for (std::string& arg : copies) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ToolRun run;
    int rc = posix_spawn(&pid, tool.c_str(), &actions, nullptr, argv.data(),
                         environ);
    posix_spawn_file_actions_destroy(&actions);
    // The tool now holds its own descriptors. If the terminal's end stayed open here, the read on
    // master would not end when the tool exits, and drain.join() would hang.
    close(fds[1]);
    close(fds[2]);
    // A terminal's buffer is small: drain it while the tool runs.
    std::string terminalText;
    std::thread drain;
    if (terminal)
        drain = std::thread([&] {
            char buffer[4096];
            ssize_t n;
            while ((n = read(master, buffer, sizeof buffer)) > 0)
                terminalText.append(buffer, size_t(n));
        });
    if (rc == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        // 128 marks a tool that did not exit by itself, such as one killed by a signal. If the
        // spawn failed, exitCode keeps the value ToolRun starts with.
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    }
    if (terminal) {
        // The thread appends to terminalText by reference, so it must be finished before the text
        // is read, and before master is closed under it.
        drain.join();
        close(master);
    }
    std::string* texts[3] = {nullptr, &run.out, &run.err};
    for (int stream = 1; stream <= 2; ++stream) {
        if (stream == terminal) {
            *texts[stream] = terminalText;
        } else {
            *texts[stream] = readBytes(paths[stream]);
            std::remove(paths[stream].c_str());
        }
    }
    return run;
}
#endif

#ifdef _WIN32
// The tool's path as Wine's Windows side sees a host path.
std::string windowsPath(std::string path) {
    // For example "/tmp/a/tool" becomes "Z:\tmp\a\tool"; a path with a drive letter only gets its
    // slashes turned.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    std::replace(path.begin(), path.end(), '/', '\\');
    return path;
}

// Quotes one argument so that the usual Windows command line parsing gives it back unchanged.
// Backslashes count as escapes only before a quote, so runs of them are held back until the next
// character is known. An empty argument becomes "" or it would disappear.
std::string quoteArgument(const std::string& arg) {
    if (!arg.empty() && arg.find_first_of(" \t\"") == std::string::npos)
        return arg;
    std::string out = "\"";
    size_t slashes = 0;
    for (char c : arg) {
        if (c == '\\') {
            ++slashes;
            continue;
        }
        // Double the held backslashes and add one for the quote itself: two backslashes and a
        // quote become five backslashes and a quote.
        if (c == '"')
            out.append(slashes * 2 + 1, '\\');
        else
            out.append(slashes, '\\');
        slashes = 0;
        out += c;
    }
    out.append(slashes * 2, '\\');
    return out + "\"";
}

// Drops a carriage return only right before a line feed: "a\r\nb\rc" becomes "a\nb\rc".
std::string withoutCr(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i)
        if (!(text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n'))
            out += text[i];
    return out;
}

HANDLE inheritableFile(const std::string& path) {
    // TRUE makes the handle inheritable; without it the child could not use it, even though
    // CreateProcessA is told to pass handles on.
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &inherit,
                       CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE inheritableInput(const std::string& path) {
    SECURITY_ATTRIBUTES inherit = {sizeof inherit, nullptr, TRUE};
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, &inherit,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// Whether the tool writes bytes, not text, to standard output.
bool binaryOutput(const std::vector<std::string>& args) {
    if (!args.empty() && args[0] == "cat") return true;
    for (size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == "-o" && args[i + 1] == "-") return true;
    return false;
}
#endif

}  // namespace

ToolRun runTool(const std::vector<std::string>& args,
                const std::string& input) {
#ifdef _WIN32
    static unsigned serial = 0;
    fs::path base =
        fs::temp_directory_path() /
        ("lyrenta-pack-run-" + std::to_string(GetCurrentProcessId()) + "-" +
         std::to_string(serial++));
    std::string outPath = base.string() + ".out";
    std::string errPath = base.string() + ".err";
    HANDLE out = inheritableFile(outPath);
    HANDLE err = inheritableFile(errPath);
    std::string tool = windowsPath(LYRENTA_PACK_TOOL);
    std::string commandLine = quoteArgument(tool);
    for (const std::string& arg : args) commandLine += " " + quoteArgument(arg);
    STARTUPINFOA startup = {};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    HANDLE in = input.empty() ? nullptr : inheritableInput(input);
    startup.hStdInput = in ? in : GetStdHandle(STD_INPUT_HANDLE);
    startup.hStdOutput = out;
    startup.hStdError = err;
    PROCESS_INFORMATION process = {};
    ToolRun run;
    if (CreateProcessA(tool.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                       0, nullptr, nullptr, &startup, &process)) {
        // Waiting before reading cannot deadlock: the output goes to files, not to a pipe that
        // could fill up.
        WaitForSingleObject(process.hProcess, INFINITE);
        DWORD code = 0;
        GetExitCodeProcess(process.hProcess, &code);
        run.exitCode = int(code);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    // DeleteFileA below fails while these handles are open, since they do not share delete access.
    CloseHandle(out);
    CloseHandle(err);
    if (in) CloseHandle(in);
    run.out = readBytes(outPath);
    run.err = readBytes(errPath);
    // Only standard output is normalized; err keeps its "\r\n" line ends, which tests on it must
    // allow for.
    if (!binaryOutput(args)) run.out = withoutCr(run.out);
    DeleteFileA(outPath.c_str());
    DeleteFileA(errPath.c_str());
    return run;
#else
    return spawnTool(args, 0, input);
#endif
}

#ifndef _WIN32
ToolRun runToolWithTerminal(const std::vector<std::string>& args) {
    return spawnTool(args, 2, std::string());
}

ToolRun runToolWithTerminalOutput(const std::vector<std::string>& args) {
    return spawnTool(args, 1, std::string());
}
#endif

ScratchDir::ScratchDir() {
#ifdef _WIN32
    unsigned long process = GetCurrentProcessId();
#else
    unsigned long process = (unsigned long)getpid();
#endif
    path_ = fs::temp_directory_path() /
            ("lyrenta-pack-test-" + std::to_string(process) + "-" +
             std::to_string(scratchCounter++));
    // Process ids are reused, so a run that was killed may have left a directory of this name.
    fs::remove_all(path_);
    fs::create_directories(path_);
}

ScratchDir::~ScratchDir() {
    // The overload with an error code does not throw, which in a destructor would end the test
    // program.
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string ScratchDir::at(const std::string& relative) const {
    // The path must be relative: joining one that begins with a slash would discard path_.
    return (path_ / relative).string();
}

void ScratchDir::write(const std::string& relative,
                       const std::string& bytes) const {
    fs::path file = path_ / relative;
    fs::create_directories(file.parent_path());
    // Replaces an existing file. The temporary stream closes at the end of the statement, so the
    // bytes are written out before a tool run that follows.
    std::ofstream(file, std::ios::binary) << bytes;
}

void ScratchDir::write(const std::string& relative,
                       const std::vector<uint8_t>& bytes) const {
    write(relative, std::string(bytes.begin(), bytes.end()));
}

fs::path stageSample(const ScratchDir& scratch, const std::string& relative) {
    const char* source = std::getenv("LYRENTA_SOURCE_DIR");
    fs::path copy = scratch.path() / relative;
    fs::copy(fs::path(source != nullptr ? source : ".") / "sample", copy,
             fs::copy_options::recursive);
    // Written after the copy, so these contents win over files of the same name in the sample.
    for (const char* program :
         {"files/Lyrenta.exe", "files/lystart.exe", "files/uninstall.exe",
          "files/temp/wmaudioredist.exe"})
        scratch.write(relative + "/" + program, "MZ stand-in");
    return copy;
}

std::string readBytes(const fs::path& path) {
    // A file that cannot be opened reads as an empty string, just like an empty file.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string noiseBytes(size_t count, uint32_t seed) {
    std::string bytes(count, '\0');
    // The + 1 keeps seed 0 from giving state 0, which the shifts and xors below could never leave.
    uint32_t state = seed * 2654435761u + 1;
    for (char& c : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        c = char(state >> 24);
    }
    return bytes;
}

std::string textBytes(size_t count, uint32_t seed) {
    static const char* words[] = {"lyrenta ", "setup ",   "player ",
                                  "skin ",    "package ", "entry\n"};
    std::string text;
    uint32_t state = seed + 7;
    while (text.size() < count) {
        state = state * 1103515245u + 12345u;
        // The low bits of such a generator repeat quickly, so higher ones choose the word. Seed 1
        // starts from state 8, the next state shifted by 16 is 3634, and 3634 % 6 = 4 picks
        // "package ".
        text += words[(state >> 16) % 6];
    }
    // The last word may be cut: textBytes(3, 1) is "pac".
    text.resize(count);
    return text;
}

std::vector<std::pair<std::string, std::string>> treeContents(
    const fs::path& root) {
    std::vector<std::pair<std::string, std::string>> files;
    for (const auto& entry : fs::recursive_directory_iterator(root)) {
        if (!entry.is_regular_file()) continue;
        // The leading slash and forward slashes match entry names in a package, so results compare
        // directly with a payload. Empty directories leave no trace.
        std::string relative =
            "/" + fs::relative(entry.path(), root).generic_string();
        files.emplace_back(relative, readBytes(entry.path()));
    }
    // Directory iteration has no fixed order; sorting by name gives the order of a std::map.
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<ListRow> parseList(const std::string& out) {
    std::vector<ListRow> rows;
    std::istringstream lines(out);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        ListRow row;
        std::string field;
        std::getline(fields, field, '\t');
        // A field that does not start with a number makes std::stoul throw, so unexpected output
        // fails the test instead of giving zeros.
        row.index = unsigned(std::stoul(field));
        std::getline(fields, field, '\t');
        row.flags = unsigned(std::stoul(field));
        std::getline(fields, field, '\t');
        row.offset = unsigned(std::stoul(field));
        std::getline(fields, field, '\t');
        row.storedSize = unsigned(std::stoul(field));
        std::getline(fields, field, '\t');
        row.unpackedSize = unsigned(std::stoul(field));
        // The name is the rest of the line, so spaces and even tabs in it survive.
        std::getline(fields, row.name);
        rows.push_back(row);
    }
    return rows;
}
