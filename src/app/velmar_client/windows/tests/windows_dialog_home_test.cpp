// Where a persistence question stands: over the window the person last pressed or typed in as it
// came up, the browser's own window or the main one, and there until it closes.
#include <gtest/gtest.h>

#include "app/velmar_client/windows/dialog_home.hpp"

using velmar::velmar_client::DialogHome;

namespace dialog_home_test {

constexpr std::uint64_t kMain = 1, kBrowser = 7, kOther = 9;

TEST(DialogHome, AQuestionOpensOverTheWindowThatAskedForIt) {
    struct Case {
        const char* label;
        std::uint64_t last_input;
        std::optional<std::uint64_t> browser;
        std::uint64_t home;
    };
    const Case cases[] = {
        {"Rename pressed in the browser's window", kBrowser, kBrowser, kBrowser},
        {"Save As typed in the main window", kMain, kBrowser, kMain},
        {"asked from another dashboard window", kOther, kBrowser, kMain},
        {"the browser in the scene has no window", kBrowser, std::nullopt, kMain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DialogHome home;
        home.saw_input(c.last_input);
        EXPECT_EQ(home.follow(false, kMain, c.browser), kMain) << "no question yet";
        EXPECT_EQ(home.follow(true, kMain, c.browser), c.home);
    }
}

TEST(DialogHome, ItStaysUntilItClosesOrItsWindowGoes) {
    DialogHome home;
    home.saw_input(kBrowser);
    ASSERT_EQ(home.follow(true, kMain, kBrowser), kBrowser);
    home.saw_input(kMain);  // a press in the main window while it asks
    EXPECT_EQ(home.follow(true, kMain, kBrowser), kBrowser);
    EXPECT_EQ(home.follow(false, kMain, kBrowser), kBrowser) << "it fades out where it stood";
    EXPECT_EQ(home.follow(true, kMain, kBrowser), kMain) << "the next question follows the last input";

    home.saw_input(kBrowser);
    home.follow(false, kMain, kBrowser);
    ASSERT_EQ(home.follow(true, kMain, kBrowser), kBrowser);
    EXPECT_EQ(home.follow(true, kMain, std::nullopt), kMain) << "the browser's window closed under it";
}

}  // namespace dialog_home_test
