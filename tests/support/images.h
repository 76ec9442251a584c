// Deterministic test images.
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <vector>

// A uniform pseudo-random number in [0, 1) from a 64-bit state (xorshift*).
inline double next_uniform(std::uint64_t& state)
{
    state ^= state >> 12;
    state ^= state << 25;
    state ^= state >> 27;
    const std::uint64_t r = state * 2685821657736338717ULL;
    return static_cast<double>(r >> 11) * (1.0 / 9007199254740992.0);
}

// A seeded stream of those uniform numbers, and of picks among `count`
// choices.
struct uniform_stream {
    std::uint64_t state;
    double uniform() { return next_uniform(state); }
    int pick(int count) { return static_cast<int>(uniform() * count); }
};

// Spoils one image in three of the draws from `rng` with special values and
// returns how (0: not at all): 1 a NaN, 2 a +Inf and a -Inf, 3 the constant
// 0.375 with one -0, 4 noise over +-5e5.
inline int add_special_values(std::vector<double>& f, uniform_stream& rng)
{
    const int kind = rng.pick(3) == 0 ? 1 + rng.pick(4) : 0;
    const int n = static_cast<int>(f.size());
    const auto some_entry = [&] { return static_cast<std::size_t>(rng.pick(n)); };
    switch (kind) {
    case 1:
        f[some_entry()] = std::numeric_limits<double>::quiet_NaN();
        break;
    case 2:
        f[some_entry()] = std::numeric_limits<double>::infinity();
        f[some_entry()] = -std::numeric_limits<double>::infinity();
        break;
    case 3:
        f.assign(f.size(), 0.375);
        f[some_entry()] = -0.0;
        break;
    case 4:
        for (double& v : f)
            v = (rng.uniform() - 0.5) * 1e6;
        break;
    default:
        break;
    }
    return kind;
}

// A piecewise-smooth scene (a bright square on a gradient) plus uniform
// noise of the given amplitude, M rows by N columns, column-major.
inline std::vector<double> noisy_scene(std::int32_t M, std::int32_t N, double noise,
                                       std::uint64_t seed)
{
    std::vector<double> f(static_cast<std::size_t>(M) * static_cast<std::size_t>(N));
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            const bool inside = k > M / 4 && k < 3 * M / 4 && j > N / 4 && j < 3 * N / 4;
            const double clean = 0.2 + 0.3 * k / M + (inside ? 0.4 : 0.0);
            f[static_cast<std::size_t>(k + j * M)] =
                clean + noise * (2.0 * next_uniform(state) - 1.0);
        }
    return f;
}

// A piecewise-smooth volume (a bright ball on a gradient) plus uniform
// noise of the given amplitude, M rows by N columns by P slices,
// column-major.
inline std::vector<double> noisy_volume(std::int32_t M, std::int32_t N, std::int32_t P,
                                        double noise, std::uint64_t seed)
{
    std::vector<double> f(static_cast<std::size_t>(M) * static_cast<std::size_t>(N) *
                          static_cast<std::size_t>(P));
    std::uint64_t state = seed * 0x9E3779B97F4A7C15ULL + 1;
    std::size_t p = 0;
    for (std::int32_t l = 0; l < P; ++l)
        for (std::int32_t j = 0; j < N; ++j)
            for (std::int32_t k = 0; k < M; ++k) {
                const double x = (k + 0.5) / M - 0.5, y = (j + 0.5) / N - 0.5,
                             z = (l + 0.5) / P - 0.5;
                const bool inside = x * x + y * y + z * z < 0.1;
                const double clean = 0.2 + 0.2 * (x + 0.5) + 0.1 * (z + 0.5) + (inside ? 0.4 : 0.0);
                f[p++] = clean + noise * (2.0 * next_uniform(state) - 1.0);
            }
    return f;
}
