// One set's copy of the kernel sources that core/each_kernel_set.h was
// given: lanes4's operations for PIXTV_KERNEL_SET, then each source.
#include "core/lanes4.h"
#include PIXTV_KERNEL_SOURCE_1
#if defined(PIXTV_KERNEL_SOURCE_2)
#include PIXTV_KERNEL_SOURCE_2
#endif
#if defined(PIXTV_KERNEL_SOURCE_3)
#include PIXTV_KERNEL_SOURCE_3
#endif
#if defined(PIXTV_KERNEL_SOURCE_4)
#include PIXTV_KERNEL_SOURCE_4
#endif
