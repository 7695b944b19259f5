/*
 * Checks that the browser opener refuses strings that are not web addresses and that the running
 * binary can be located and dated.
 */
#include <gtest/gtest.h>

#include "platform/system.hpp"

using namespace velmar::platform;

TEST(BrowserOpener, OnlyWebAddressesAreOpened) {
    for (const char* url : {"file:///etc/passwd", "javascript:alert(1)", "--help", "/usr/bin/xterm", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(open_in_browser(url));
    }
}

TEST(Executable, PathAndWriteTimeAreKnown) {
    const auto path = executable_path();
    ASSERT_TRUE(path) << path.error().message;
    // This holds only while the test binary's file name contains platform_tests.
    EXPECT_NE(path->filename().string().find("platform_tests"), std::string::npos);
    EXPECT_TRUE(executable_write_time());
}
