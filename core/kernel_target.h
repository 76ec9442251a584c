// Compiling one kernel source once per instruction set.
//
// A kernel source is written once against lanes4 (core/lanes4.h) and
// compiled once per kernel set of the build, each time inside that set's
// region, after the lanes4 operations of that set. The source asks for
// that itself: it names itself and includes core/each_kernel_set.h, which
// includes it again once per set. So a kernel source has two parts, picked
// by PIXTV_KERNEL_SET (defined only inside a set's region):
//
//     // tv/some_sweep_each_set.h: no include guard, no #pragma once
//     #if !defined(PIXTV_KERNEL_SET)
//     #if !defined(PIXTV_SOME_SWEEP_EACH_SET)    // once per file that includes it
//     #define PIXTV_SOME_SWEEP_EACH_SET
//     #include <cstdint>                         // what the kernels need,
//     #include "tv/some_sweep.h"                 // the kernel sources they
//     #include "tv/tv_terms_each_set.h"          // build on among it
//     #define PIXTV_KERNEL_SOURCE "tv/some_sweep_each_set.h"
//     #include "core/each_kernel_set.h"          // this file once per set
//     #endif
//     #else
//     namespace PIXTV_KERNEL_NS {                // one set's copy
//     namespace {
//     using namespace PIXTV_LANES4_NS;
//     ... the kernels ...
//     // The kernels as the solver's table holds them, named once.
//     constexpr some_kernels some_set_kernels{some_sweep, some_blend};
//     } // namespace
//     } // namespace PIXTV_KERNEL_NS
//     #endif
//
// The solver's file includes the source and builds its table of every set
// of the build from that one name (core/kernel_sets.h):
//
//     static const kernel_set<some_kernels> sets[] = {PIXTV_KERNEL_SETS(some_set_kernels)};
//     return kernel_table_of("some solver", sets);
//
// The guard of the first part compiles a source that several others build
// on (tv/tv_terms_each_set.h) once per set and file however often it is
// included; a source's copies follow those of the sources it includes.
//
// A copy lives in namespace PIXTV_KERNEL_NS (kernels_<set>) and takes the
// operations of its instruction set from PIXTV_LANES4_NS (lanes4_<set>);
// in an unnamed namespace there its kernels have internal linkage (GCC
// optimises them better so). Every other header a kernel source needs is
// included in its first part, outside the regions: a function defined
// inside a region is compiled for its instruction set, and an inline
// function of a header compiled there could be merged with the baseline
// copy of another file.
// (Inline scalar helpers defined outside the regions are inlined into the
// kernels and take their instruction set.)
//
// The AVX2 region is AVX2 only, never FMA: products and sums are rounded
// one by one. No build file needs a per-file flag.
//
// A kernel set is its region in core/each_kernel_set.h, its entry in
// PIXTV_EACH_KERNEL_SET below, its lanes4 operations (core/lanes4.h) and
// what it needs from the CPU (kernel_need, cpu_runs in core/kernel_sets.*).
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(PIXTV_LANES4_PLAIN)
#define PIXTV_HAVE_AVX2_SET 1
#if defined(__clang__)
// (A region may hold no function, as one that only names a source's
// kernels: no warning for that.)
#define PIXTV_BEGIN_AVX2                                                \
    _Pragma("clang diagnostic push")                                    \
    _Pragma("clang diagnostic ignored \"-Wpragma-clang-attribute\"") \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define PIXTV_END_AVX2 _Pragma("clang attribute pop") _Pragma("clang diagnostic pop")
#else
#define PIXTV_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define PIXTV_END_AVX2 _Pragma("GCC pop_options")
#endif
#endif

// The kernel sets this build holds, in the order of every solver's table:
// fastest first, "portable" (the architecture's baseline) last. Calls
// X(set, need, arg) per set, `need` naming its kernel_need.
#if defined(PIXTV_HAVE_AVX2_SET)
#define PIXTV_EACH_KERNEL_SET(X, arg) X(avx2, avx2, arg) X(portable, baseline, arg)
#else
#define PIXTV_EACH_KERNEL_SET(X, arg) X(portable, baseline, arg)
#endif

// Keeps a whole sweep a function of its own: inlined into its caller with
// the other sweeps, it compiles to slower code.
#if defined(__GNUC__) || defined(__clang__)
#define PIXTV_KERNEL_NOINLINE __attribute__((noinline))
#elif defined(_MSC_VER)
#define PIXTV_KERNEL_NOINLINE __declspec(noinline)
#else
#define PIXTV_KERNEL_NOINLINE
#endif

#define PIXTV_KERNEL_JOIN2(a, b) a##b
#define PIXTV_KERNEL_JOIN(a, b) PIXTV_KERNEL_JOIN2(a, b)
// The namespace of the copy being compiled, and the lanes4 operations of
// its instruction set.
#define PIXTV_KERNEL_NS PIXTV_KERNEL_JOIN(kernels_, PIXTV_KERNEL_SET)
#define PIXTV_LANES4_NS PIXTV_KERNEL_JOIN(lanes4_, PIXTV_KERNEL_SET)
