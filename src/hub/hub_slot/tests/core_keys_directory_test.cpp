// What every hosting shares through the core: the user directory the application hands the shell,
// and the one key table the hosts feed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "access/principals/directory.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/hub/seed.hpp"
#include "hub/hub_slot/core.hpp"
#include "hub/hub_slot/hub_tab.hpp"
#include "base/clock.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::hub_slot {
namespace {

// How many of the colleague's messages show a photo.
std::size_t photos_of(const HubCore& core, const principals::PrincipalId& author) {
    std::size_t photos = 0;
    // An entry whose payload is not a HubItem gives null here and is skipped, so only real
    // messages by this author with a photo are counted.
    for (const auto& [id, entry] : core.transcript()) {
        const auto* item = entry.payload_as<hub::HubItem>();
        if (item != nullptr && item->author == author && item->has_photo) ++photos;
    }
    return photos;
}

// Takes three hostings through the three ways of picking up a published directory: the tab by its
// tick, the panel by an explicit refresh, and a late core by being built after the publication.
TEST(HubDirectory, EveryHostingTakesTheShellsDirectory) {
    HubSlot slot = HubSlot::new_mock();
    HubTab tab(slot, "hub-1", std::make_shared<test_support::SquareIcons>());
    HubCore panel(slot, {.chat_style = true});
    const hub::HubMember colleague = hub::seed::members()[1];
    // The zero baseline lets the later above-zero counts prove that the photos came from the
    // published directory.
    ASSERT_EQ(photos_of(tab.core(), colleague.key), 0u);
    const ManualClock clock;  // still: the caret never blinks between these ticks
    tab.set_clock(clock);
    ui_paint::Painter painter;
    ui_paint::Records records;
    // Runs the tab until a tick asks for no further frame. The cap of 200 ticks stops a tab that
    // never settles from hanging the test. Settling has to come before the publication, or
    // is_animating below could be true for another reason.
    for (int frame = 0; frame < 200 && tab.tick(0.1); ++frame) {
    }
    tab.paint(painter, records, {0, 0, 900, 560}, ui_paint::testing_fonts::fonts());
    ASSERT_FALSE(tab.is_animating()) << "a settled, painted tab wants nothing";

    principals::Directory directory;
    principals::User entry = hub::directory_entry(colleague.key, colleague.name);
    entry.photo = principals::PhotoState::kPresent;
    directory.apply(principals::UsersAnswer{{entry}});
    HubCore::publish_directory(slot.shell(), directory);

    // Publishing changes only the shell, so the tab still lags behind it. This check and the next
    // must run before the tick, which takes the directory and clears the difference.
    EXPECT_TRUE(tab.core().directory_moved());
    EXPECT_TRUE(tab.is_animating()) << "the tab pane's redraw question sees the move";
    // A step of zero time advances no animation, so the frame asked for comes from the directory.
    EXPECT_TRUE(tab.tick(0.0)) << "the tick that takes the directory asks for a frame";
    EXPECT_GT(photos_of(tab.core(), colleague.key), 0u);
    EXPECT_FALSE(tab.core().directory_moved());

    (void)panel.refresh();
    EXPECT_GT(photos_of(panel, colleague.key), 0u);
    // A hosting made afterwards starts with it.
    HubCore late(slot);
    EXPECT_GT(photos_of(late, colleague.key), 0u);
}

TEST(HubKeys, EscapeIsConsumedOnlyWhileThePaneIsBusy) {
    struct Case {
        const char* what;
        std::string draft;
        bool consumed;
    };
    const Case cases[] = {
        {"an idle pane lets the window have it", "", false},
        {"an unsent draft keeps it", "half a thought", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh mock shell for each case keeps one case's draft out of the next.
        HubCore core(HubSlot::new_mock());
        std::vector<std::string> clipboard;
        const auto put = [&](const std::string& text) { clipboard.push_back(text); };
        if (!c.draft.empty()) {
            EXPECT_TRUE(core.on_key({HubKey::Kind::kText, c.draft}, put));
        }
        // Typing the draft may have marked the core dirty; clearing that ties the check below to
        // the escape, which marks it even when not consumed.
        core.clear_dirty();
        EXPECT_EQ(core.on_key({HubKey::Kind::kEscape}, put), c.consumed);
        EXPECT_TRUE(core.dirty());
        EXPECT_EQ(core.pane().composer_text(), c.draft) << "escape leaves the draft alone";
        EXPECT_TRUE(core.on_key({HubKey::Kind::kCopy}, put)) << "copy is always taken";
        EXPECT_TRUE(clipboard.empty()) << "nothing selected: nothing goes to the clipboard";
    }
}

}  // namespace
}  // namespace velmar::hub_slot
