// Writes one of the installation benchmark's payloads below a folder: files
// of text, binary and incompressible data from a fixed seed, so that every
// run and every installer installs exactly the same bytes, in folders up to
// four deep with names of varied length, as a product ships them.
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
    {"small", 12, 260, 2500000ull},
    {"medium", 60, 2600, 25000000ull},
    {"large", 20, 200, 200000000ull},
    // A few thousand files in one folder: what a per-file cost shows on.
    {"many", 1, 3000, 72000000ull},
};

const char* const Words[] = {"player", "playlist",  "skin",  "track",
                             "volume", "equaliser", "audio", "stream",
                             "visual", "library",   "album", "artist"};

// Folder and file names as a product has them: from two letters to long
// names with spaces, folders from one to four levels deep.
const char* const NameParts[] = {"x",      "db",
                                 "Skins",  "Plugins",
                                 "help",   "Visualization",
                                 "lang",   "Media Library",
                                 "data",   "themes",
                                 "ui",     "Modern Skin Pack",
                                 "codecs", "presets",
                                 "img",    "fonts",
                                 "common", "Equaliser Presets"};

std::string partName(std::mt19937& random) {
    return NameParts[random() % (sizeof NameParts / sizeof *NameParts)];
}

// Folder i: a child of an earlier folder while that one is less than four
// deep and the path stays short, otherwise a new top-level folder.
std::vector<std::string> makeFolders(std::mt19937& random, int count) {
    std::vector<std::string> folders;
    std::vector<int> depths;
    for (int i = 0; i < count; ++i) {
        std::string name = partName(random) + std::to_string(i);
        int parent = i == 0 ? -1 : int(random() % (i + 1)) - 1;
        // Entry names hold at most 79 characters: "/files/", the folder
        // (at most 40) and a file name (at most 31).
        if (parent >= 0 && depths[parent] < 4 &&
            folders[parent].size() + 1 + name.size() <= 40) {
            folders.push_back(folders[parent] + "/" + name);
            depths.push_back(depths[parent] + 1);
        } else {
            folders.push_back(name);
            depths.push_back(1);
        }
    }
    return folders;
}

std::string fileName(std::mt19937& random, int index) {
    static const char* const Extensions[] = {".dll", ".txt", ".htm", ".png",
                                             ".dat", ".xml", ".ini", ".wsz"};
    std::string name;
    for (uint32_t words = random() % 3; words > 0; --words)
        name += std::string(Words[random() % (sizeof Words / sizeof *Words)]) +
                (random() % 2 ? "_" : " ");
    return name + "f" + std::to_string(index) +
           Extensions[random() % (sizeof Extensions / sizeof *Extensions)];
}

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
    const std::vector<std::string> folders =
        makeFolders(random, shape->folders);
    for (const std::string& folder : folders) {
        for (size_t slash = folder.find('/'); slash != std::string::npos;
             slash = folder.find('/', slash + 1))
            mkdir((root + "/" + folder.substr(0, slash)).c_str(), 0755);
        mkdir((root + "/" + folder).c_str(), 0755);
    }
    for (int i = 0; i < shape->files; ++i) {
        // Sizes spread between a quarter and 1.75 of the average.
        const size_t size = size_t(average / 4 + random() % (average * 3 / 2));
        switch (i % 3) {
        case 0: fillText(random, data, size); break;
        case 1: fillBinary(random, data, size); break;
        default: fillNoise(random, data, size); break;
        }
        // Half of the files share the first folder (a product's folder of
        // skins or help pages holds most of its files); the rest spread out.
        const size_t folder = random() % 2 ? 0 : random() % folders.size();
        const std::string path =
            root + "/" + folders[folder] + "/" + fileName(random, i);
        if (!writeFile(path, data)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
    }
    return 0;
}
