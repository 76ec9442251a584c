#include "core/noise_sigma.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "core/noise_patches.h"
#include "core/work_storage.h"

// The fast form: the energies are worked out once and the patches ranked
// once; the sums of every prefix of the ranking are running sums, kept at
// every block_size-th patch, so that a round that moves the prefix only
// adds the patches from the nearest kept point on, in the same order as a
// sum from the first patch would.

namespace {

constexpr std::int32_t D = noise_patch_pixels;
constexpr std::int64_t block_size = 256;
constexpr std::size_t sums_size = D + noise_pair_count;  // s1, then s2

struct ranked_patches {
    const double* f;
    noise_grid grid;
    const double* order;  // patch numbers (exact in double), flattest first
    double* checkpoints;  // the sums before patch c * block_size, c = 0, 1, ...
    std::int64_t kept;    // checkpoints filled so far
};

void add_ranked(const ranked_patches& r, std::int64_t from, std::int64_t to, double* sums)
{
    double x[D];
    for (std::int64_t j = from; j < to; ++j) {
        noise_patch_values(r.f, r.grid, static_cast<std::int64_t>(r.order[j]), x);
        noise_add_patch(x, sums, sums + D);
    }
}

// The sums of the flattest `count` patches, into sums.
void prefix_sums(ranked_patches& r, std::int64_t count, double* sums)
{
    const std::int64_t c = count / block_size;
    while (r.kept <= c) {
        double* next = r.checkpoints + r.kept * sums_size;
        if (r.kept == 0) {
            std::fill(next, next + sums_size, 0.0);
        } else {
            std::memcpy(next, next - sums_size, sums_size * sizeof(double));
            add_ranked(r, (r.kept - 1) * block_size, r.kept * block_size, next);
        }
        ++r.kept;
    }
    std::memcpy(sums, r.checkpoints + c * sums_size, sums_size * sizeof(double));
    add_ranked(r, c * block_size, count, sums);
}

}  // namespace

noise_status noise_sigma(const double* f, std::int32_t M, std::int32_t N, std::int32_t P,
                         double& sigma)
{
    const noise_grid grid = noise_grid_of(M, N, P);
    if (grid.count < noise_min_patches)
        return noise_too_small;
    const std::size_t m = static_cast<std::size_t>(grid.count);

    double* const energy = work_alloc(m);
    double* const order = work_alloc(m);
    double* const scratch = work_alloc(sums_size + static_cast<std::size_t>(D) * D);
    double* const checkpoints = work_alloc((m / block_size + 1) * sums_size);
    noise_status status = noise_no_memory;
    if (energy && order && scratch && checkpoints) {
        status = noise_ok;
        const double inf = std::numeric_limits<double>::infinity();
        std::int64_t finite = 0;
        double x[D];
        for (std::int64_t k = 0; k < grid.count; ++k) {
            noise_patch_values(f, grid, k, x);
            const double e = noise_patch_energy(x);
            const bool usable = std::isfinite(e);
            energy[k] = usable ? e : inf;
            finite += usable ? 1 : 0;
            order[k] = static_cast<double>(k);
        }
        // Flattest first; equal energies by position.
        std::sort(order, order + m, [energy](double a, double b) {
            const double ea = energy[static_cast<std::int64_t>(a)];
            const double eb = energy[static_cast<std::int64_t>(b)];
            return ea < eb || (ea == eb && a < b);
        });
        if (finite < noise_min_patches) {
            sigma = std::numeric_limits<double>::quiet_NaN();
        } else {
            ranked_patches ranked{f, grid, order, checkpoints, 0};
            double* const sums = scratch;
            double* const matrix = scratch + sums_size;
            std::int64_t count = std::max<std::int64_t>(noise_min_patches, (finite + 1) / 2);
            prefix_sums(ranked, count, sums);
            double v = noise_variance_of_sums(sums, sums + D, count, matrix);
            for (int round = 0; round < noise_max_rounds; ++round) {
                const double limit = noise_energy_quantile * v;
                // The patches below the limit: a prefix of the ranking.
                const double* end = std::partition_point(
                    order, order + finite,
                    [energy, limit](double k) { return energy[static_cast<std::int64_t>(k)] < limit; });
                const std::int64_t next = end - order;
                if (next < noise_min_patches || next == count)
                    break;
                count = next;
                prefix_sums(ranked, count, sums);
                v = noise_variance_of_sums(sums, sums + D, count, matrix);
            }
            sigma = v > 0.0 ? std::sqrt(v) : (v == v ? 0.0 : v);
        }
    }
    work_release(checkpoints);
    work_release(scratch);
    work_release(order);
    work_release(energy);
    return status;
}
