/*
 * Checks the text of a frame timing cell: a missing first value dashes the whole cell, a missing
 * later one only itself.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/slots/small_helpers.hpp"

namespace velmar::velmar_client {
namespace {

TEST(FrameTimingCell, TwoDecimalsAndDashes) {
    EXPECT_EQ(format_opt_pair({16.666f, 12.5f, std::nullopt}), "16.67 (cyl 12.50 ovl -)");
    EXPECT_EQ(format_opt_pair({std::nullopt, 1.0f, 2.0f}), "-");
    EXPECT_EQ(format_opt_pair({0.0f, std::nullopt, 3.456f}), "0.00 (cyl - ovl 3.46)");
}

}  // namespace
}  // namespace velmar::velmar_client
