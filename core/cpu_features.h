// Run-time choice of instruction set for the element-wise parts of the
// kernels. The AVX and AVX2 variants are compiled with a per-function target
// attribute (never FMA), so the library runs on any x86-64 CPU and the
// baseline code is never built for a newer one.
#pragma once

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
#define PIXTV_HAVE_X86_KERNELS 1
#endif

// libgcc fills these in at load time; they also check that the OS saves the
// 256-bit registers.
inline bool cpu_has_avx()
{
#if defined(PIXTV_HAVE_X86_KERNELS)
    return __builtin_cpu_supports("avx");
#else
    return false;
#endif
}

inline bool cpu_has_avx2()
{
#if defined(PIXTV_HAVE_X86_KERNELS)
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}
