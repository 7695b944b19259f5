/*
 * Computes the determinant and the inverse of a 4x4 matrix by cofactor expansion over shared 2x2
 * minors. Both entry points build the minors first, then the cofactors of vector 0, whose dot
 * product with that vector is the determinant. The inverse uses the same cofactors again as the
 * first lane of each output vector and scales the whole adjugate by the reciprocal of the
 * determinant.
 */
#include "ui/docking/mat4.hpp"

namespace velmar::docking {
namespace {

// The twelve 2x2 minors both operations are built from: six of vectors 0 and 1, six of 2 and 3.
struct Minors {
    float s0, s1, s2, s3, s4, s5;  // vectors 0, 1
    float c0, c1, c2, c3, c4, c5;  // vectors 2, 3
};

// The lane pairs run 01, 02, 03, 12, 13, 23 for s0 to s5 and again for c0 to c5. The braces fill
// the fields by position, so the order of the expressions must match the order of the fields.
Minors minors(const Mat4& m) {
    auto at = [&m](int vector, int lane) { return m[4 * vector + lane]; };
    return Minors{
        at(0, 0) * at(1, 1) - at(1, 0) * at(0, 1), at(0, 0) * at(1, 2) - at(1, 0) * at(0, 2),
        at(0, 0) * at(1, 3) - at(1, 0) * at(0, 3), at(0, 1) * at(1, 2) - at(1, 1) * at(0, 2),
        at(0, 1) * at(1, 3) - at(1, 1) * at(0, 3), at(0, 2) * at(1, 3) - at(1, 2) * at(0, 3),
        at(2, 0) * at(3, 1) - at(3, 0) * at(2, 1), at(2, 0) * at(3, 2) - at(3, 0) * at(2, 2),
        at(2, 0) * at(3, 3) - at(3, 0) * at(2, 3), at(2, 1) * at(3, 2) - at(3, 1) * at(2, 2),
        at(2, 1) * at(3, 3) - at(3, 1) * at(2, 3), at(2, 2) * at(3, 3) - at(3, 2) * at(2, 3),
    };
}

// Cofactors of the first vector's lanes; the determinant is their dot product with that vector.
std::array<float, 4> first_cofactors(const Mat4& m, const Minors& k) {
    // Reads vector 1 and the minors of vectors 2 and 3, but not vector 0 itself.
    return {
        m[5] * k.c5 - m[6] * k.c4 + m[7] * k.c3,
        -m[4] * k.c5 + m[6] * k.c2 - m[7] * k.c1,
        m[4] * k.c4 - m[5] * k.c2 + m[7] * k.c0,
        -m[4] * k.c3 + m[5] * k.c1 - m[6] * k.c0,
    };
}

float dot_first(const Mat4& m, const std::array<float, 4>& cofactors) {
    return m[0] * cofactors[0] + m[1] * cofactors[1] + m[2] * cofactors[2] + m[3] * cofactors[3];
}

}  // namespace

float mat4_determinant(const Mat4& m) {
    const Minors k = minors(m);
    return dot_first(m, first_cofactors(m, k));
}

Mat4 mat4_inverse(const Mat4& m) {
    using Lanes = float __attribute__((vector_size(16)));
    const Minors k = minors(m);
    const std::array<float, 4> first = first_cofactors(m, k);
    // Twice the identity gives s0 = c5 = 4 and first[0] = 2 * 4 = 8, so the determinant is 16 and
    // each diagonal entry of the result is 8 / 16 = 0.5.
    const float reciprocal = 1.0f / dot_first(m, first);

    // Transposed cofactor matrix (the adjugate), one output vector a row of lanes.
    const Lanes adjugate[4] = {
        {first[0], -m[1] * k.c5 + m[2] * k.c4 - m[3] * k.c3, m[13] * k.s5 - m[14] * k.s4 + m[15] * k.s3,
         -m[9] * k.s5 + m[10] * k.s4 - m[11] * k.s3},
        {first[1], m[0] * k.c5 - m[2] * k.c2 + m[3] * k.c1, -m[12] * k.s5 + m[14] * k.s2 - m[15] * k.s1,
         m[8] * k.s5 - m[10] * k.s2 + m[11] * k.s1},
        {first[2], -m[0] * k.c4 + m[1] * k.c2 - m[3] * k.c0, m[12] * k.s4 - m[13] * k.s2 + m[15] * k.s0,
         -m[8] * k.s4 + m[9] * k.s2 - m[11] * k.s0},
        {first[3], m[0] * k.c3 - m[1] * k.c1 + m[2] * k.c0, -m[12] * k.s3 + m[13] * k.s1 - m[14] * k.s0,
         m[8] * k.s3 - m[9] * k.s1 + m[10] * k.s0},
    };
    Mat4 inverse{};
    for (int vector = 0; vector < 4; ++vector) {
        const Lanes scaled = adjugate[vector] * reciprocal;
        for (int lane = 0; lane < 4; ++lane) inverse[4 * vector + lane] = scaled[lane];
    }
    return inverse;
}

}  // namespace velmar::docking
