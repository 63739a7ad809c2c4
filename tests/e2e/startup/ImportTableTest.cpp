#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "ChildProcess.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The base of every Windows program: loaded with it, before any line of its
// own could restrict the DLL search. Anything else (shell32, ole32 and what
// they pull in) must load later, from the system directory; which DLLs a
// Windows version protects as known DLLs is not relied on. ntdll is mapped
// into every process by the system before any other DLL, so it is never
// searched for and cannot be planted.
const std::set<std::string> kBaseDlls = {
    "advapi32.dll", "gdi32.dll", "kernel32.dll",
    "msvcrt.dll",   "ntdll.dll", "user32.dll",
};

std::string lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

// The DLL names of one import directory of a PE32 image read from disk.
class PeImage {
public:
    explicit PeImage(Bytes bytes) : bytes_(std::move(bytes)) {}

    bool parse() {
        if (bytes_.size() < sizeof(IMAGE_DOS_HEADER)) return false;
        auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(bytes_.data());
        if (dos->e_magic != IMAGE_DOS_SIGNATURE) return false;
        if (size_t(dos->e_lfanew) + sizeof(IMAGE_NT_HEADERS32) > bytes_.size())
            return false;
        nt_ = reinterpret_cast<const IMAGE_NT_HEADERS32*>(bytes_.data() +
                                                          dos->e_lfanew);
        return nt_->Signature == IMAGE_NT_SIGNATURE &&
               nt_->OptionalHeader.Magic == IMAGE_NT_OPTIONAL_HDR32_MAGIC;
    }

    const IMAGE_DATA_DIRECTORY& directory(int index) const {
        return nt_->OptionalHeader.DataDirectory[index];
    }

    // The file offset of an address inside the image, or 0 outside every
    // section.
    size_t offsetOf(DWORD rva) const {
        const IMAGE_SECTION_HEADER* section = IMAGE_FIRST_SECTION(nt_);
        for (int i = 0; i < nt_->FileHeader.NumberOfSections; ++i) {
            DWORD start = section[i].VirtualAddress;
            DWORD size =
                std::max(section[i].Misc.VirtualSize, section[i].SizeOfRawData);
            if (rva >= start && rva < start + size)
                return section[i].PointerToRawData + (rva - start);
        }
        return 0;
    }

    std::string textAt(DWORD rva) const {
        size_t offset = offsetOf(rva);
        if (offset == 0 || offset >= bytes_.size()) return {};
        const char* text = reinterpret_cast<const char*>(&bytes_[offset]);
        return std::string(text, strnlen(text, bytes_.size() - offset));
    }

    bool importedDlls(std::vector<std::string>* names) const {
        const IMAGE_DATA_DIRECTORY& imports =
            directory(IMAGE_DIRECTORY_ENTRY_IMPORT);
        if (imports.VirtualAddress == 0) return true;
        size_t offset = offsetOf(imports.VirtualAddress);
        if (offset == 0) return false;
        for (;; offset += sizeof(IMAGE_IMPORT_DESCRIPTOR)) {
            if (offset + sizeof(IMAGE_IMPORT_DESCRIPTOR) > bytes_.size())
                return false;
            auto* descriptor = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(
                &bytes_[offset]);
            if (descriptor->Name == 0) return true;
            names->push_back(lower(textAt(descriptor->Name)));
        }
    }

private:
    Bytes bytes_;
    const IMAGE_NT_HEADERS32* nt_ = nullptr;
};

TEST(SetupImports, LoadTimeImportsAreOnlyTheBaseDlls) {
    for (const char* variable :
         {"LYRENTA_SETUP_EXE", "LYRENTA_UNINSTALL_EXE"}) {
        const char* program = std::getenv(variable);
        ASSERT_NE(program, nullptr) << variable;
        std::ifstream in(windowsPath(program), std::ios::binary);
        PeImage image(Bytes(std::istreambuf_iterator<char>(in), {}));
        ASSERT_TRUE(image.parse()) << program;

        std::vector<std::string> dlls;
        ASSERT_TRUE(image.importedDlls(&dlls));
        ASSERT_FALSE(dlls.empty());
        for (const std::string& dll : dlls)
            EXPECT_TRUE(kBaseDlls.count(dll) != 0)
                << program << " imports " << dll << " at load time";
    }
}

}  // namespace
