#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

// A directory of its own for one test, emptied when the test starts and
// removed when it ends. On the host it lies under the build tree
// (LYRENTA_BINARY_DIR); under Wine the build tree is a Unix path, so the
// Windows temporary directory is used instead.
class ScratchDir {
public:
    ScratchDir() {
        const ::testing::TestInfo* test =
            ::testing::UnitTest::GetInstance()->current_test_info();
        std::string leaf =
            std::string(test->test_suite_name()) + "." + test->name();
        for (char& c : leaf)
            if (c == '/' || c == '\\') c = '_';
        path_ = root() / "lyrenta-scratch" / leaf;
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
        std::filesystem::create_directories(path_);
    }
    ~ScratchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::string file(const std::string& name) const {
        return (path_ / name).string();
    }

private:
    static std::filesystem::path root() {
#ifndef _WIN32
        if (const char* binary = std::getenv("LYRENTA_BINARY_DIR"))
            return std::filesystem::path(binary);
#endif
        return std::filesystem::temp_directory_path();
    }

    std::filesystem::path path_;
};

inline void writeFileBytes(const std::string& path,
                           const std::vector<uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              std::streamsize(bytes.size()));
}

inline std::vector<uint8_t> readFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                                std::istreambuf_iterator<char>());
}
