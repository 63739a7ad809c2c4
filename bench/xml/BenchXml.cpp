// Parse throughput, building the full tree: this system's parser over a
// catalogue of about 500 items, and pugixml over the same text (without the
// entity declaration it cannot read). Prints each in MB/s and the ratios,
// then the memory each tree keeps (NodeMemory.cpp).

#include <benchmark/benchmark.h>

#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include <pugixml.hpp>

#include "CatalogueText.h"
#include "NodeMemory.h"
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
        if (code != 0 ||
            document.findChild("translation", 0)->childCount() != kItems + 4) {
            state.SkipWithError("parse failed");
            break;
        }
        benchmark::DoNotOptimize(document.childCount());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
}
BENCHMARK(BM_LyrentaXmlDocument)->Repetitions(15)->ReportAggregatesOnly(true);

// pugixml with its default options (escapes, CDATA, end-of-line
// normalisation), building its whole tree, told the text's encoding: Latin-1
// reads the 8-bit ANSI catalogues as they are meant (and converts them to
// UTF-8 internally); auto-detection takes them for UTF-8, which this
// generated text (all ASCII) happens to be.
void pugixmlParse(benchmark::State& state, pugi::xml_encoding encoding) {
    const std::string& text = conformingCatalogue();
    for (auto _ : state) {
        pugi::xml_document document;
        pugi::xml_parse_result result = document.load_buffer(
            text.data(), text.size(), pugi::parse_default, encoding);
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

void BM_PugixmlLatin1(benchmark::State& state) {
    pugixmlParse(state, pugi::encoding_latin1);
}
BENCHMARK(BM_PugixmlLatin1)->Repetitions(15)->ReportAggregatesOnly(true);

void BM_PugixmlAuto(benchmark::State& state) {
    pugixmlParse(state, pugi::encoding_auto);
}
BENCHMARK(BM_PugixmlAuto)->Repetitions(15)->ReportAggregatesOnly(true);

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
    double latin1 = reporter.megabytesPerSecond["BM_PugixmlLatin1"];
    double automatic = reporter.megabytesPerSecond["BM_PugixmlAuto"];
    std::printf(
        "catalogue: %d items, %zu bytes, CRLF, entities, CDATA\n"
        "lyrenta XmlDocument: %.1f MB/s\n"
        "pugixml, Latin-1 (same content, same meaning): %.1f MB/s, ratio "
        "%.2f (goal >= 0.50)\n"
        "pugixml, auto-detected (read as UTF-8): %.1f MB/s, ratio %.2f\n",
        kItems, catalogue().size(), ours, latin1,
        latin1 > 0 ? ours / latin1 : 0.0, automatic,
        automatic > 0 ? ours / automatic : 0.0);
    reportNodeMemory();
    return 0;
}
