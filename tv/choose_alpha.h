// The radius alpha of constrained TV denoising (tv/solve_denoise.h) chosen
// from the data: the one that minimises Stein's unbiased risk estimate of
// the mean squared error of the restored image, for additive white Gaussian
// noise of a known standard deviation sigma.
//
// For u(alpha) = the solve from f, the estimate of ||u - clean||^2 is
//   ||f - u||^2 - n*sigma^2 + 2*sigma^2 * div u(alpha),
// the divergence by the Monte-Carlo rule: one more solve, from f + eps*b
// with b seeded standard normal numbers (core/normal_stream.h) and
// eps = 1e-3*sigma, gives div ~ b'(u(f + eps*b) - u(f))/eps. That solve
// runs exactly as many iterations as the one from f did (tol -inf,
// max_iter = its count): the divergence is that of the solver as it runs.
// (Where the ball holds the constant image, which the solve returns without
// an iteration, the second solve may do the same.)
//
// The factor c = alpha/(sigma*sqrt(n)) is searched by golden section over
// a bracket, one estimate (two solves) per point; the point of the lowest
// estimate is chosen, and its solve from f is the result. Every step is
// a fixed sequence of exact operations: the same inputs and seed give the
// same bits on every platform and kernel set.
#pragma once

#include <cstdint>

#include "tv/solve_frame.h"

struct alpha_search {
    double low = 0.55;        // the bracket of the factor c
    double high = 1.05;
    std::int32_t points = 6;  // risk estimates, each two solves (1 to 16)
    std::uint64_t seed = 1;   // of the normal numbers b
};

constexpr std::int32_t alpha_max_points = 16;

struct alpha_choice {
    double alpha = 0.0;        // the chosen radius: factor * sigma * sqrt(n)
    double factor = 0.0;
    double iterations = 0.0;   // of the solve from f at alpha (u)
    double gap = 0.0;
    std::int32_t points = 0;   // estimates made
    double factors[alpha_max_points] = {};  // in the order they were made
    double risks[alpha_max_points] = {};
    bool interrupted = false;  // Ctrl-C ended the search early
};

enum alpha_status {
    alpha_ok = 0,
    alpha_no_memory = 1,  // work storage could not be had; nothing is written
    alpha_bad_input = 2   // sigma not positive and finite, or points not 1 to 16, or
                          // a bracket not finite with 0 < low <= high; nothing written
};

// u and f hold M*N doubles, column-major (M, N >= 1); f is only read. The
// solves use tol, L, eps, max_iter and schedule as solve_denoise does; on
// alpha_ok, u holds the solve from f at the chosen alpha, the same bits as
// solve_denoise gives for that alpha. A Ctrl-C (or the host's interrupt)
// during the search ends it: the point of the lowest estimate among those
// completed is chosen (the first point, with its solve as far as it got,
// when none was).
alpha_status choose_alpha(double* u, const double* f, double sigma, double tol, double L,
                          double eps, std::int32_t M, std::int32_t N, std::int32_t max_iter,
                          weight_schedule schedule, const alpha_search& search,
                          alpha_choice& choice);

// b'(u_perturbed - u)/eps over n entries, one running sum in index order:
// the Monte-Carlo estimate of the divergence of the map that gave u from f
// and u_perturbed from f + eps*b.
double monte_carlo_divergence(const double* b, const double* u, const double* u_perturbed,
                              double eps, std::int32_t n);
