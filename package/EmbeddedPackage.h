#pragma once

#include <cstdint>
#include <memory>

class ByteStream;
class ImageView;
class PackageArchive;

// The package the running executable carries: its own image mapped, the
// trailer and CRC checked, and the archive over the mapped bytes. Start-up
// makes one and keeps it for as long as the setup runs; the archive lives
// as long as this object, which waits for a CRC still running when it
// goes.
class EmbeddedPackage {
public:
    EmbeddedPackage();
    ~EmbeddedPackage();
    EmbeddedPackage(const EmbeddedPackage&) = delete;
    EmbeddedPackage& operator=(const EmbeddedPackage&) = delete;

    // Does the work on the first call only; later calls answer the first
    // call's result.
    bool open();

    // The same in two steps, so that the CRC of a large package runs on a
    // thread of its own while start-up reads the package and makes its
    // windows. start() maps the image, finds the trailer, opens the archive
    // and starts the CRC; the archive may then be read (its reader takes any
    // bytes), but nothing it says may be shown or acted on before check()
    // has answered true. check() waits for the CRC; on a mismatch the
    // archive is no longer handed out. Each does its work once; open() is
    // both.
    bool start();
    bool check();

    // The archive while the CRC runs and after it matched; null otherwise.
    PackageArchive* archive() const {
        return !checked_ || whole_ ? archive_.get() : nullptr;
    }

    // After a failed open, which check refused the package (an English
    // phrase for traces); empty otherwise.
    const char* fault() const { return fault_; }

    // What the CRC's thread reads and answers.
    struct CrcJob {
        const uint8_t* bytes = nullptr;
        uint32_t length = 0;
        uint32_t computed = 0;
    };

private:
    // Each way out leaves `fault_` naming the check that refused the
    // package.
    bool startOnce();
    bool openArchive(const uint8_t* package, uint32_t length);
    void beginCrc();
    void waitForCrc();
    // Waits for the CRC and compares it with the trailer's.
    bool crcMatches();

    bool started_ = false;
    bool checked_ = false;
    bool whole_ = false;
    const char* fault_ = "";
    CrcJob crc_;
    uint32_t storedCrc_ = 0;
    void* crcThread_ = nullptr;
    // Declared in the order they depend on each other: the archive reads
    // the stream, the stream reads the view's bytes.
    std::unique_ptr<ImageView> view_;
    std::unique_ptr<ByteStream> stream_;
    std::unique_ptr<PackageArchive> archive_;
};
