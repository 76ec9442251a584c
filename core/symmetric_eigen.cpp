/*
 * Drives a symmetric matrix to diagonal form in place, so that its diagonal ends as the
 * eigenvalues. Each sweep hands the pairs above the diagonal, row by row, to the rotation step,
 * which updates both triangles and reports whether it rotated. A sweep without a rotation ends the
 * work.
 */
#include "core/symmetric_eigen.h"

#include <cmath>
#include <cstddef>

namespace {

inline double& at(double* a, std::int32_t d, std::int32_t r, std::int32_t c)
{
    return a[static_cast<std::size_t>(r) * static_cast<std::size_t>(d) +
             static_cast<std::size_t>(c)];
}

// One rotation that zeroes a(p, q); false when a(p, q) is already negligible
// beside both diagonal entries (and is then set to zero).
bool rotate(double* a, std::int32_t d, std::int32_t p, std::int32_t q)
{
    const double apq = at(a, d, p, q);
    if (apq == 0.0)
        return false;
    const double app = at(a, d, p, p);
    const double aqq = at(a, d, q, q);
    const double g = 100.0 * std::fabs(apq);
    if (std::fabs(app) + g == std::fabs(app) && std::fabs(aqq) + g == std::fabs(aqq)) {
        at(a, d, p, q) = 0.0;
        at(a, d, q, p) = 0.0;
        return false;
    }
    const double h = aqq - app;
    double t;
    // g is positive here, so equal diagonal entries (h = 0) take the other branch and h never
    // divides as zero. For a huge h this form also avoids squaring theta.
    if (std::fabs(h) + g == std::fabs(h)) {
        t = apq / h;
    } else {
        // The smaller root of t^2 + 2*theta*t - 1 = 0, so |t| <= 1. With app = aqq = 2 and apq =
        // 1, theta = 0 and t = 1, giving diagonal entries 1 and 3.
        const double theta = 0.5 * h / apq;
        t = 1.0 / (std::fabs(theta) + std::sqrt(1.0 + theta * theta));
        if (theta < 0.0)
            t = -t;
    }
    const double c = 1.0 / std::sqrt(1.0 + t * t);
    const double s = t * c;
    const double tau = s / (1.0 + c);
    at(a, d, p, p) = app - t * apq;
    at(a, d, q, q) = aqq + t * apq;
    at(a, d, p, q) = 0.0;
    at(a, d, q, p) = 0.0;
    for (std::int32_t r = 0; r < d; ++r) {
        if (r == p || r == q)
            continue;
        // Both old values are read before either is overwritten, since each new one needs both.
        const double arp = at(a, d, r, p);
        const double arq = at(a, d, r, q);
        const double new_rp = arp - s * (arq + arp * tau);
        const double new_rq = arq + s * (arp - arq * tau);
        at(a, d, r, p) = new_rp;
        at(a, d, p, r) = new_rp;
        at(a, d, r, q) = new_rq;
        at(a, d, q, r) = new_rq;
    }
    return true;
}

}  // namespace

void symmetric_eigenvalues(double* a, std::int32_t d)
{
    for (int sweep = 0; sweep < 100; ++sweep) {
        bool rotated = false;
        // rotate stands left of ||, so it still runs once rotated is true.
        for (std::int32_t p = 0; p + 1 < d; ++p)
            for (std::int32_t q = p + 1; q < d; ++q)
                rotated = rotate(a, d, p, q) || rotated;
        if (!rotated)
            return;
    }
}
