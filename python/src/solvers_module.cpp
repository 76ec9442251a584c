// pixtv._solvers: the solvers as the Python package calls them.
//
// The functions here take what the functions of the package prepare
// (pixtv/_denoise.py, _inpaint.py, _denoise3.py, _inpaint3.py,
// _ballstep.py): float64 arrays in column order (an image of C channels as
// M x N x C), 0-based int32 pixel lists in column order and plain numbers.
// They check that much again, since nothing keeps a caller from importing
// this module directly, then release the interpreter's lock for the solve
// (unlocked.h): several threads can solve at once, and Ctrl-C reaches the
// solvers' own SIGINT handler (tv/interrupt.h) while one runs. A call whose
// solve a SIGINT came to raises pixtv.Interrupted (pixtv/_interrupt.py).
#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <vector>

#include "core/trp_solve.h"
#include "core/work_storage.h"
#include "host_shared/int32_from_double.h"
#include "python/src/choice_functions.h"
#include "python/src/interrupt_python.h"
#include "python/src/unlocked.h"
#include "tv/solve_channels.h"
#include "tv/solve_denoise3.h"
#include "tv/solve_inpaint_balls3.h"
#include "tv/solve_inpaint_fixed3.h"

namespace py = pybind11;

namespace {

// Exactly float64 in column order: pybind11 refuses anything else (noconvert).
using column_doubles = py::array_t<double, py::array::f_style>;
using pixel_list = py::array_t<std::int32_t, py::array::c_style>;
using centre_values = py::array_t<double, py::array::c_style>;

// Rows, columns and third dimension (the channels of an image, the slices
// of a volume; 1 for a 2-D array) as the solvers count them.
void array_dims(const column_doubles& f, std::int32_t& M, std::int32_t& N, std::int32_t& K)
{
    if (f.ndim() != 2 && f.ndim() != 3)
        throw py::value_error("f must be a 2-D or 3-D array");
    const py::ssize_t limit = std::numeric_limits<std::int32_t>::max();
    const py::ssize_t rows = f.shape(0);
    const py::ssize_t cols = f.shape(1);
    const py::ssize_t depth = f.ndim() == 3 ? f.shape(2) : 1;
    if (rows < 1 || cols < 1 || depth < 1)
        throw py::value_error("f must not be empty");
    if (rows > limit || cols > limit || depth > limit || rows > limit / cols ||
        rows * cols > limit / depth)
        throw py::value_error("f has more than 2**31 - 1 rows, columns, slices, channels or "
                              "entries");
    M = static_cast<std::int32_t>(rows);
    N = static_cast<std::int32_t>(cols);
    K = static_cast<std::int32_t>(depth);
}

// A new float64 array of a's shape in column order.
column_doubles like(const py::array& a)
{
    return column_doubles(std::vector<py::ssize_t>(a.shape(), a.shape() + a.ndim()));
}

// A pixel list's entries, each checked to be a pixel of an n-pixel image.
std::int32_t list_count(const pixel_list& list, const char* name, std::int32_t n)
{
    if (list.ndim() != 1)
        throw py::value_error(std::string(name) + " must be a 1-D array");
    const std::int32_t* p = list.data();
    const py::ssize_t count = list.shape(0);
    for (py::ssize_t k = 0; k < count; ++k)
        if (p[k] < 0 || p[k] >= n)
            throw py::value_error(std::string(name) + " holds an index outside the image");
    return static_cast<std::int32_t>(count);
}

// With movable observed pixels every pixel must be listed (the solver
// blends all of them but writes only the listed ones).
bool every_pixel_listed(const pixel_list& region, const pixel_list& data, std::int32_t n)
{
    std::vector<unsigned char> listed(static_cast<std::size_t>(n), 0);
    for (py::ssize_t k = 0; k < region.shape(0); ++k)
        listed[static_cast<std::size_t>(region.data()[k])] = 1;
    for (py::ssize_t k = 0; k < data.shape(0); ++k)
        listed[static_cast<std::size_t>(data.data()[k])] = 1;
    for (unsigned char x : listed)
        if (x == 0)
            return false;
    return true;
}

// True for NaN and the infinities: all exponent bits set. Integer
// operations alone, so that the test adds next to nothing to a loop that
// reads the value anyway.
inline bool not_finite(double x)
{
    std::uint64_t bits;
    std::memcpy(&bits, &x, sizeof bits);
    return (bits & 0x7ff0000000000000u) == 0x7ff0000000000000u;
}

// A volume in row order copied to column order, in blocks of all three
// orders: element (k, j, l) is at (k N + j) P + l in src and at
// k + (j + l N) M in dst. Whether every value is finite.
bool volume_to_column_order(const double* src, double* dst, py::ssize_t M, py::ssize_t N,
                            py::ssize_t P)
{
    const py::ssize_t block = 16;
    bool finite = true;
    for (py::ssize_t k0 = 0; k0 < M; k0 += block) {
        const py::ssize_t k1 = std::min(M, k0 + block);
        for (py::ssize_t j0 = 0; j0 < N; j0 += block) {
            const py::ssize_t j1 = std::min(N, j0 + block);
            for (py::ssize_t l0 = 0; l0 < P; l0 += block) {
                const py::ssize_t l1 = std::min(P, l0 + block);
                bool bad = false;
                for (py::ssize_t l = l0; l < l1; ++l)
                    for (py::ssize_t j = j0; j < j1; ++j)
                        for (py::ssize_t k = k0; k < k1; ++k) {
                            const double x = src[(k * N + j) * P + l];
                            bad |= not_finite(x);
                            dst[k + (j + l * N) * M] = x;
                        }
                finite = finite && !bad;
            }
        }
    }
    return finite;
}

// An image in row order (NumPy's default), copied to column order in tiles
// of both orders, so that reads and writes each stay within a few cache
// lines at a time; a plain element-by-element transpose strides through
// memory on one side and costs a few times as much. Returns the copy and
// whether every value is finite, told while copying: the check of the
// image then costs no pass of its own. A volume is copied by
// volume_to_column_order.
py::tuple column_order_copy(const py::array_t<double, py::array::c_style>& a)
{
    if (a.ndim() != 2 && a.ndim() != 3)
        throw py::value_error("a must be a 2-D or 3-D array");
    const py::ssize_t M = a.shape(0);
    const py::ssize_t N = a.shape(1);
    column_doubles out = like(a);
    double* dst = out.mutable_data();
    const double* src = a.data();
    const bool volume = a.ndim() == 3;
    const py::ssize_t P = volume ? a.shape(2) : 1;
    bool finite = true;
    run_unlocked([&] {
        if (volume) {
            finite = volume_to_column_order(src, dst, M, N, P);
            return true;
        }
        const py::ssize_t tile = 32;
        for (py::ssize_t i0 = 0; i0 < M; i0 += tile) {
            const py::ssize_t i1 = std::min(M, i0 + tile);
            for (py::ssize_t j0 = 0; j0 < N; j0 += tile) {
                const py::ssize_t j1 = std::min(N, j0 + tile);
                bool bad = false;
                for (py::ssize_t j = j0; j < j1; ++j)
                    for (py::ssize_t i = i0; i < i1; ++i) {
                        const double x = src[i * N + j];
                        bad |= not_finite(x);
                        dst[i + j * M] = x;
                    }
                finite = finite && !bad;
            }
        }
        return true;
    });
    return py::make_tuple(out, finite);
}

// An image of C channels along axis `channel_axis` of a (any strides,
// negative ones too) as the solvers take it: M x N x C in column order,
// the other two axes in their order. Copied in tiles of 32 x 32 pixels,
// within which the reads keep to a few rows of a and the writes to a few
// columns of each channel. Returns the copy and whether every value is
// finite, as column_order_copy does.
py::tuple channels_copy(const py::array_t<double>& a, int channel_axis)
{
    if (a.ndim() != 3)
        throw py::value_error("a must be a 3-D array");
    if (channel_axis < 0 || channel_axis > 2)
        throw py::value_error("channel_axis must be 0, 1 or 2");
    const int row_axis = channel_axis == 0 ? 1 : 0;
    const int col_axis = channel_axis == 2 ? 1 : 2;
    const py::ssize_t M = a.shape(row_axis);
    const py::ssize_t N = a.shape(col_axis);
    const py::ssize_t C = a.shape(channel_axis);
    const py::ssize_t row_step = a.strides(row_axis);
    const py::ssize_t col_step = a.strides(col_axis);
    const py::ssize_t channel_step = a.strides(channel_axis);
    column_doubles out({M, N, C});
    double* dst = out.mutable_data();
    const char* src = reinterpret_cast<const char*>(a.data());
    bool finite = true;
    run_unlocked([&] {
        const py::ssize_t tile = 32;
        for (py::ssize_t i0 = 0; i0 < M; i0 += tile) {
            const py::ssize_t i1 = std::min(M, i0 + tile);
            for (py::ssize_t j0 = 0; j0 < N; j0 += tile) {
                const py::ssize_t j1 = std::min(N, j0 + tile);
                bool bad = false;
                for (py::ssize_t j = j0; j < j1; ++j)
                    for (py::ssize_t c = 0; c < C; ++c) {
                        const char* column = src + j * col_step + c * channel_step;
                        double* to = dst + j * M + c * M * N;
                        for (py::ssize_t i = i0; i < i1; ++i) {
                            double x;
                            std::memcpy(&x, column + i * row_step, sizeof x);
                            bad |= not_finite(x);
                            to[i] = x;
                        }
                    }
                finite = finite && !bad;
            }
        }
        return true;
    });
    return py::make_tuple(out, finite);
}

// After a solve. A SIGINT that came to it, or that is pending for the main
// thread (passed on during the solve, or come before the solver's handler
// was in place), raises pixtv.Interrupted with the results instead of the
// KeyboardInterrupt that Python would raise at the next statement.
py::tuple solve_results(const char* function, const column_doubles& u, solve_status status,
                        double iterations, double gap)
{
    if (status == solve_no_memory)
        throw std::bad_alloc();  // MemoryError
    const bool pending = take_pending_interrupt();
    if (status == solve_interrupted || pending) {
        const py::object error = py::module_::import("pixtv._interrupt")
                                     .attr("interrupted")(function, u, iterations, gap);
        PyErr_SetObject(reinterpret_cast<PyObject*>(Py_TYPE(error.ptr())), error.ptr());
        throw py::error_already_set();
    }
    return py::make_tuple(u, iterations, gap);
}

py::tuple calmpix(const column_doubles& f, double alpha, double tol, double L, double eps,
                  double max_iter, bool quadratic)
{
    std::int32_t M = 0, N = 0, C = 0;
    array_dims(f, M, N, C);
    column_doubles u = like(f);
    double* u_data = u.mutable_data();
    const double* f_data = f.data();
    double iterations = 0.0, gap = 0.0;
    raise_pending_signals();
    const solve_status status = run_unlocked([&] {
        return solve_denoise_channels(u_data, f_data, alpha, tol, L, eps, M, N, C,
                                      int32_from_double(max_iter), iterations, gap,
                                      quadratic ? schedule_quadratic : schedule_linear);
    });
    return solve_results("calmpix", u, status, iterations, gap);
}

// region_centre: C values, one per channel.
py::tuple fillpix(const column_doubles& f, const pixel_list& region, const pixel_list& data,
                  double data_radius, double region_radius, const centre_values& region_centre,
                  double tol, double L, double eps, double max_iter)
{
    std::int32_t M = 0, N = 0, C = 0;
    array_dims(f, M, N, C);
    if (region_centre.ndim() != 1 || region_centre.shape(0) != C)
        throw py::value_error("region_centre must hold one value per channel");
    const std::int32_t n = M * N;
    const std::int32_t n_region = list_count(region, "region", n);
    const std::int32_t n_data = list_count(data, "data", n);
    // True for +0 and -0, false for NaN, as in the module.
    const bool fixed_data = data_radius == 0.0;
    if (!fixed_data && !every_pixel_listed(region, data, n))
        throw py::value_error("with a nonzero data_radius every pixel must be listed");

    column_doubles u = like(f);
    double* u_data = u.mutable_data();
    const double* f_data = f.data();
    const double* centre = region_centre.data();
    const std::int32_t* region_idx = region.data();
    const std::int32_t* data_idx = data.data();
    const std::int32_t iterations_cap = int32_from_double(max_iter);
    double iterations = 0.0, gap = 0.0;
    raise_pending_signals();
    const solve_status status = run_unlocked([&] {
        return fixed_data
                   ? solve_inpaint_fixed_channels(u_data, f_data, region_idx, data_idx,
                                                  region_radius, centre, tol, L, eps, M, N, C,
                                                  n_region, n_data, iterations_cap, iterations,
                                                  gap)
                   : solve_inpaint_balls_channels(u_data, f_data, region_idx, data_idx,
                                                  data_radius, region_radius, centre, tol, L,
                                                  eps, M, N, C, n_region, n_data,
                                                  iterations_cap, iterations, gap);
    });
    return solve_results("fillpix", u, status, iterations, gap);
}

py::tuple calmpix3(const column_doubles& f, double alpha, double tol, double L, double eps,
                   double max_iter, bool quadratic, double h_r, double h_c, double h_s)
{
    std::int32_t M = 0, N = 0, P = 0;
    array_dims(f, M, N, P);
    column_doubles u = like(f);
    double* u_data = u.mutable_data();
    const double* f_data = f.data();
    const double spacing[3] = {h_r, h_c, h_s};
    double iterations = 0.0, gap = 0.0;
    raise_pending_signals();
    const solve_status status = run_unlocked([&] {
        return solve_denoise3(u_data, f_data, alpha, tol, L, eps, M, N, P, spacing,
                              int32_from_double(max_iter), iterations, gap,
                              quadratic ? schedule_quadratic : schedule_linear);
    });
    return solve_results("calmpix3", u, status, iterations, gap);
}

py::tuple fillpix3(const column_doubles& f, const pixel_list& region, const pixel_list& data,
                   double data_radius, double region_radius, double region_centre, double tol,
                   double L, double eps, double max_iter, double h_r, double h_c, double h_s)
{
    std::int32_t M = 0, N = 0, P = 0;
    array_dims(f, M, N, P);
    const std::int32_t n = M * N * P;  // checked by array_dims
    const std::int32_t n_region = list_count(region, "region", n);
    const std::int32_t n_data = list_count(data, "data", n);
    // True for +0 and -0, false for NaN, as in the module.
    const bool fixed_data = data_radius == 0.0;
    if (!fixed_data && !every_pixel_listed(region, data, n))
        throw py::value_error("with a nonzero data_radius every voxel must be listed");

    column_doubles u = like(f);
    double* u_data = u.mutable_data();
    const double* f_data = f.data();
    const std::int32_t* region_idx = region.data();
    const std::int32_t* data_idx = data.data();
    const double spacing[3] = {h_r, h_c, h_s};
    const std::int32_t iterations_cap = int32_from_double(max_iter);
    double iterations = 0.0, gap = 0.0;
    raise_pending_signals();
    const solve_status status = run_unlocked([&] {
        return fixed_data
                   ? solve_inpaint_fixed3(u_data, f_data, region_idx, data_idx, region_radius,
                                          region_centre, tol, L, eps, M, N, P, spacing,
                                          n_region, n_data, iterations_cap, iterations, gap)
                   : solve_inpaint_balls3(u_data, f_data, region_idx, data_idx, data_radius,
                                          region_radius, region_centre, tol, L, eps, M, N, P,
                                          spacing, n_region, n_data, iterations_cap,
                                          iterations, gap);
    });
    return solve_results("fillpix3", u, status, iterations, gap);
}

// g and lam are read as vectors in column order; x gets g's shape.
column_doubles ballstep(const column_doubles& g, const column_doubles& lam, double delta)
{
    const py::ssize_t size = g.size();
    if (size > std::numeric_limits<std::int32_t>::max())
        throw py::value_error("g has more than 2**31 - 1 elements");
    if (lam.size() < size)
        throw py::value_error("lam has fewer elements than g");
    const std::int32_t n = static_cast<std::int32_t>(size);
    column_doubles x = like(g);
    if (n == 0)
        return x;
    double* w2 = work_alloc(static_cast<std::size_t>(n));
    if (w2 == nullptr)
        throw std::bad_alloc();
    double* x_data = x.mutable_data();
    const double* g_data = g.data();
    const double* lam_data = lam.data();
    run_unlocked([&] {
        double mu = 0.0;  // the multiplier, not returned
        trp_solve(g_data, lam_data, delta, mu, w2, n, x_data);
        return mu;
    });
    work_release(w2);
    return x;
}

}  // namespace

PYBIND11_MODULE(_solvers, m)
{
    m.doc() = "The pixtv solvers on prepared inputs; call the functions of pixtv instead.";
    watch_interpreter_exit();
    m.def("calmpix", &calmpix, py::arg("f").noconvert(), py::arg("alpha"), py::arg("tol"),
          py::arg("L"), py::arg("eps"), py::arg("max_iter"), py::arg("quadratic"));
    m.def("fillpix", &fillpix, py::arg("f").noconvert(), py::arg("region").noconvert(),
          py::arg("data").noconvert(), py::arg("data_radius"), py::arg("region_radius"),
          py::arg("region_centre").noconvert(), py::arg("tol"), py::arg("L"), py::arg("eps"),
          py::arg("max_iter"));
    m.def("calmpix3", &calmpix3, py::arg("f").noconvert(), py::arg("alpha"), py::arg("tol"),
          py::arg("L"), py::arg("eps"), py::arg("max_iter"), py::arg("quadratic"),
          py::arg("h_r"), py::arg("h_c"), py::arg("h_s"));
    m.def("fillpix3", &fillpix3, py::arg("f").noconvert(), py::arg("region").noconvert(),
          py::arg("data").noconvert(), py::arg("data_radius"), py::arg("region_radius"),
          py::arg("region_centre"), py::arg("tol"), py::arg("L"), py::arg("eps"),
          py::arg("max_iter"), py::arg("h_r"), py::arg("h_c"), py::arg("h_s"));
    m.def("column_order_copy", &column_order_copy, py::arg("a").noconvert());
    m.def("channels_copy", &channels_copy, py::arg("a").noconvert(), py::arg("channel_axis"));
    m.def("ballstep", &ballstep, py::arg("g").noconvert(), py::arg("lam").noconvert(),
          py::arg("delta"));
    add_choice_functions(m);
}
