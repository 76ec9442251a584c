/*
 * Decodes a stream of fuzz bytes into the input arrays of one call, one array per take_array. The
 * role of the input decides what a well-formed array looks like, and a leading byte decides
 * whether to build that, an array of arbitrary class and shape, or one without storage. The
 * decode_context carries the pixel count and the first usable index list from earlier inputs to
 * later ones, so an image or volume has to be decoded before the lists and entries that refer to
 * it. A snapshot taken before a call can be compared with the array afterwards to show whether the
 * input was changed.
 */
#include "tests/fuzz/fuzz_arrays.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstring>
#include <limits>

#include "tests/embedded_host/host_state.h"
#include "tests/embedded_host/mex_host.h"
#include "tests/support/bits.h"

namespace {

const double nan_value = std::numeric_limits<double>::quiet_NaN();
const double inf = std::numeric_limits<double>::infinity();

// Several entries sit on both sides of a limit: 2147483647 and 2147483648 around the top of int32,
// -2147483648 and -2147483649 around its bottom. 9007199254740993 is 2^53 + 1, which a double
// cannot hold, so it is stored as 9007199254740992.
const double hard_values[] = {
    0.0,          -0.0,          1.0,           -1.0,          0.5,
    2.0,          3.9,           -0.7,          8.0,           1e-3,
    nan_value,    -nan_value,    inf,           -inf,          DBL_MIN,
    DBL_MIN / 4,  DBL_TRUE_MIN,  -DBL_TRUE_MIN, DBL_MAX,       -DBL_MAX,
    1e300,        -1e300,        1e-300,        2147483647.0,  2147483648.0,
    -2147483648.0, -2147483649.0, 4294967296.0, 9007199254740993.0, 0.1,
};

// Iteration caps that keep a solve short whatever else the input holds.
const double short_caps[] = {
    nan_value,  inf,           -inf,          -0.7,          0.0,
    -0.0,       1.0,           2.0,           3.0,           3.9,
    5.0,        8.0,           12.0,          12.999,        1e10,
    -1e10,      2147483648.0,  -2147483648.0, -2147483649.0, DBL_MAX,
    -DBL_MAX,   DBL_TRUE_MIN,
};

// These are the classes to which the host's element_bytes gives a size, so any non-empty array
// made from this table has storage to fill.
const mxClassID any_class[] = {
    mxCELL_CLASS,  mxSTRUCT_CLASS, mxLOGICAL_CLASS, mxCHAR_CLASS,   mxDOUBLE_CLASS,
    mxSINGLE_CLASS, mxINT8_CLASS,  mxUINT8_CLASS,   mxINT16_CLASS,  mxUINT16_CLASS,
    mxINT32_CLASS, mxUINT32_CLASS, mxINT64_CLASS,   mxUINT64_CLASS,
};

// Shapes whose element count does not fit a 32-bit count, without storage.
const mwSize oversize[][2] = {
    {1, 2147483648u}, {2147483648u, 1}, {65536, 32768}, {46341, 46341}, {3, 1431655766},
};

// Small sizes are listed twice to make them likelier, and about one dimension in twelve is 0. The
// largest is 8, so an image has at most 64 elements and a volume at most 512.
const mwSize dim_table[] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 1, 2, 3};

// Spends one byte per choice, so entries past the 256th of a table could not be reached. Once the
// stream has run out the first entry is chosen. The result refers into the table and must not
// outlive it.
template <typename T, std::size_t n>
const T& pick(fuzz_bytes& b, const T (&table)[n])
{
    return table[take_byte(b) % n];
}

bool is_numeric(mxClassID c)
{
    return c >= mxDOUBLE_CLASS && c <= mxUINT64_CLASS;
}

// Raw bytes into the element storage, so that every bit pattern of every
// class can occur.
void fill_raw(fuzz_bytes& b, std::vector<double>& storage)
{
    unsigned char* bytes = reinterpret_cast<unsigned char*>(storage.data());
    // Counts whole storage words, so padding takes bytes from the stream too: three int8 elements
    // use 8 bytes. Empty storage, such as `imag` of a real array, uses none.
    const std::size_t count = storage.size() * sizeof(double);
    for (std::size_t k = 0; k < count; ++k)
        bytes[k] = take_byte(b);
}

// Treats each storage word as one element, which holds only for the double class. An imaginary
// part is left as it is.
void fill_doubles(fuzz_bytes& b, mxArray* a)
{
    for (double& x : a->real)
        x = take_double(b);
}

mxArray* make(mxClassID class_id, const mwSize* dims, int ndims, bool complex)
{
    return host_new_array(class_id, dims, ndims, complex ? mxCOMPLEX : mxREAL, false, true);
}

// A shape for an input whose role does not fix one: small 2-D, empty, or N-D.
int take_any_dims(fuzz_bytes& b, mwSize* dims)
{
    // Of eight outcomes three give a scalar, two a small matrix, one an empty shape and two a 4-D
    // shape. `dims` needs room for four entries; the return value says how many count.
    const std::uint8_t s = take_byte(b);
    switch (s % 8) {
    case 0:
    case 1:
    case 2:
        dims[0] = dims[1] = 1;
        return 2;
    case 3:
    case 4:
        dims[0] = pick(b, dim_table);
        dims[1] = pick(b, dim_table);
        return 2;
    case 5: {
        // The last shape pairs a zero with a dimension beyond int32: it has no elements and needs
        // no storage, yet its column count does not fit a 32-bit integer.
        const mwSize empties[][2] = {{0, 0}, {0, 1}, {1, 0}, {0, 3}, {3, 0}, {0, 2147483648u}};
        const auto& e = pick(b, empties);
        dims[0] = e[0];
        dims[1] = e[1];
        return 2;
    }
    default: {
        // Trailing ones are dropped by host_new_array, so {2, 3, 1, 1} arrives as a plain 2x3
        // matrix and {2, 2, 2, 1} as 3-D, while {1, 1, 1, 2} keeps all four.
        const mwSize nd[][4] = {{2, 2, 2, 1}, {1, 1, 3, 1}, {2, 3, 1, 1}, {1, 1, 1, 2}};
        const auto& d = pick(b, nd);
        std::copy(d, d + 4, dims);
        return 4;
    }
    }
}

mxArray* take_hostile(fuzz_bytes& b)
{
    const mxClassID class_id = pick(b, any_class);
    // The byte for complexity is taken only for numeric classes; the others are always real.
    const bool complex = is_numeric(class_id) && (take_byte(b) & 1) != 0;
    mwSize dims[4] = {1, 1, 1, 1};
    const int ndims = take_any_dims(b, dims);
    mxArray* a = make(class_id, dims, ndims, complex);
    // The words of cells and structs stand for element handles, so they stay zero, meaning empty;
    // random bytes there would be taken for pointers.
    if (class_id != mxCELL_CLASS && class_id != mxSTRUCT_CLASS) {
        if (class_id == mxDOUBLE_CLASS)
            fill_doubles(b, a);
        else
            fill_raw(b, a->real);
        fill_raw(b, a->imag);
    }
    return a;
}

mxArray* take_image(fuzz_bytes& b, decode_context& context)
{
    // A braced list is evaluated from left to right, so the row count is always decoded before the
    // column count. Function arguments would not give that order.
    const mwSize dims[2] = {pick(b, dim_table), pick(b, dim_table)};
    mxArray* a = make(mxDOUBLE_CLASS, dims, 2, false);
    fill_doubles(b, a);
    // Set only when a real image was decoded. If the input became some other array instead, later
    // lists and entries work with the count that was there before.
    context.n_pixels = static_cast<std::int32_t>(dims[0] * dims[1]);
    return a;
}

mxArray* take_volume(fuzz_bytes& b, decode_context& context)
{
    const mwSize dims[3] = {pick(b, dim_table), pick(b, dim_table), pick(b, dim_table)};
    mxArray* a = make(mxDOUBLE_CLASS, dims, 3, false);
    fill_doubles(b, a);
    context.n_pixels = static_cast<std::int32_t>(dims[0] * dims[1] * dims[2]);
    return a;
}

// Mostly good voxel sizes, now and then a bad one; two or three of them, as
// a row or a column.
mxArray* take_spacing(fuzz_bytes& b)
{
    const double sizes[] = {1.0, 0.5, 2.0, 3.0, 1e-3, 1e6, DBL_MIN, DBL_MAX, 1e-300, 0.1};
    const mwSize count = (take_byte(b) % 4) == 0 ? 2 : 3;
    const bool column = (take_byte(b) & 1) != 0;
    const mwSize dims[2] = {column ? count : 1, column ? 1 : count};
    mxArray* a = make(mxDOUBLE_CLASS, dims, 2, false);
    // About one size in eight is any double at all, possibly NaN, negative or infinite; the rest
    // come from the table.
    for (double& h : a->real)
        h = (take_byte(b) % 8) == 0 ? take_double(b) : pick(b, sizes);
    return a;
}

mxArray* take_scalar(fuzz_bytes& b)
{
    // Now and then a matrix, of which the first element is read.
    const mwSize dims[2] = {1, (take_byte(b) % 8) == 0 ? 3u : 1u};
    mxArray* a = make(mxDOUBLE_CLASS, dims, 2, false);
    fill_doubles(b, a);
    return a;
}

// The array must have storage, and T must have the size of its element class, or neighbouring
// elements would be overwritten or only part of the first one set.
template <typename T>
void put_first(mxArray* a, T value)
{
    std::memcpy(a->real.data(), &value, sizeof value);
}

// Stores a small whole number (-3 ... 12) as the first element.
void put_first_small(mxArray* a, int small)
{
    // Unsigned classes keep the low four bits, so a negative value stays small instead of wrapping
    // to a huge one: -3 becomes 13. Logical keeps only the lowest bit. The default serves uint64,
    // since keep_short turns cells and structs away.
    switch (a->class_id) {
    case mxDOUBLE_CLASS: put_first(a, static_cast<double>(small)); break;
    case mxSINGLE_CLASS: put_first(a, static_cast<float>(small)); break;
    case mxLOGICAL_CLASS: put_first(a, static_cast<std::uint8_t>(small & 1)); break;
    case mxINT8_CLASS: put_first(a, static_cast<std::int8_t>(small)); break;
    case mxINT16_CLASS: put_first(a, static_cast<std::int16_t>(small)); break;
    case mxINT32_CLASS: put_first(a, static_cast<std::int32_t>(small)); break;
    case mxINT64_CLASS: put_first(a, static_cast<std::int64_t>(small)); break;
    case mxUINT8_CLASS: put_first(a, static_cast<std::uint8_t>(small & 15)); break;
    case mxCHAR_CLASS:
    case mxUINT16_CLASS: put_first(a, static_cast<std::uint16_t>(small & 15)); break;
    case mxUINT32_CLASS: put_first(a, static_cast<std::uint32_t>(small & 15)); break;
    default: put_first(a, static_cast<std::uint64_t>(small & 15)); break;
    }
}

// An iteration cap whose first element would give a long solve gets a small
// one instead; every other value, including those that end the solve at
// once, is kept.
void keep_short(mxArray* a, int small)
{
    if (a->real.empty() || a->class_id == mxCELL_CLASS || a->class_id == mxSTRUCT_CLASS)
        return;
    const double cap = mxGetScalar(a);
    // NaN fails both comparisons and is kept, as are negative values and those from 2147483648 up.
    // The lower bound is 12.999 so that this entry of short_caps survives in a double array, while
    // 13 is replaced.
    if (cap > 12.999 && cap < 2147483648.0)
        put_first_small(a, small);
}

// An iteration cap of any numeric class (or logical) whose first element
// gives a short solve; the rest of the array is arbitrary.
mxArray* take_count(fuzz_bytes& b)
{
    const mxClassID classes[] = {mxDOUBLE_CLASS, mxDOUBLE_CLASS, mxDOUBLE_CLASS,
                                 mxSINGLE_CLASS, mxINT32_CLASS,  mxINT8_CLASS,
                                 mxUINT8_CLASS,  mxLOGICAL_CLASS, mxINT64_CLASS,
                                 mxUINT64_CLASS, mxUINT16_CLASS};
    const mxClassID class_id = pick(b, classes);
    const mwSize dims[2] = {1, (take_byte(b) % 8) == 0 ? 2u : 1u};
    mxArray* a = make(class_id, dims, 2, false);
    fill_raw(b, a->real);
    // The cap is drawn whatever the class, though only double and single use it. Integer and
    // logical arrays keep their raw first element unless keep_short replaces it.
    const double cap = pick(b, short_caps);
    if (class_id == mxDOUBLE_CLASS)
        put_first(a, cap);
    else if (class_id == mxSINGLE_CLASS)
        put_first(a, static_cast<float>(cap));
    keep_short(a, take_byte(b) % 16 - 3);
    return a;
}

// Doubles read by their first n elements: exactly n in some shape, fewer or
// more.
mxArray* take_entries(fuzz_bytes& b, const decode_context& context)
{
    // A negative count must not reach mwSize, which is unsigned and would turn it into an enormous
    // size.
    const mwSize n = static_cast<mwSize>(std::max(context.n_pixels, 0));
    mwSize dims[2] = {1, n};
    // With n = 7 the shapes are 7x1, 1x10, 1x6, 2x4 and, for the two remaining values, 1x7. The
    // 2x4 case rounds an odd n up, so it never holds fewer than n elements.
    switch (take_byte(b) % 6) {
    case 0: dims[0] = n; dims[1] = 1; break;
    case 1: dims[1] = n + 3; break;
    case 2: dims[1] = n > 0 ? n - 1 : 0; break;
    case 3: dims[0] = 2; dims[1] = (n + 1) / 2; break;
    default: break;
    }
    mxArray* a = make(mxDOUBLE_CLASS, dims, 2, false);
    fill_doubles(b, a);
    return a;
}

// Entries that are not pixel indices of an image of n pixels.
double take_bad_index(fuzz_bytes& b, std::int32_t n, bool whole_only)
{
    // The last two are the ends of the valid range when n is at least 1, so a list can mix good
    // entries with bad ones. For n = 64 the third is 65, the first index past the end.
    const double whole[] = {0.0, -1.0, static_cast<double>(n) + 1.0, -2147483648.0,
                            2147483647.0, 1.0, static_cast<double>(n)};
    const double other[] = {nan_value, inf, -inf, 1.5, -0.0, 1e300, DBL_TRUE_MIN,
                            static_cast<double>(n) + 0.5, 2147483648.0, 1.0 - DBL_EPSILON / 2};
    // Lists of int32 ask for whole numbers only, since converting NaN, an infinity or 1e300 to
    // int32 is undefined. In that case no byte is spent on the choice.
    if (whole_only || (take_byte(b) & 1) != 0)
        return pick(b, whole);
    return pick(b, other);
}

mxArray* take_list(fuzz_bytes& b, decode_context& context)
{
    const bool int32 = (take_byte(b) & 1) != 0;
    const std::int32_t n = std::max(context.n_pixels, 0);
    std::vector<double> entries;
    // The list is every pixel, every pixel not in the first list, nothing, one to four doubtful
    // entries, a repeat of the first list's valid entries, or random valid indices. The second and
    // fifth make lists that complement or fully overlap the earlier one.
    switch (take_byte(b) % 8) {
    case 0:
        for (std::int32_t p = 1; p <= n; ++p)
            entries.push_back(p);
        break;
    case 1:
        for (std::int32_t p = 1; p <= n; ++p)
            if (std::find(context.first_list.begin(), context.first_list.end(), p) ==
                context.first_list.end())
                entries.push_back(p);
        break;
    case 2:
        break;  // empty
    case 3: {
        const int count = 1 + take_byte(b) % 4;
        for (int k = 0; k < count; ++k)
            entries.push_back(take_bad_index(b, n, int32));
        break;
    }
    case 4:
        entries.assign(context.first_list.begin(), context.first_list.end());
        break;
    default: {
        // An empty image gives an empty list, which also keeps the modulo by n below from dividing
        // by zero. Up to n + 1 entries can be drawn, so duplicates occur, and at n + 1 they are
        // certain.
        const int count = n > 0 ? take_byte(b) % (n + 2) : 0;
        for (int k = 0; k < count; ++k)
            entries.push_back(1 + take_byte(b) % n);
        break;
    }
    }

    const mwSize count = entries.size();
    // A row, a column, a matrix of two rows, or (when empty) 0x0.
    mwSize dims[2] = {1, count};
    // A shape that does not suit the count falls back to a row: five entries cannot form two rows,
    // and 0x0 is used only for an empty list.
    const std::uint8_t shape = take_byte(b) % 4;
    if (shape == 1) {
        dims[0] = count;
        dims[1] = 1;
    } else if (shape == 2 && count % 2 == 0 && count > 0) {
        dims[0] = 2;
        dims[1] = count / 2;
    } else if (shape == 3 && count == 0) {
        dims[0] = 0;
        dims[1] = 0;
    }
    mxArray* a = make(int32 ? mxINT32_CLASS : mxDOUBLE_CLASS, dims, 2, false);
    for (mwSize k = 0; k < count; ++k) {
        if (int32) {
            const std::int32_t v = static_cast<std::int32_t>(entries[k]);
            // The int32 values are packed four bytes apart inside storage made of doubles, so they
            // are copied in as bytes rather than assigned by word.
            std::memcpy(reinterpret_cast<unsigned char*>(a->real.data()) + k * sizeof v, &v,
                        sizeof v);
        } else {
            a->real[k] = entries[k];
        }
    }
    // Remembers the valid indices of the first list that has any; a list with none leaves the
    // context empty, and the next one is tried. NaN and fractions fail the tests. Duplicates are
    // kept.
    if (context.first_list.empty())
        for (double x : entries)
            if (x >= 1.0 && x <= n && x == std::trunc(x))
                context.first_list.push_back(static_cast<std::int32_t>(x));
    return a;
}

// Noise of a seeded generator on a gentle ramp, then up to three entries
// set to hard values at chosen places. Pages only when `pages` is set.
mxArray* take_noisy(fuzz_bytes& b, bool pages)
{
    mwSize dims[3] = {20 + static_cast<mwSize>(take_byte(b) % 24),
                      20 + static_cast<mwSize>(take_byte(b) % 24),
                      pages ? 1 + static_cast<mwSize>(take_byte(b) % 3) : 1};
    mxArray* a = make(mxDOUBLE_CLASS, dims, dims[2] > 1 ? 3 : 2, false);
    std::uint64_t state = 0x9E3779B97F4A7C15ull * (1 + take_byte(b));
    const double level = 0.01 * (take_byte(b) % 40);
    for (std::size_t k = 0; k < a->real.size(); ++k) {
        state = state * 6364136223846793005ull + 1442695040888963407ull;
        // The top 53 bits scaled by 2^-53 give a value from 0 up to but not including 1. With
        // `level` at most 0.39, the noise stays within 0.195 of the ramp.
        const double uniform = static_cast<double>(state >> 11) * 0x1.0p-53;
        a->real[k] = 0.5 + 0.001 * static_cast<double>(k % dims[0]) + level * (uniform - 0.5);
    }
    // There are between 400 and 5547 elements, so the modulo below never divides by zero and a
    // two-byte position can reach each of them.
    const int hard = take_byte(b) % 4;
    for (int h = 0; h < hard; ++h) {
        const std::size_t at = (static_cast<std::size_t>(take_byte(b)) << 8 | take_byte(b)) %
                               a->real.size();
        a->real[at] = take_double(b);
    }
    return a;
}

}  // namespace

// Past the end the stream reads as zeros and the position stays put, so short inputs still decode
// fully; take_double then gives 0.0, the first of the hard values.
std::uint8_t take_byte(fuzz_bytes& b)
{
    return b.pos < b.size ? b.data[b.pos++] : 0;
}

double take_double(fuzz_bytes& b)
{
    const std::uint8_t kind = take_byte(b);
    // The first byte picks the kind of value. Below 0x80 it indexes the table, below 0xC0 it gives
    // a whole number from -8 to 23 (0x8A gives 10 - 8 = 2), and above that the next eight bytes
    // form any bit pattern, most significant byte first.
    if (kind < 0x80)
        return hard_values[kind % (sizeof hard_values / sizeof hard_values[0])];
    if (kind < 0xC0)
        return static_cast<double>(kind & 0x1F) - 8.0;
    std::uint64_t bits = 0;
    for (int k = 0; k < 8; ++k)
        bits = bits << 8 | take_byte(b);
    double x;
    std::memcpy(&x, &bits, sizeof x);
    return x;
}

namespace {

mxArray* take_any_array(fuzz_bytes& b, input_role role, decode_context& context)
{
    const std::uint8_t kind = take_byte(b);
    // Of 256 values, 176 build what the role asks for, 64 an arbitrary array, 8 a sparse one, and
    // the last 8 an oversize shape where the role allows it.
    if (kind < 0xB0) {
        switch (role) {
        case role_image: return take_image(b, context);
        case role_list: return take_list(b, context);
        case role_scalar: return take_scalar(b);
        case role_count: return take_count(b);
        case role_entries: return take_entries(b, context);
        case role_volume: return take_volume(b, context);
        case role_spacing: return take_spacing(b);
        case role_noisy: return take_noisy(b, false);
        case role_noisy_pages: return take_noisy(b, true);
        }
    }
    if (kind < 0xF0)
        return take_hostile(b);
    if (kind < 0xF8) {
        const mwSize m = pick(b, dim_table);
        return mex_host_sparse(m, pick(b, dim_table));
    }
    // A shape no solver could count, without storage: only where the
    // gateway must refuse it by its size before reading any element.
    if (role == role_image || role == role_list) {
        // In 32 bits some of these counts would look harmless: 3 x 1431655766 is 4294967298, which
        // truncates to 2. 46341 x 46341 is 2147488281, only just above the int32 limit.
        const auto& d = pick(b, oversize);
        return mex_host_unbacked(d[0], d[1]);
    }
    if (role == role_volume) {
        // The last two products are 2^33 and 2^32, both of which truncate to 0 in 32 bits, so a
        // wrapped count would pass for an empty volume.
        const mwSize d[][3] = {{1, 1, 2147483648u}, {2048, 1024, 1024}, {65536, 65536, 2},
                               {1, 2147483648u, 2}};
        return mex_host_unbacked_nd(pick(b, d), 3);
    }
    return take_hostile(b);
}

}  // namespace

mxArray* take_array(fuzz_bytes& b, input_role role, decode_context& context)
{
    mxArray* a = take_any_array(b, role, context);
    // Arbitrary arrays can also land in this role, so the cap is bounded once more here. A uint8
    // cap that take_count stored as 13 (from -3) becomes 12. Sparse arrays have no storage and
    // pass through unchanged.
    if (role == role_count)
        keep_short(a, 12);
    return a;
}

// Copies the shape and all storage, so the snapshot stays valid after the array is changed or
// destroyed. The serial is left out: only the content matters.
array_snapshot snapshot_array(const mxArray* a)
{
    return {a->class_id, a->complex, a->sparse, a->backed, a->dims, a->real, a->imag};
}

bool same_as_snapshot(const mxArray* a, const array_snapshot& s)
{
    // Storage goes through same_bits because == on doubles would call an untouched NaN changed and
    // miss a 0.0 turned into -0.0.
    return a->class_id == s.class_id && a->complex == s.complex && a->sparse == s.sparse &&
           a->backed == s.backed && a->dims == s.dims && same_bits(a->real, s.real) &&
           same_bits(a->imag, s.imag);
}
