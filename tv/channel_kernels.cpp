/*
 * Wraps a static array of kernel sets in a table labelled multichannel.
 */
#include "tv/channel_kernels.h"

#include "tv/channels_each_set.h"

kernel_table<channel_kernels> channel_kernel_table()
{
    static const kernel_set<channel_kernels> sets[] = {PIXTV_KERNEL_SETS(channel_set_kernels)};
    return kernel_table_of("multichannel", sets);
}
