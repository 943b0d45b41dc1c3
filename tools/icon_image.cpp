/*
 * Isolates one shape of a rendered frame by its depth, frames it in a square and resamples it to
 * smaller sides. Alpha carries the result from step to step: the cut sets it to 0 or 255, the edge
 * test and the crop take anything above 0 as visible, and the scaler weights by it and produces
 * the values in between. The edge test belongs before the crop, which discards where the frame's
 * border was. Indexes are computed from the given sizes, so buffers must match them.
 */
#include "icon_image.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

RgbaImage CutOutLargestShape(int width, int height, const std::vector<unsigned char>& rgb,
                             const std::vector<float>& depth)
{
    // Labels count from 1; 0 marks background and pixels not reached yet.
    const size_t count = static_cast<size_t>(width) * height;
    // Label the shapes with an explicit stack (a frame has too many pixels for recursion).
    std::vector<int> label(count, 0);
    std::vector<size_t> stack;
    int best = 0;
    size_t bestSize = 0;
    int next = 0;
    for (size_t start = 0; start < count; ++start) {
        // Written as a negation so that a NaN depth counts as background too.
        if (label[start] != 0 || !(depth[start] < 1.0f)) continue;
        ++next;
        size_t size = 0;
        label[start] = next;
        stack.push_back(start);
        while (!stack.empty()) {
            const size_t i = stack.back();
            stack.pop_back();
            ++size;
            const int x = static_cast<int>(i % width);
            const int y = static_cast<int>(i / width);
            // A neighbour outside the frame is replaced by the pixel itself, which is already
            // labelled and so ignored. Without this, in a frame 4 wide, pixel 4 (start of row 1)
            // would join pixel 3 (end of row 0).
            const size_t around[4] = {x > 0 ? i - 1 : i, x + 1 < width ? i + 1 : i,
                                      y > 0 ? i - width : i, y + 1 < height ? i + width : i};
            for (size_t n : around) {
                if (label[n] == 0 && depth[n] < 1.0f) {
                    // Labelled when pushed, not when popped, so a pixel enters the stack once and
                    // size counts it once.
                    label[n] = next;
                    stack.push_back(n);
                }
            }
        }
        // On a tie the shape met first in scan order stays.
        if (size > bestSize) {
            bestSize = size;
            best = next;
        }
    }

    RgbaImage out;
    out.width = width;
    out.height = height;
    out.pixels.assign(count * 4, 0);
    for (size_t i = 0; i < count; ++i) {
        // With no shape at all best is 0, which the background labels would match; the extra test
        // keeps the picture fully transparent.
        if (best == 0 || label[i] != best) continue;
        out.pixels[i * 4 + 0] = rgb[i * 3 + 0];
        out.pixels[i * 4 + 1] = rgb[i * 3 + 1];
        out.pixels[i * 4 + 2] = rgb[i * 3 + 2];
        out.pixels[i * 4 + 3] = 255;
    }
    return out;
}

bool TouchesEdge(const RgbaImage& image)
{
    for (int y = 0; y < image.height; ++y) {
        const bool edgeRow = y == 0 || y == image.height - 1;
        // Inner rows visit just their two ends: at width 5, x is 0, then 4.
        for (int x = 0; x < image.width; x += edgeRow ? 1 : image.width - 1) {
            if (image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] != 0) return true;
            // At width 1 the inner-row step is 0 and the loop would never end.
            if (image.width == 1) break;
        }
    }
    return false;
}

RgbaImage CropToSquare(const RgbaImage& image, double marginFraction)
{
    // The bounds start inside out, so the first visible pixel sets all four; right still at -1
    // means none was found, and the result has width 0.
    int left = image.width, top = image.height, right = -1, bottom = -1;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            if (image.pixels[(static_cast<size_t>(y) * image.width + x) * 4 + 3] == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    RgbaImage out;
    if (right < 0) return out;
    const int shapeWidth = right - left + 1;
    const int shapeHeight = bottom - top + 1;
    const int longest = std::max(shapeWidth, shapeHeight);
    // The margin is rounded to whole pixels before doubling: a longest side of 700 at 0.03 gives
    // 21 an edge and a side of 742.
    const int side = longest + 2 * static_cast<int>(std::lround(longest * marginFraction));
    // An odd remainder puts the extra pixel on the right or bottom.
    const int offsetX = (side - shapeWidth) / 2;
    const int offsetY = (side - shapeHeight) / 2;
    out.width = side;
    out.height = side;
    out.pixels.assign(static_cast<size_t>(side) * side * 4, 0);
    for (int y = 0; y < shapeHeight; ++y) {
        for (int x = 0; x < shapeWidth; ++x) {
            const size_t from = (static_cast<size_t>(top + y) * image.width + left + x) * 4;
            const size_t to = (static_cast<size_t>(offsetY + y) * side + offsetX + x) * 4;
            std::copy(&image.pixels[from], &image.pixels[from] + 4, &out.pixels[to]);
        }
    }
    return out;
}

namespace {

// How much of source cell k (0..sourceSide-1) lies under target cell t, measured in source
// cells: each target cell spans sourceSide / side source cells.
double Overlap(int k, int t, int sourceSide, int side)
{
    const double scale = static_cast<double>(sourceSide) / side;
    const double start = std::max<double>(k, t * scale);
    const double end = std::min<double>(k + 1, (t + 1) * scale);
    // Cells that do not meet give a negative length, clamped to 0. Going from 3 cells to 2, target
    // 0 spans 0 to 1.5 and so takes 0.5 of source cell 1.
    return std::max(0.0, end - start);
}

}  // namespace

RgbaImage ScaleSquareDown(const RgbaImage& image, int side)
{
    const int sourceSide = image.width;
    const double scale = static_cast<double>(sourceSide) / side;
    RgbaImage out;
    out.width = side;
    out.height = side;
    out.pixels.assign(static_cast<size_t>(side) * side * 4, 0);
    for (int ty = 0; ty < side; ++ty) {
        const int y0 = static_cast<int>(std::floor(ty * scale));
        // From 3 rows to 2, target row 1 reads source rows 1 and 2. The min keeps a product
        // rounded slightly above sourceSide from reading past the last row.
        const int y1 = std::min(sourceSide, static_cast<int>(std::ceil((ty + 1) * scale)));
        for (int tx = 0; tx < side; ++tx) {
            const int x0 = static_cast<int>(std::floor(tx * scale));
            const int x1 = std::min(sourceSide, static_cast<int>(std::ceil((tx + 1) * scale)));
            double sum[4] = {0, 0, 0, 0};
            double area = 0;
            for (int y = y0; y < y1; ++y) {
                const double wy = Overlap(y, ty, sourceSide, side);
                for (int x = x0; x < x1; ++x) {
                    const double w = wy * Overlap(x, tx, sourceSide, side);
                    const unsigned char* p =
                        &image.pixels[(static_cast<size_t>(y) * sourceSide + x) * 4];
                    const double alpha = p[3] / 255.0;
                    for (int c = 0; c < 3; ++c) sum[c] += w * alpha * p[c];
                    sum[3] += w * alpha;
                    area += w;
                }
            }
            unsigned char* q = &out.pixels[(static_cast<size_t>(ty) * side + tx) * 4];
            // Nothing visible below this pixel: it stays transparent black, and the division by
            // sum[3] is avoided.
            if (sum[3] <= 0 || area <= 0) continue;
            for (int c = 0; c < 3; ++c)
                q[c] =
                    static_cast<unsigned char>(std::min(255.0, std::lround(sum[c] / sum[3]) * 1.0));
            // Colours were divided by the summed alpha weight, alpha by the whole area. One opaque
            // red and one transparent source pixel of equal weight give red 255 with alpha 128,
            // not a darkened red.
            q[3] = static_cast<unsigned char>(std::min(255L, std::lround(255.0 * sum[3] / area)));
        }
    }
    return out;
}
