// Whole calls of the calmpix and fillpix modules on the embedded host, the
// same measurements as bench_calls.m makes in octave-cli.
//
//   bench_calls [repetitions] [sides...]
//
// For each side (default 256 1024 2048) and each call (calmpix, quadratic
// schedule; fillpix with the observed pixels fixed and in a ball, a centred
// block of half the pixels as the region) prints, in milliseconds: a plain
// copy of the image into a new array, the call with max_iter 0 (checks,
// outputs, set-up), the first iteration (max_iter 1 less max_iter 0) and a
// later one ((max_iter 11 - max_iter 1) / 10). Every figure is the fastest
// of `repetitions` runs (default 9), all measurements of a repetition in one
// shuffled order. scripts/run-bench-calls builds and runs this.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "tests/embedded_host/mex_host.h"
#include "tests/support/images.h"

namespace {

struct problem {
    std::int32_t side;
    std::vector<double> f, f_block;
    std::vector<double> region, data;  // 1-based, as a user passes find(mask)
    double alpha, centre, region_radius, data_radius;
};

problem make_problem(std::int32_t side)
{
    problem p;
    p.side = side;
    p.f = noisy_scene(side, side, 0.1, 7);
    const double n = static_cast<double>(side) * side;
    p.alpha = 0.95 * 0.08 * std::sqrt(n);
    const auto w = static_cast<std::int32_t>(std::lround(side * std::sqrt(0.5)));
    const std::int32_t lo = (side - w) / 2;
    double sum = 0.0;
    for (std::int32_t j = 0; j < side; ++j)
        for (std::int32_t k = 0; k < side; ++k) {
            const bool inside = k >= lo && k < lo + w && j >= lo && j < lo + w;
            const std::int32_t pixel = k + j * side;
            (inside ? p.region : p.data).push_back(pixel + 1.0);
            if (!inside)
                sum += p.f[static_cast<std::size_t>(pixel)];
        }
    p.centre = sum / static_cast<double>(p.data.size());
    p.f_block = p.f;
    for (double r : p.region)
        p.f_block[static_cast<std::size_t>(r) - 1] = p.centre;
    p.region_radius =
        std::sqrt(static_cast<double>(p.region.size())) * std::max(p.centre, 1.0 - p.centre);
    p.data_radius = 0.95 * 0.08 * std::sqrt(static_cast<double>(p.data.size()));
    return p;
}

double now_ms()
{
    return std::chrono::duration<double, std::milli>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Milliseconds of one call with the given inputs; the outputs are destroyed
// after the clock stops, as a host keeps them for the caller.
double timed_call(mex_entry entry, const std::vector<mxArray*>& inputs)
{
    const mxArray* const* prhs = inputs.data();
    const double start = now_ms();
    mex_call_result r = mex_host_call(entry, 3, prhs, static_cast<int>(inputs.size()));
    const double t = now_ms() - start;
    if (r.raised) {
        std::fprintf(stderr, "call raised %s: %s\n", r.error_id.c_str(),
                     r.error_message.c_str());
        std::exit(1);
    }
    for (mxArray* a : r.outputs)
        mex_host_destroy(a);
    return t;
}

// The inputs of a call with the given tol and max_iter (L = 8 / eps).
std::vector<mxArray*> denoise_inputs(const problem& p, double tol, double cap)
{
    return {mex_host_double(p.side, p.side, p.f.data()), mex_host_scalar(p.alpha),
            mex_host_scalar(tol), mex_host_scalar(800.0), mex_host_scalar(0.01),
            mex_host_scalar(cap), mex_host_scalar(1.0)};
}

std::vector<mxArray*> fillpix_inputs(const problem& p, double tol, double cap,
                                     double data_radius)
{
    return {mex_host_double(p.side, p.side, p.f_block.data()),
            mex_host_double(p.region.size(), 1, p.region.data()),
            mex_host_double(p.data.size(), 1, p.data.data()),
            mex_host_scalar(data_radius),
            mex_host_scalar(p.region_radius),
            mex_host_scalar(p.centre),
            mex_host_scalar(tol),
            mex_host_scalar(800.0),
            mex_host_scalar(0.01),
            mex_host_scalar(cap)};
}

enum { CALL_DENOISE, CALL_FIXED, CALL_BALL, N_CALLS };
const char* const call_names[N_CALLS] = {"calmpix", "fillpix fixed", "fillpix ball"};
const int caps[] = {0, 1, 11};

}  // namespace

int main(int argc, char** argv)
{
    const int repetitions = argc > 1 ? std::atoi(argv[1]) : 9;
    if (repetitions < 1) {
        std::fprintf(stderr, "usage: %s [repetitions] [sides...]\n", argv[0]);
        return 2;
    }
    std::vector<std::int32_t> sides;
    for (int a = 2; a < argc; ++a)
        sides.push_back(std::atoi(argv[a]));
    if (sides.empty())
        sides = {256, 1024, 2048};

    mex_module calmpix{}, fillpix{};
    std::string error;
    if (!mex_host_load(CALMPIX_MODULE, calmpix, error) ||
        !mex_host_load(FILLPIX_MODULE, fillpix, error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 1;
    }

    std::vector<problem> problems;
    for (std::int32_t side : sides)
        problems.push_back(make_problem(side));

    // Actions: (problem, call, cap), the cap -1 being the plain copy.
    struct action {
        std::size_t problem;
        int call, cap;
    };
    std::vector<action> actions;
    for (std::size_t k = 0; k < problems.size(); ++k) {
        actions.push_back({k, 0, -1});
        for (int c = 0; c < N_CALLS; ++c)
            for (int cap : caps)
                actions.push_back({k, c, cap});
    }
    std::map<std::string, double> best;
    auto key_of = [](const action& a) {
        return std::to_string(a.problem) + "/" + std::to_string(a.call) + "/" +
               std::to_string(a.cap);
    };
    const double no_tol = -std::numeric_limits<double>::infinity();
    std::mt19937 shuffle(5);
    for (int r = 0; r < repetitions; ++r) {
        std::shuffle(actions.begin(), actions.end(), shuffle);
        for (const action& a : actions) {
            const problem& p = problems[a.problem];
            double t = 0.0;
            if (a.cap < 0) {
                const double start = now_ms();
                mxArray* copy = mex_host_double(p.side, p.side, p.f.data());
                t = now_ms() - start;
                mex_host_destroy(copy);
            } else {
                const std::vector<mxArray*> in =
                    a.call == CALL_DENOISE
                        ? denoise_inputs(p, no_tol, a.cap)
                        : fillpix_inputs(p, no_tol, a.cap,
                                         a.call == CALL_FIXED ? 0.0 : p.data_radius);
                t = timed_call(a.call == CALL_DENOISE ? calmpix.entry : fillpix.entry, in);
                for (mxArray* x : in)
                    mex_host_destroy(x);
            }
            const std::string key = key_of(a);
            if (!best.count(key) || t < best[key])
                best[key] = t;
        }
    }

    std::printf("%-14s %5s %8s %8s %6s %8s %6s %8s\n", "call", "side", "copy", "fixed",
                "xcopy", "first", "xlater", "later");
    for (std::size_t k = 0; k < problems.size(); ++k) {
        const double copy = best[key_of({k, 0, -1})];
        for (int c = 0; c < N_CALLS; ++c) {
            const double t0 = best[key_of({k, c, 0})];
            const double t1 = best[key_of({k, c, 1})];
            const double t11 = best[key_of({k, c, 11})];
            const double first = t1 - t0, later = (t11 - t1) / 10.0;
            std::printf("%-14s %5d %8.2f %8.2f %6.2f %8.2f %6.2f %8.2f\n", call_names[c],
                        problems[k].side, copy, t0, t0 / copy, first, first / later, later);
        }
    }
    mex_host_unload(fillpix);
    mex_host_unload(calmpix);
    return 0;
}
