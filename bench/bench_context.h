// The GL context the benchmarks share: one hidden 1024 x 768 window for the whole run, with the
// scene prepared in it.
#pragma once

constexpr int kBenchWidth = 1024;
constexpr int kBenchHeight = 768;

// A current context. False when there is no display.
bool EnsureBenchContext();

// A current context prepared by InitRenderState, with the pictures read from the project's data
// folder. False when there is no display or the pictures are missing.
bool EnsureBenchScene();
