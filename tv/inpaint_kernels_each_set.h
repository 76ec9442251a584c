// The kernels of the inpainting table, the sweep and blend of each solver,
// named once per kernel set. A kernel source (core/kernel_target.h) of
// tv/inpaint_sweep.cpp.
#if !defined(PIXTV_KERNEL_SET)
#if !defined(PIXTV_INPAINT_KERNELS_EACH_SET)
#define PIXTV_INPAINT_KERNELS_EACH_SET
#include "tv/inpaint_sweep.h"
// In the order of the table.
#include "tv/inpaint_fixed_sweep_each_set.h"
#include "tv/inpaint_balls_sweep_each_set.h"

#define PIXTV_KERNEL_SOURCE "tv/inpaint_kernels_each_set.h"
#include "core/each_kernel_set.h"
#endif
#else

namespace PIXTV_KERNEL_NS {

constexpr inpaint_kernels inpaint_set_kernels{fixed_sweep, fixed_blend_alone, balls_sweep,
                                              balls_blend_alone};

} // namespace PIXTV_KERNEL_NS
#endif
