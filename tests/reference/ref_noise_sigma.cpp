/*
 * Estimates sigma from the flattest patches of the array. Patches with a finite energy are
 * collected once; the flatter half gives a first variance, and each later round selects again from
 * all of them those with energy below a multiple of the last variance. Each variance is summed
 * afresh, so rounds share only the variance and the patch count.
 */
#include "tests/reference/ref_noise_sigma.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "core/noise_patches.h"

namespace {

constexpr std::int32_t D = noise_patch_pixels;

struct patch {
    double energy;
    std::int64_t k;
};

// The variance from the given patches, ranked flattest first (equal
// energies by position) and summed in that order from zero.
double variance_of(const double* f, const noise_grid& grid, std::vector<patch> chosen)
{
    // Rounding depends on the order of summation; breaking ties by position fixes that order
    // whatever order the patches arrive in.
    std::sort(chosen.begin(), chosen.end(), [](const patch& a, const patch& b) {
        return a.energy < b.energy || (a.energy == b.energy && a.k < b.k);
    });
    std::vector<double> s1(D, 0.0), s2(noise_pair_count, 0.0), scratch(D * D);
    double x[D];
    for (const patch& p : chosen) {
        noise_patch_values(f, grid, p.k, x);
        noise_add_patch(x, s1.data(), s2.data());
    }
    return noise_variance_of_sums(s1.data(), s2.data(),
                                  static_cast<std::int64_t>(chosen.size()), scratch.data());
}

}  // namespace

noise_status ref_noise_sigma(const double* f, std::int32_t M, std::int32_t N, std::int32_t P,
                             double& sigma)
{
    const noise_grid grid = noise_grid_of(M, N, P);
    // This return leaves sigma unset.
    if (grid.count < noise_min_patches)
        return noise_too_small;
    std::vector<patch> usable;
    double x[D];
    for (std::int64_t k = 0; k < grid.count; ++k) {
        noise_patch_values(f, grid, k, x);
        const double e = noise_patch_energy(x);
        // A NaN energy would also break the ordering the sorts rely on.
        if (std::isfinite(e))
            usable.push_back({e, k});
    }
    const std::int64_t finite = static_cast<std::int64_t>(usable.size());
    if (finite < noise_min_patches) {
        sigma = std::numeric_limits<double>::quiet_NaN();
        return noise_ok;
    }
    // The first round: the flatter half of all usable patches.
    std::vector<patch> ranked = usable;
    std::sort(ranked.begin(), ranked.end(), [](const patch& a, const patch& b) {
        return a.energy < b.energy || (a.energy == b.energy && a.k < b.k);
    });
    // Rounds half up, so 101 patches give 51; the check above keeps the minimum within the list.
    std::size_t count = static_cast<std::size_t>(
        std::max<std::int64_t>(noise_min_patches, (finite + 1) / 2));
    double v = variance_of(f, grid, std::vector<patch>(ranked.begin(), ranked.begin() + count));
    for (int round = 0; round < noise_max_rounds; ++round) {
        const double limit = noise_energy_quantile * v;
        std::vector<patch> below;
        for (const patch& p : usable)
            if (p.energy < limit)
                below.push_back(p);
        // Each selection is a prefix of the ranking, so an equal count means the same patches and
        // an unchanged variance.
        if (below.size() < static_cast<std::size_t>(noise_min_patches) || below.size() == count)
            break;
        count = below.size();
        v = variance_of(f, grid, below);
    }
    // A zero or negative variance gives 0, while NaN passes through.
    sigma = v > 0.0 ? std::sqrt(v) : (v == v ? 0.0 : v);
    return noise_ok;
}
