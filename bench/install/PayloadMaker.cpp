// Writes one of the installation benchmark's payloads below a folder: files
// of text, binary and incompressible data from a fixed seed, so that every
// run and every installer installs exactly the same bytes.
//
//   lyrenta-bench-payload small|medium|large|many FOLDER
#include <sys/stat.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

struct PayloadShape {
    const char* name;
    int folders;
    int files;
    uint64_t totalBytes;
};

constexpr PayloadShape Shapes[] = {
    {"small", 1, 260, 2500000ull},
    {"medium", 26, 2600, 25000000ull},
    {"large", 4, 200, 200000000ull},
    // A few thousand files in one folder: what a per-file cost shows on.
    {"many", 1, 3000, 72000000ull},
};

const char* const Words[] = {"player", "playlist",  "skin",  "track",
                             "volume", "equaliser", "audio", "stream",
                             "visual", "library",   "album", "artist"};

void fillText(std::mt19937& random, std::vector<char>& out, size_t size) {
    out.clear();
    while (out.size() < size) {
        const char* word = Words[random() % (sizeof Words / sizeof *Words)];
        out.insert(out.end(), word, word + std::strlen(word));
        out.push_back(random() % 9 == 0 ? '\n' : ' ');
    }
    out.resize(size);
}

// Structured binary: repeated records with small counters, which deflate
// compresses about as well as program code.
void fillBinary(std::mt19937& random, std::vector<char>& out, size_t size) {
    out.resize(size);
    uint32_t counter = random();
    for (size_t i = 0; i < size; i += 4) {
        counter += random() % 4;
        for (size_t j = 0; j < 4 && i + j < size; ++j)
            out[i + j] = char(j < 2 ? counter >> (8 * j) : random() % 3);
    }
}

void fillNoise(std::mt19937& random, std::vector<char>& out, size_t size) {
    out.resize(size);
    for (char& c : out) c = char(random());
}

bool writeFile(const std::string& path, const std::vector<char>& data) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) return false;
    const bool ok =
        std::fwrite(data.data(), 1, data.size(), file) == data.size();
    return std::fclose(file) == 0 && ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s small|medium|large|many FOLDER\n",
                     argv[0]);
        return 2;
    }
    const PayloadShape* shape = nullptr;
    for (const PayloadShape& s : Shapes)
        if (std::strcmp(s.name, argv[1]) == 0) shape = &s;
    if (shape == nullptr) {
        std::fprintf(stderr, "unknown payload %s\n", argv[1]);
        return 2;
    }
    const std::string root = argv[2];
    std::mt19937 random(20261222);
    const uint64_t average = shape->totalBytes / shape->files;
    std::vector<char> data;
    for (int f = 0; f < shape->folders; ++f)
        mkdir((root + "/data" + std::to_string(f)).c_str(), 0755);
    for (int i = 0; i < shape->files; ++i) {
        // Sizes spread between a quarter and 1.75 of the average.
        const size_t size = size_t(average / 4 + random() % (average * 3 / 2));
        switch (i % 3) {
        case 0: fillText(random, data, size); break;
        case 1: fillBinary(random, data, size); break;
        default: fillNoise(random, data, size); break;
        }
        const std::string path = root + "/data" +
                                 std::to_string(i % shape->folders) + "/f" +
                                 std::to_string(i) + ".bin";
        if (!writeFile(path, data)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
