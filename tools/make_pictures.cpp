// Writes the viewer's two pictures, "BG.bmp" and "Reflect.bmp", into a folder (default: data).
// Deterministic: running it again gives the same bytes.
//
//   make-pictures [DIR]
#include "bmp_writer.h"
#include "pictures.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc > 2) {
        std::fprintf(stderr, "usage: make-pictures [DIR]\n");
        return 2;
    }
    const std::string dir = argc == 2 ? argv[1] : "data";

    // Power-of-two sides: the one-level texture copies need them, and 3 * side is a multiple of
    // four, so the rows need no padding in GL's default unpack alignment either.
    const int backdropSize = 512;
    const int reflectSize = 512;

    const std::string bg = dir + "/BG.bmp";
    if (!WriteBmp24(bg, backdropSize, backdropSize, pictures::MakeBackdrop(backdropSize),
                    RowOrder::TopRowFirst)) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", bg.c_str());
        return 1;
    }
    const std::string reflect = dir + "/Reflect.bmp";
    if (!WriteBmp24(reflect, reflectSize, reflectSize, pictures::MakeReflectionMap(reflectSize),
                    RowOrder::TopRowFirst)) {
        std::fprintf(stderr, "make-pictures: cannot write %s\n", reflect.c_str());
        return 1;
    }
    std::printf("wrote %s and %s\n", bg.c_str(), reflect.c_str());
    return 0;
}
