// Host arrays decoded from fuzz bytes, and byte snapshots of arrays to tell
// whether a call changed one.
//
// Each input slot of a module has a role that sets what a well-formed input
// looks like there; most decoded inputs are well-formed or nearly so (so the
// solvers run), the rest are of any class, shape and value. Running out of
// bytes reads as zeros, which decodes to small well-formed inputs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "mex/api/mex.h"

struct fuzz_bytes {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

std::uint8_t take_byte(fuzz_bytes& b);

// A double from a table of hard cases (NaN, infinities, signed zeros,
// subnormals, the largest values, int32 bounds), a small integer or raw bits.
double take_double(fuzz_bytes& b);

enum input_role {
    role_image,    // a real double matrix, at most 8x8
    role_list,     // 1-based pixel indices, int32 or double
    role_scalar,   // a real scalar, any value
    role_count,    // an iteration cap: any class and shape, but never a long solve
    role_entries,  // doubles read by their first n elements, any shape
    role_volume,   // a real double array of two or three dimensions, at most 8x8x8
    role_spacing,  // a real double vector of three (or two) voxel sizes
    role_noisy,        // a real double image of noise, 20 to 43 on a side, a few of its
                       // entries hard values: mostly large enough for the noise estimate,
                       // which refuses fewer than 27x27 pixels
    role_noisy_pages,  // the same with 1 to 3 pages
};

// What the inputs decoded so far say about the ones to come.
struct decode_context {
    std::int32_t n_pixels;                 // of the image or volume input, for index lists
    std::vector<std::int32_t> first_list;  // entries of the first index list
};

// A new array for `role`; the caller destroys it.
mxArray* take_array(fuzz_bytes& b, input_role role, decode_context& context);

// Everything a module could change in an input.
struct array_snapshot {
    mxClassID class_id;
    bool complex;
    bool sparse;
    bool backed;
    std::vector<mwSize> dims;
    std::vector<double> real;
    std::vector<double> imag;
};

array_snapshot snapshot_array(const mxArray* a);
bool same_as_snapshot(const mxArray* a, const array_snapshot& s);
