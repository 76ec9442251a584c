// Compiles the kernel sources a file names once per kernel set.
//
//     #define PIXTV_KERNEL_SOURCE_1 "tv/some_terms_each_set.h"
//     #define PIXTV_KERNEL_SOURCE_2 "tv/some_sweep_each_set.h"   // up to _4
//     #include "core/each_kernel_set.h"
//
// includes, for the portable set and then (where the compiler has one) in
// the AVX2 region, the lanes4 operations of that set and the named sources
// in their order (core/kernel_target.h says what a kernel source holds).
// The names are cleared afterwards. No include guard: every inclusion is
// one more set of copies.
#define PIXTV_KERNEL_SET portable
#include "core/kernel_sources_of_set.h"
#undef PIXTV_KERNEL_SET

#if defined(PIXTV_HAVE_AVX2_SET)
PIXTV_BEGIN_AVX2
#define PIXTV_KERNEL_SET avx2
#define PIXTV_KERNEL_SET_AVX2
#include "core/kernel_sources_of_set.h"
#undef PIXTV_KERNEL_SET_AVX2
#undef PIXTV_KERNEL_SET
PIXTV_END_AVX2
#endif

#undef PIXTV_KERNEL_SOURCE_1
#undef PIXTV_KERNEL_SOURCE_2
#undef PIXTV_KERNEL_SOURCE_3
#undef PIXTV_KERNEL_SOURCE_4
