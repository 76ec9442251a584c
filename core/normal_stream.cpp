#include "core/normal_stream.h"

#include <cmath>

namespace {

// SplitMix64: a 64-bit state advanced by a fixed odd step and mixed.
std::uint64_t next_bits(std::uint64_t& state)
{
    state += 0x9E3779B97F4A7C15ULL;
    std::uint64_t z = state;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

// A uniform number in (-1, 1): 53 random bits, exactly representable.
double next_signed_uniform(std::uint64_t& state)
{
    const double unit = static_cast<double>(next_bits(state) >> 11) * 0x1p-53;  // [0, 1)
    return 2.0 * unit - 1.0;
}

}  // namespace

double plain_log(double x)
{
    int exponent = 0;
    double m = std::frexp(x, &exponent);  // x = m * 2^exponent, m in [1/2, 1): exact
    if (m < 0.70710678118654752440) {
        m *= 2.0;
        exponent -= 1;
    }
    // log(m) = 2 * atanh(s), s = (m - 1)/(m + 1), |s| < 0.1716: the series
    // s + s^3/3 + ... to s^25 leaves less than 1e-20.
    const double s = (m - 1.0) / (m + 1.0);
    const double s2 = s * s;
    double sum = 0.0;
    for (int k = 25; k >= 3; k -= 2)
        sum = (sum + 1.0 / k) * s2;
    const double log_m = 2.0 * (s + s * sum);
    // log(2) split into a part with a short mantissa (exact when multiplied
    // by the exponent) and the rest.
    const double ln2_hi = 0x1.62e42fefa3800p-1;
    const double ln2_lo = 0x1.ef35793c76730p-45;
    const double e = static_cast<double>(exponent);
    return (e * ln2_hi + log_m) + e * ln2_lo;
}

void normal_fill(double* out, std::size_t count, std::uint64_t seed)
{
    std::uint64_t state = seed;
    std::size_t k = 0;
    while (k < count) {
        double v1, v2, s;
        do {
            v1 = next_signed_uniform(state);
            v2 = next_signed_uniform(state);
            s = v1 * v1 + v2 * v2;
        } while (s >= 1.0 || s == 0.0);
        const double scale = std::sqrt(-2.0 * plain_log(s) / s);
        out[k++] = v1 * scale;
        if (k < count)
            out[k++] = v2 * scale;
    }
}
