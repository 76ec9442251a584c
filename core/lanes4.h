// lanes4: four doubles worked on as one value, for the fast kernels.
//
// Every operation does, lane by lane, the one IEEE operation of the scalar
// code it stands for (add, subtract, multiply, divide and square root are
// exactly rounded in every instruction set; no fused multiply-add), so a
// vector line gives the bits of the scalar line it replaces. What crosses
// lanes (the in-order sums, the transpose, the row shift) only moves values.
//
// The type and its operations are declared once per kernel set, in that
// set's region (core/kernel_target.h): each inclusion with PIXTV_KERNEL_SET
// defined declares them in namespace lanes4_<set>. How a lanes4 is held
// depends on the set:
//   avx2      one 32-byte vector of the GCC/Clang vector extensions, which
//             the compiler emits as AVX2 (PIXTV_KERNEL_SET_AVX2 marks it)
//   portable  two 16-byte vectors of the same extensions: two SSE2
//             registers on x86-64, two NEON registers on aarch64 (a 32-byte
//             vector there would be split by the compiler, less well)
//             and, on a compiler without vector extensions, four doubles
//             and plain loops
// Every operation is always inlined into its kernel, and a lanes4 never
// crosses a call that is not inlined: outside AVX code a 32-byte vector's
// calling convention differs from that of AVX code.
//
// The square root has a line per instruction set.

// ---- once per file: the includes and the vectors underneath -----------------
#if !defined(PIXTV_LANES4_TYPE)
#define PIXTV_LANES4_TYPE 1

#include <cmath>

#include "core/kernel_target.h"

// PIXTV_LANES4_PLAIN asks for the struct on any compiler (to check that
// form where vector extensions exist).
#if (defined(__GNUC__) || defined(__clang__)) && !defined(PIXTV_LANES4_PLAIN)
#define PIXTV_LANES4_VECTOR 1
#define PIXTV_LANES4_INLINE inline __attribute__((always_inline))
#elif defined(__GNUC__) || defined(__clang__)
#define PIXTV_LANES4_INLINE inline __attribute__((always_inline))
#elif defined(_MSC_VER)
#define PIXTV_LANES4_INLINE __forceinline
#else
#define PIXTV_LANES4_INLINE inline
#endif

#if defined(PIXTV_LANES4_VECTOR) && (defined(__x86_64__) || defined(__i386__))
#include <immintrin.h>
#elif defined(PIXTV_LANES4_VECTOR) && defined(__aarch64__)
#include <arm_neon.h>
#endif

#if defined(PIXTV_LANES4_VECTOR) && defined(__clang__)
#pragma clang diagnostic ignored "-Wpsabi"
#elif defined(PIXTV_LANES4_VECTOR) && defined(__GNUC__)
// The operations are always inlined, so the calling convention a lanes4
// would have out of line never applies; the compilers warn about it at each
// portable kernel that uses one all the same. For the rest of the file that
// includes this header, which compiles kernel sources.
#pragma GCC diagnostic ignored "-Wpsabi"
#endif

#if defined(PIXTV_LANES4_VECTOR)
typedef double lanes4_vector4 __attribute__((vector_size(32)));
typedef long long lanes4_bits4 __attribute__((vector_size(32)));
typedef double lanes4_vector2 __attribute__((vector_size(16)));
typedef long long lanes4_bits2 __attribute__((vector_size(16)));
// The same vectors at any double's address, for loads and stores. (A
// memcpy would do as well, but GCC turns it into integer moves, which
// cost a cycle of latency on their way into the floating-point units.)
typedef double lanes4_unaligned4 __attribute__((vector_size(32), aligned(8), may_alias));
typedef double lanes4_unaligned2 __attribute__((vector_size(16), aligned(8), may_alias));

// Lanes of a and b picked by number (0 .. lanes-1 from a, then those of b).
// Clang and GCC from 12 on have __builtin_shufflevector; older GCC (still
// common on Linux, and among the compilers MATLAB supports) has only
// __builtin_shuffle, which takes the numbers as a vector.
#if defined(__clang__) || __GNUC__ >= 12
#define PIXTV_SHUFFLE4(a, b, i, j, k, l) __builtin_shufflevector(a, b, i, j, k, l)
#define PIXTV_SHUFFLE2(a, b, i, j) __builtin_shufflevector(a, b, i, j)
#else
#define PIXTV_SHUFFLE4(a, b, i, j, k, l) __builtin_shuffle(a, b, lanes4_bits4{i, j, k, l})
#define PIXTV_SHUFFLE2(a, b, i, j) __builtin_shuffle(a, b, lanes4_bits2{i, j})
#endif
#endif

#endif  // PIXTV_LANES4_TYPE

// ---- the operations, once per kernel set -----------------------------------
#if defined(PIXTV_KERNEL_SET)
namespace PIXTV_LANES4_NS {

#if defined(PIXTV_KERNEL_SET_AVX2)

typedef lanes4_vector4 lanes4;
// The result of a lane-wise comparison: all bits set where it holds.
typedef lanes4_bits4 mask4;

PIXTV_LANES4_INLINE lanes4 splat4(double x) { return lanes4{x, x, x, x}; }
// (a, b, c, d), lane 0 first.
PIXTV_LANES4_INLINE lanes4 set4(double a, double b, double c, double d)
{
    return lanes4{a, b, c, d};
}
PIXTV_LANES4_INLINE double lane(const lanes4& v, int i) { return v[i]; }

// Unaligned; any double* will do.
PIXTV_LANES4_INLINE lanes4 load4(const double* p)
{
    return *reinterpret_cast<const lanes4_unaligned4*>(p);
}

PIXTV_LANES4_INLINE void store4(double* p, lanes4 v)
{
    *reinterpret_cast<lanes4_unaligned4*>(p) = v;
}

// a < b, ordered: false where either is NaN, as the scalar comparison.
PIXTV_LANES4_INLINE mask4 less4(lanes4 a, lanes4 b) { return (mask4)(a < b); }

// m ? a : b, lane by lane.
PIXTV_LANES4_INLINE lanes4 select4(mask4 m, lanes4 a, lanes4 b) { return m ? a : b; }

// (prev[3], cur[0], cur[1], cur[2]): each lane takes the value one lane
// before it, the first lane the last of prev.
PIXTV_LANES4_INLINE lanes4 shift_in4(lanes4 prev, lanes4 cur)
{
    return PIXTV_SHUFFLE4(prev, cur, 3, 4, 5, 6);
}

struct lanes4x4 {
    lanes4 e0, e1, e2, e3;
};

// Rows a, b, c, d as columns: e0 = (a[0], b[0], c[0], d[0]), and so on.
PIXTV_LANES4_INLINE lanes4x4 transpose4(lanes4 a, lanes4 b, lanes4 c, lanes4 d)
{
    const lanes4 lo_ab = PIXTV_SHUFFLE4(a, b, 0, 4, 2, 6);  // a0 b0 a2 b2
    const lanes4 hi_ab = PIXTV_SHUFFLE4(a, b, 1, 5, 3, 7);  // a1 b1 a3 b3
    const lanes4 lo_cd = PIXTV_SHUFFLE4(c, d, 0, 4, 2, 6);  // c0 d0 c2 d2
    const lanes4 hi_cd = PIXTV_SHUFFLE4(c, d, 1, 5, 3, 7);  // c1 d1 c3 d3
    return lanes4x4{PIXTV_SHUFFLE4(lo_ab, lo_cd, 0, 1, 4, 5),
                    PIXTV_SHUFFLE4(hi_ab, hi_cd, 0, 1, 4, 5),
                    PIXTV_SHUFFLE4(lo_ab, lo_cd, 2, 3, 6, 7),
                    PIXTV_SHUFFLE4(hi_ab, hi_cd, 2, 3, 6, 7)};
}

PIXTV_LANES4_INLINE lanes4 sqrt4(lanes4 v) { return _mm256_sqrt_pd(v); }

#elif defined(PIXTV_LANES4_VECTOR)

// Lanes 0, 1 in lo, lanes 2, 3 in hi.
struct lanes4 {
    lanes4_vector2 lo, hi;
};
struct mask4 {
    lanes4_bits2 lo, hi;
};

#define PIXTV_LANES4_OP(op)                                         \
    PIXTV_LANES4_INLINE lanes4 operator op(lanes4 a, lanes4 b)      \
    {                                                               \
        return lanes4{a.lo op b.lo, a.hi op b.hi};                  \
    }
PIXTV_LANES4_OP(+)
PIXTV_LANES4_OP(-)
PIXTV_LANES4_OP(*)
PIXTV_LANES4_OP(/)
#undef PIXTV_LANES4_OP

PIXTV_LANES4_INLINE lanes4 operator-(lanes4 a) { return lanes4{-a.lo, -a.hi}; }

PIXTV_LANES4_INLINE lanes4 splat4(double x) { return lanes4{{x, x}, {x, x}}; }
PIXTV_LANES4_INLINE lanes4 set4(double a, double b, double c, double d)
{
    return lanes4{{a, b}, {c, d}};
}
PIXTV_LANES4_INLINE double lane(const lanes4& v, int i) { return i < 2 ? v.lo[i] : v.hi[i - 2]; }

PIXTV_LANES4_INLINE lanes4 load4(const double* p)
{
    return lanes4{*reinterpret_cast<const lanes4_unaligned2*>(p),
                  *reinterpret_cast<const lanes4_unaligned2*>(p + 2)};
}

PIXTV_LANES4_INLINE void store4(double* p, lanes4 v)
{
    *reinterpret_cast<lanes4_unaligned2*>(p) = v.lo;
    *reinterpret_cast<lanes4_unaligned2*>(p + 2) = v.hi;
}

PIXTV_LANES4_INLINE mask4 less4(lanes4 a, lanes4 b)
{
    return mask4{(lanes4_bits2)(a.lo < b.lo), (lanes4_bits2)(a.hi < b.hi)};
}

PIXTV_LANES4_INLINE lanes4 select4(mask4 m, lanes4 a, lanes4 b)
{
    return lanes4{m.lo ? a.lo : b.lo, m.hi ? a.hi : b.hi};
}

PIXTV_LANES4_INLINE lanes4 shift_in4(lanes4 prev, lanes4 cur)
{
    return lanes4{PIXTV_SHUFFLE2(prev.hi, cur.lo, 1, 2),
                  PIXTV_SHUFFLE2(cur.lo, cur.hi, 1, 2)};
}

struct lanes4x4 {
    lanes4 e0, e1, e2, e3;
};

PIXTV_LANES4_INLINE lanes4x4 transpose4(lanes4 a, lanes4 b, lanes4 c, lanes4 d)
{
    return lanes4x4{{PIXTV_SHUFFLE2(a.lo, b.lo, 0, 2),
                     PIXTV_SHUFFLE2(c.lo, d.lo, 0, 2)},
                    {PIXTV_SHUFFLE2(a.lo, b.lo, 1, 3),
                     PIXTV_SHUFFLE2(c.lo, d.lo, 1, 3)},
                    {PIXTV_SHUFFLE2(a.hi, b.hi, 0, 2),
                     PIXTV_SHUFFLE2(c.hi, d.hi, 0, 2)},
                    {PIXTV_SHUFFLE2(a.hi, b.hi, 1, 3),
                     PIXTV_SHUFFLE2(c.hi, d.hi, 1, 3)}};
}

PIXTV_LANES4_INLINE lanes4_vector2 sqrt2(lanes4_vector2 v)
{
#if defined(__SSE2__)
    return _mm_sqrt_pd(v);
#elif defined(__aarch64__)
    return vsqrtq_f64(v);
#else
    return lanes4_vector2{std::sqrt(v[0]), std::sqrt(v[1])};
#endif
}

PIXTV_LANES4_INLINE lanes4 sqrt4(lanes4 v) { return lanes4{sqrt2(v.lo), sqrt2(v.hi)}; }

#else  // no vector extensions: four doubles and plain loops

struct lanes4 {
    double v[4];
};
struct mask4 {
    bool m[4];
};

#define PIXTV_LANES4_OP(op)                                                       \
    PIXTV_LANES4_INLINE lanes4 operator op(lanes4 a, lanes4 b)                    \
    {                                                                             \
        return lanes4{{a.v[0] op b.v[0], a.v[1] op b.v[1], a.v[2] op b.v[2],      \
                       a.v[3] op b.v[3]}};                                        \
    }
PIXTV_LANES4_OP(+)
PIXTV_LANES4_OP(-)
PIXTV_LANES4_OP(*)
PIXTV_LANES4_OP(/)
#undef PIXTV_LANES4_OP

PIXTV_LANES4_INLINE lanes4 operator-(lanes4 a)
{
    return lanes4{{-a.v[0], -a.v[1], -a.v[2], -a.v[3]}};
}

PIXTV_LANES4_INLINE lanes4 splat4(double x) { return lanes4{{x, x, x, x}}; }
PIXTV_LANES4_INLINE lanes4 set4(double a, double b, double c, double d)
{
    return lanes4{{a, b, c, d}};
}
PIXTV_LANES4_INLINE double lane(const lanes4& v, int i) { return v.v[i]; }

PIXTV_LANES4_INLINE lanes4 load4(const double* p) { return lanes4{{p[0], p[1], p[2], p[3]}}; }

PIXTV_LANES4_INLINE void store4(double* p, lanes4 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = v.v[i];
}

PIXTV_LANES4_INLINE mask4 less4(lanes4 a, lanes4 b)
{
    return mask4{{a.v[0] < b.v[0], a.v[1] < b.v[1], a.v[2] < b.v[2], a.v[3] < b.v[3]}};
}

PIXTV_LANES4_INLINE lanes4 select4(mask4 m, lanes4 a, lanes4 b)
{
    lanes4 r;
    for (int i = 0; i < 4; ++i)
        r.v[i] = m.m[i] ? a.v[i] : b.v[i];
    return r;
}

PIXTV_LANES4_INLINE lanes4 shift_in4(lanes4 prev, lanes4 cur)
{
    return lanes4{{prev.v[3], cur.v[0], cur.v[1], cur.v[2]}};
}

struct lanes4x4 {
    lanes4 e0, e1, e2, e3;
};

PIXTV_LANES4_INLINE lanes4x4 transpose4(lanes4 a, lanes4 b, lanes4 c, lanes4 d)
{
    return lanes4x4{{{a.v[0], b.v[0], c.v[0], d.v[0]}},
                    {{a.v[1], b.v[1], c.v[1], d.v[1]}},
                    {{a.v[2], b.v[2], c.v[2], d.v[2]}},
                    {{a.v[3], b.v[3], c.v[3], d.v[3]}}};
}

PIXTV_LANES4_INLINE lanes4 sqrt4(lanes4 v)
{
    return lanes4{{std::sqrt(v.v[0]), std::sqrt(v.v[1]), std::sqrt(v.v[2]), std::sqrt(v.v[3])}};
}

#endif

PIXTV_LANES4_INLINE lanes4 zero4() { return splat4(0.0); }

// Asks for the cache line of p ahead of its use.
PIXTV_LANES4_INLINE void prefetch4(const double* p)
{
#if defined(PIXTV_LANES4_VECTOR)
    __builtin_prefetch(p);
#else
    (void)p;
#endif
}

// The scalar (a < b) ? a : b and (b < a) ? a : b, lane by lane: a NaN in
// a lane gives b, and of -0.0 and +0.0 the second.
PIXTV_LANES4_INLINE lanes4 min4(lanes4 a, lanes4 b) { return select4(less4(a, b), a, b); }
PIXTV_LANES4_INLINE lanes4 max4(lanes4 a, lanes4 b) { return select4(less4(b, a), a, b); }

// s + v[0] + v[1] + v[2] + v[3], one lane at a time, left to right.
PIXTV_LANES4_INLINE double add_lanes_in_order(double s, lanes4 v)
{
    s = s + lane(v, 0);
    s = s + lane(v, 1);
    s = s + lane(v, 2);
    s = s + lane(v, 3);
    return s;
}

// Four running sums as the lanes of sums, each advanced by its lane of
// e.e0, e.e1, e.e2 and e.e3 in turn: with e = transpose4(a, b, c, d), sum
// 0 takes a[0 .. 3] in index order, sum 1 b[0 .. 3], and so on.
PIXTV_LANES4_INLINE lanes4 add_in_order(lanes4 sums, const lanes4x4& e)
{
    sums = sums + e.e0;
    sums = sums + e.e1;
    sums = sums + e.e2;
    return sums + e.e3;
}

} // namespace PIXTV_LANES4_NS
#endif  // PIXTV_KERNEL_SET
