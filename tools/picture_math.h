// Small helpers shared by the picture generators: colours, smooth steps and deterministic noise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

namespace pictures {

struct Rgb {
    double r, g, b;
};

inline Rgb operator+(Rgb a, Rgb b)
{
    return {a.r + b.r, a.g + b.g, a.b + b.b};
}
inline Rgb operator*(Rgb a, double s)
{
    return {a.r * s, a.g * s, a.b * s};
}
inline Rgb operator*(Rgb a, Rgb b)
{
    return {a.r * b.r, a.g * b.g, a.b * b.b};
}
inline Rgb Mix(Rgb a, Rgb b, double t)
{
    return a * (1.0 - t) + b * t;
}

inline double Clamp01(double v)
{
    return std::min(1.0, std::max(0.0, v));
}

inline double SmoothStep(double edge0, double edge1, double x)
{
    const double t = Clamp01((x - edge0) / (edge1 - edge0));
    return t * t * (3.0 - 2.0 * t);
}

// A 32-bit integer hash (a fixed mixing sequence): the same inputs give the same picture on
// every run and every machine, with no seed taken from the clock.
inline uint32_t Hash(uint32_t x, uint32_t y, uint32_t salt)
{
    uint32_t h = x * 0x8da6b343u ^ y * 0xd8163841u ^ salt * 0xcb1ab31fu;
    h ^= h >> 16;
    h *= 0x7feb352du;
    h ^= h >> 15;
    h *= 0x846ca68bu;
    h ^= h >> 16;
    return h;
}

// Uniform in [0, 1).
inline double HashUnit(int x, int y, uint32_t salt)
{
    return (Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), salt) >> 8) / 16777216.0;
}

// Value noise on the integer lattice with quintic smoothing, in [0, 1).
inline double ValueNoise(double x, double y, uint32_t salt)
{
    const double fx = std::floor(x), fy = std::floor(y);
    const int ix = static_cast<int>(fx), iy = static_cast<int>(fy);
    const double tx = x - fx, ty = y - fy;
    const double sx = tx * tx * tx * (tx * (tx * 6 - 15) + 10);
    const double sy = ty * ty * ty * (ty * (ty * 6 - 15) + 10);
    const double a = HashUnit(ix, iy, salt), b = HashUnit(ix + 1, iy, salt);
    const double c = HashUnit(ix, iy + 1, salt), d = HashUnit(ix + 1, iy + 1, salt);
    return (a + (b - a) * sx) * (1 - sy) + (c + (d - c) * sx) * sy;
}

// Fractal sum of value noise, normalised to [0, 1).
inline double Fbm(double x, double y, int octaves, uint32_t salt)
{
    double sum = 0, amplitude = 0.5, total = 0;
    for (int i = 0; i < octaves; ++i) {
        sum += amplitude * ValueNoise(x, y, salt + static_cast<uint32_t>(i) * 101u);
        total += amplitude;
        x = x * 2.03 + 17.1;
        y = y * 2.03 - 9.7;
        amplitude *= 0.5;
    }
    return sum / total;
}

// Quantises a colour to bytes with a tiny deterministic dither, so that the slow dark gradients
// do not band.
inline void StoreRgb(std::vector<unsigned char>& rgb, int width, int x, int y, Rgb c)
{
    const double dither = HashUnit(x, y, 7u) - 0.5;
    const double channel[3] = {c.r, c.g, c.b};
    for (int i = 0; i < 3; ++i) {
        const double v = std::floor(Clamp01(channel[i]) * 255.0 + 0.5 + dither);
        rgb[(static_cast<size_t>(y) * width + x) * 3 + i] =
            static_cast<unsigned char>(std::min(255.0, std::max(0.0, v)));
    }
}

}  // namespace pictures
