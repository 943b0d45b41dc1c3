// The two pictures the viewer reads, generated from code so that they can be remade exactly.
#pragma once

#include "picture_math.h"

#include <vector>

namespace pictures {

// Each returns size * size RGB pixels, top row first.
std::vector<unsigned char> MakeReflectionMap(int size);  // sphere map of a mirrored ball
std::vector<unsigned char> MakeBackdrop(int size);       // calm deep-sky background

}  // namespace pictures
