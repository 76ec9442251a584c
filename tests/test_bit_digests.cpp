// Every platform's results against one record: a seeded table of solves
// (denoising with both schedules, inpainting in both modes, of images and
// of volumes, both trust-region solvers, at a few sizes, odd ones among
// them), each reduced to a digest of the bits of its outputs and compared
// with the digests kept in tests/data/bit_digests.txt, which an x86-64
// build wrote. The same file is checked by the native build, the aarch64
// build under emulation and the Windows build, so a result that differs in
// a single bit on any of them fails here.
//
// The sign of a NaN is the one thing the arithmetic leaves open (x86 makes
// the invalid-operation NaN negative, ARM positive; which operand's NaN a
// commutative operation passes on depends on the compiler), so a NaN enters
// the digest with its sign bit cleared; its place and payload still count.
//
// The inputs come from the tests' own xorshift generator and exact
// arithmetic on its output, so that every platform builds the same ones.
//
// PIXTV_WRITE_BIT_DIGESTS=<file> writes the lines of this run to <file>, to
// make the record anew when the solvers' results change on purpose.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/kernel_sets.h"
#include "core/trp_kernels.h"
#include "core/trp_solve.h"
#include "core/trp_solve_weighted.h"
#include "tests/support/bits.h"
#include "tests/support/capture_sink.h"
#include "tests/support/images.h"
#include "tests/support/kernel_sets.h"
#include "tv/denoise3_sweep.h"
#include "tv/denoise_sweep.h"
#include "tv/inpaint3_sweep.h"
#include "tv/inpaint_sweep.h"
#include "tv/channel_kernels.h"
#include "tv/solve_channels.h"
#include "tv/solve_denoise.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed.h"
#include "tv/solve_inpaint_fixed3.h"
#include "tv/tv_pass3_kernels.h"
#include "tv/tv_pass_kernels.h"

#ifndef PIXTV_BIT_DIGESTS_FILE
#error "PIXTV_BIT_DIGESTS_FILE names the record of digests (tests/CMakeLists.txt)"
#endif

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// The bits of x, with the sign of a NaN cleared.
std::uint64_t digest_bits(double x)
{
    std::uint64_t b = bit_pattern(x);
    if (std::isnan(x))
        b &= ~(std::uint64_t{1} << 63);
    return b;
}

// FNV-1a over the 64-bit patterns (tests/support/bits.h).
struct digest {
    std::uint64_t hash = fnv1a_basis;
    std::int64_t nan_count = 0;

    void add(double x)
    {
        nan_count += std::isnan(x) ? 1 : 0;
        hash = fnv1a_add(hash, digest_bits(x));
    }
};

std::string hex(std::uint64_t v)
{
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(v));
    return text;
}

// "<name>=<digest> nan=<count>" of an array.
std::string array_field(const char* name, const std::vector<double>& values)
{
    digest d;
    for (double v : values)
        d.add(v);
    return std::string(name) + "=" + hex(d.hash) + " nan=" + std::to_string(d.nan_count);
}

std::string scalar_field(const char* name, double value)
{
    return std::string(name) + "=" + hex(digest_bits(value));
}

// The digest of what a solve printed since the last clear, flushes included.
std::string printed_field()
{
    std::uint64_t hash = 14695981039346656037ULL;
    for (unsigned char ch : captured_trace()) {
        hash ^= ch;
        hash *= 1099511628211ULL;
    }
    clear_captured_output();
    return "printed=" + hex(hash);
}

// ---- inputs ----

// n uniform numbers in [lo, hi) from the given seed.
std::vector<double> uniform_values(std::size_t n, double lo, double hi, std::uint64_t seed)
{
    std::uint64_t state = seed * 0xD1342543DE82EF95ULL + 7;
    std::vector<double> v(n);
    for (double& x : v)
        x = lo + (hi - lo) * next_uniform(state);
    return v;
}

// The region of an inpainting problem: a block in the left half and every
// seventh pixel of the rest, in pixel order; the data pixels are the others.
void inpainting_lists(std::int32_t M, std::int32_t N, std::vector<std::int32_t>& region,
                      std::vector<std::int32_t>& data)
{
    region.clear();
    data.clear();
    for (std::int32_t j = 0; j < N; ++j)
        for (std::int32_t k = 0; k < M; ++k) {
            const std::int32_t p = k + j * M;
            const bool block = k >= M / 3 && k < M / 3 + (M + 2) / 3 && j >= N / 5 && j < N / 2;
            (block || p % 7 == 3 ? region : data).push_back(p);
        }
}

// ---- the cases ----

struct image_case {
    std::int32_t M, N, max_iter;
    double tol;
    int special;  // 0 none, 1 a NaN pixel, 2 a +Inf and a -Inf pixel
};

std::string size_name(std::int32_t M, std::int32_t N)
{
    return std::to_string(M) + "x" + std::to_string(N);
}

std::vector<double> case_image(const image_case& c, std::uint64_t seed)
{
    std::vector<double> f = noisy_scene(c.M, c.N, 0.15, seed);
    const std::size_t n = f.size();
    if (c.special == 1)
        f[n / 3] = nan_value;
    if (c.special == 2) {
        f[n / 2] = inf;
        f[n / 4] = -inf;
    }
    return f;
}

// Sizes and stops shared by the image solvers: odd sizes, a single column
// and row, sizes beyond one vector block and beyond the small-image
// sweeps, a run stopped by the gap.
const image_case image_cases[] = {
    {1, 1, 20, -inf, 0},   {1, 7, 40, -inf, 0},  {9, 1, 40, -inf, 0},  {5, 3, 60, -inf, 0},
    {17, 13, 80, -inf, 0}, {33, 9, 50, 0.2, 0},  {64, 48, 60, -inf, 0}, {130, 5, 40, -inf, 0},
    {301, 41, 12, -inf, 0}, {13, 17, 30, -inf, 1}, {12, 10, 30, -inf, 2},
};

using digest_lines = std::map<std::string, std::string>;

const std::size_t image_case_count = sizeof image_cases / sizeof image_cases[0];
const char* const special_name[] = {"", "-nan", "-inf"};

// Each group of cases draws its inputs from seeds of its own, so that a
// group can run alone (once per kernel set of its solvers).
void denoise_cases(digest_lines& lines)
{
    std::uint64_t seed = 1;
    for (const image_case& c : image_cases) {
        const std::vector<double> f = case_image(c, seed++);
        const double n = static_cast<double>(c.M) * c.N;
        for (weight_schedule schedule : {schedule_quadratic, schedule_linear}) {
            std::vector<double> u(f.size(), -1.0);
            double iterations = -1.0, gap = -1.0;
            const double eps = 1e-2;
            solve_denoise(u.data(), f.data(), 0.05 * std::sqrt(n), c.tol, 8.0 / eps, eps, c.M,
                          c.N, c.max_iter, iterations, gap, schedule);
            const std::string name = std::string("denoise-") +
                                     (schedule == schedule_quadratic ? "quadratic-" : "linear-") +
                                     size_name(c.M, c.N) + special_name[c.special];
            lines[name] = array_field("u", u) + " " + scalar_field("iterations", iterations) +
                          " " + scalar_field("gap", gap);
        }
    }
}

void inpaint_cases(digest_lines& lines)
{
    std::uint64_t seed = 1 + image_case_count;
    for (const image_case& c : image_cases) {
        const std::vector<double> f = case_image(c, seed++);
        std::vector<std::int32_t> region, data;
        inpainting_lists(c.M, c.N, region, data);
        const auto n_region = static_cast<std::int32_t>(region.size());
        const auto n_data = static_cast<std::int32_t>(data.size());
        const double region_radius = 0.5 * std::sqrt(static_cast<double>(n_region));
        const double data_radius = 0.04 * std::sqrt(static_cast<double>(n_data));
        const double centre = 0.45, L = 4.0, eps = 1e-2;
        for (int balls = 0; balls < 2; ++balls) {
            std::vector<double> u(f.size(), -1.0);
            double iterations = -1.0, gap = -1.0;
            if (balls)
                solve_inpaint_balls(u.data(), f.data(), region.data(), data.data(), data_radius,
                                    region_radius, centre, c.tol, L, eps, c.M, c.N, n_region,
                                    n_data, c.max_iter, iterations, gap);
            else
                solve_inpaint_fixed(u.data(), f.data(), region.data(), data.data(),
                                    region_radius, centre, c.tol, L, eps, c.M, c.N, n_region,
                                    n_data, c.max_iter, iterations, gap);
            const std::string name = std::string("inpaint-") + (balls ? "balls-" : "fixed-") +
                                     size_name(c.M, c.N) + special_name[c.special];
            lines[name] = array_field("u", u) + " " + scalar_field("iterations", iterations) +
                          " " + scalar_field("gap", gap);
        }
    }
}

// Images of 2, 3 and 5 channels, each channel its own draw: denoising with
// both schedules and inpainting in both modes, a centre per channel.
void colour_cases(digest_lines& lines)
{
    std::uint64_t seed = 1 + 3 * image_case_count;
    const std::int32_t channel_counts[] = {3, 2, 5};
    std::size_t next = 0;
    for (const image_case& c : image_cases) {
        const std::int32_t C = channel_counts[next++ % 3];
        std::vector<double> f;
        for (std::int32_t k = 0; k < C; ++k) {
            const std::vector<double> channel = case_image(c, seed++);
            f.insert(f.end(), channel.begin(), channel.end());
        }
        const double n = static_cast<double>(f.size());
        const std::string shape = size_name(c.M, c.N) + "x" + std::to_string(C) +
                                  special_name[c.special];
        const double eps = 1e-2;
        for (weight_schedule schedule : {schedule_quadratic, schedule_linear}) {
            std::vector<double> u(f.size(), -1.0);
            double iterations = -1.0, gap = -1.0;
            solve_denoise_channels(u.data(), f.data(), 0.05 * std::sqrt(n), c.tol, 8.0 / eps,
                                   eps, c.M, c.N, C, c.max_iter, iterations, gap, schedule);
            const std::string name = std::string("colour-denoise-") +
                                     (schedule == schedule_quadratic ? "quadratic-" : "linear-") +
                                     shape;
            lines[name] = array_field("u", u) + " " + scalar_field("iterations", iterations) +
                          " " + scalar_field("gap", gap);
        }
        std::vector<std::int32_t> region, data;
        inpainting_lists(c.M, c.N, region, data);
        const auto n_region = static_cast<std::int32_t>(region.size());
        const auto n_data = static_cast<std::int32_t>(data.size());
        const double region_radius = 0.5 * std::sqrt(static_cast<double>(n_region * C));
        const double data_radius = 0.04 * std::sqrt(static_cast<double>(n_data * C));
        std::vector<double> centre;
        for (std::int32_t k = 0; k < C; ++k)
            centre.push_back(0.3 + 0.125 * k);
        for (int balls = 0; balls < 2; ++balls) {
            std::vector<double> u(f.size(), -1.0);
            double iterations = -1.0, gap = -1.0;
            if (balls)
                solve_inpaint_balls_channels(u.data(), f.data(), region.data(), data.data(),
                                             data_radius, region_radius, centre.data(), c.tol,
                                             4.0, eps, c.M, c.N, C, n_region, n_data,
                                             c.max_iter, iterations, gap);
            else
                solve_inpaint_fixed_channels(u.data(), f.data(), region.data(), data.data(),
                                             region_radius, centre.data(), c.tol, 4.0, eps, c.M,
                                             c.N, C, n_region, n_data, c.max_iter, iterations,
                                             gap);
            const std::string name =
                std::string("colour-inpaint-") + (balls ? "balls-" : "fixed-") + shape;
            lines[name] = array_field("u", u) + " " + scalar_field("iterations", iterations) +
                          " " + scalar_field("gap", gap);
        }
    }
}

// ---- volumes ----

struct volume_case {
    std::int32_t M, N, P, max_iter;
    double tol;
    int special;      // as for images
    bool anisotropic;  // spacing (1, 0.5, 2.5) instead of (1, 1, 1)
};

// Single voxels, rows, columns and slices, sides that are no multiple of
// four and some that are, a run stopped by the gap, NaN and Inf voxels.
const volume_case volume_cases[] = {
    {1, 1, 1, 20, -inf, 0, false},  {1, 1, 7, 30, -inf, 0, false}, {1, 7, 1, 30, -inf, 0, true},
    {7, 1, 1, 30, -inf, 0, false},  {5, 3, 4, 40, -inf, 0, true},  {17, 13, 3, 30, -inf, 0, false},
    {8, 8, 8, 30, 0.5, 0, false},   {33, 4, 5, 25, -inf, 0, true}, {64, 16, 6, 12, -inf, 0, true},
    {9, 7, 5, 20, -inf, 1, false},  {6, 6, 6, 20, -inf, 2, true},
};

std::string volume_name(const volume_case& c)
{
    return size_name(c.M, c.N) + "x" + std::to_string(c.P) + (c.anisotropic ? "-aniso" : "") +
           special_name[c.special];
}

std::vector<double> case_volume(const volume_case& c, std::uint64_t seed)
{
    std::vector<double> f = noisy_volume(c.M, c.N, c.P, 0.15, seed);
    const std::size_t n = f.size();
    if (c.special == 1)
        f[n / 3] = nan_value;
    if (c.special == 2) {
        f[n / 2] = inf;
        f[n / 4] = -inf;
    }
    return f;
}

const double unit_spacing[3] = {1.0, 1.0, 1.0};
const double anisotropic_spacing[3] = {1.0, 0.5, 2.5};

void denoise3_cases(digest_lines& lines)
{
    std::uint64_t seed = 1000;
    for (const volume_case& c : volume_cases) {
        const std::vector<double> f = case_volume(c, seed++);
        const double n = static_cast<double>(f.size());
        const double* h = c.anisotropic ? anisotropic_spacing : unit_spacing;
        const double eps = 1e-2;
        const double L = 4.0 * (1.0 / (h[0] * h[0]) + 1.0 / (h[1] * h[1]) + 1.0 / (h[2] * h[2])) /
                         eps;
        for (weight_schedule schedule : {schedule_quadratic, schedule_linear}) {
            std::vector<double> u(f.size(), -1.0);
            double iterations = -1.0, gap = -1.0;
            solve_denoise3(u.data(), f.data(), 0.05 * std::sqrt(n), c.tol, L, eps, c.M, c.N, c.P,
                           h, c.max_iter, iterations, gap, schedule);
            const std::string name = std::string("denoise3-") +
                                     (schedule == schedule_quadratic ? "quadratic-" : "linear-") +
                                     volume_name(c);
            lines[name] = array_field("u", u) + " " + scalar_field("iterations", iterations) +
                          " " + scalar_field("gap", gap);
        }
    }
}

// The region of a volume inpainting problem: a box and every seventh voxel
// of the rest, in voxel order (or, `shuffled`, in a seeded order with a few
// repeats); the data voxels are the others.
void volume_lists(const volume_case& c, bool shuffled, std::uint64_t seed,
                  std::vector<std::int32_t>& region, std::vector<std::int32_t>& data)
{
    region.clear();
    data.clear();
    std::int32_t p = 0;
    for (std::int32_t l = 0; l < c.P; ++l)
        for (std::int32_t j = 0; j < c.N; ++j)
            for (std::int32_t k = 0; k < c.M; ++k, ++p) {
                const bool box = 3 * k >= c.M && 3 * k < 2 * c.M + 1 && 2 * j >= c.N - 1 &&
                                 3 * l >= c.P - 1;
                (box || p % 7 == 3 ? region : data).push_back(p);
            }
    if (!shuffled)
        return;
    std::uint64_t state = seed;
    for (std::vector<std::int32_t>* list : {&region, &data}) {
        const std::size_t size = list->size();
        for (std::size_t r = 0; r < size / 4 && size > 0; ++r)
            list->push_back((*list)[static_cast<std::size_t>(next_uniform(state) * size)]);
        for (std::size_t a = list->size(); a > 1; --a)
            std::swap((*list)[a - 1], (*list)[static_cast<std::size_t>(next_uniform(state) * a)]);
    }
}

void inpaint3_cases(digest_lines& lines)
{
    std::uint64_t seed = 2000;
    for (const volume_case& c : volume_cases) {
        const std::vector<double> f = case_volume(c, seed++);
        const double* h = c.anisotropic ? anisotropic_spacing : unit_spacing;
        for (bool shuffled : {false, true}) {
            std::vector<std::int32_t> region, data;
            volume_lists(c, shuffled, seed, region, data);
            const auto n_region = static_cast<std::int32_t>(region.size());
            const auto n_data = static_cast<std::int32_t>(data.size());
            const double region_radius = 0.5 * std::sqrt(static_cast<double>(n_region));
            const double data_radius = 0.04 * std::sqrt(static_cast<double>(n_data));
            const double centre = 0.45, L = 12.0, eps = 1e-2;
            for (int balls = 0; balls < 2; ++balls) {
                std::vector<double> u(f.size(), -1.0);
                double iterations = -1.0, gap = -1.0;
                if (balls)
                    solve_inpaint_balls3(u.data(), f.data(), region.data(), data.data(),
                                         data_radius, region_radius, centre, c.tol, L, eps, c.M,
                                         c.N, c.P, h, n_region, n_data, c.max_iter, iterations,
                                         gap);
                else
                    solve_inpaint_fixed3(u.data(), f.data(), region.data(), data.data(),
                                         region_radius, centre, c.tol, L, eps, c.M, c.N, c.P, h,
                                         n_region, n_data, c.max_iter, iterations, gap);
                const std::string name = std::string("inpaint3-") +
                                         (balls ? "balls-" : "fixed-") +
                                         (shuffled ? "shuffled-" : "") + volume_name(c);
                lines[name] = array_field("u", u) + " " +
                              scalar_field("iterations", iterations) + " " +
                              scalar_field("gap", gap);
            }
        }
    }
}

void trp_cases(digest_lines& lines)
{
    std::uint64_t seed = 1 + 2 * image_case_count;

    // The trust-region subproblem: the interior point, the boundary with
    // positive and with indefinite curvature, a length past one vector block.
    struct trp_case {
        std::int32_t n;
        double lam_lo, lam_hi, delta;
    };
    const trp_case trp_cases[] = {{1, 0.5, 2.0, 4.0},    {3, -1.0, 2.0, 0.25}, {7, 0.5, 3.0, 0.01},
                                  {8, 1.0, 2.0, 100.0},  {33, -2.0, 1.0, 1.0}, {257, 0.1, 5.0, 0.5},
                                  {1000, -0.5, 4.0, 2.0}};
    for (const trp_case& c : trp_cases) {
        const auto n = static_cast<std::size_t>(c.n);
        const std::vector<double> g = uniform_values(n, -1.0, 1.0, seed++);
        const std::vector<double> lam = uniform_values(n, c.lam_lo, c.lam_hi, seed++);
        std::vector<double> w2(n, -1.0), x(n, -1.0);
        double mu = -1.0;
        clear_captured_output();
        trp_solve(g.data(), lam.data(), c.delta, mu, w2.data(), c.n, x.data());
        char name[80];
        std::snprintf(name, sizeof name, "trp_solve-%d-delta%g", c.n, c.delta);
        lines[name] = array_field("x", x) + " " + scalar_field("mu", mu) + " " + printed_field();
    }

    // The weighted projection: inside the ball, outside it from a cold and
    // from a warm start, a tolerance loose enough to stop early.
    struct weighted_case {
        std::int32_t n;
        double radius, mu_start, tol_scale;
    };
    const weighted_case weighted_cases[] = {{1, 0.1, 0.0, 1.0},    {5, 10.0, 0.0, 1.0},
                                            {9, 0.3, 0.0, 1.0},    {33, 0.5, 40.0, 1.0},
                                            {64, 0.2, 0.0, 1e-8},  {257, 1.5, 0.0, 100.0}};
    for (const weighted_case& c : weighted_cases) {
        const auto n = static_cast<std::size_t>(c.n);
        const std::vector<double> x0 = uniform_values(n, -2.0, 2.0, seed++);
        const std::vector<double> d = uniform_values(n, 0.5, 2.0, seed++);
        const std::vector<double> b = uniform_values(n, -0.5, 0.5, seed++);
        std::vector<double> lam(n);
        for (std::size_t i = 0; i < n; ++i)
            lam[i] = 1.0 / (d[i] * d[i]);
        std::vector<double> res(n, -1.0), w2(n, -1.0), w(n, -1.0), x(n, -1.0);
        double mu = c.mu_start;
        clear_captured_output();
        trp_solve_weighted(x0.data(), d.data(), lam.data(), 0.0, b.data(), c.radius, mu,
                           res.data(), w2.data(), w.data(), c.n, c.tol_scale, 1.0, x.data());
        char name[80];
        std::snprintf(name, sizeof name, "trp_solve_weighted-%d-radius%g", c.n, c.radius);
        lines[name] = array_field("x", x) + " " + array_field("res", res) + " " +
                      scalar_field("mu", mu) + " " + printed_field();
    }
}

// The record: "<name> <fields...>" per line; '#' starts a comment line.
digest_lines read_record(const std::string& path)
{
    digest_lines record;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const std::size_t space = line.find(' ');
        if (space != std::string::npos)
            record[line.substr(0, space)] = line.substr(space + 1);
    }
    return record;
}

// The names of the sets of a table.
template <typename Kernels>
std::vector<std::string> set_names(const kernel_table<Kernels>& table)
{
    std::vector<std::string> names;
    for (std::size_t i = 0; i < table.count; ++i)
        names.push_back(table.sets[i].name);
    return names;
}

void expect_recorded(const digest_lines& record, const digest_lines& lines,
                     const std::string& kernels)
{
    for (const auto& line : lines) {
        const auto recorded = record.find(line.first);
        if (recorded == record.end())
            ADD_FAILURE() << line.first << ": not in the record";
        else
            EXPECT_EQ(recorded->second, line.second) << line.first << " [" << kernels << "]";
    }
}

// A group of cases and the kernel sets of its solvers' table.
struct case_group {
    const char* name;
    void (*run)(digest_lines&);
    std::vector<std::string> sets;
};

std::vector<case_group> case_groups()
{
    return {{"denoising", denoise_cases, set_names(denoise_kernel_table())},
            {"inpainting", inpaint_cases, set_names(inpaint_kernel_table())},
            {"volume denoising", denoise3_cases, set_names(denoise3_kernel_table())},
            {"volume inpainting", inpaint3_cases, set_names(inpaint3_kernel_table())},
            {"trust-region", trp_cases, set_names(trp_kernel_table())},
            {"multichannel", colour_cases, set_names(channel_kernel_table())}};
}

TEST(BitDigests, EveryCaseMatchesTheRecordedBits)
{
    const digest_lines record = read_record(PIXTV_BIT_DIGESTS_FILE);
    ASSERT_FALSE(record.empty()) << "no digests read from " << PIXTV_BIT_DIGESTS_FILE;

    // The sets the solvers choose by themselves.
    digest_lines lines;
    for (const case_group& group : case_groups())
        group.run(lines);
    EXPECT_EQ(record.size(), lines.size()) << "the record and the table hold different cases";
    expect_recorded(record, lines, "the usual choice");

    if (const char* out_path = std::getenv("PIXTV_WRITE_BIT_DIGESTS")) {
        std::ofstream out(out_path);
        out << "# name, then per output the digest of its bits (NaN signs cleared)\n";
        for (const auto& line : lines)
            out << line.first << " " << line.second << "\n";
        ASSERT_TRUE(out.good()) << "cannot write " << out_path;
    }
}

// Every case once more with the solvers made to take one kernel set.
class BitDigestsOfSet : public each_kernel_set {};

TEST_P(BitDigestsOfSet, EveryCaseMatchesTheRecordedBits)
{
    const digest_lines record = read_record(PIXTV_BIT_DIGESTS_FILE);
    ASSERT_FALSE(record.empty()) << "no digests read from " << PIXTV_BIT_DIGESTS_FILE;
    const std::string& set = GetParam();
    for (const case_group& group : case_groups()) {
        ASSERT_NE(std::find(group.sets.begin(), group.sets.end(), set), group.sets.end())
            << group.name << " table lacks " << set;
        const forced_kernels forced(set.c_str());
        clear_captured_output();
        digest_lines lines;
        group.run(lines);
        // A set that some table lacks or the CPU cannot run is reported.
        EXPECT_EQ(captured_output().find("PIXTV_KERNELS="), std::string::npos)
            << group.name << " [" << set << "]: " << captured_output();
        expect_recorded(record, lines, set);
    }
}

INSTANTIATE_TEST_SUITE_P(EachSet, BitDigestsOfSet, ::testing::ValuesIn(kernel_set_names()),
                         kernel_set_test_name);

#if defined(__aarch64__) && !defined(PIXTV_LANES4_PLAIN)
// NEON is part of every aarch64 CPU, and the sets for the architecture's
// baseline ("portable") are built for it there (build.neon_kernels_in_tv
// and build.neon_kernels_in_core check their instructions): every solver
// takes that set by itself, the one whose results the tests above check.
TEST(BitDigests, OnAarch64EverySolverTakesItsNeonSet)
{
    const forced_kernels usual(nullptr);
    clear_captured_output();
    EXPECT_STREQ(chosen_kernel_set(denoise_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(inpaint_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(tv_pass_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(denoise3_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(inpaint3_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(tv_pass3_kernel_table()).name, "portable");
    EXPECT_STREQ(chosen_kernel_set(trp_kernel_table()).name, "portable");
    EXPECT_EQ(captured_output(), "");
}
#endif

} // namespace
