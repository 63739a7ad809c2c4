// Parse throughput, building the full tree: this system's parser over a
// catalogue of about 500 items, and pugixml over the same text (without the
// entity declaration it cannot read). Prints both in MB/s and their ratio.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "CatalogueText.h"
#include "core/ByteStream.h"
#include "xml/XmlDocument.h"

namespace {

constexpr int kItems = 500;

const std::string& catalogue() {
    static const std::string text = makeCatalogue(kItems);
    return text;
}

const std::string& conformingCatalogue() {
    static const std::string text = withoutEntityDeclaration(catalogue());
    return text;
}

void BM_LyrentaXmlDocument(benchmark::State& state) {
    XmlDocument keepsTheRegistry;
    std::string text = catalogue();
    ByteStream stream;
    stream.attachMemory(reinterpret_cast<uint8_t*>(&text[0]),
                        uint32_t(text.size()), nullptr);
    for (auto _ : state) {
        XmlDocument document;
        int32_t code = document.load(stream, nullptr);
        if (code != 0 || document.findChild("translation", 0)->childCount() !=
                             kItems + 4) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(document.childCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LyrentaXmlDocument)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_Pugixml(benchmark::State& state) {
    const std::string& text = conformingCatalogue();
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result =
            document.load_buffer(text.data(), text.size(), pugi::parse_default,
                                 pugi::encoding_latin1);
        if (!result ||
            std::distance(document.child("translation").begin(),
                          document.child("translation").end()) != kItems + 4) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(document.first_child());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_Pugixml)->Repetitions(15)->ReportAggregatesOnly(true);

// Remembers each benchmark's median throughput for the ratio at the end (the
// median of several repetitions, as the machine may be busy).
class ThroughputReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            auto bytes = run.counters.find("bytes_per_second");
            if (run.error_occurred || bytes == run.counters.end() ||
                run.aggregate_name != "median") {
                continue;
            }
            megabytesPerSecond[run.run_name.function_name] =
                bytes->second / 1e6;
        }
    }
    std::map<std::string, double> megabytesPerSecond;
};

}  // namespace

int main(int argc, char** argv) {
    // Repetitions of the two parsers take turns, so that both see the same
    // load of a shared machine.
    std::vector<char*> args(argv, argv + argc);
    char interleave[] = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, interleave);
    int count = int(args.size());
    args.push_back(nullptr);
    argv = args.data();
    argc = count;
    benchmark::Initialize(&argc, argv);
    ThroughputReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    double ours = reporter.megabytesPerSecond["BM_LyrentaXmlDocument"];
    double pugi = reporter.megabytesPerSecond["BM_Pugixml"];
    std::printf(
        "catalogue: %d items, %zu bytes\n"
        "lyrenta XmlDocument: %.1f MB/s, pugixml: %.1f MB/s, ratio %.2f "
        "(goal >= 0.50)\n",
        kItems, catalogue().size(), ours, pugi, pugi > 0 ? ours / pugi : 0.0);
    return 0;
}
