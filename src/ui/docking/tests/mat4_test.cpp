/*
 * Checks the determinant and inverse of 4 x 4 matrices held as sixteen floats in one array. Small
 * integer cases come first, then random matrices are multiplied by their inverse from both sides,
 * and a singular matrix closes the set. The helpers form the product and compare entry by entry.
 */
#include "ui/docking/mat4.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace velmar::docking {
namespace {

constexpr Mat4 kIdentity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

Mat4 multiply(const Mat4& left, const Mat4& right) {
    // The zeroed start matters, because the loops add into the entries; element (row, col) sits at
    // 4 * row + col.
    Mat4 out{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col)
            for (int k = 0; k < 4; ++k) out[4 * row + col] += left[4 * row + k] * right[4 * k + col];
    return out;
}

void expect_near(const Mat4& got, const Mat4& want, float tolerance) {
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(got[i], want[i], tolerance) << "at " << i;
}

TEST(Mat4, IdentityAndUniformScale) {
    EXPECT_EQ(mat4_determinant(kIdentity), 1.0f);
    EXPECT_EQ(mat4_inverse(kIdentity), kIdentity);

    const Mat4 scale{2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2, 0, 0, 0, 0, 2};
    EXPECT_EQ(mat4_determinant(scale), 16.0f);
    // Tolerance 0 demands exact results, which powers of two allow.
    expect_near(mat4_inverse(scale), Mat4{0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f, 0, 0, 0, 0, 0.5f}, 0.0f);
}

TEST(Mat4, KnownDeterminantAndTransposeSymmetry) {
    const Mat4 m{3, 2, 0, 1, 4, 0, 1, 2, 3, 0, 2, 1, 9, 2, 3, 1};
    EXPECT_FLOAT_EQ(mat4_determinant(m), 24.0f);
    Mat4 transposed{};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) transposed[4 * col + row] = m[4 * row + col];
    EXPECT_FLOAT_EQ(mat4_determinant(transposed), 24.0f);
    const Mat4 inverse = mat4_inverse(m), inverse_t = mat4_inverse(transposed);
    // The inverse of a transpose is the transpose of the inverse, hence the swapped indices.
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) EXPECT_NEAR(inverse_t[4 * col + row], inverse[4 * row + col], 1e-6f);
}

TEST(Mat4, RandomWellConditionedMatricesInvertBothWays) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-1.0f, 1.0f);
    for (int trial = 0; trial < 50; ++trial) {
        Mat4 m{};
        for (float& entry : m) entry = value(random);
        // Index 5 * d walks the diagonal, whose entries end up at 3 or more, while the other three
        // in a row sum to at most 3 in size.
        for (int d = 0; d < 4; ++d) m[5 * d] += 4.0f;  // diagonally dominant: well conditioned
        const Mat4 inverse = mat4_inverse(m);
        expect_near(multiply(m, inverse), kIdentity, 2e-6f);
        expect_near(multiply(inverse, m), kIdentity, 2e-6f);
    }
}

TEST(Mat4, SingularMatrixGivesNonFiniteValues) {
    const Mat4 m{1, 2, 3, 4, 1, 2, 3, 4, 0, 1, 0, 2, 5, 0, 1, 1};  // two equal vectors
    // Small integers are exact in float, so the terms cancel to a true zero.
    EXPECT_EQ(mat4_determinant(m), 0.0f);
    const Mat4 inverse = mat4_inverse(m);
    bool any_non_finite = false;
    for (float entry : inverse) any_non_finite = any_non_finite || !std::isfinite(entry);
    EXPECT_TRUE(any_non_finite);
}

}  // namespace
}  // namespace velmar::docking
