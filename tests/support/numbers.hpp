#pragma once
// Values the tests of several components spell alike.
#include <limits>

namespace velmar::test_support {

inline constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

}  // namespace velmar::test_support
