#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The two container magics, twelve bytes each (they hold NUL bytes, so their
// size is given separately).
inline constexpr char PackageMagicV1[] = "DAF\0LIST\0\0\0\0";
inline constexpr char PackageMagicV2[] = "DAF\0LISTREV2";
constexpr uint32_t PackageMagicSize = 12;

constexpr uint32_t PackageHeaderSizeV2 = 48;
constexpr uint32_t PackageTagSize = 20;
// A name and its NUL fill at most 80 bytes of a directory record.
constexpr uint32_t PackageMaxNameLength = 79;

// The bytes one entry stores and how the reader must treat them.
struct PackedData {
    std::vector<uint8_t> bytes;
    bool compressed = false;    // bytes are a zlib stream
    uint32_t unpackedSize = 0;  // inflated length; 0 for a stored entry
};

// Lays out a DAF version 2 package in memory: the 48-byte header, the
// directory in the order entries were added, then their data in the same
// order with no gaps. It writes exactly what it is given, so tests can also
// craft packages that a careful packer would refuse.
class PackageWriter {
public:
    // `tag` is the NUL-padded text of the header (at most 19 bytes kept, so
    // that it always ends in a NUL).
    explicit PackageWriter(const std::string& tag);
    virtual ~PackageWriter();

    // zlib at `level` (0..9) unless the zlib stream is not smaller than the
    // data; then the data is kept as it is, with unpackedSize 0. False when
    // zlib fails (out of memory) or the data does not fit in 32 bits.
    static bool packData(const uint8_t* data, size_t size, int level,
                         PackedData* out);
    // The data kept as it is, never compressed.
    static PackedData storedData(const uint8_t* data, size_t size);

    // False when the name cannot be written: longer than 79 bytes or holding
    // a NUL byte.
    bool addNamed(const std::string& name, PackedData data);
    void addNumbered(uint32_t number, PackedData data);
    size_t entryCount() const { return entries_.size(); }

    // The whole package. False when it would not fit in 32 bits.
    bool build(std::vector<uint8_t>* package) const;

    // One directory record as the package stores it, for a writer that lays
    // out the data itself and writes the header and directory last.
    struct Record {
        uint16_t flags = 0;
        uint32_t number = 0;
        std::string name;
        uint32_t storedSize = 0;
        uint32_t unpackedSize = 0;
    };
    // Bytes of the header and directory for these records (dataStart).
    static uint64_t directoryEnd(const std::vector<Record>& records);
    // The header and directory of a package whose data, `dataSize` bytes in
    // record order without gaps, follows them. False when the package would
    // not fit in 32 bits.
    static bool headerAndDirectory(const std::string& tag,
                                   const std::vector<Record>& records,
                                   uint64_t dataSize,
                                   std::vector<uint8_t>* out);

    // The 24-byte trailer that closes a setup: "LyrentaInstaller", the
    // package length and the CRC of the package bytes.
    static void makeTrailer(const uint8_t* package, uint32_t length,
                            uint8_t trailer[24]);

private:
    struct Entry {
        uint16_t flags = 0;
        uint32_t number = 0;
        std::string name;
        PackedData data;
    };

    std::string tag_;
    std::vector<Entry> entries_;
};
