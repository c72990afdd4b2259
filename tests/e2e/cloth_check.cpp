// cloth_check <picture.png> <x> <y> <width> <height>: the rectangle of the
// picture shows the table's cloth (nearly every point of it green): what a
// box covered there was drawn again once the box moved away. Exits 1 with
// the share of other points, 2 on bad arguments.
#include "framecheck.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 6) {
        std::fprintf(stderr, "usage: cloth_check <picture.png> <x> <y> <width> <height>\n");
        return 2;
    }
    plat::imaging::Image image;
    if (!framecheck::ReadPicture(argv[1], image)) return 2;
    const int32_t x0 = std::atoi(argv[2]), y0 = std::atoi(argv[3]), w = std::atoi(argv[4]), h = std::atoi(argv[5]);
    int32_t points = 0, other = 0;
    for (int32_t y = y0; y < y0 + h; y += 2) {
        for (int32_t x = x0; x < x0 + w; x += 2) {
            if (x < 0 || y < 0 || x >= image.width || y >= image.height) continue;
            ++points;
            if (!framecheck::Cloth(image.Pixel(x, y))) ++other;
        }
    }
    if (points == 0) {
        std::fprintf(stderr, "the rectangle lies outside the %dx%d picture\n", image.width, image.height);
        return 2;
    }
    std::printf("%d of %d points show the cloth\n", points - other, points);
    return other * 100 <= points ? 0 : 1;
}
