// The Wire section names each feed's owner from the App's user directory, and names them afresh
// when the directory's people change while the feed list stays as it is.
#include <gtest/gtest.h>

#include <algorithm>

#include "app/velmar_client/slots/demo_users.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "app/velmar_client/studio/studio_host.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"

namespace velmar::velmar_client {
namespace {

using ui_paint::testing_fonts::fonts;

constexpr HeaderMetrics kHeader{{48.0f, 0.0f, 16.0f, 22.0f, 0.0f}};
constexpr std::uint64_t kNow = 1'765'000'000'000;

// The owner names the section's list shows, by feed id.
std::vector<std::pair<std::string, std::string>> owners_shown(StudioHost& studio) {
    std::vector<std::pair<std::string, std::string>> owners;
    for (const auto& row : studio.studio().wire().pane.display_rows()) owners.emplace_back(row.id, row.owner_name);
    return owners;
}

TEST(StudioWireOwners, OwnersComeFromTheAppsDirectoryAndFollowItsChanges) {
    std::unique_ptr<WireSlot> wire = mock_wire_slot(nullptr);
    DemoUsers people;  // nobody known yet
    StudioServices services;
    services.wire = [&wire] { return wire.get(); };
    services.people = [&people] { return &people; };
    services.now_ms = [] { return kNow; };
    services.say = [](std::string_view) {};
    StudioHost studio([] { return ui_paint::Theme::light_palette(); }, std::move(services));
    studio.layout(1200.0f, 700.0f, kHeader, fonts());
    const auto paint = [&] {
        test_support::RecordingSink sink;
        studio.paint(sink, {0, 0, 1200, 700}, 1.0f, fonts());
    };
    studio.switch_tab(StudioSection::kWire);
    for (int turn = 0; turn < 6 && slot_feeds(*wire)->entries.empty(); ++turn) wire->land_decoded(kNow);
    ASSERT_FALSE(slot_feeds(*wire)->entries.empty());
    paint();
    const auto before = owners_shown(studio);
    ASSERT_FALSE(before.empty());
    for (const auto& [id, owner] : before) EXPECT_EQ(owner, "") << id << ": the directory knows nobody yet";

    // The people land (the live user service's answer): the same rows now name their owners.
    const std::uint64_t entries_gen = slot_feeds(*wire)->entries_gen;
    people = seed_demo_users();
    people.revision = 1;
    paint();
    ASSERT_EQ(slot_feeds(*wire)->entries_gen, entries_gen) << "the list itself did not change";
    std::size_t named = 0;
    for (const auto& [id, owner] : owners_shown(studio)) {
        const wire::FeedEntry* entry = slot_feeds(*wire)->find(id);
        ASSERT_NE(entry, nullptr);
        const principals::User* known = entry->owner ? people.directory.entry_by_id(*entry->owner) : nullptr;
        EXPECT_EQ(owner, known ? known->name : "") << id;
        named += known != nullptr;
    }
    EXPECT_GT(named, 0u) << "the offline feeds' owners include a demo person";
}

}  // namespace
}  // namespace velmar::velmar_client
