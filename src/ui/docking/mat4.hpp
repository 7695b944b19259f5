#pragma once
// Determinant and inverse of a 4x4 float matrix: four vectors of four floats stored one after
// another. Whether the vectors are rows or columns does not matter (the inverse of the transpose
// is the transpose of the inverse), so callers keep their own convention. No state; any thread.
//
// A singular matrix is not detected: its inverse holds infinities or NaNs. Projection and view
// matrices are invertible by construction, and callers that are not sure check the result.
#include <array>

namespace velmar::docking {

using Mat4 = std::array<float, 16>;  // vector v, lane k at [4 * v + k]

float mat4_determinant(const Mat4& m);
Mat4 mat4_inverse(const Mat4& m);

}  // namespace velmar::docking
