// The reflection map: a mirrored ball photographed in a calm outdoor studio. Sphere mapping
// looks texels up by the reflected eye ray, so each texel is drawn by turning its place on the
// ball into that ray and shading the environment in its direction.
#include "pictures.h"

#include <cmath>

namespace pictures {
namespace {

struct Dir {
    double x, y, z;
};

Dir Normalise(Dir d)
{
    const double len = std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z);
    return {d.x / len, d.y / len, d.z / len};
}

double Dot(Dir a, Dir b)
{
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

// The skyline of low distant hills, as an elevation (sine of it) for each azimuth. A sum of
// incommensurate waves never repeats visibly around the horizon.
double HillHeight(double azimuth)
{
    return 0.045 + 0.030 * std::sin(3.0 * azimuth + 0.7) + 0.018 * std::sin(7.0 * azimuth + 2.1) +
           0.008 * std::sin(13.0 * azimuth + 4.0);
}

// A glow around a direction: a tight core and a wide halo.
double Glow(Dir r, Dir centre, double core, double halo)
{
    const double c = Dot(r, centre);
    return std::exp((c - 1.0) * core) + 0.25 * std::exp((c - 1.0) * halo);
}

// A rectangular soft box: bright inside an angular rectangle around its centre, with soft edges.
double SoftBox(Dir r, Dir centre, Dir up, double halfWidth, double halfHeight)
{
    if (Dot(r, centre) <= 0) return 0;
    // Tangent frame at the centre; project the ray onto the plane one unit along the centre.
    const Dir side =
        Normalise({up.y * centre.z - up.z * centre.y, up.z * centre.x - up.x * centre.z,
                   up.x * centre.y - up.y * centre.x});
    const Dir top = {centre.y * side.z - centre.z * side.y, centre.z * side.x - centre.x * side.z,
                     centre.x * side.y - centre.y * side.x};
    const double scale = 1.0 / Dot(r, centre);
    const double u = Dot(r, side) * scale, v = Dot(r, top) * scale;
    const double soft = 0.05;
    return (1.0 - SmoothStep(halfWidth - soft, halfWidth + soft, std::fabs(u))) *
           (1.0 - SmoothStep(halfHeight - soft, halfHeight + soft, std::fabs(v)));
}

// The environment seen along direction r (eye space: +y up, -z into the screen).
Rgb Environment(Dir r)
{
    const double azimuth = std::atan2(r.x, -r.z);
    const double y = r.y;

    // Sky: pale and warm at the horizon, a clear deep blue overhead.
    const Rgb horizonSky{0.93, 0.92, 0.90};
    const Rgb midSky{0.62, 0.74, 0.92};
    const Rgb zenith{0.20, 0.34, 0.72};
    const double up = Clamp01(y);
    Rgb sky = up < 0.35 ? Mix(horizonSky, midSky, SmoothStep(0.0, 0.35, up))
                        : Mix(midSky, zenith, SmoothStep(0.35, 1.0, up));
    // A few faint high clouds on a flat layer overhead, so they crowd together towards the
    // horizon as real ones do (and need no wrap-around in azimuth).
    const double layer = 1.0 / (up + 0.12);
    const double cloud =
        SmoothStep(0.55, 0.8, Fbm(r.x * layer * 1.1 + 5.0, r.z * layer * 0.7 - 3.0, 4, 11u));
    sky = Mix(sky, Rgb{0.97, 0.97, 0.98},
              0.35 * cloud * SmoothStep(0.05, 0.25, up) * (1.0 - SmoothStep(0.6, 0.9, up)));

    // Ground: a soft, warm grey that darkens towards the nadir.
    const Rgb nearGround{0.60, 0.57, 0.54};
    const Rgb farGround{0.27, 0.26, 0.28};
    const Rgb ground = Mix(nearGround, farGround, std::pow(Clamp01(-y), 0.7));

    // Distant hills: a dark blue-grey band just above the horizon, hazier at its foot.
    const double hill = HillHeight(azimuth);
    const Rgb hillColour =
        Mix(Rgb{0.50, 0.55, 0.64}, Rgb{0.20, 0.23, 0.31}, SmoothStep(0.0, hill, y));

    // The horizon itself is kept crisp, as a polished surface shows it, but not aliased.
    const double aboveGround = SmoothStep(-0.006, 0.006, y);
    const double aboveHills = SmoothStep(hill - 0.004, hill + 0.004, y);
    Rgb colour = Mix(ground, Mix(hillColour, sky, aboveHills), aboveGround);

    // Highlights: a warm sun up and to the left behind the viewer, a large white soft box up to
    // the right, and a small cool light far behind the ball, which lands near the rim.
    const Dir sun = Normalise({-0.45, 0.55, 0.70});
    const Dir box = Normalise({0.60, 0.70, 0.30});
    const Dir rim = Normalise({0.35, 0.22, -0.91});
    colour = colour + Rgb{1.00, 0.93, 0.80} * (1.6 * Glow(r, sun, 900.0, 30.0));
    colour = colour + Rgb{1.00, 1.00, 1.00} * (0.9 * SoftBox(r, box, Dir{0, 1, 0}, 0.32, 0.16));
    colour = colour + Rgb{0.85, 0.92, 1.00} * (1.1 * Glow(r, rim, 1400.0, 60.0));

    // A gentle shoulder rather than a hard clip keeps the highlights round.
    auto shoulder = [](double v) {
        return v < 0.85 ? v : 0.85 + 0.15 * (1.0 - std::exp(-(v - 0.85) / 0.15));
    };
    return {shoulder(colour.r), shoulder(colour.g), shoulder(colour.b)};
}

// The reflected ray at a point (x, y) of the unit disc of the ball, both in -1..1. Outside the
// disc the point is pulled back onto the rim, so the border continues the rim's colour and
// filtering never mixes in a foreign one.
Dir ReflectedRay(double x, double y)
{
    double r2 = x * x + y * y;
    if (r2 > 0.9999) {
        const double scale = std::sqrt(0.9999 / r2);
        x *= scale;
        y *= scale;
        r2 = 0.9999;
    }
    const double nz = std::sqrt(1.0 - r2);
    // The eye looks along -z; reflecting (0, 0, -1) about the ball's normal (x, y, nz).
    return Normalise({2.0 * nz * x, 2.0 * nz * y, 2.0 * nz * nz - 1.0});
}

}  // namespace

std::vector<unsigned char> MakeReflectionMap(int size)
{
    std::vector<unsigned char> rgb(static_cast<size_t>(size) * size * 3);
    const int samples = 4;  // per side: 16 rays per texel smooth the fast-changing rim
    for (int row = 0; row < size; ++row) {
        for (int col = 0; col < size; ++col) {
            Rgb sum{0, 0, 0};
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const double s = (col + (sx + 0.5) / samples) / size;
                    // Rows are generated top first; t grows upwards.
                    const double t = 1.0 - (row + (sy + 0.5) / samples) / size;
                    sum = sum + Environment(ReflectedRay(2.0 * s - 1.0, 2.0 * t - 1.0));
                }
            }
            StoreRgb(rgb, size, col, row, sum * (1.0 / (samples * samples)));
        }
    }
    return rgb;
}

}  // namespace pictures
