// Run-time choice of instruction set for the element-wise parts of the TV
// kernels. The AVX2 variants are compiled with a per-function target
// attribute (never FMA), so the library runs on any x86-64 CPU and the
// baseline code is never built for a newer one.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PIXTV_HAVE_AVX2_KERNELS 1
#endif

inline bool cpu_has_avx2()
{
#if defined(PIXTV_HAVE_AVX2_KERNELS)
    // libgcc fills this in at load time; it also checks that the OS saves
    // the 256-bit registers.
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
