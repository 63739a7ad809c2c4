#include "tools/pack/BuildCommand.h"

#include <cstring>
#include <thread>
#include <vector>

#include "core/ByteStream.h"
#include "package/Crc.h"
#include "package/ImageView.h"
#include "package/PackageWriter.h"
#include "tools/pack/ConfinedFiles.h"
#include "tools/pack/CommandTable.h"
#include "tools/pack/FileIO.h"
#include "tools/pack/LintCommand.h"
#include "tools/pack/PackageBuilder.h"
#include "tools/pack/PackageFile.h"
#include "tools/pack/PeImage.h"
#include "tools/pack/ToolMessages.h"

namespace {

constexpr char Name[] = "build";
constexpr char OptionStub[] = "--stub";
constexpr char OptionPackage[] = "--package";
constexpr char OptionNoLint[] = "--no-lint";
constexpr char OptionStrict[] = "--strict";
// The package is read back in pieces of this size for its CRC.
constexpr uint32_t CrcChunk = 1 << 20;

// The CRC the trailer carries, over the package as written in the
// finished file `path`, read back once; with `checksum`, the same pieces
// also go into the setup's PE checksum (the stub in front of them is added
// by the caller from memory). The file is opened shared for reading, as
// lint opens it at the same time.
bool packageCrc(const std::string& path, uint32_t start, uint64_t length,
                uint32_t* crc, PeChecksum* checksum, std::string* why) {
    ReadBuffer chunk;
    if (!chunk.allocate(length < CrcChunk ? size_t(length) : CrcChunk)) {
        *why = "out of memory";
        return false;
    }
    ByteStream stream;
    if (!stream.openFile(path.c_str(), StreamFlagsReadShared) ||
        stream.seek(int32_t(start), SeekBegin) != start) {
        *why = "cannot read back what was written";
        return false;
    }
    *crc = CrcInitial;
    for (uint64_t at = 0; at < length; at += CrcChunk) {
        uint32_t count =
            length - at < CrcChunk ? uint32_t(length - at) : CrcChunk;
        uint32_t done = 0;
        if (!stream.read(chunk.data(), count, &done) || done != count) {
            *why = "cannot read back what was written";
            return false;
        }
        crcUpdate(crc, chunk.data(), count);
        if (checksum) checksum->add(chunk.data(), count);
    }
    return true;
}

// Writes the trailer (the package's length and its CRC) behind the
// package and, for a PE stub (`layout`), the checksum of the whole setup,
// `checksum` holding the sum of the stub and the package, into the stub's
// header.
bool writeTrailer(OutputFile& out, size_t stubSize, const PeLayout* layout,
                  uint64_t packageLength, uint32_t crc, PeChecksum checksum,
                  std::string* why) {
    uint8_t trailer[TrailerSize];
    std::memcpy(trailer, TrailerMagic, TrailerMagicSize);
    for (int i = 0; i < 4; ++i) {
        trailer[TrailerMagicSize + i] = uint8_t(packageLength >> (8 * i));
        trailer[TrailerMagicSize + 4 + i] = uint8_t(crc >> (8 * i));
    }
    if (!out.writeAt(stubSize + packageLength, trailer, TrailerSize, why))
        return false;
    if (!layout) return true;
    checksum.add(trailer, TrailerSize);
    uint32_t sum = checksum.finish(stubSize + packageLength + TrailerSize);
    uint8_t field[4];
    for (int i = 0; i < 4; ++i) field[i] = uint8_t(sum >> (8 * i));
    return out.writeAt(layout->checksumAt, field, sizeof field, why);
}

// The lint of the written setup on a thread of its own; finish() waits for
// it and gives its exit status (ExitOk when it never started).
class BackgroundLint {
public:
    BackgroundLint() = default;
    ~BackgroundLint() { finish(); }
    BackgroundLint(const BackgroundLint&) = delete;
    BackgroundLint& operator=(const BackgroundLint&) = delete;

    void start(const std::string& path, const std::string& output,
               uint32_t packageAt, uint32_t headLength, bool strict,
               unsigned jobs, const ToolOutput& toolOutput) {
        thread_ = std::thread([=] {
            result_ = lintBuiltSetup(path, output, packageAt, headLength,
                                     strict, jobs, toolOutput);
        });
    }
    int finish() {
        if (thread_.joinable()) thread_.join();
        return result_;
    }

private:
    std::thread thread_;
    int result_ = ExitOk;
};

}  // namespace

int buildCommand(int argc, char** argv, const ToolOutput& toolOutput) {
    std::vector<OptionRule> rules = {{"-o", OptionOutput, true},
                                     {nullptr, OptionStub, true},
                                     {nullptr, OptionPackage, true},
                                     {nullptr, OptionNoLint, false},
                                     {nullptr, OptionStrict, false}};
    PackageBuilder::addOptionRules(&rules);
    ArgParser args(toolOutput, rules);
    if (!args.parse(argc, argv)) return reportUsage(Name, args.error());
    if (args.helpAsked()) return showCommandHelp(Name);
    const std::string* stubPath = args.value(OptionStub);
    if (!stubPath) return reportUsage(Name, "missing --stub STUB");
    if (*stubPath == StandardStreamName)
        return reportUsage(Name, "the stub cannot come from standard input");
    const std::string* output = args.value(OptionOutput);
    if (!output || output->empty()) return reportUsage(Name, "missing -o OUT");
    if (args.has(OptionStrict) && args.has(OptionNoLint))
        return reportUsage(Name, "--strict needs lint: drop --no-lint");
    const std::string* packagePath = args.value(OptionPackage);
    const std::vector<std::string>& operands = args.operands();
    if (packagePath) {
        if (!operands.empty())
            return reportUsage(Name, "give DIR or --package, not both");
        if (PackageBuilder::anyOptionGiven(args))
            return reportUsage(Name, "pack options need DIR, not --package");
    } else if (operands.size() != 1) {
        return reportUsage(Name, operands.empty() ? "missing DIR or --package"
                                                  : "more than one DIR");
    } else if (operands[0] == StandardStreamName) {
        return reportUsage(Name,
                           "DIR is a folder; give a package on standard "
                           "input with --package -");
    }
    PackOptions options;
    options.label = Name;
    std::string why;
    if (!PackageBuilder::readOptions(args, &options, &why))
        return reportUsage(Name, why);

    // Writing the setup replaces the output: it must not be an input.
    FileIdentity target;
    if (*output != StandardStreamName && identifyFile(*output, &target)) {
        FileIdentity input;
        if (identifyFile(*stubPath, &input) && input == target)
            return reportOutputIsInput(*output, *stubPath);
        if (packagePath && *packagePath != StandardStreamName &&
            identifyFile(*packagePath, &input) && input == target)
            return reportOutputIsInput(*output, *packagePath);
    }

    std::vector<uint8_t> stub;
    if (!readWholeFile(*stubPath, &stub, &why))
        return reportFault(*stubPath, why);
    // The setup looks for its package in front of a certificate table, so a
    // signed stub would hide the package; signing afterwards keeps it.
    if (carriesCertificateTable(stub.data(), uint32_t(stub.size())))
        return reportFault(*stubPath,
                           "the stub is signed: build with the unsigned "
                           "stub and sign the setup after building it");
    // A setup given as the stub would carry two packages, and the setup
    // would find only the second.
    const uint8_t* carried = nullptr;
    uint32_t carriedLength = 0;
    if (locatePackageIn(stub.data(), uint32_t(stub.size()), &carried,
                        &carriedLength) == ImageOk)
        return reportFault(*stubPath,
                           "already carries a package: give the setup "
                           "program without one as --stub");

    // The stub's checksum would not match the setup: the field is written
    // as zero and filled in once the whole file is known.
    PeLayout layout;
    const bool isPe = readPeLayout(stub.data(), stub.size(), &layout);
    if (isPe) std::memset(stub.data() + layout.checksumAt, 0, 4);

    OutputFile out;
    if (!out.open(*output, &why)) return reportFault(*output, why);
    if (!out.writeAt(0, stub.data(), stub.size(), &why))
        return reportFault(*output, why);

    // The package comes from the packer, streamed into the output, or,
    // through the same reader the setup uses, from an existing package or
    // setup.
    PackSummary summary;
    if (packagePath) {
        PackageFile existing;
        if (!existing.open(*packagePath, &why))
            return reportFault(*packagePath, why);
        if (!out.writeAt(stub.size(), existing.packageBytes(),
                         existing.packageLength(), &why))
            return reportFault(*output, why);
        summary.entries = existing.archive().directory()->entries.size();
        summary.bytesIn = existing.packageLength();
        summary.packageLength = existing.packageLength();
    } else {
        options.directory = operands[0];
        options.output = *output;
        int result = PackageBuilder(options).build(out, stub.size(), &summary);
        if (result != ExitOk) return result;
    }

    // The setup reads its own size as 32 bits.
    uint64_t total = stub.size() + summary.packageLength + TrailerSize;
    if (total > 0xFFFFFFFFull)
        return reportFault(*output, "the setup would be 4 GiB or more");

    // What lint calls an error would reach the user: the setup is checked
    // as written, before it replaces anything. Lint reads only the package
    // (its directory and the entries it checks), so it runs beside the
    // read-back of the package for the CRC and the PE checksum; the trailer
    // and the checksum field are written once both are done.
    // The trailer must end the file for the setup to find it; the stream
    // that wrote the file is closed until the trailer is written.
    if (!out.setLength(total, &why)) return reportFault(*output, why);
    BackgroundLint lint;
    if (!args.has(OptionNoLint)) {
        lint.start(out.temporaryPath(), *output, uint32_t(stub.size()),
                   uint32_t(summary.headLength), args.has(OptionStrict),
                   options.jobs, args.output());
    }
    // The PE checksum covers the whole setup, its own field counted as zero
    // (as the stub in memory has it): stub, package, trailer.
    PeChecksum checksum;
    if (isPe) checksum.add(stub.data(), stub.size());
    uint32_t crc = 0;
    bool summed = packageCrc(out.temporaryPath(), uint32_t(stub.size()),
                             summary.packageLength, &crc,
                             isPe ? &checksum : nullptr, &why);
    int checked = lint.finish();
    if (!summed) return reportFault(*output, why);
    if (checked != ExitOk) return checked;
    if (!writeTrailer(out, stub.size(), isPe ? &layout : nullptr,
                      summary.packageLength, crc, checksum, &why))
        return reportFault(*output, why);
    if (!out.commit(total, &why)) return reportFault(*output, why);
    printSummary(args.output(), Name, summary, total);
    return ExitOk;
}
