#include "core/noise_patches.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>

#include "core/symmetric_eigen.h"

namespace {

constexpr std::int32_t P6 = noise_patch_side;
constexpr std::int32_t D = noise_patch_pixels;
// The eigenvalues that remain once the one of the removed mean is dropped.
constexpr std::int32_t D_band = D - 1;

std::int64_t patches_along(std::int32_t length)
{
    return length >= P6 ? (length - P6) / noise_patch_step + 1 : 0;
}

// The eigenvalues w[0..d), largest first: the mean of the first tail
// w[i..d) whose mean is at most its median.
double tail_mean(const double* w, std::int32_t d)
{
    for (std::int32_t i = 0; i < d; ++i) {
        const std::int32_t count = d - i;
        double sum = 0.0;
        for (std::int32_t j = i; j < d; ++j)
            sum += w[j];
        const double mean = sum / count;
        const std::int32_t mid = i + count / 2;
        const double median = count % 2 == 1 ? w[mid] : (w[mid - 1] + w[mid]) / 2.0;
        if (mean <= median)
            return mean;
    }
    return w[d - 1];  // not reached: a single value is its own median
}

}  // namespace

std::int64_t noise_patch_count(std::int32_t M, std::int32_t N, std::int32_t P)
{
    return P > 0 ? patches_along(M) * patches_along(N) * P : 0;
}

noise_grid noise_grid_of(std::int32_t M, std::int32_t N, std::int32_t P)
{
    return noise_grid{M, N, patches_along(M), patches_along(N), noise_patch_count(M, N, P)};
}

void noise_patch_values(const double* f, const noise_grid& grid, std::int64_t k, double* x)
{
    const std::int64_t per_slice = grid.rows * grid.cols;
    const std::int64_t slice = k / per_slice;
    const std::int64_t within = k % per_slice;
    const std::int64_t row0 = (within % grid.rows) * noise_patch_step;
    const std::int64_t col0 = (within / grid.rows) * noise_patch_step;
    const std::int64_t M = grid.M;
    const double* corner = f + slice * M * grid.N + col0 * M + row0;
    for (std::int32_t j = 0; j < P6; ++j)
        for (std::int32_t i = 0; i < P6; ++i)
            x[i + P6 * j] = corner[i + j * M];
}

double noise_patch_energy(const double* x)
{
    double sum = 0.0;
    for (std::int32_t j = 0; j < P6; ++j)
        for (std::int32_t i = 0; i + 1 < P6; ++i) {
            const double d = x[i + 1 + P6 * j] - x[i + P6 * j];
            sum += d * d;
        }
    for (std::int32_t j = 0; j + 1 < P6; ++j)
        for (std::int32_t i = 0; i < P6; ++i) {
            const double d = x[i + P6 * (j + 1)] - x[i + P6 * j];
            sum += d * d;
        }
    return sum;
}

void noise_add_patch(const double* x, double* s1, double* s2)
{
    double total = 0.0;
    for (std::int32_t a = 0; a < D; ++a)
        total += x[a];
    const double mean = total / D;
    double y[D];
    for (std::int32_t a = 0; a < D; ++a)
        y[a] = x[a] - mean;
    for (std::int32_t a = 0; a < D; ++a)
        s1[a] += y[a];
    // Row a of the upper triangle: entries (a, a..D-1), each its own sum,
    // four at a time: the compiler makes vector code of that, where it
    // leaves a plain loop of varying length scalar (and the whole estimate
    // then takes 1.7 times as long).
    double* row = s2;
    for (std::int32_t a = 0; a < D; ++a) {
        const double ya = y[a];
        const double* yb = y + a;
        const std::int32_t len = D - a;
        std::int32_t b = 0;
        for (; b + 4 <= len; b += 4) {
            row[b] += ya * yb[b];
            row[b + 1] += ya * yb[b + 1];
            row[b + 2] += ya * yb[b + 2];
            row[b + 3] += ya * yb[b + 3];
        }
        for (; b < len; ++b)
            row[b] += ya * yb[b];
        row += len;
    }
}

double noise_variance_of_sums(const double* s1, const double* s2, std::int64_t count,
                              double* scratch)
{
    const double n = static_cast<double>(count);
    const double* row = s2;
    for (std::int32_t a = 0; a < D; ++a) {
        for (std::int32_t b = a; b < D; ++b) {
            const double c = (row[b - a] - s1[a] * s1[b] / n) / (n - 1.0);
            scratch[a * D + b] = c;
            scratch[b * D + a] = c;
        }
        row += D - a;
    }
    symmetric_eigenvalues(scratch, D);
    double w[D];
    for (std::int32_t a = 0; a < D; ++a) {
        w[a] = scratch[a * D + a];
        if (!std::isfinite(w[a]))
            return std::numeric_limits<double>::quiet_NaN();
    }
    std::sort(w, w + D, std::greater<double>());
    // The band of the noise: the tail rule, then every eigenvalue up to the
    // upper edge of the spectrum of pure noise of that variance,
    // v * (1 + sqrt(d/count))^2, until the band repeats.
    double v = tail_mean(w, D_band);
    const double spread = 1.0 + std::sqrt(D_band / n);
    const double edge_factor = spread * spread;
    for (int round = 0; round < 20; ++round) {
        const double edge = v * edge_factor;
        double sum = 0.0;
        std::int32_t in_band = 0;
        for (std::int32_t a = 0; a < D_band; ++a)
            if (w[a] <= edge) {
                sum += w[a];
                ++in_band;
            }
        if (in_band == 0)
            break;
        const double next = sum / in_band;
        if (next == v)
            break;
        v = next;
    }
    return v;
}
