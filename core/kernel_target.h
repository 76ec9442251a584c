// Compiling one kernel source once per instruction set.
//
// A kernel source is written once against lanes4 (core/lanes4.h) and
// included once per kernel set, each time inside that set's region, after
// the lanes4 operations of that set; core/each_kernel_set.h does that for
// the sources a file names:
//
//     #define PIXTV_KERNEL_SOURCE_1 "tv/some_kernels_each_set.h"
//     #include "core/each_kernel_set.h"
//
// The source opens `namespace PIXTV_KERNEL_NS { namespace { using
// namespace PIXTV_LANES4_NS;`, so that each copy has names of its own, of
// internal linkage as kernels always had (GCC optimises them better so),
// and the operations of its instruction set. Every other header a kernel source
// needs is included before the first region: a function defined inside a
// region is compiled for its instruction set, and an inline function of a
// header compiled there could be merged with the baseline copy of another
// file. (Inline scalar helpers defined outside the regions are inlined into
// the kernels and take their instruction set.)
//
// The AVX2 region is AVX2 only, never FMA: products and sums are rounded
// one by one. No build file needs a per-file flag.
#pragma once

#if (defined(__GNUC__) || defined(__clang__)) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(PIXTV_LANES4_PLAIN)
#define PIXTV_HAVE_AVX2_SET 1
#if defined(__clang__)
#define PIXTV_BEGIN_AVX2 \
    _Pragma("clang attribute push(__attribute__((target(\"avx2\"))), apply_to = function)")
#define PIXTV_END_AVX2 _Pragma("clang attribute pop")
#else
#define PIXTV_BEGIN_AVX2 _Pragma("GCC push_options") _Pragma("GCC target(\"avx2\")")
#define PIXTV_END_AVX2 _Pragma("GCC pop_options")
#endif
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
