// Compiles the kernel source that PIXTV_KERNEL_SOURCE names once per
// kernel set of the build, each time in that set's region after the lanes4
// operations of the set; a kernel source includes this file itself, after
// naming itself (core/kernel_target.h shows the pattern). The portable
// set's copy comes first, then the others. The name is cleared afterwards.
// No include guard: every inclusion compiles one more source.
#if !defined(PIXTV_KERNEL_SOURCE)
#error "core/each_kernel_set.h: define PIXTV_KERNEL_SOURCE, the kernel source to compile per set"
#endif

#include "core/kernel_target.h"
#include "core/lanes4.h"  // no set yet: the includes and vectors underneath

// Each region: the set's lanes4 operations, once per file, then the source.
#define PIXTV_KERNEL_SET portable
#if !defined(PIXTV_LANES4_OF_PORTABLE)
#define PIXTV_LANES4_OF_PORTABLE
#include "core/lanes4.h"
#endif
#include PIXTV_KERNEL_SOURCE
#undef PIXTV_KERNEL_SET

#if defined(PIXTV_HAVE_AVX2_SET)
PIXTV_BEGIN_AVX2
#define PIXTV_KERNEL_SET avx2
#define PIXTV_KERNEL_SET_AVX2
#if !defined(PIXTV_LANES4_OF_AVX2)
#define PIXTV_LANES4_OF_AVX2
#include "core/lanes4.h"
#endif
#include PIXTV_KERNEL_SOURCE
#undef PIXTV_KERNEL_SET_AVX2
#undef PIXTV_KERNEL_SET
PIXTV_END_AVX2
#endif

#undef PIXTV_KERNEL_SOURCE
