/*
 * Gives a test suite one shared event loop and a helper that opens small undecorated windows while
 * that loop exists. The loop is made before the suite's first test and destroyed after its last.
 */
#pragma once
// Windows on SDL's offscreen driver (set by ctest), over one event loop per test suite.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "platform/event_loop.hpp"
#include "platform/window.hpp"

namespace velmar::ui_shell_gfx::testing_windows {

class OffscreenWindows : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        auto loop = platform::EventLoop::create();
        ASSERT_TRUE(loop) << loop.error().message;
        // Ownership passes to a plain static pointer, so only the delete in the tear-down ends the
        // loop.
        loop_ = loop->release();
    }
    static void TearDownTestSuite() {
        delete loop_;
        loop_ = nullptr;
    }
    static std::shared_ptr<platform::Window> window(double width, double height, bool visible = true) {
        platform::WindowAttributes attributes;
        attributes.title = "test";
        attributes.width = width;
        attributes.height = height;
        attributes.decorations = false;
        attributes.visible = visible;
        auto made = platform::Window::create(attributes);
        EXPECT_TRUE(made) << made.error().message;
        // A failed creation is a non-fatal test failure, so callers must check for null.
        return made ? *made : nullptr;
    }
    static inline platform::EventLoop* loop_ = nullptr;
};

}  // namespace velmar::ui_shell_gfx::testing_windows
