#pragma once
// A left and a right value handled together: every operation works lane by
// lane with the same single-precision rounding as the scalar code, so the
// stereo chains can share one register without changing a single bit of the
// result. GCC and Clang map it onto one SSE register.

namespace zelta {

#if defined(__GNUC__) && !defined(ZELTA_PORTABLE_FLOAT_PAIR)
using FloatPair = float __attribute__((vector_size(8)));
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
    friend FloatPair operator-(float a, FloatPair b) { return FloatPair{{a, a}} - b; }
    friend FloatPair operator*(float a, FloatPair b) { return FloatPair{{a, a}} * b; }
};
#endif

inline FloatPair makePair(float left, float right) noexcept {
    FloatPair p{};
    p[0] = left;
    p[1] = right;
    return p;
}

}  // namespace zelta
