// Pixel work for the icon generator: the torus cut out of a rendered frame, cropped to a square
// and scaled down to the icon sizes. No GL here, so the steps can be checked on small pictures.
#pragma once

#include <vector>

// An RGBA picture with straight (not premultiplied) alpha, top row first, 4 bytes a pixel.
struct RgbaImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> pixels;
};

// The biggest connected shape of the frame (pixels whose depth is nearer than the cleared far
// plane, 4-connected), opaque, on a transparent ground. The light markers are small separate
// shapes and drop out. rgb and depth are top row first; depth holds one value a pixel, 1 = far.
RgbaImage CutOutLargestShape(int width, int height, const std::vector<unsigned char>& rgb,
                             const std::vector<float>& depth);

// True when a visible pixel lies on the picture's border: the shape was cut off by the frame.
bool TouchesEdge(const RgbaImage& image);

// The smallest square around the visible pixels, widened by marginFraction of its side on every
// edge, the shape centred in it. Empty when nothing is visible.
RgbaImage CropToSquare(const RgbaImage& image, double marginFraction);

// Scales a square picture down to side x side by averaging the area each new pixel covers,
// weighting colours by alpha so that transparent pixels add no dark fringe.
RgbaImage ScaleSquareDown(const RgbaImage& image, int side);
