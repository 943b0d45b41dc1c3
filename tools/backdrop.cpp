// The backdrop behind the torus: a dark blue-violet deep sky with a faint nebula and a few dim
// stars, darkening towards the edges so the panel fades into the black around it.
#include "pictures.h"

#include <algorithm>
#include <cmath>

namespace pictures {
namespace {

Rgb Backdrop(double u, double v)
{
    // Base: a deep violet above fading to near-black blue below.
    const Rgb top{0.075, 0.050, 0.170};
    const Rgb bottom{0.015, 0.020, 0.060};
    Rgb colour = Mix(bottom, top, SmoothStep(0.0, 1.0, v));

    // Nebula: warped fractal noise, strongest along a soft diagonal band, in two hues.
    const double warpX = Fbm(u * 2.0 + 3.1, v * 2.0 - 1.3, 4, 21u) - 0.5;
    const double warpY = Fbm(u * 2.0 - 7.4, v * 2.0 + 5.2, 4, 22u) - 0.5;
    const double gas = Fbm(u * 3.0 + warpX * 1.6, v * 3.0 + warpY * 1.6, 6, 23u);
    const double band = std::exp(-std::pow((v - 0.35 - 0.45 * u) / 0.28, 2.0));
    const double density = SmoothStep(0.38, 0.78, gas) * (0.35 + 0.65 * band);
    const double hue = Fbm(u * 1.5 + 40.0, v * 1.5, 3, 24u);
    const Rgb violet{0.32, 0.12, 0.42};
    const Rgb blue{0.10, 0.20, 0.48};
    colour = colour + Mix(violet, blue, SmoothStep(0.35, 0.65, hue)) * (0.5 * density);

    // A few dim stars: at most one per cell of a 24 x 24 grid, most cells empty.
    const double cells = 24.0;
    const int cx = static_cast<int>(std::floor(u * cells)),
              cy = static_cast<int>(std::floor(v * cells));
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            const int x = cx + dx, y = cy + dy;
            if (HashUnit(x, y, 31u) > 0.16) continue;
            const double sx = (x + HashUnit(x, y, 32u)) / cells,
                         sy = (y + HashUnit(x, y, 33u)) / cells;
            const double brightness = 0.15 + 0.45 * std::pow(HashUnit(x, y, 34u), 3.0);
            const double d2 = ((u - sx) * (u - sx) + (v - sy) * (v - sy)) * 512.0 * 512.0;
            colour = colour + Rgb{0.85, 0.88, 1.0} * (brightness * std::exp(-d2 / 1.2));
        }
    }

    // Vignette: the panel's edges sink towards the clear colour (black) around it.
    const double ex = (u - 0.5) * 2.0, ey = (v - 0.5) * 2.0;
    const double edge = std::sqrt(ex * ex * 0.8 + ey * ey);
    const double border = std::max(std::fabs(ex), std::fabs(ey));
    return colour * (1.0 - 0.6 * SmoothStep(0.45, 1.35, edge)) *
           (1.0 - 0.8 * SmoothStep(0.7, 1.0, border));
}

}  // namespace

std::vector<unsigned char> MakeBackdrop(int size)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < 2; ++sy) {
                for (int sx = 0; sx < 2; ++sx) {
                    const double u = (col + 0.25 + 0.5 * sx) / size;
                    const double v = 1.0 - (row + 0.25 + 0.5 * sy) / size;  // rows top first
                    sum = sum + Backdrop(u, v);
                }
            }
            StoreRgb(rgb, size, col, row, sum * 0.25);
        }
    }
    return rgb;
}

}  // namespace pictures
