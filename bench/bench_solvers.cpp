// Benchmarks of the solvers, each next to its reference form.
//
// Names are <problem>/<impl>/<size>: impl "solver" is the library's
// function, "reference" its straightforward form from tests/reference. Each
// run reports two counters:
//   ns_per_px_it  wall time of the call per pixel (vector entry) and
//                 iteration; the image solvers run a fixed iteration count
//                 with tol = -inf so the gap never ends them early
//   work_bytes    the work storage the call obtained (measured by the
//                 counting work storage linked into this program)
// The colour problems (<grey problem>_colour) solve an image of three
// channels and count its pixels, not its entries, so that their
// ns_per_px_it over the grey problem's is what a colour image costs more.
// scripts/run-bench builds this in Release, runs it and prints a summary.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include <benchmark/benchmark.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include "core/trp_solve.h"
#include "core/work_storage.h"
#include "tests/reference/ref_solve_channels.h"
#include "tests/reference/ref_solve_denoise.h"
#include "tests/reference/ref_solve_inpaint_balls.h"
#include "tests/reference/ref_solve_inpaint_fixed.h"
#include "tests/reference/ref_solve_denoise3.h"
#include "tests/reference/ref_solve_inpaint_balls3.h"
#include "tests/reference/ref_solve_inpaint_fixed3.h"
#include "tests/reference/ref_trp_solve.h"
#include "tests/reference/ref_tv_pass.h"
#include "tests/reference/ref_tv_pass3.h"
#include "tests/support/counting_storage.h"
#include "tests/support/images.h"
#include "tv/denoise_constant.h"
#include "tv/solve_channels.h"
#include "tv/solve_denoise.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed.h"
#include "tv/solve_inpaint_fixed3.h"
#include "tv/tv_pass.h"
#include "tv/tv_pass3.h"
#include "tv/volume.h"

namespace {

// The grey image benchmarks share these sides. Both colour sides (512 and 1024) have to appear
// here too, because the colour figures are read against the grey problem of the same side.
const std::int32_t image_sides[] = {256, 512, 1024, 2048};
// Volumes, and the images of about as many pixels that their cost per voxel
// is held against (1448^2 ~ 128^3, 4096^2 = 256^3); the solvers alone there.
const std::int32_t volume_sides[] = {128, 256};
// Paired by position with volume_sides: 1448^2 = 2096704 pixels stand against 128^3 = 2097152
// voxels. These sides are registered under the same problem names as image_sides, so a side put in
// both lists would be registered twice under one name.
const std::int32_t matching_image_sides[] = {1448, 4096};
// The reference forms are timed on the smaller volume only.
const std::int32_t volume_reference_sides[] = {128};
const std::int32_t trp_sizes[] = {1000, 10000, 100000, 1000000};
// Colour images of three channels, and the sides where their reference forms
// are timed too.
const std::int32_t colour_sides[] = {512, 1024};
// Used only as a filter on the loop over colour_sides, so a side listed here but not there is
// never run.
const std::int32_t colour_reference_sides[] = {512};
// The initializer of the centres in make_colour_inpaint spells out one value per channel, so it
// has to change together with this count.
const std::int32_t colour_channels = 3;
const int region_percents[] = {10, 50};
// Serves both as the iteration cap handed to the image and volume solvers and as the divisor in
// run_image_solves. The two uses must stay equal, or ns_per_px_it is off by their ratio.
const std::int32_t image_iterations = 20;
const double no_tol = -std::numeric_limits<double>::infinity();

// A noisy side x side scene and the parameters of a typical solve.
struct image_case {
    // M is the extent that runs fastest in memory: centred_region numbers the pixel in row k and
    // column j as k + j * M.
    std::int32_t M, N;
    std::vector<double> f;
    double alpha, eps, L;
};

image_case make_image(std::int32_t side)
{
    // The members are filled in order of declaration. alpha and L start at zero because they are
    // derived just below, alpha from the side and L from eps, which must therefore be set first.
    image_case c{side, side, noisy_scene(side, side, 0.1, 7), 0.0, 1e-2, 0.0};
    // Growing with the square root of the pixel count keeps the permitted deviation per pixel the
    // same at each size: side 256 gives 0.05 * 256 = 12.8, side 1024 gives 51.2.
    c.alpha = 0.05 * std::sqrt(static_cast<double>(side) * side);
    // With eps = 0.01 this is 800. It follows from c.eps, so changing eps above carries through to
    // the image solvers.
    c.L = 8.0 / c.eps;
    return c;
}

// Wall time of one call, in nanoseconds.
template <typename Call>
double timed_ns(Call&& call)
{
    // steady_clock never runs backwards, so a change of the system time during a long solve cannot
    // distort the difference. Whatever the callable does is timed, so set-up that should not count
    // has to stay outside it.
    const auto start = std::chrono::steady_clock::now();
    call();
    const auto stop = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::nano>(stop - start).count();
}

// Turns the summed time of a whole run into the two reported counters. It has to be called after
// the benchmark loop, when state.iterations() holds the number of passes actually made and
// total_ns covers the same passes.
void set_counters(benchmark::State& state, double total_ns, double elements,
                  double iterations, std::size_t work_bytes)
{
    // For example, 10 benchmark passes over a 1024 x 1024 image with 20 solver iterations make 10
    // * 1048576 * 20 = 209715200 units, so a total of 2097152000 ns is reported as 10. The product
    // is formed in double, which keeps it clear of integer overflow.
    const double units = static_cast<double>(state.iterations()) * elements * iterations;
    state.counters["ns_per_px_it"] = total_ns / units;
    state.counters["work_bytes"] = static_cast<double>(work_bytes);
}

// Times `solve` (a call that writes the image u in image_iterations
// iterations) once per benchmark iteration, with the work
// storage it obtains.
// The counters count `units` (u's entries when 0) per iteration.
template <typename Solve>
void run_image_solves(benchmark::State& state, std::vector<double>& u, Solve&& solve,
                      std::size_t units = 0)
{
    // Overwritten on each pass, unlike total_ns, which adds up: the counter shows the peak of the
    // last solve, not a sum over the run.
    std::size_t bytes = 0;
    double total_ns = 0.0;
    for (auto _ : state) {
        // Resetting before each solve confines the peak to that solve. The reset lies outside
        // timed_ns, so it adds to the time the benchmark library reports but not to ns_per_px_it.
        reset_work_peak();
        total_ns += timed_ns(solve);
        bytes = work_peak_bytes();
        // Nothing reads u afterwards. Passing its address out and then clobbering memory makes the
        // compiler treat the stores into u as observed, so the solve cannot be dropped as dead
        // work.
        benchmark::DoNotOptimize(u.data());
        benchmark::ClobberMemory();
    }
    // The default of 0 units means one unit per entry of u. The colour benchmarks pass the pixel
    // count instead: at side 512, u has 786432 entries but 262144 units are counted.
    set_counters(state, total_ns, static_cast<double>(units != 0 ? units : u.size()),
                 image_iterations, bytes);
}

// ---- tv_pass --------------------------------------------------------------

using tv_pass_fn = double (*)(const double*, std::int32_t, std::int32_t, double, double*,
                              double*);

// Times one evaluation of the pass per benchmark iteration. The image and both output buffers are
// made once, before the loop, so neither allocation nor image generation enters the time.
void bench_tv_pass(benchmark::State& state, tv_pass_fn pass, std::int32_t side)
{
    const image_case c = make_image(side);
    std::vector<double> grad(c.f.size());
    double scratch[2];
    double total_ns = 0.0;
    for (auto _ : state) {
        total_ns += timed_ns([&] {
            benchmark::DoNotOptimize(pass(c.f.data(), c.M, c.N, c.eps, grad.data(), scratch));
        });
        benchmark::ClobberMemory();
    }
    // A pass counts as a single iteration. The last argument is a literal 0 because work storage
    // is not measured here, so work_bytes = 0 is no statement about what the pass uses.
    set_counters(state, total_ns, static_cast<double>(c.f.size()), 1.0, 0);
}

// ---- solve_denoise ----------------------------------------------------------

using denoise_fn = solve_status (*)(double*, const double*, double, double, double, double,
                                    std::int32_t, std::int32_t, std::int32_t, double&, double&,
                                    weight_schedule);

// Runs either implementation through the same function pointer type. iterations and gap only
// receive the solver's outputs and are not looked at: the counters assume that all
// image_iterations were made, so a solve that stopped sooner would show too low a cost per
// iteration.
void bench_denoise(benchmark::State& state, denoise_fn solve, weight_schedule schedule,
                   std::int32_t side)
{
    const image_case c = make_image(side);
    std::vector<double> u(c.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        // The four doubles after the image are alpha, tol, L and eps, in that order. They share
        // one type, so the compiler would accept them swapped.
        solve(u.data(), c.f.data(), c.alpha, no_tol, c.L, c.eps, c.M, c.N, image_iterations,
              iterations, gap, schedule);
    });
}

// ---- the mean-image test that starts solve_denoise -----------------------
// constant_in_ball (tv/denoise_constant.h) on the noisy scene, counted as
// one iteration: "whole" with alpha just below the distance from f to its
// mean, so that both passes run to their end (the most they cost), "usual"
// with the alpha of the denoising benchmarks, whose second pass ends early.

void bench_mean_test(benchmark::State& state, bool whole, std::int32_t side)
{
    // Not const, unlike in the other benchmarks, because the "whole" case replaces alpha.
    image_case c = make_image(side);
    // The product is formed in 32 bits: side 2048 gives 4194304, and sides up to 46340 fit.
    const std::int32_t n = c.M * c.N;
    if (whole) {
        // The distance takes two sweeps, the mean first and then the squared deviations from it.
        // Both run before the timed loop, so they cost set-up time only.
        double sum = 0.0;
        for (std::int32_t p = 0; p < n; ++p)
            sum = sum + c.f[p];
        const double mean = sum / n;
        double s = 0.0;
        for (std::int32_t p = 0; p < n; ++p)
            s = s + (c.f[p] - mean) * (c.f[p] - mean);
        // The factor keeps the radius a millionth below the true distance: a distance of 200 gives
        // 199.9998. The sum of squares can then pass the limit only close to the end of the second
        // pass. A clearly smaller factor would let that pass stop earlier and measure something
        // else.
        c.alpha = 0.999999 * std::sqrt(s);
    }
    double total_ns = 0.0;
    for (auto _ : state) {
        double mean = 0.0;
        total_ns += timed_ns([&] {
            benchmark::DoNotOptimize(constant_in_ball(c.f.data(), n, c.alpha, mean));
        });
        // mean is an output of the timed call that nothing else reads. Consuming it here keeps its
        // computation from being optimized away.
        benchmark::DoNotOptimize(mean);
    }
    set_counters(state, total_ns, static_cast<double>(n), 1.0, 0);
}

// ---- solve_inpaint_fixed / solve_inpaint_balls ------------------------------
// The region is a centred block holding the given share of the pixels, the
// data pixels are the rest.

struct region_lists {
    // Zero-based linear indices, in ascending order because the builders walk the grid in memory
    // order. Each point lands in exactly one of the two lists.
    std::vector<std::int32_t> region, data;
};

// Splits the grid into a centred block and its surroundings. Taking the square root of the share
// for both extents gives the block the proportions of the image.
region_lists centred_region(std::int32_t M, std::int32_t N, int percent)
{
    // A block of rows x cols with rows * cols close to percent of M * N.
    const double share = std::sqrt(percent / 100.0);
    // The cast truncates, so the block comes out slightly small. For side 256 and 10 percent, 256
    // * 0.3162 = 80.95 becomes 80 rows, and 80 * 80 = 6400 of 65536 pixels is 9.8 percent.
    const auto rows = static_cast<std::int32_t>(M * share);
    const auto cols = static_cast<std::int32_t>(N * share);
    // Integer halving: with 80 rows of 256 the block starts at row 88 and ends at row 167. When
    // the margin is odd, the extra row or column falls after the block.
    const std::int32_t k0 = (M - rows) / 2, j0 = (N - cols) / 2;
    region_lists lists;
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            // The ranges are half open, so exactly rows * cols pixels are inside. k is the inner
            // loop and the fast index, which is what makes both lists ascending.
            const bool inside = k >= k0 && k < k0 + rows && j >= j0 && j < j0 + cols;
            (inside ? lists.region : lists.data).push_back(k + j * M);
        }
    return lists;
}

// The lists of an inpainting problem, their lengths and the radii of a
// typical solve: 0.2 and 0.05 times the square root of the entries each
// list covers (its points times the channels).
struct inpaint_region {
    region_lists lists;
    // Copies of the list lengths as 32-bit values, the type the solvers take. They must be
    // refreshed if the lists change after make_region.
    std::int32_t n_region, n_data;
    double region_radius, data_radius;
};

// Takes the lists by value and moves them into the result, so a caller passing a temporary causes
// no copy. channels scales only the radii; the lists and their lengths count points, not entries.
inpaint_region make_region(region_lists lists, double channels)
{
    inpaint_region r{std::move(lists), 0, 0, 0.0, 0.0};
    // Read from r.lists, not from the parameter, which has been moved from by now.
    r.n_region = static_cast<std::int32_t>(r.lists.region.size());
    r.n_data = static_cast<std::int32_t>(r.lists.data.size());
    // For side 256, 10 percent and one channel, the 6400 region points give 0.2 * 80 = 16 and the
    // 59136 data points give 0.05 * 243.2 = 12.2. Three channels make both radii larger by
    // sqrt(3), about 1.73.
    r.region_radius = 0.2 * std::sqrt(channels * r.n_region);
    r.data_radius = 0.05 * std::sqrt(channels * r.n_data);
    return r;
}

using inpaint_fixed_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                          const std::int32_t*, double, double, double, double,
                                          double, std::int32_t, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, double&, double&);

using inpaint_balls_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                          const std::int32_t*, double, double, double, double,
                                          double, double, std::int32_t, std::int32_t,
                                          std::int32_t, std::int32_t, std::int32_t, double&,
                                          double&);

// Deriving from inpaint_region lets the image, volume and colour cases share one set of lists and
// radii. It remains an aggregate, whose base is initialized first.
struct inpaint_case : inpaint_region {
    image_case image;
    double region_centre;
};

inpaint_case make_inpaint(std::int32_t side, int percent)
{
    // Aggregate initialization: the inpaint_region base, then the image, then the region centre.
    // The order must follow the declarations.
    return {make_region(centred_region(side, side, percent), 1.0), make_image(side), 0.5};
}

// data_radius is left unused here, since this form of the problem takes a radius for the region
// only. The data list is still passed along with the region list.
void bench_inpaint_fixed(benchmark::State& state, inpaint_fixed_fn solve, std::int32_t side,
                         int percent)
{
    const inpaint_case c = make_inpaint(side, percent);
    const image_case& im = c.image;
    std::vector<double> u(im.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        solve(u.data(), im.f.data(), c.lists.region.data(), c.lists.data.data(),
              c.region_radius, c.region_centre, no_tol, im.L, im.eps, im.M, im.N, c.n_region,
              c.n_data, image_iterations, iterations, gap);
    });
}

void bench_inpaint_balls(benchmark::State& state, inpaint_balls_fn solve, std::int32_t side,
                         int percent)
{
    const inpaint_case c = make_inpaint(side, percent);
    const image_case& im = c.image;
    std::vector<double> u(im.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        // Mind the order: the lists go in as region and then data, but the radii as data and then
        // region. Both radii are plain doubles, so exchanging them would compile and quietly time
        // another problem.
        solve(u.data(), im.f.data(), c.lists.region.data(), c.lists.data.data(),
              c.data_radius, c.region_radius, c.region_centre, no_tol, im.L, im.eps, im.M, im.N,
              c.n_region, c.n_data, image_iterations, iterations, gap);
    });
}

// ---- volumes -------------------------------------------------------------------
// A noisy side^3 volume of unit spacing and the parameters of a typical
// solve; the region of the inpainting problems is a centred box holding the
// given share of the voxels, the data voxels are the rest.

struct volume_case {
    std::vector<double> f;
    double spacing[3];
    double alpha, eps, L;
};

volume_case make_volume(std::int32_t side)
{
    // The same value is used for the three extents, and spacing, alpha and L follow in order of
    // declaration. alpha and L are placeholders until the next two lines.
    volume_case c{noisy_volume(side, side, side, 0.1, 7), {1.0, 1.0, 1.0}, 0.0, 1e-2, 0.0};
    c.alpha = 0.05 * std::sqrt(static_cast<double>(c.f.size()));
    // 12 takes the place of the 8 used for images, so L is 1200 against 800 at the same eps. The
    // formula does not read spacing, so it has to be looked at again if the spacing is changed
    // from 1.
    c.L = 12.0 / c.eps;
    return c;
}

using tv_pass3_fn = double (*)(const double*, std::int32_t, std::int32_t, std::int32_t,
                               const axis_weights&, double, double*);

void bench_tv_pass3(benchmark::State& state, tv_pass3_fn pass, std::int32_t side)
{
    const volume_case c = make_volume(side);
    std::vector<double> grad(c.f.size());
    // The pass takes prepared axis weights, where the volume solvers take the raw spacing. They
    // are computed once here, outside the timed call.
    const axis_weights w = weights_of_spacing(c.spacing);
    double total_ns = 0.0;
    for (auto _ : state) {
        total_ns += timed_ns([&] {
            benchmark::DoNotOptimize(pass(c.f.data(), side, side, side, w, c.eps, grad.data()));
        });
        benchmark::ClobberMemory();
    }
    set_counters(state, total_ns, static_cast<double>(c.f.size()), 1.0, 0);
}

using denoise3_fn = solve_status (*)(double*, const double*, double, double, double, double,
                                     std::int32_t, std::int32_t, std::int32_t, const double*,
                                     std::int32_t, double&, double&, weight_schedule);

// The volume form of bench_denoise. The spacing goes in between the three extents and the
// iteration cap, and the counters are per voxel because u has one entry for each.
void bench_denoise3(benchmark::State& state, denoise3_fn solve, weight_schedule schedule,
                    std::int32_t side)
{
    const volume_case c = make_volume(side);
    std::vector<double> u(c.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        solve(u.data(), c.f.data(), c.alpha, no_tol, c.L, c.eps, side, side, side, c.spacing,
              image_iterations, iterations, gap, schedule);
    });
}

// The volume form of centred_region, with a cube root since three edges share the reduction. For
// side 128 and 10 percent, 128 * 0.4642 = 59.4 becomes an edge of 59 from index 34 to 92, and 59^3
// = 205379 voxels is 9.8 percent.
region_lists centred_box(std::int32_t side, int percent)
{
    const auto edge = static_cast<std::int32_t>(side * std::cbrt(percent / 100.0));
    const std::int32_t lo = (side - edge) / 2, hi = lo + edge;
    region_lists lists;
    // A running index instead of a formula: it steps once per voxel in the innermost loop and so
    // equals k + side * (j + side * l). This holds only while the loops stay nested with k
    // innermost and l outermost.
    std::int32_t p = 0;
    for (std::int32_t l = 0; l < side; ++l)
        for (std::int32_t j = 0; j < side; ++j)
            for (std::int32_t k = 0; k < side; ++k, ++p) {
                const bool inside =
                    k >= lo && k < hi && j >= lo && j < hi && l >= lo && l < hi;
                (inside ? lists.region : lists.data).push_back(p);
            }
    return lists;
}

using inpaint_fixed3_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                           const std::int32_t*, double, double, double, double,
                                           double, std::int32_t, std::int32_t, std::int32_t,
                                           const double*, std::int32_t, std::int32_t,
                                           std::int32_t, double&, double&);

using inpaint_balls3_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                           const std::int32_t*, double, double, double, double,
                                           double, double, std::int32_t, std::int32_t,
                                           std::int32_t, const double*, std::int32_t,
                                           std::int32_t, std::int32_t, double&, double&);

struct inpaint3_case : inpaint_region {
    volume_case volume;
    double region_centre;
};

inpaint3_case make_inpaint3(std::int32_t side, int percent)
{
    // Same order as in make_inpaint: base, volume, centre. The box and the volume must be built
    // from the same side, since the lists are indices into the volume.
    return {make_region(centred_box(side, percent), 1.0), make_volume(side), 0.5};
}

void bench_inpaint_fixed3(benchmark::State& state, inpaint_fixed3_fn solve, std::int32_t side,
                          int percent)
{
    const inpaint3_case c = make_inpaint3(side, percent);
    const volume_case& v = c.volume;
    std::vector<double> u(v.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        solve(u.data(), v.f.data(), c.lists.region.data(), c.lists.data.data(),
              c.region_radius, c.region_centre, no_tol, v.L, v.eps, side, side, side,
              v.spacing, c.n_region, c.n_data, image_iterations, iterations, gap);
    });
}

void bench_inpaint_balls3(benchmark::State& state, inpaint_balls3_fn solve, std::int32_t side,
                          int percent)
{
    const inpaint3_case c = make_inpaint3(side, percent);
    const volume_case& v = c.volume;
    std::vector<double> u(v.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        // As in the image form, the data radius precedes the region radius although the region
        // list precedes the data list.
        solve(u.data(), v.f.data(), c.lists.region.data(), c.lists.data.data(), c.data_radius,
              c.region_radius, c.region_centre, no_tol, v.L, v.eps, side, side, side,
              v.spacing, c.n_region, c.n_data, image_iterations, iterations, gap);
    });
}

// ---- colour images ----------------------------------------------------------
// Three channels, each a noisy scene of its own seed, with the parameters of
// the grey problems scaled to all entries (alpha with sqrt(n), the radii
// with the square root of the entries they cover); the counters count
// pixels.

struct colour_case {
    // The channels are stored one whole plane after another, not interleaved, so channel c of
    // pixel p is at p + c * side * side.
    std::vector<double> f;
    double alpha, eps, L;
};

colour_case make_colour(std::int32_t side)
{
    // eps is written out twice, once as the member and once inside L, so a change has to be made
    // in both places to keep L = 8 / eps.
    colour_case c{{}, 0.0, 1e-2, 8.0 / 1e-2};
    for (std::int32_t k = 0; k < colour_channels; ++k) {
        // Seeds 7, 8 and 9 for the three channels. The first plane comes from the same call as the
        // grey image of that side, which keeps the two problems close.
        const std::vector<double> plane = noisy_scene(side, side, 0.1, 7 + k);
        c.f.insert(c.f.end(), plane.begin(), plane.end());
    }
    // Uses the size of f after all the planes are appended. At side 512 this is 0.05 *
    // sqrt(786432) = 44.3, against 25.6 for the grey image.
    c.alpha = 0.05 * std::sqrt(static_cast<double>(c.f.size()));
    return c;
}

std::size_t pixels_of(std::int32_t side)
{
    // Both factors are widened before multiplying, so the product is not formed in 32-bit
    // arithmetic.
    return static_cast<std::size_t>(side) * static_cast<std::size_t>(side);
}

using denoise_channels_fn = solve_status (*)(double*, const double*, double, double, double,
                                             double, std::int32_t, std::int32_t, std::int32_t,
                                             std::int32_t, double&, double&, weight_schedule);

// u has an entry for each channel of each pixel, but pixels_of(side) is passed as the unit count.
// A result of three times the grey figure would therefore mean that each channel costs as much as
// a grey image.
void bench_denoise_colour(benchmark::State& state, denoise_channels_fn solve,
                          weight_schedule schedule, std::int32_t side)
{
    const colour_case c = make_colour(side);
    std::vector<double> u(c.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        solve(u.data(), c.f.data(), c.alpha, no_tol, c.L, c.eps, side, side, colour_channels,
              image_iterations, iterations, gap, schedule);
    }, pixels_of(side));
}

using inpaint_fixed_channels_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                                   const std::int32_t*, double, const double*,
                                                   double, double, double, std::int32_t,
                                                   std::int32_t, std::int32_t, std::int32_t,
                                                   std::int32_t, std::int32_t, double&,
                                                   double&);

using inpaint_balls_channels_fn = solve_status (*)(double*, const double*, const std::int32_t*,
                                                   const std::int32_t*, double, double,
                                                   const double*, double, double, double,
                                                   std::int32_t, std::int32_t, std::int32_t,
                                                   std::int32_t, std::int32_t, std::int32_t,
                                                   double&, double&);

struct colour_inpaint_case : inpaint_region {
    colour_case image;
    // One centre per channel, handed to the solver as a pointer, where the grey solvers take a
    // single double.
    double centre[colour_channels];
};

colour_inpaint_case make_colour_inpaint(std::int32_t side, int percent)
{
    // The lists hold pixel indices within one plane. Passing colour_channels to make_region makes
    // the radii account for the entries in the other planes.
    return {make_region(centred_region(side, side, percent), colour_channels), make_colour(side),
            {0.5, 0.5, 0.5}};
}

void bench_inpaint_fixed_colour(benchmark::State& state, inpaint_fixed_channels_fn solve,
                                std::int32_t side, int percent)
{
    const colour_inpaint_case c = make_colour_inpaint(side, percent);
    const colour_case& im = c.image;
    std::vector<double> u(im.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        solve(u.data(), im.f.data(), c.lists.region.data(), c.lists.data.data(),
              c.region_radius, c.centre, no_tol, im.L, im.eps, side, side, colour_channels,
              c.n_region, c.n_data, image_iterations, iterations, gap);
    }, pixels_of(side));
}

void bench_inpaint_balls_colour(benchmark::State& state, inpaint_balls_channels_fn solve,
                                std::int32_t side, int percent)
{
    const colour_inpaint_case c = make_colour_inpaint(side, percent);
    const colour_case& im = c.image;
    std::vector<double> u(im.f.size());
    double iterations = 0.0, gap = 0.0;
    run_image_solves(state, u, [&] {
        // The radii are in the same order as in the grey form, data before region, but the centre
        // is now the array.
        solve(u.data(), im.f.data(), c.lists.region.data(), c.lists.data.data(),
              c.data_radius, c.region_radius, c.centre, no_tol, im.L, im.eps, side, side,
              colour_channels, c.n_region, c.n_data, image_iterations, iterations, gap);
    }, pixels_of(side));
}

// ---- trp_solve ----------------------------------------------------------------
// g in [-1, 1), lam in [1, 2) and a bound well inside ||g./lam||^2, so the
// 30 Newton steps always run and end accepted (no message). The work array
// is obtained per call, as the gateway does.

using trp_fn = void (*)(const double*, const double*, double, double&, double*, std::int32_t,
                        double*);

void bench_trp(benchmark::State& state, trp_fn solve, std::int32_t n)
{
    std::vector<double> g(static_cast<std::size_t>(n)), lam(g.size()), x(g.size());
    // Starting from a fixed seed for each benchmark gives the solver and the reference the same g
    // and lam at a given n.
    std::uint64_t seed = 12345;
    for (std::size_t i = 0; i < g.size(); ++i) {
        g[i] = 2.0 * next_uniform(seed) - 1.0;
        lam[i] = 1.0 + next_uniform(seed);
    }
    // For uniform draws, g^2 averages 1/3 and 1/lam^2 averages 1/2, so ||g./lam||^2 is near n / 6.
    // The bound is a tenth of that: for n = 1000, about 16.7 against 167.
    const double delta = n / 60.0;
    double mu = 0.0;
    std::size_t bytes = 0;
    double total_ns = 0.0;
    for (auto _ : state) {
        reset_work_peak();
        total_ns += timed_ns([&] {
            // Allocation and release lie inside the timed call, so they count towards both the
            // time and the peak. Moving them out would leave this buffer's cost out of the time.
            double* w2 = work_alloc(g.size());
            solve(g.data(), lam.data(), delta, mu, w2, n, x.data());
            work_release(w2);
        });
        bytes = work_peak_bytes();
        benchmark::DoNotOptimize(x.data());
        benchmark::ClobberMemory();
    }
    // The 30 is the Newton step count of the solvers, repeated here by hand. It does not follow
    // from an argument of the call, so it has to be kept in step with them.
    set_counters(state, total_ns, n, 30.0, bytes);
}

// ---- registration -------------------------------------------------------------

template <typename Fn>
struct impl {
    // Becomes the middle part of the benchmark name and also decides in runs_at whether the side
    // limits apply, so the text "reference" matters.
    const char* name;
    Fn fn;
};

// In these tables the solver and its reference share one function pointer type, so a change of
// signature has to be made in both or the table no longer compiles. The registration loops pick up
// a further entry by themselves.
const impl<tv_pass_fn> tv_pass_impls[] = {{"solver", tv_pass}, {"reference", ref_tv_pass}};
const impl<denoise_fn> denoise_impls[] = {{"solver", solve_denoise},
                                          {"reference", ref_solve_denoise}};
const impl<inpaint_fixed_fn> inpaint_fixed_impls[] = {{"solver", solve_inpaint_fixed},
                                                      {"reference", ref_solve_inpaint_fixed}};
const impl<inpaint_balls_fn> inpaint_balls_impls[] = {{"solver", solve_inpaint_balls},
                                                      {"reference", ref_solve_inpaint_balls}};
const impl<trp_fn> trp_impls[] = {{"solver", trp_solve}, {"reference", ref_trp_solve}};
const impl<tv_pass3_fn> tv_pass3_impls[] = {{"solver", tv_pass3}, {"reference", ref_tv_pass3}};
const impl<denoise3_fn> denoise3_impls[] = {{"solver", solve_denoise3},
                                            {"reference", ref_solve_denoise3}};
const impl<inpaint_fixed3_fn> inpaint_fixed3_impls[] = {
    {"solver", solve_inpaint_fixed3}, {"reference", ref_solve_inpaint_fixed3}};
const impl<inpaint_balls3_fn> inpaint_balls3_impls[] = {
    {"solver", solve_inpaint_balls3}, {"reference", ref_solve_inpaint_balls3}};
const impl<denoise_channels_fn> denoise_colour_impls[] = {
    {"solver", solve_denoise_channels}, {"reference", ref_solve_denoise_channels}};
const impl<inpaint_fixed_channels_fn> inpaint_fixed_colour_impls[] = {
    {"solver", solve_inpaint_fixed_channels}, {"reference", ref_solve_inpaint_fixed_channels}};
const impl<inpaint_balls_channels_fn> inpaint_balls_colour_impls[] = {
    {"solver", solve_inpaint_balls_channels}, {"reference", ref_solve_inpaint_balls_channels}};

// Whether impl runs at this side: a reference only at the sides listed in
// reference_sides (the smaller volume, the smaller colour image).
template <typename Fn, std::size_t K>
bool runs_at(const impl<Fn>& im, std::int32_t side, const std::int32_t (&reference_sides)[K])
{
    // Wrapped in std::string to compare the characters; comparing the pointers would test
    // addresses. Only a reference is limited: with the list {128}, the reference is refused at 256
    // while the solver runs there.
    if (std::string(im.name) != "reference")
        return true;
    for (std::int32_t s : reference_sides)
        if (s == side)
            return true;
    return false;
}

// Gives, for example, inpaint_fixed_10pct/solver/512. Grey, volume and colour results are matched
// by these names, so the problem prefixes have to stay consistent between the registration loops.
std::string name_of(const std::string& problem, const char* impl_name, std::int64_t size)
{
    return problem + "/" + impl_name + "/" + std::to_string(size);
}

// Only records the benchmarks; none of them runs until main asks for it. The arguments after the
// function are stored and passed on behind the state, so they must match that function's
// parameters. UseRealTime makes the library choose its pass count by wall time, the same kind of
// time that ns_per_px_it reports.
void register_all()
{
    using benchmark::RegisterBenchmark;
    const auto ms = benchmark::kMillisecond;
    for (std::int32_t side : image_sides)
        for (const auto& im : tv_pass_impls)
            RegisterBenchmark(name_of("tv_pass", im.name, side).c_str(), bench_tv_pass, im.fn,
                              side)->Unit(ms)->UseRealTime();
    // The names double as prefixes: the volume loop appends "3" and the colour loop "_colour",
    // which gives names such as denoise_linear3/solver/128.
    const struct { const char* name; weight_schedule schedule; } schedules[] = {
        {"denoise_quadratic", schedule_quadratic}, {"denoise_linear", schedule_linear}};
    for (const auto& s : schedules)
        for (std::int32_t side : image_sides)
            for (const auto& im : denoise_impls)
                RegisterBenchmark(name_of(s.name, im.name, side).c_str(), bench_denoise, im.fn,
                                  s.schedule, side)->Unit(ms)->UseRealTime();
    // Has no reference form, so the word "solver" is written out instead of coming from a table.
    for (const bool whole : {true, false})
        for (std::int32_t side : image_sides)
            RegisterBenchmark(name_of(whole ? "mean_test_whole" : "mean_test_usual", "solver",
                                      side).c_str(),
                              bench_mean_test, whole, side)->Unit(ms)->UseRealTime();
    for (int percent : region_percents) {
        const std::string share = std::to_string(percent) + "pct";
        for (std::int32_t side : image_sides)
            for (const auto& im : inpaint_fixed_impls)
                RegisterBenchmark(name_of("inpaint_fixed_" + share, im.name, side).c_str(),
                                  bench_inpaint_fixed, im.fn, side, percent)
                    ->Unit(ms)->UseRealTime();
        for (std::int32_t side : image_sides)
            for (const auto& im : inpaint_balls_impls)
                RegisterBenchmark(name_of("inpaint_balls_" + share, im.name, side).c_str(),
                                  bench_inpaint_balls, im.fn, side, percent)
                    ->Unit(ms)->UseRealTime();
    }
    // Volumes, and the images they are held against.
    for (std::int32_t side : volume_sides)
        for (const auto& im : tv_pass3_impls)
            if (runs_at(im, side, volume_reference_sides))
                RegisterBenchmark(name_of("tv_pass3", im.name, side).c_str(), bench_tv_pass3,
                                  im.fn, side)->Unit(ms)->UseRealTime();
    for (const auto& s : schedules) {
        // Solver only, under the same problem name as the smaller images, so these appear as
        // further sizes of one series.
        for (std::int32_t side : matching_image_sides)
            RegisterBenchmark(name_of(s.name, "solver", side).c_str(), bench_denoise,
                              solve_denoise, s.schedule, side)->Unit(ms)->UseRealTime();
        for (std::int32_t side : volume_sides)
            for (const auto& im : denoise3_impls)
                if (runs_at(im, side, volume_reference_sides))
                    RegisterBenchmark(name_of(std::string(s.name) + "3", im.name, side).c_str(),
                                      bench_denoise3, im.fn, s.schedule, side)
                        ->Unit(ms)->UseRealTime();
    }
    for (int percent : region_percents) {
        const std::string share = std::to_string(percent) + "pct";
        for (std::int32_t side : matching_image_sides) {
            RegisterBenchmark(name_of("inpaint_fixed_" + share, "solver", side).c_str(),
                              bench_inpaint_fixed, solve_inpaint_fixed, side, percent)
                ->Unit(ms)->UseRealTime();
            RegisterBenchmark(name_of("inpaint_balls_" + share, "solver", side).c_str(),
                              bench_inpaint_balls, solve_inpaint_balls, side, percent)
                ->Unit(ms)->UseRealTime();
        }
        // The solver runs at both volume sides and the reference at 128 only, for the fixed and
        // the ball form alike.
        for (std::int32_t side : volume_sides) {
            for (const auto& im : inpaint_fixed3_impls)
                if (runs_at(im, side, volume_reference_sides))
                    RegisterBenchmark(name_of("inpaint_fixed3_" + share, im.name, side).c_str(),
                                      bench_inpaint_fixed3, im.fn, side, percent)
                        ->Unit(ms)->UseRealTime();
            for (const auto& im : inpaint_balls3_impls)
                if (runs_at(im, side, volume_reference_sides))
                    RegisterBenchmark(name_of("inpaint_balls3_" + share, im.name, side).c_str(),
                                      bench_inpaint_balls3, im.fn, side, percent)
                        ->Unit(ms)->UseRealTime();
        }
    }
    // Colour images; the grey problems of their sides are registered above.
    for (const auto& s : schedules)
        for (std::int32_t side : colour_sides)
            for (const auto& im : denoise_colour_impls)
                if (runs_at(im, side, colour_reference_sides))
                    RegisterBenchmark(
                        name_of(std::string(s.name) + "_colour", im.name, side).c_str(),
                        bench_denoise_colour, im.fn, s.schedule, side)
                        ->Unit(ms)->UseRealTime();
    // The suffix goes after the share, as in inpaint_fixed_10pct_colour, so removing it yields the
    // name of the grey problem to compare with.
    for (int percent : region_percents) {
        const std::string share = std::to_string(percent) + "pct";
        for (std::int32_t side : colour_sides) {
            for (const auto& im : inpaint_fixed_colour_impls)
                if (runs_at(im, side, colour_reference_sides))
                    RegisterBenchmark(
                        name_of("inpaint_fixed_" + share + "_colour", im.name, side).c_str(),
                        bench_inpaint_fixed_colour, im.fn, side, percent)
                        ->Unit(ms)->UseRealTime();
            for (const auto& im : inpaint_balls_colour_impls)
                if (runs_at(im, side, colour_reference_sides))
                    RegisterBenchmark(
                        name_of("inpaint_balls_" + share + "_colour", im.name, side).c_str(),
                        bench_inpaint_balls_colour, im.fn, side, percent)
                        ->Unit(ms)->UseRealTime();
        }
    }
    // Here the last part of the name is the vector length, not a side, and the counters are per
    // vector entry.
    for (std::int32_t n : trp_sizes)
        for (const auto& im : trp_impls)
            RegisterBenchmark(name_of("trp_solve", im.name, n).c_str(), bench_trp, im.fn, n)
                ->Unit(ms)->UseRealTime();
}

} // namespace

int main(int argc, char** argv)
{
#if defined(__GLIBC__)
    // Keep freed work storage in the heap for the next call. Otherwise every
    // call maps fresh pages and pays a page fault for each (several
    // microseconds per page in a virtual machine), which would swamp the
    // per-iteration cost that the counters are meant to show.
    mallopt(M_MMAP_THRESHOLD, 1 << 30);
    mallopt(M_TRIM_THRESHOLD, 1 << 30);
#endif
    // Has to come before RunSpecifiedBenchmarks, which can only choose among benchmarks already
    // registered.
    register_all();
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the options it knows from argv, so anything left is a mistyped or
    // unsupported one. Stopping here avoids a long run with settings the user did not intend.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
