// Test scenes for the noise estimate and the choice of alpha: the demo's
// scene (matlab/pixtv_demo.m, test_scene), a textured scene, and the demo's
// noise generator. Column-major, values mostly in 0..1.
#pragma once

#include <cmath>
#include <cstdint>
#include <vector>

// The demo's piecewise-smooth n-by-n scene: a shaded background, a flat
// disc, a box with a bilinear shading, a dark triangle and bars 8 to 2
// pixels wide (at n = 256).
inline std::vector<double> demo_scene(std::int32_t n)
{
    std::vector<double> g(static_cast<std::size_t>(n) * n);
    const double widths[5] = {8.0 / 256, 6.0 / 256, 4.0 / 256, 3.0 / 256, 2.0 / 256};
    double edges[6] = {0.56};
    for (int k = 0; k < 5; ++k)
        edges[k + 1] = edges[k] + 4 * widths[k];
    for (std::int32_t col = 0; col < n; ++col)
        for (std::int32_t row = 0; row < n; ++row) {
            const double x = (col + 0.5) / n;  // across columns
            const double y = (row + 0.5) / n;  // down rows
            double v = 0.25 + 0.35 * x;
            if ((x - 0.30) * (x - 0.30) + (y - 0.30) * (y - 0.30) < 0.19 * 0.19)
                v = 0.85;
            if (x > 0.56 && x < 0.92 && y > 0.10 && y < 0.46)
                v = 0.10 + 0.75 * ((x - 0.56) / 0.36) * ((y - 0.10) / 0.36);
            if (y > 0.58 && y < 0.92 && std::fabs(x - 0.30) < 0.6 * (y - 0.58))
                v = 0.05;
            if (x > 0.56 && x < 0.92 && y > 0.58 && y < 0.92) {
                double stripe = 0.0;
                for (int k = 0; k < 5; ++k)
                    if (x >= edges[k] && x < edges[k + 1])
                        stripe = std::fmod(std::floor((x - edges[k]) / widths[k]), 2.0);
                v = 0.2 + 0.6 * stripe;
            }
            g[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * n] = v;
        }
    return g;
}

// Texture over the whole n-by-n image, as strong as noise of sigma 0.05:
// two gratings of periods 9 and 5.5 pixels at different angles and a
// product of two more.
inline std::vector<double> textured_scene(std::int32_t n)
{
    const double two_pi = 6.283185307179586;
    std::vector<double> g(static_cast<std::size_t>(n) * n);
    for (std::int32_t col = 0; col < n; ++col)
        for (std::int32_t row = 0; row < n; ++row) {
            const double x = col, y = row;
            const double v =
                0.5 + 0.08 * std::sin(two_pi * (x * std::cos(0.3) + y * std::sin(0.3)) / 9.0) +
                0.06 * std::sin(two_pi * (x * std::cos(1.9) + y * std::sin(1.9)) / 5.5) +
                0.05 * std::sin(two_pi * x / 13.0) * std::sin(two_pi * y / 7.0);
            g[static_cast<std::size_t>(row) + static_cast<std::size_t>(col) * n] = v;
        }
    return g;
}

// The demo's noise: count standard normal numbers by Box-Muller over the
// uniforms (s + 0.5)/2^32 of the generator s <- 1664525*s + 1013904223
// (mod 2^32), started at the state after seed.
inline std::vector<double> demo_noise(std::size_t count, std::uint32_t seed)
{
    std::vector<double> z(count + 1);
    std::uint32_t s = seed;
    auto uniform = [&s] {
        s = 1664525u * s + 1013904223u;
        return (static_cast<double>(s) + 0.5) / 4294967296.0;
    };
    const double pi = 3.141592653589793;
    for (std::size_t k = 0; k < count; k += 2) {
        const double r = std::sqrt(-2.0 * std::log(uniform()));
        const double t = 2.0 * pi * uniform();
        z[k] = r * std::cos(t);
        z[k + 1] = r * std::sin(t);
    }
    z.resize(count);
    return z;
}
