// Volumes: M rows by N columns by P slices of doubles, column-major; voxel
// (k, j, l) lies at p = k + j M + l M N. Indices and counts of a volume are
// formed in 64 bits: p + M N and the voxel count can pass 2^31 - 1 even
// where every side fits in 32 bits.
#pragma once

#include <cstdint>

// M N P, or 0 when a side is 0 or below (an empty volume); -1 when the
// count would not fit in 62 bits (no storage could hold it).
inline std::int64_t volume_voxels(std::int32_t M, std::int32_t N, std::int32_t P)
{
    if (M <= 0 || N <= 0 || P <= 0)
        return 0;
    const std::int64_t slice = static_cast<std::int64_t>(M) * N;  // below 2^62
    if (slice > (std::int64_t{1} << 62) / P)
        return -1;
    return slice * P;
}

// The weights of the three axes' differences, w = 1 / h from the spacing
// (h_r, h_c, h_s): three divisions, once per solve.
struct axis_weights {
    double r, c, s;
};

inline axis_weights weights_of_spacing(const double spacing[3])
{
    return axis_weights{1.0 / spacing[0], 1.0 / spacing[1], 1.0 / spacing[2]};
}
