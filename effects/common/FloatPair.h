#pragma once
// A left and a right value handled together: every operation works lane by
// lane with the same rounding as the scalar code, so the stereo chains can
// share one register without changing a single bit of the result. GCC and
// Clang map FloatPair onto one SSE register, DoublePair too.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

namespace zelta {

// 32-bit x86 would put 8-byte integer vectors (the masks below) into MMX
// registers, which share the x87 stack its calling convention returns floats
// on; there the plain struct computes the same lanes one by one.
#if defined(__GNUC__) && !defined(__i386__) && !defined(ZELTA_PORTABLE_FLOAT_PAIR)
using FloatPair = float __attribute__((vector_size(8)));
using DoublePair = double __attribute__((vector_size(16)));
using LanePair = int32_t __attribute__((vector_size(8)));

inline DoublePair widen(FloatPair p) noexcept { return __builtin_convertvector(p, DoublePair); }
inline FloatPair narrow(DoublePair p) noexcept { return __builtin_convertvector(p, FloatPair); }
// a < b ? x : y, lane by lane.
inline FloatPair selectLess(FloatPair a, FloatPair b, FloatPair x, FloatPair y) noexcept { return a < b ? x : y; }
inline FloatPair absolute(FloatPair p) noexcept {
    return reinterpret_cast<FloatPair>(reinterpret_cast<LanePair>(p) & 0x7fffffff);
}
// Both lanes below `limit` (false for a NaN lane); one compare and one test.
inline bool bothLess(FloatPair p, float limit) noexcept {
    const LanePair below = p < FloatPair{limit, limit};
    uint64_t bits;
    std::memcpy(&bits, &below, sizeof bits);
    return bits == ~uint64_t{0};
}
#else
struct FloatPair {
    float lane[2] = {};
    float& operator[](int i) { return lane[i]; }
    float operator[](int i) const { return lane[i]; }
    friend FloatPair operator+(FloatPair a, FloatPair b) { return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]}}; }
    friend FloatPair operator-(FloatPair a, FloatPair b) { return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]}}; }
    friend FloatPair operator*(FloatPair a, FloatPair b) { return {{a.lane[0] * b.lane[0], a.lane[1] * b.lane[1]}}; }
    friend FloatPair operator/(FloatPair a, FloatPair b) { return {{a.lane[0] / b.lane[0], a.lane[1] / b.lane[1]}}; }
    friend FloatPair operator+(FloatPair a, float b) { return a + FloatPair{{b, b}}; }
    friend FloatPair operator+(float a, FloatPair b) { return FloatPair{{a, a}} + b; }
    friend FloatPair operator-(FloatPair a, float b) { return a - FloatPair{{b, b}}; }
    friend FloatPair operator-(float a, FloatPair b) { return FloatPair{{a, a}} - b; }
    friend FloatPair operator*(FloatPair a, float b) { return a * FloatPair{{b, b}}; }
    friend FloatPair operator*(float a, FloatPair b) { return FloatPair{{a, a}} * b; }
};
struct DoublePair {
    double lane[2] = {};
    friend DoublePair operator+(DoublePair a, DoublePair b) { return {{a.lane[0] + b.lane[0], a.lane[1] + b.lane[1]}}; }
    friend DoublePair operator-(DoublePair a, DoublePair b) { return {{a.lane[0] - b.lane[0], a.lane[1] - b.lane[1]}}; }
    friend DoublePair operator*(DoublePair a, double b) { return {{a.lane[0] * b, a.lane[1] * b}}; }
};

inline DoublePair widen(FloatPair p) noexcept { return {{p.lane[0], p.lane[1]}}; }
inline FloatPair narrow(DoublePair p) noexcept {
    return {{static_cast<float>(p.lane[0]), static_cast<float>(p.lane[1])}};
}
inline FloatPair selectLess(FloatPair a, FloatPair b, FloatPair x, FloatPair y) noexcept {
    return {{a.lane[0] < b.lane[0] ? x.lane[0] : y.lane[0], a.lane[1] < b.lane[1] ? x.lane[1] : y.lane[1]}};
}
inline FloatPair absolute(FloatPair p) noexcept { return {{std::fabs(p.lane[0]), std::fabs(p.lane[1])}}; }
inline bool bothLess(FloatPair p, float limit) noexcept { return p.lane[0] < limit && p.lane[1] < limit; }
#endif

// Equal bit for bit in both lanes.
inline bool sameBits(FloatPair a, FloatPair b) noexcept {
    static_assert(sizeof(FloatPair) == 8);
    uint64_t x;
    uint64_t y;
    std::memcpy(&x, &a, sizeof x);
    std::memcpy(&y, &b, sizeof y);
    return x == y;
}

inline FloatPair makePair(float left, float right) noexcept {
    FloatPair p{};
    p[0] = left;
    p[1] = right;
    return p;
}

// A lane that is NaN or infinite becomes 0, as finiteOrZero does for one
// sample (|x| <= the largest float is |x| < infinity).
inline FloatPair finiteOrZero(FloatPair x) noexcept {
    const float infinity = std::numeric_limits<float>::infinity();
    return selectLess(absolute(x), makePair(infinity, infinity), x, makePair(0.0f, 0.0f));
}

}  // namespace zelta
