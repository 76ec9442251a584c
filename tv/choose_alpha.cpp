/*
 * Runs a golden-section search over a scale factor and leaves the denoised image of the best point
 * in u. Each point goes through evaluate, which solves once from f and once from a slightly
 * perturbed copy, then combines the residual with a divergence estimate into one risk. The two
 * images of a point must come from equally long solves, so the second solve is capped by the first
 * one's count. The search alternates between two image buffers, and an interrupt or a failed
 * allocation turns the remaining points into no-ops.
 */
#include "tv/choose_alpha.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "core/normal_stream.h"
#include "core/work_storage.h"
#include "tv/denoise_constant.h"
#include "tv/solve_denoise.h"

namespace {

// (sqrt(5) - 1)/2, rounded to double.
const double golden_ratio = 0.6180339887498949;

// Borrows its arrays from choose_alpha. Here eps is the perturbation step that divides the
// divergence, while smoothing is what the solver receives as its eps.
struct risk_problem {
    const double* f;
    const double* f_perturbed;  // f + eps*b
    const double* b;
    double sigma, eps, tol, L, smoothing;
    std::int32_t M, N, max_iter;
    weight_schedule schedule;
};

struct evaluation {
    double risk;
    double iterations, gap;
    bool complete;  // both solves ran to their own end
};

// The risk estimate at radius alpha: u from f, u_perturbed from f + eps*b.
bool evaluate(const risk_problem& p, double alpha, double* u, double* u_perturbed,
              evaluation& e)
{
    const std::int32_t n = p.M * p.N;
    // A ball that holds the constant image: the solve returns the mean of f
    // without iterating (tv/denoise_constant.h), and the one from f + eps*b
    // must be allowed the same (its cap at least 1); its divergence is then
    // that of the mean, about 1.
    double mean = 0.0;
    const bool constant = p.max_iter > 0 && constant_in_ball(p.f, n, alpha, mean);
    if (solve_denoise(u, p.f, alpha, p.tol, p.L, p.smoothing, p.M, p.N, p.max_iter,
                      e.iterations, e.gap, p.schedule) == solve_no_memory)
        return false;
    // A solve ended by an interrupt stopped short of both its cap and tol.
    const bool first_whole =
        constant || !(e.iterations < p.max_iter && !(e.gap < p.tol));
    const std::int32_t count = static_cast<std::int32_t>(e.iterations);
    const std::int32_t cap = constant ? 1 : count;
    double iterations_perturbed = 0.0, gap_perturbed = 0.0;
    // No gap is below minus infinity, so the tolerance cannot end this solve early and the cap
    // decides its length.
    if (solve_denoise(u_perturbed, p.f_perturbed, alpha,
                      -std::numeric_limits<double>::infinity(), p.L, p.smoothing, p.M, p.N,
                      cap, iterations_perturbed, gap_perturbed, p.schedule) == solve_no_memory)
        return false;
    // If the solve from f took 40 iterations and this one ended after 25, the images are not
    // comparable and the point is incomplete.
    e.complete = first_whole && (constant || !(iterations_perturbed < count));
    double residual = 0.0;
    for (std::int32_t k = 0; k < n; ++k) {
        const double r = p.f[k] - u[k];
        residual += r * r;
    }
    const double divergence = monte_carlo_divergence(p.b, u, u_perturbed, p.eps, n);
    const double variance = p.sigma * p.sigma;
    // With n = 100, sigma = 2, residual 350 and divergence 20 this gives 350 - 400 + 160 = 110.
    e.risk = residual - static_cast<double>(n) * variance + 2.0 * variance * divergence;
    return true;
}

bool lower(double a, double b)
{
    return a < b || (b != b && a == a);  // NaN counts as the highest
}

}  // namespace

double monte_carlo_divergence(const double* b, const double* u, const double* u_perturbed,
                              double eps, std::int32_t n)
{
    double sum = 0.0;
    for (std::int32_t k = 0; k < n; ++k)
        sum += b[k] * (u_perturbed[k] - u[k]);
    return sum / eps;
}

alpha_status choose_alpha(double* u, const double* f, double sigma, double tol, double L,
                          double eps, std::int32_t M, std::int32_t N, std::int32_t max_iter,
                          weight_schedule schedule, const alpha_search& search,
                          alpha_choice& choice)
{
    // The negated comparisons also reject NaN, which fails every ordered comparison.
    if (!(sigma > 0.0 && std::isfinite(sigma)) || search.points < 1 ||
        search.points > alpha_max_points || !(search.low > 0.0) ||
        !(search.low <= search.high) || !std::isfinite(search.high) || M < 1 || N < 1)
        return alpha_bad_input;
    const std::int32_t n = M * N;
    const std::size_t count = static_cast<std::size_t>(n);
    double* const b = work_alloc(count);
    double* const f_perturbed = work_alloc(count);
    double* const spare = work_alloc(count);
    double* const u_perturbed = work_alloc(count);
    alpha_status status = alpha_no_memory;
    alpha_choice result;
    if (b && f_perturbed && spare && u_perturbed) {
        status = alpha_ok;
        const double scale = sigma * std::sqrt(static_cast<double>(n));
        const double perturbation = 1e-3 * sigma;
        // One draw of b serves all points, so their risks differ by alpha and not by the noise
        // sample.
        normal_fill(b, count, search.seed);
        for (std::size_t k = 0; k < count; ++k)
            f_perturbed[k] = f[k] + perturbation * b[k];
        const risk_problem problem{f, f_perturbed, b, sigma, perturbation, tol, L, eps,
                                   M, N, max_iter, schedule};

        // `best` holds the solve of the chosen point so far, `work` is free.
        double* best = u;
        double* work = spare;
        bool have_best = false;
        bool best_complete = false;
        double best_risk = 0.0;
        auto at = [&](double factor, double& risk) {
            if (status != alpha_ok || result.interrupted) {
                risk = std::numeric_limits<double>::quiet_NaN();
                return;
            }
            evaluation e{};
            const double alpha = factor * scale;
            if (!evaluate(problem, alpha, work, u_perturbed, e)) {
                status = alpha_no_memory;
                return;
            }
            risk = e.complete ? e.risk : std::numeric_limits<double>::quiet_NaN();
            // The calls below number at most search.points, which was checked against
            // alpha_max_points, so the index stays inside both arrays.
            result.factors[result.points] = factor;
            result.risks[result.points] = risk;
            ++result.points;
            result.interrupted = !e.complete;
            // The first point stands in until a completed one is lower.
            if (!have_best || (e.complete && (!best_complete || lower(e.risk, best_risk)))) {
                have_best = true;
                best_complete = e.complete;
                best_risk = e.risk;
                result.alpha = alpha;
                result.factor = factor;
                result.iterations = e.iterations;
                result.gap = e.gap;
                // Swapping the pointers keeps the winning image without a copy; the next solve
                // overwrites the loser.
                double* const previous = best;
                best = work;
                work = previous;
            }
        };

        double a = search.low, c = search.high;
        // For the bracket 0.55 to 1.05 the inner points are about 0.741 and 0.859.
        double x1 = c - golden_ratio * (c - a);
        double x2 = a + golden_ratio * (c - a);
        double r1 = 0.0, r2 = 0.0;
        at(x1, r1);
        if (search.points >= 2)
            at(x2, r2);
        for (std::int32_t k = 2; k < search.points; ++k) {
            // The golden ratio lets one inner point be reused, so each step costs one evaluation.
            // If 0.741 wins over 0.859, the bracket becomes 0.55 to 0.859, 0.741 serves as x2, and
            // only x1 = 0.668 is new. Ties take the other branch.
            if (lower(r1, r2)) {
                c = x2;
                x2 = x1;
                r2 = r1;
                x1 = c - golden_ratio * (c - a);
                at(x1, r1);
            } else {
                a = x1;
                x1 = x2;
                r1 = r2;
                x2 = a + golden_ratio * (c - a);
                at(x2, r2);
            }
        }
        // The winner may lie in spare, so it must be copied before that buffer is released.
        if (status == alpha_ok && best != u)
            std::memcpy(u, best, count * sizeof(double));
    }
    work_release(u_perturbed);
    work_release(spare);
    work_release(f_perturbed);
    work_release(b);
    if (status == alpha_ok)
        choice = result;
    return status;
}
