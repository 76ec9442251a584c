// The flag bytes of the volume inpainting sweeps from the two lists' runs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "tv/inpaint3_sweep.h"
#include "tv/list_runs.h"

// flags (all 0 before) gets voxel_in_region at every voxel of the region's
// runs and voxel_in_data at every voxel of the data runs.
inline void mark_runs(unsigned char* flags, const list_runs& region, const list_runs& data)
{
    for (std::int32_t r = 0; r < data.runs; ++r)
        std::memset(flags + data.pixel[r], voxel_in_data,
                    static_cast<std::size_t>(data.first[r + 1] - data.first[r]));
    for (std::int32_t r = 0; r < region.runs; ++r) {
        unsigned char* const run = flags + region.pixel[r];
        const std::int32_t length = region.first[r + 1] - region.first[r];
        for (std::int32_t q = 0; q < length; ++q)
            run[q] = static_cast<unsigned char>(run[q] | voxel_in_region);
    }
}
