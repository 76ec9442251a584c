// Pixel index lists given to a gateway: 1-based column-major linear indices,
// as int32 or as a real double array of whole numbers (what find returns),
// of any shape (entries in storage order) and possibly empty.
//
// The caller's array is only read. A host may let one storage block stand for
// several variables, or for two inputs of one call, so the solvers get
// 0-based copies in storage the gateway obtains itself.
#pragma once

#include <cstddef>
#include <cstdint>

#include "mex.h"

#include "mex/gateway_storage.h"

// What the entries of a list name, in the messages: pixels of an image or
// voxels of a volume.
struct index_words {
    const char* element;  // "pixel"
    const char* whole;    // "image"
};
const index_words pixel_words = {"pixel", "image"};
const index_words voxel_words = {"voxel", "volume"};

// Checks the class of input `name` as an index list and returns its number
// of entries, without reading them: "<module>:badIndex" for another class
// (logical, single, other integers, complex, sparse, char, cell, ...),
// "<module>:tooLarge" for more entries than a 32-bit count holds. A gateway
// checks every input's shape this way before it reads any input's data.
std::int32_t arg_index_list_count(const char* module, const char* name, const mxArray* a,
                                  const index_words& words = pixel_words);

// Checks input `name` as an index list for an image of n_pixels pixels and
// returns its number of entries. Raises "<module>:badIndex" for another
// class (logical, single, other integers, complex, sparse, char, cell, ...)
// and for the first entry that is not a whole number from 1 to n_pixels
// (for any entry when n_pixels is 0: the image has no pixels), and
// "<module>:tooLarge" for more entries than a 32-bit count holds. Obtains
// nothing, so nothing needs releasing when it raises.
std::int32_t arg_index_list(const char* module, const char* name, const mxArray* a,
                            std::int32_t n_pixels, const index_words& words = pixel_words);

// The entry test of arg_index_list alone, for a list whose class and count
// arg_index_list_count accepted: the position of its first entry that is
// not a whole number from 1 to n_pixels, or its count when there is none.
// With a `mask` of n_pixels bytes it also sets mask[p] to 1 for the 0-based
// pixel p of every entry before that position, in the same pass. Raises
// nothing, so that a caller can release its storage and then raise with
// raise_bad_index_entry.
std::size_t index_list_first_bad(const mxArray* a, std::int32_t n_pixels, unsigned char* mask);

// Raises arg_index_list's "<module>:badIndex" for entry `bad` of input
// `name`, which index_list_first_bad found.
[[noreturn]] void raise_bad_index_entry(const char* module, const char* name, const mxArray* a,
                                        std::size_t bad, std::int32_t n_pixels,
                                        const index_words& words = pixel_words);

// Writes the entries of a list that arg_index_list accepted, each less one,
// into `out`, which has room for its count.
void index_list_to_zero_based(const mxArray* a, std::int32_t* out);

// Storage of the gateway's own for the 0-based copy of a list of `count`
// entries, or nullptr; released with gateway_release. Inline, so that the
// request is the gateway's own (see outputs_check_room).
inline std::int32_t* index_list_storage(std::int32_t count)
{
    return static_cast<std::int32_t*>(
        gateway_alloc(static_cast<std::size_t>(count), sizeof(std::int32_t)));
}

// The 0-based index of the first pixel whose byte in `mask` (n_pixels
// bytes) is 0, or -1 when every pixel is marked.
std::int32_t first_unlisted_pixel(const unsigned char* mask, std::int32_t n_pixels);
