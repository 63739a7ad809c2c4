// lyrenta-pack beside makensis, measured in one run on the same payloads:
// a setup built from each (ours: the release stub, zlib level 9 with every
// core and with one job; theirs: zlib, level 9, not solid). Prints the
// times, peak memory and setup sizes and their ratios against the goals:
// at least 4x faster on the small payload and 8x on the medium and large
// ones, peak memory at most 2x theirs, a release stub of at most 256 KiB.
//
// LYRENTA_BENCH_WORK, LYRENTA_BENCH_STUB and MAKENSIS override the work
// folder, the stub and the makensis program; LYRENTA_BENCH_LARGE_MB the
// size of the large payload (default 200).
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Run {
    bool ok = false;
    double seconds = 0;
    double peakMb = 0;
};

const char* env(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value && *value ? value : fallback;
}

// Runs a program with its output thrown away; wall time and the child's
// own peak resident size.
Run runProgram(const std::vector<std::string>& args) {
    Run run;
    auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        std::FILE* sink = std::fopen("/dev/null", "w");
        if (sink) {
            dup2(fileno(sink), 1);
            dup2(fileno(sink), 2);
        }
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return run;
    int status = 0;
    struct rusage usage = {};
    wait4(pid, &status, 0, &usage);
    run.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
            .count();
    run.peakMb = double(usage.ru_maxrss) / 1024.0;
    run.ok = WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return run;
}

// The best of `times` runs (the first one also warms the file cache).
Run best(const std::vector<std::string>& args, int times) {
    Run result;
    for (int i = 0; i < times; ++i) {
        Run run = runProgram(args);
        if (!run.ok) return run;
        if (!result.ok || run.seconds < result.seconds) {
            double peak = result.ok && result.peakMb > run.peakMb
                              ? result.peakMb
                              : run.peakMb;
            result = run;
            result.peakMb = peak;
        }
    }
    return result;
}

// Payload bytes: words and numbers that compress about as well as program
// files and documents do, with a share of noise that does not compress.
class Generator {
public:
    explicit Generator(uint32_t seed) : state_(seed * 2654435761u + 1) {}

    std::string text(size_t size) {
        static const char* words[] = {
            "lyrenta ", "player ", "skin ",  "setup ",  "window ", "audio ",
            "stream ",  "buffer ", "codec ", "value\n", "list ",   "entry ",
            "play ",    "pause ",  "track ", "volume ", "<item ",  "/>\n"};
        std::string out;
        out.reserve(size + 16);
        while (out.size() < size) {
            uint32_t r = next();
            if (r % 7 == 0)
                out += std::to_string(r % 100000) + " ";
            else
                out += words[r % (sizeof words / sizeof words[0])];
        }
        out.resize(size);
        return out;
    }

    std::string noise(size_t size) {
        std::string out(size, '\0');
        for (char& c : out) c = char(next() >> 24);
        return out;
    }

    uint32_t next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }

private:
    uint32_t state_;
};

void writeFile(const fs::path& path, const std::string& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
}

struct Payload {
    const char* name;
    size_t files;
    size_t fileSize;   // average; sizes vary from half to one and a half
    size_t largeFile;  // one extra file of this size (0: none)
};

uint64_t makePayload(const fs::path& root, const Payload& payload) {
    fs::path stamp = root / ".complete";
    if (fs::exists(stamp)) {
        uint64_t total = 0;
        for (const auto& entry : fs::recursive_directory_iterator(root))
            if (entry.is_regular_file() && entry.path() != stamp)
                total += entry.file_size();
        return total;
    }
    fs::remove_all(root);
    Generator generator(uint32_t(payload.files * 31 + payload.fileSize));
    uint64_t total = 0;
    for (size_t i = 0; i < payload.files; ++i) {
        size_t size =
            payload.fileSize / 2 + generator.next() % payload.fileSize;
        // One file in ten does not compress (images, archives).
        std::string bytes =
            i % 10 == 9 ? generator.noise(size) : generator.text(size);
        writeFile(root / ("files/dir" + std::to_string(i % 17)) /
                      ("file" + std::to_string(i) + ".dat"),
                  bytes);
        total += size;
    }
    if (payload.largeFile) {
        writeFile(root / "files/large.bin", generator.text(payload.largeFile));
        total += payload.largeFile;
    }
    writeFile(stamp, "");
    return total;
}

// zlib at level 9 (makensis's zlib level), not solid.
std::string nsisScript(const fs::path& payload, const fs::path& out) {
    std::string script =
        "Unicode true\n"
        "SetCompressor zlib\n"
        "OutFile \"" +
        out.string() +
        "\"\n"
        "InstallDir \"$TEMP\\bench\"\n"
        "RequestExecutionLevel user\n"
        "Section\n"
        "SetOutPath \"$INSTDIR\"\n";
    if (!payload.empty())
        script += "File /r \"" + (payload / "files").string() + "\"\n";
    return script + "SectionEnd\n";
}

double ratio(double a, double b) {
    return b > 0 ? a / b : 0;
}

}  // namespace

int main() {
    const std::string tool = env("LYRENTA_BENCH_TOOL", LYRENTA_PACK_TOOL);
    const std::string stub = env("LYRENTA_BENCH_STUB", LYRENTA_RELEASE_STUB);
    const std::string makensis = env("MAKENSIS", "makensis");
    const fs::path work = env("LYRENTA_BENCH_WORK", LYRENTA_BENCH_WORK);
    const size_t largeMb =
        size_t(std::atoi(env("LYRENTA_BENCH_LARGE_MB", "200")));
    fs::create_directories(work);

    std::error_code ec;
    uintmax_t stubSize = fs::file_size(stub, ec);
    if (ec) {
        std::printf("release stub %s not built (make release)\n", stub.c_str());
        return 1;
    }
    // Their stub: a setup without files.
    fs::path emptyScript = work / "empty.nsi";
    writeFile(emptyScript, nsisScript(fs::path(), work / "empty-nsis.exe"));
    if (!runProgram({makensis, "-V1", emptyScript.string()}).ok) {
        std::printf("makensis not found or failing: comparison skipped\n");
        return 0;
    }
    uintmax_t theirStub = fs::file_size(work / "empty-nsis.exe");
    std::printf(
        "stub: ours %ju bytes (%.1f KiB, goal <= 256 KiB: %s), "
        "theirs %ju bytes, ratio %.2f\n",
        stubSize, double(stubSize) / 1024,
        stubSize <= 256 * 1024 ? "met" : "missed", theirStub,
        ratio(double(stubSize), double(theirStub)));

    const Payload payloads[] = {
        {"small", 20, 8 << 10, 0},
        {"medium", 2000, 24 << 10, 0},
        {"large", (largeMb > 40 ? largeMb - 40 : 1) * 2, 512 << 10, 40u << 20},
    };
    for (const Payload& payload : payloads) {
        fs::path root = work / payload.name;
        uint64_t bytes = makePayload(root, payload);
        fs::path ours = work / (std::string(payload.name) + "-ours.exe");
        fs::path theirs = work / (std::string(payload.name) + "-nsis.exe");
        fs::path script = work / (std::string(payload.name) + ".nsi");
        writeFile(script, nsisScript(root, theirs));
        // Small builds take milliseconds: the best of many runs; the large
        // one is timed once after a first run has warmed the file cache.
        const int times = payload.largeFile ? 2 : payload.files > 100 ? 5 : 15;
        std::vector<std::string> build = {
            tool,     "-q",          "build",
            "--stub", stub,          (root).string(),
            "-o",     ours.string(), "--level",
            "9",      "--no-lint"};
        Run all = best(build, times);
        std::vector<std::string> oneJob = build;
        oneJob.push_back("--jobs");
        oneJob.push_back("1");
        Run one = best(oneJob, times);
        Run nsis = best({makensis, "-V1", script.string()}, times);
        if (!all.ok || !one.ok || !nsis.ok) {
            std::printf("%s: a build failed (ours %d/%d, makensis %d)\n",
                        payload.name, all.ok, one.ok, nsis.ok);
            continue;
        }
        double goal = payload.largeFile || payload.files > 100 ? 8 : 4;
        double speed = ratio(nsis.seconds, all.seconds);
        double memory = ratio(all.peakMb, nsis.peakMb);
        uintmax_t ourSize = fs::file_size(ours);
        uintmax_t theirSize = fs::file_size(theirs);
        std::printf(
            "%s (%.1f MB): ours %.3f s, one job %.3f s, makensis %.3f s: "
            "%.1fx faster (goal >= %.0fx: %s), one job %.1fx\n",
            payload.name, double(bytes) / 1e6, all.seconds, one.seconds,
            nsis.seconds, speed, goal, speed >= goal ? "met" : "missed",
            ratio(nsis.seconds, one.seconds));
        std::printf(
            "%s: peak memory ours %.1f MB, makensis %.1f MB: ratio %.2f (goal "
            "<= 2: %s); setup ours %ju bytes, makensis %ju bytes: ratio %.3f\n",
            payload.name, all.peakMb, nsis.peakMb, memory,
            memory <= 2 ? "met" : "missed", ourSize, theirSize,
            ratio(double(ourSize), double(theirSize)));
    }
    return 0;
}
