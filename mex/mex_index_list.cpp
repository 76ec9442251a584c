#include "mex/mex_index_list.h"

#include <cstdio>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "mex/mex_error.h"

namespace {

bool is_list_class(const mxArray* a)
{
    return (mxIsInt32(a) || mxIsDouble(a)) && !mxIsComplex(a) && !mxIsSparse(a);
}

// Whether x is a whole number from 1 to last. Every int32 is exact as a
// double, so one test serves both classes; NaN fails it. Within the range
// the conversion to int32 is defined and drops the fraction: a whole number
// is one that it leaves unchanged. Outside it 1 is converted instead, so
// that the conversion is always defined, and the range test fails.
inline bool whole_in_range(double x, double last)
{
    const bool in_range = (x >= 1.0) & (x <= last);
    const double inside = in_range ? x : 1.0;
    return in_range & (static_cast<double>(static_cast<std::int32_t>(inside)) == x);
}

// Whether every entry of v[0 .. block) passes whole_in_range; block even.
template <typename T>
bool block_whole_in_range(const T* v, std::size_t block, double last)
{
    bool all = true;
    for (std::size_t b = 0; b < block; ++b)
        all &= whole_in_range(static_cast<double>(v[b]), last);
    return all;
}

#if defined(__SSE2__)
// The same for doubles, two at a time: the test of whole_in_range with the
// same clamp before the conversion.
template <>
bool block_whole_in_range<double>(const double* v, std::size_t block, double last)
{
    const __m128d one = _mm_set1_pd(1.0);
    const __m128d top = _mm_set1_pd(last);
    __m128d all = _mm_cmpeq_pd(one, one);
    for (std::size_t b = 0; b < block; b += 2) {
        const __m128d x = _mm_loadu_pd(v + b);
        const __m128d in_range = _mm_and_pd(_mm_cmpge_pd(x, one), _mm_cmple_pd(x, top));
        const __m128d inside = _mm_or_pd(_mm_and_pd(in_range, x), _mm_andnot_pd(in_range, one));
        const __m128d whole = _mm_cmpeq_pd(_mm_cvtepi32_pd(_mm_cvttpd_epi32(inside)), x);
        all = _mm_and_pd(all, _mm_and_pd(in_range, whole));
    }
    return _mm_movemask_pd(all) == 3;
}
#endif

template <typename T>
void mark_listed(const T* v, std::size_t count, unsigned char* mask)
{
    for (std::size_t k = 0; k < count; ++k)
        mask[static_cast<std::int32_t>(v[k]) - 1] = 1;
}

// Position of the first entry that is not a whole number from 1 to
// n_pixels, or count when there is none; with a mask, the pixel of every
// entry before it is marked. Blocks of entries are tested without a branch
// per entry, and marked while they are in cache; the first block that fails
// is searched entry by entry.
template <typename T>
std::size_t first_bad_entry(const T* v, std::size_t count, std::int32_t n_pixels,
                            unsigned char* mask)
{
    const double last = static_cast<double>(n_pixels);
    const std::size_t block = 256;
    std::size_t k = 0;
    for (; k + block <= count && block_whole_in_range(v + k, block, last); k += block)
        if (mask != nullptr)
            mark_listed(v + k, block, mask);
    for (; k < count; ++k) {
        if (!whole_in_range(static_cast<double>(v[k]), last))
            return k;
        if (mask != nullptr)
            mark_listed(v + k, 1, mask);
    }
    return count;
}

template <typename T>
void zero_based(const T* v, std::size_t count, std::int32_t* out)
{
    for (std::size_t k = 0; k < count; ++k)
        out[k] = static_cast<std::int32_t>(v[k]) - 1;
}

const std::int32_t* int32_entries(const mxArray* a)
{
    return static_cast<const std::int32_t*>(mxGetData(a));
}

}  // namespace

std::int32_t arg_index_list_count(const char* module, const char* name, const mxArray* a,
                                  const index_words& words)
{
    if (!is_list_class(a)) {
        char expected[64];
        std::snprintf(expected, sizeof expected, "a list of %s indices, int32 or real double",
                      words.element);
        raise_wrong_input(module, "badIndex", name, expected, a);
    }
    const std::size_t count = mxGetNumberOfElements(a);
    if (count > static_cast<std::size_t>(INT32_MAX))
        raise_error(module, "tooLarge",
                    "input %s has %llu entries, but at most %d are supported", name,
                    static_cast<unsigned long long>(count), INT32_MAX);
    return static_cast<std::int32_t>(count);
}

std::size_t index_list_first_bad(const mxArray* a, std::int32_t n_pixels, unsigned char* mask)
{
    const std::size_t count = mxGetNumberOfElements(a);
    return mxIsInt32(a) ? first_bad_entry(int32_entries(a), count, n_pixels, mask)
                        : first_bad_entry(mxGetPr(a), count, n_pixels, mask);
}

void raise_bad_index_entry(const char* module, const char* name, const mxArray* a,
                           std::size_t bad, std::int32_t n_pixels, const index_words& words)
{
    const std::size_t count = mxGetNumberOfElements(a);
    // No entry can be a pixel index then; "from 1 to 0" would not say why.
    if (n_pixels == 0)
        raise_error(module, "badIndex",
                    "input %s has %llu entr%s, but the %s has no %ss, so no list "
                    "may hold an entry",
                    name, static_cast<unsigned long long>(count), count == 1 ? "y" : "ies",
                    words.whole, words.element);
    char value[32];
    if (mxIsInt32(a))
        std::snprintf(value, sizeof value, "%d", static_cast<int>(int32_entries(a)[bad]));
    else
        describe_value(mxGetPr(a)[bad], value, sizeof value);
    raise_error(module, "badIndex",
                "%s(%llu) is %s, but %s indices must be whole numbers from 1 to %d", name,
                static_cast<unsigned long long>(bad + 1), value, words.element,
                static_cast<int>(n_pixels));
}

std::int32_t arg_index_list(const char* module, const char* name, const mxArray* a,
                            std::int32_t n_pixels, const index_words& words)
{
    const std::int32_t count = arg_index_list_count(module, name, a, words);
    const std::size_t bad = index_list_first_bad(a, n_pixels, nullptr);
    if (bad < static_cast<std::size_t>(count))
        raise_bad_index_entry(module, name, a, bad, n_pixels, words);
    return count;
}

void index_list_to_zero_based(const mxArray* a, std::int32_t* out)
{
    const std::size_t count = mxGetNumberOfElements(a);
    if (mxIsInt32(a))
        zero_based(int32_entries(a), count, out);
    else
        zero_based(mxGetPr(a), count, out);
}

std::int32_t first_unlisted_pixel(const unsigned char* mask, std::int32_t n_pixels)
{
    const void* hole = std::memchr(mask, 0, static_cast<std::size_t>(n_pixels));
    if (hole == nullptr)
        return -1;
    return static_cast<std::int32_t>(static_cast<const unsigned char*>(hole) - mask);
}
