// Arrays of the embedded host: any class, shape and complexity, with
// zero-filled column-major storage, and a register of the live ones so that
// tests can see leaks and calls can reclaim what a module left behind.
#include <cstring>
#include <new>
#include <unordered_set>

#include "tests/embedded_host/host_state.h"
#include "tests/embedded_host/mex_host.h"

namespace {

// Every array host_new_array finishes is entered here, and host_free_array takes it out. Lookups
// compare addresses only and never read the array, so a pointer that was already freed can still
// be asked about.
std::unordered_set<const mxArray*> live;
// Grows by one for each array made and never goes back, so every array whose serial is at or above
// a value read earlier was made after that reading.
std::uint64_t next_serial = 1;
int bad_destroys = 0;

// A class outside the list has size 0, so host_new_array gives it no storage words even when it is
// asked for a backed array, and the data getters then return nullptr.
std::size_t element_bytes(mxClassID class_id)
{
    switch (class_id) {
    case mxLOGICAL_CLASS:
    case mxINT8_CLASS:
    case mxUINT8_CLASS:
        return 1;
    case mxCHAR_CLASS:
    case mxINT16_CLASS:
    case mxUINT16_CLASS:
        return 2;
    case mxSINGLE_CLASS:
    case mxINT32_CLASS:
    case mxUINT32_CLASS:
        return 4;
    case mxDOUBLE_CLASS:
    case mxINT64_CLASS:
    case mxUINT64_CLASS:
        return 8;
    case mxCELL_CLASS:
    case mxSTRUCT_CLASS:
        return sizeof(void*);  // element handles, all empty
    default:
        return 0;
    }
}

std::size_t count_elements(const std::vector<mwSize>& dims)
{
    std::size_t count = 1;
    for (mwSize d : dims)
        count *= d;
    return count;
}

// The range test rests on the order of the enumerators: the numeric classes must be numbered
// together from mxDOUBLE_CLASS to mxUINT64_CLASS, with logical, char, cell and struct outside.
bool is_numeric_class(mxClassID class_id)
{
    return class_id >= mxDOUBLE_CLASS && class_id <= mxUINT64_CLASS;
}

// Elements of every class live in a vector of doubles, so the bytes are copied out rather than
// read through a cast pointer, which would break the aliasing rules. The storage must not be
// empty. A 64-bit integer above 2^53 is rounded: 9007199254740993 comes back as 9007199254740992.
template <typename T>
double first_as_double(const std::vector<double>& storage)
{
    T value;
    std::memcpy(&value, storage.data(), sizeof value);
    return static_cast<double>(value);
}

[[noreturn]] void raise(const char* id, const char* message)
{
    throw host_error{id, message};
}

// An array made without storage stands for one whose data a host makes
// only when asked, as Octave does for a range such as 1:3e9: asking for it
// fails as making it would, so a module must refuse such an input by its
// class and shape before it asks for any input's data.
void check_backed(const mxArray* a)
{
    // An empty shape passes, since there is no data to make: an unbacked 0x5 array yields nullptr
    // from the getters, while a 1x5 one raises. Non-empty sparse arrays raise too, as they are
    // made with `backed` false.
    if (!a->backed && count_elements(a->dims) > 0)
        raise("host:outOfMemory",
              "Out of memory: the host could not make the data of an array.");
}

}  // namespace

// All makers end here. The shape is brought to its normal form first, then storage is sized from
// it, and the array is registered last. The caller owns the result until it goes to mxDestroyArray
// or host_free_array.
mxArray* host_new_array(mxClassID class_id, const mwSize* dims, int ndims,
                        mxComplexity complexity, bool sparse, bool backed)
{
    mxArray* a = nullptr;
    try {
        a = new mxArray;
        a->class_id = class_id;
        a->complex = complexity == mxCOMPLEX;
        a->sparse = sparse;
        a->dims.assign(dims, dims + ndims);
        // Missing dimensions count as 1, so {5} becomes 5x1 and an empty list 1x1. mxGetM can
        // therefore read dims[0] without a check.
        while (a->dims.size() < 2)
            a->dims.push_back(1);
        // Trailing singleton dimensions beyond the second are dropped, as
        // every host does.
        while (a->dims.size() > 2 && a->dims.back() == 1)
            a->dims.pop_back();
        a->backed = backed;
        if (backed) {
            // Bytes are rounded up to whole doubles, which also aligns the storage for every
            // class: three int32 elements need 12 bytes, (12 + 7) / 8 = 2 words. An empty array
            // gets no words, so `real` stays empty.
            const std::size_t bytes = count_elements(a->dims) * element_bytes(class_id);
            const std::size_t words = (bytes + sizeof(double) - 1) / sizeof(double);
            a->real.assign(words, 0.0);
            if (a->complex)
                a->imag.assign(words, 0.0);
        }
    } catch (const std::bad_alloc&) {
        // If `new` itself failed, `a` is still null and the delete does nothing; otherwise it
        // frees the half-built array, which was not registered yet.
        delete a;
        raise("host:outOfMemory", "Out of memory: the host could not create an array.");
    }
    // A creation that ran out of memory for its storage never gets this far, so it uses up no
    // serial and leaves no entry in the register.
    a->serial = next_serial++;
    live.insert(a);
    return a;
}

std::uint64_t host_next_serial()
{
    return next_serial;
}

// Returns a copy of the register, so a caller can free arrays while walking the list. The order is
// that of the hash set, not that of creation; sort by serial where it matters.
std::vector<mxArray*> host_live_list()
{
    std::vector<mxArray*> list;
    for (const mxArray* a : live)
        list.push_back(const_cast<mxArray*>(a));
    return list;
}

bool host_is_live(const mxArray* a)
{
    return live.count(a) != 0;
}

// Does not check that the array is live: the caller must know that, because the delete runs even
// when the erase found nothing. mxDestroyArray does the check first.
void host_free_array(mxArray* a)
{
    live.erase(a);
    delete a;
}

int mex_host_live_arrays()
{
    return static_cast<int>(live.size());
}

int mex_host_bad_destroys()
{
    return bad_destroys;
}

// ---- the MEX array operations ----

extern "C" {

std::size_t mxGetM(const mxArray* a)
{
    return a->dims[0];
}

// Folds all dimensions after the first into one, so that M times N is the element count: a 2x3x4
// array has M = 2 and N = 12.
std::size_t mxGetN(const mxArray* a)
{
    std::size_t n = 1;
    for (std::size_t k = 1; k < a->dims.size(); ++k)
        n *= a->dims[k];
    return n;
}

std::size_t mxGetNumberOfElements(const mxArray* a)
{
    return count_elements(a->dims);
}

mwSize mxGetNumberOfDimensions(const mxArray* a)
{
    return a->dims.size();
}

// Points into the array's own shape, so it is valid only while the array lives; its length is
// mxGetNumberOfDimensions.
const mwSize* mxGetDimensions(const mxArray* a)
{
    return a->dims.data();
}

mxClassID mxGetClassID(const mxArray* a)
{
    return a->class_id;
}

const char* mxGetClassName(const mxArray* a)
{
    switch (a->class_id) {
    case mxCELL_CLASS: return "cell";
    case mxSTRUCT_CLASS: return "struct";
    case mxLOGICAL_CLASS: return "logical";
    case mxCHAR_CLASS: return "char";
    case mxDOUBLE_CLASS: return "double";
    case mxSINGLE_CLASS: return "single";
    case mxINT8_CLASS: return "int8";
    case mxUINT8_CLASS: return "uint8";
    case mxINT16_CLASS: return "int16";
    case mxUINT16_CLASS: return "uint16";
    case mxINT32_CLASS: return "int32";
    case mxUINT32_CLASS: return "uint32";
    case mxINT64_CLASS: return "int64";
    case mxUINT64_CLASS: return "uint64";
    case mxFUNCTION_CLASS: return "function_handle";
    default: return "unknown";
    }
}

bool mxIsDouble(const mxArray* a) { return a->class_id == mxDOUBLE_CLASS; }
bool mxIsInt32(const mxArray* a) { return a->class_id == mxINT32_CLASS; }
bool mxIsLogical(const mxArray* a) { return a->class_id == mxLOGICAL_CLASS; }
bool mxIsNumeric(const mxArray* a) { return is_numeric_class(a->class_id); }
bool mxIsComplex(const mxArray* a) { return a->complex; }
bool mxIsSparse(const mxArray* a) { return a->sparse; }
bool mxIsEmpty(const mxArray* a) { return mxGetNumberOfElements(a) == 0; }

// Stricter than some hosts: only a double array has a real part to give, so
// a gateway that forgets its class check gets nullptr instead of bytes of
// another type.
double* mxGetPr(const mxArray* a)
{
    check_backed(a);
    if (a->class_id != mxDOUBLE_CLASS || a->real.empty())
        return nullptr;
    return const_cast<double*>(a->real.data());
}

void* mxGetData(const mxArray* a)
{
    check_backed(a);
    if (a->real.empty())
        return nullptr;
    return const_cast<double*>(a->real.data());
}

// Does not go through check_backed: an array without storage gives 0.0 here, as an empty one does,
// instead of raising. Cells and structs also give 0.0.
double mxGetScalar(const mxArray* a)
{
    if (a->real.empty())
        return 0.0;
    switch (a->class_id) {
    case mxDOUBLE_CLASS: return first_as_double<double>(a->real);
    case mxSINGLE_CLASS: return first_as_double<float>(a->real);
    case mxLOGICAL_CLASS: return first_as_double<unsigned char>(a->real);
    case mxCHAR_CLASS: return first_as_double<std::uint16_t>(a->real);
    case mxINT8_CLASS: return first_as_double<std::int8_t>(a->real);
    case mxUINT8_CLASS: return first_as_double<std::uint8_t>(a->real);
    case mxINT16_CLASS: return first_as_double<std::int16_t>(a->real);
    case mxUINT16_CLASS: return first_as_double<std::uint16_t>(a->real);
    case mxINT32_CLASS: return first_as_double<std::int32_t>(a->real);
    case mxUINT32_CLASS: return first_as_double<std::uint32_t>(a->real);
    case mxINT64_CLASS: return first_as_double<std::int64_t>(a->real);
    case mxUINT64_CLASS: return first_as_double<std::uint64_t>(a->real);
    default: return 0.0;
    }
}

mxArray* mxCreateDoubleMatrix(mwSize m, mwSize n, mxComplexity complexity)
{
    return mex_host_array(mxDOUBLE_CLASS, m, n, complexity);
}

mxArray* mxCreateNumericMatrix(mwSize m, mwSize n, mxClassID class_id,
                               mxComplexity complexity)
{
    if (!is_numeric_class(class_id))
        raise("host:badClass", "mxCreateNumericMatrix: the class is not numeric.");
    return mex_host_array(class_id, m, n, complexity);
}

// The embedded host fills these too: a module that reads an element before
// writing it then reads zero, and the valgrind runs see no undefined value.
mxArray* mxCreateUninitNumericMatrix(mwSize m, mwSize n, mxClassID class_id,
                                     mxComplexity complexity)
{
    return mxCreateNumericMatrix(m, n, class_id, complexity);
}

mxArray* mxCreateUninitNumericArray(mwSize ndims, const mwSize* dims, mxClassID class_id,
                                    mxComplexity complexity)
{
    if (!is_numeric_class(class_id))
        raise("host:badClass", "mxCreateUninitNumericArray: the class is not numeric.");
    return host_new_array(class_id, dims, static_cast<int>(ndims), complexity, false, true);
}

// Null is ignored and not counted. mex_host_destroy comes through here as well, so the count of
// bad destructions covers tests and modules alike.
void mxDestroyArray(mxArray* a)
{
    if (a == nullptr)
        return;
    if (!host_is_live(a)) {
        // A second destruction or a stray pointer: counted, never freed.
        ++bad_destroys;
        return;
    }
    host_free_array(a);
}

}  // extern "C"

// ---- makers for tests ----

mxArray* mex_host_array(mxClassID class_id, mwSize m, mwSize n, mxComplexity complexity)
{
    const mwSize dims[2] = {m, n};
    return host_new_array(class_id, dims, 2, complexity, false, true);
}

mxArray* mex_host_array_nd(mxClassID class_id, const mwSize* dims, int ndims)
{
    return host_new_array(class_id, dims, ndims, mxREAL, false, true);
}

mxArray* mex_host_double(mwSize m, mwSize n, const double* values)
{
    mxArray* a = mex_host_array(mxDOUBLE_CLASS, m, n, mxREAL);
    // With no elements `real` has no words and its data pointer may be null, which memcpy must not
    // be given even for zero bytes.
    if (values != nullptr && m * n > 0)
        std::memcpy(a->real.data(), values, m * n * sizeof(double));
    return a;
}

mxArray* mex_host_double_nd(const mwSize* dims, int ndims, const double* values)
{
    mxArray* a = mex_host_array_nd(mxDOUBLE_CLASS, dims, ndims);
    const std::size_t count = count_elements(a->dims);
    if (values != nullptr && count > 0)
        std::memcpy(a->real.data(), values, count * sizeof(double));
    return a;
}

mxArray* mex_host_scalar(double value)
{
    return mex_host_double(1, 1, &value);
}

mxArray* mex_host_int32(mwSize m, mwSize n, const std::int32_t* values)
{
    mxArray* a = mex_host_array(mxINT32_CLASS, m, n, mxREAL);
    if (values != nullptr && m * n > 0)
        std::memcpy(a->real.data(), values, m * n * sizeof(std::int32_t));
    return a;
}

mxArray* mex_host_sparse(mwSize m, mwSize n)
{
    const mwSize dims[2] = {m, n};
    return host_new_array(mxDOUBLE_CLASS, dims, 2, mxREAL, true, false);
}

mxArray* mex_host_unbacked(mwSize m, mwSize n)
{
    const mwSize dims[2] = {m, n};
    return host_new_array(mxDOUBLE_CLASS, dims, 2, mxREAL, false, false);
}

// No elements are allocated, so a shape such as 65536x65536x2 costs nothing to make; only a
// request for its data fails, in check_backed.
mxArray* mex_host_unbacked_nd(const mwSize* dims, int ndims)
{
    return host_new_array(mxDOUBLE_CLASS, dims, ndims, mxREAL, false, false);
}

bool mex_host_has_storage(const mxArray* a)
{
    return a->backed;
}

// Gives nullptr for a real array, an empty one, and one made without storage. The elements have
// the array's own class, so the caller must cast accordingly.
void* mex_host_imag(mxArray* a)
{
    return a->imag.empty() ? nullptr : a->imag.data();
}

void mex_host_destroy(mxArray* a)
{
    mxDestroyArray(a);
}
