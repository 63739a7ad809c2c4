#pragma once

#include <memory>

class ByteStream;
class ImageView;
class PackageArchive;

// The package the running executable carries: its own image mapped, the
// trailer and CRC checked, and the archive over the mapped bytes. Start-up
// makes one and keeps it for as long as the setup runs; the archive lives
// as long as this object.
class EmbeddedPackage {
public:
    EmbeddedPackage();
    ~EmbeddedPackage();
    EmbeddedPackage(const EmbeddedPackage&) = delete;
    EmbeddedPackage& operator=(const EmbeddedPackage&) = delete;

    // Does the work on the first call only; later calls answer the first
    // call's result.
    bool open();

    // The archive, or null before a successful open.
    PackageArchive* archive() const { return archive_.get(); }

    // After a failed open, which check refused the package (an English
    // phrase for traces); empty otherwise.
    const char* fault() const { return fault_; }

private:
    // Each way out leaves `fault_` naming the check that refused the
    // package.
    void openOnce();

    bool attempted_ = false;
    const char* fault_ = "";
    // Declared in the order they depend on each other: the archive reads
    // the stream, the stream reads the view's bytes.
    std::unique_ptr<ImageView> view_;
    std::unique_ptr<ByteStream> stream_;
    std::unique_ptr<PackageArchive> archive_;
};
