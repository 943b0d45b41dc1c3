// Writes the reader's test fixtures as .bmp files into a folder, to seed the fuzzer's corpus.
#include <cstdio>
#include <string>

#include "bmp_fixtures.h"

// Writes just the bytes of each case, not its expected outcome. The folder must already exist, and
// two cases with the same name would overwrite each other. It stops at the first file it cannot
// write.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <folder>\n", argv[0]);
        return 2;
    }
    int written = 0;
    for (const auto& cases : {FormatCases(), HostileCases()}) {
        for (const BmpCase& c : cases) {
            std::string path = std::string(argv[1]) + "/fixture_" + c.name + ".bmp";
            FILE* file = std::fopen(path.c_str(), "wb");
            // The empty case also passes: fwrite returns 0, equal to its size.
            if (file == nullptr ||
                std::fwrite(c.file.data(), 1, c.file.size(), file) != c.file.size()) {
                std::fprintf(stderr, "cannot write %s\n", path.c_str());
                return 1;
            }
            std::fclose(file);
            ++written;
        }
    }
    std::printf("%d fixtures written to %s\n", written, argv[1]);
    return 0;
}
