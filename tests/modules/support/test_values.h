// Deterministic, exactly representable test values for the module tests and
// for the programs that write the embedded host's results for Octave.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// An M x N image: a ramp over `levels` steps of 1/`divisor` in storage
// order, plus a pseudo-random texture from `seed`.
inline std::vector<double> textured_image(std::int32_t M, std::int32_t N, std::uint32_t seed,
                                          std::size_t levels, double divisor)
{
    std::vector<double> f(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
    for (std::size_t p = 0; p < f.size(); ++p) {
        seed = seed * 1664525u + 1013904223u;
        f[p] = static_cast<double>(p % levels) / divisor + static_cast<double>(seed >> 20) / 4096.0;
    }
    return f;
}

// n values of both signs from `seed`, shifted by `offset`.
inline std::vector<double> texture(std::size_t n, std::uint32_t seed, double offset)
{
    std::vector<double> v(n);
    for (std::size_t i = 0; i < n; ++i) {
        seed = seed * 1664525u + 1013904223u;
        v[i] = static_cast<double>(seed >> 20) / 1024.0 + offset;
    }
    return v;
}
