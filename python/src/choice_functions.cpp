// pixtv._solvers.noise_sigma and .choose_alpha: the core's noise estimate
// (core/noise_sigma.h) and choice of alpha (tv/choose_alpha.h) on inputs
// that pixtv/_noise.py and pixtv/_alpha.py prepare, with the interpreter's
// lock released while they run. Whether a SIGINT ended the search goes back
// with the choice.
#include "python/src/choice_functions.h"

#include <pybind11/numpy.h>
#include <pybind11/stl.h>

#include <cstdint>
#include <limits>
#include <new>
#include <vector>

#include "core/noise_sigma.h"
#include "host_shared/int32_from_double.h"
#include "python/src/interrupt_python.h"
#include "python/src/unlocked.h"
#include "tv/choose_alpha.h"

namespace py = pybind11;

namespace {

using column_doubles = py::array_t<double, py::array::f_style>;

std::int32_t checked_dim(py::ssize_t extent, const char* what)
{
    if (extent > std::numeric_limits<std::int32_t>::max())
        throw py::value_error(std::string(what) + " has more than 2**31 - 1 entries");
    return static_cast<std::int32_t>(extent);
}

// (status, sigma) of an M x N image or an M x N x P volume in column order:
// status 0 with the estimate, 1 when it has too few patches.
py::tuple noise_sigma_of(const column_doubles& f)
{
    if (f.ndim() != 2 && f.ndim() != 3)
        throw py::value_error("f must be a 2-D or 3-D array");
    const std::int32_t M = checked_dim(f.shape(0), "a dimension of f");
    const std::int32_t N = checked_dim(f.shape(1), "a dimension of f");
    const std::int32_t P = f.ndim() == 3 ? checked_dim(f.shape(2), "a dimension of f") : 1;
    if (static_cast<std::int64_t>(M) * N > std::numeric_limits<std::int32_t>::max())
        throw py::value_error("a slice of f has more than 2**31 - 1 pixels");
    double sigma = 0.0;
    const double* f_data = f.data();
    const noise_status status =
        run_unlocked([&] { return noise_sigma(f_data, M, N, P, sigma); });
    if (status == noise_no_memory)
        throw std::bad_alloc();
    return py::make_tuple(static_cast<int>(status), sigma);
}

py::tuple choose_alpha_of(const column_doubles& f, double sigma, double tol, double L,
                          double eps, double max_iter, bool quadratic, double low,
                          double high, int points, std::uint64_t seed)
{
    if (f.ndim() != 2 || f.shape(0) < 1 || f.shape(1) < 1)
        throw py::value_error("f must be a non-empty 2-D array");
    const std::int32_t M = checked_dim(f.shape(0), "a dimension of f");
    const std::int32_t N = checked_dim(f.shape(1), "a dimension of f");
    if (static_cast<std::int64_t>(M) * N > std::numeric_limits<std::int32_t>::max())
        throw py::value_error("f has more than 2**31 - 1 pixels");
    column_doubles u({static_cast<py::ssize_t>(M), static_cast<py::ssize_t>(N)});
    double* u_data = u.mutable_data();
    alpha_search search;
    search.low = low;
    search.high = high;
    search.points = points;
    search.seed = seed;
    alpha_choice choice;
    const double* f_data = f.data();
    raise_pending_signals();
    const alpha_status status = run_unlocked([&] {
        return choose_alpha(u_data, f_data, sigma, tol, L, eps, M, N,
                            int32_from_double(max_iter),
                            quadratic ? schedule_quadratic : schedule_linear, search, choice);
    });
    if (status == alpha_no_memory)
        throw std::bad_alloc();
    if (status == alpha_bad_input)
        throw py::value_error("sigma must be finite and > 0, points 1 to 16 and the bracket "
                              "finite with 0 < low <= high");
    // A SIGINT pending for the main thread is one the search's solves had
    // (or one just after them): the search counts as interrupted.
    const bool interrupted = take_pending_interrupt() || choice.interrupted;
    const std::vector<double> factors(choice.factors, choice.factors + choice.points);
    const std::vector<double> risks(choice.risks, choice.risks + choice.points);
    return py::make_tuple(u, choice.alpha, choice.factor, choice.iterations, choice.gap,
                          factors, risks, interrupted);
}

}  // namespace

void add_choice_functions(py::module_& m)
{
    m.def("noise_sigma", &noise_sigma_of, py::arg("f").noconvert());
    m.def("choose_alpha", &choose_alpha_of, py::arg("f").noconvert(), py::arg("sigma"),
          py::arg("tol"), py::arg("L"), py::arg("eps"), py::arg("max_iter"),
          py::arg("quadratic"), py::arg("low"), py::arg("high"), py::arg("points"),
          py::arg("seed"));
    m.def("noise_patch_count", &noise_patch_count, py::arg("M"), py::arg("N"), py::arg("P"));
    m.attr("noise_min_patches") = noise_min_patches;
    m.attr("noise_patch_side") = noise_patch_side;
    m.attr("noise_patch_step") = noise_patch_step;
    m.attr("noise_min_square_side") = noise_min_square_side;
    const alpha_search defaults;
    m.attr("alpha_low") = defaults.low;
    m.attr("alpha_high") = defaults.high;
    m.attr("alpha_points") = defaults.points;
    m.attr("alpha_seed") = defaults.seed;
    m.attr("alpha_max_points") = alpha_max_points;
}
