/*
 * A record whose own level is kOff must never be enabled.
 */
#include <gtest/gtest.h>

#include "base/log.hpp"

TEST(LogFacade, OffNeverWrites) { EXPECT_FALSE(velmar::log::enabled(velmar::log::Level::kOff, "x")); }
