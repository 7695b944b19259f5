/*
 * Checks what an AssetSlot hands to its host and its editor when assets are opened, edited,
 * committed or changed by others. Requests and edits are answered during a pump, and the results
 * then wait until take_host_asks or take_editor_asks collects them, while refusals and outcomes
 * are reported as said lines. Most tests run over a seeded ExplorerStore whose pointer the fixture
 * keeps, so they can add versions behind the slot's back. The last one uses an arm that never
 * answers, to check the timeout and the purge on reconnect.
 */
#include <gtest/gtest.h>

#include "app/velmar_client/slots/asset_slot.hpp"
#include "base/clock.hpp"

namespace velmar::velmar_client {
namespace {

// In milliseconds since the Unix epoch. The version label "v1 · 5 Jan 24" expected below comes
// from this day.
constexpr std::uint64_t kAssetDay = 1704412800000;  // 2024-01-05 00:00 UTC
const std::string kRoleAsset = "system/role/dataview-headless";

// The slot owns the store, and its say callback captures this fixture, so the fixture must stay
// where it was built. The slot is declared after the list of said lines and is therefore destroyed
// before it.
struct AssetFixture {
    AssetFixture() {
        auto owned = std::make_unique<explorer::ExplorerStore>("demo", clock);
        store = owned.get();
        store->seed_asset(kRoleAsset, "system", kAssetDay, "role body v1");
        store->seed_asset("role/local", "system", kAssetDay, "local body");
        slot.emplace(AssetSlot::mock(std::move(owned), [this](std::string_view line) { said.emplace_back(line); }));
    }
    ManualClock clock;
    explorer::ExplorerStore* store = nullptr;
    std::vector<std::string> said;
    std::optional<AssetSlot> slot;
    std::uint64_t now = kAssetDay;
    // Time moves on by one second before each pump, so no two pumps see the same time.
    bool pump() { return slot->pump(now += 1000); }
};

TEST(AssetSlot, OpeningAnAssetPreviewsItsBodyAndListsItsVersions) {
    AssetFixture f;
    // The last argument, 7 here and 8 below, comes back in the asks and tells the answers of the
    // two requests apart.
    f.slot->request(kRoleAsset, 0, false, 7);
    f.slot->request("role/missing", 0, false, 8);
    // The tick stays busy while requests are unanswered and goes quiet once the pump has brought
    // the answers, failures included.
    EXPECT_TRUE(f.slot->tick());
    EXPECT_TRUE(f.pump());
    EXPECT_FALSE(f.slot->tick());
    const std::vector<AssetHostAsk> asks = f.slot->take_host_asks();
    // A role previews as kind 2; a failed load carries the failure text as kind 5; a failed
    // listing is dropped.
    EXPECT_EQ(asks, (std::vector<AssetHostAsk>{PreviewAsk{kRoleAsset, 7, 2, "role body v1"},
                                               VersionsAsk{kRoleAsset, 7, {{"v1 · 5 Jan 24", 1}}},
                                               PreviewAsk{"role/missing", 8, 5, "The store couldn't answer: NotFound"}}));
}

TEST(AssetSlot, EditCommitAndConflictReachTheEditor) {
    AssetFixture f;
    f.slot->open_editor(kRoleAsset);
    f.pump();
    auto editor = f.slot->take_editor_asks();
    ASSERT_EQ(editor.size(), 1u);
    const auto& edit = std::get<editor_ask::Load>(editor[0]);
    EXPECT_EQ(edit.heading, "Edit Role — dataview-headless");
    EXPECT_EQ(edit.subtitle, "Based on v1 · commits as v2");
    EXPECT_EQ(edit.body, "role body v1");

    // A view while the edit dialog is open is refused with its line.
    f.slot->open_viewer("role/local", 1, false);
    f.pump();
    EXPECT_EQ(f.said.back(), "[asset] view role/local: dropped — a dialog is already open");

    // Someone else commits v2 meanwhile: the change waits, and our commit conflicts.
    f.store->seed_version(kRoleAsset, "ann", kAssetDay, "role body v2");
    f.slot->submit_commit("mine");
    f.pump();
    editor = f.slot->take_editor_asks();
    ASSERT_EQ(editor.size(), 1u);
    // The conflict keeps the dialog open and moves its base from v1 to v2, so the next commit
    // becomes v3. The user's text is not replaced, as this ask carries no body.
    EXPECT_EQ(editor[0], EditorAsk(editor_ask::Open{"Based on v2 · commits as v3",
                                                    "Someone committed v2 while you edited — Commit again to save over "
                                                    "it.",
                                                    2}));
    // The change to v2 is held back because its asset is under edit.
    EXPECT_TRUE(f.slot->take_host_asks().empty());

    // Committing again saves over v2; its own change notice adds no second refresh.
    f.slot->submit_commit("mine");
    f.pump();
    EXPECT_EQ(f.said.back(), "[asset] commit " + kRoleAsset + " → v3 by demo");
    EXPECT_EQ(f.slot->take_editor_asks(), (std::vector<EditorAsk>{editor_ask::Close{}}));
    // The refresh held back since v2 and the one for our own commit come out as a single ask.
    EXPECT_EQ(f.slot->take_host_asks(), (std::vector<AssetHostAsk>{RefreshAsk{kRoleAsset}}));
}

TEST(AssetSlot, ChangesDuringAnEditWaitForTheDialogToClose) {
    AssetFixture f;
    f.slot->open_editor("role/local");
    f.pump();
    // Two changes hit the asset under edit and one hits another asset. Only the other one is
    // passed on while the dialog is open; the two held ones later give one refresh.
    f.store->seed_version("role/local", "ann", kAssetDay, "two");
    f.store->seed_version("role/local", "bo", kAssetDay, "three");
    f.store->seed_version(kRoleAsset, "bo", kAssetDay, "elsewhere");
    f.pump();
    EXPECT_EQ(f.slot->take_host_asks(), (std::vector<AssetHostAsk>{RefreshAsk{kRoleAsset}}));
    f.slot->submit_commit(std::nullopt);  // the dialog closed unsaved
    EXPECT_TRUE(f.pump());
    EXPECT_EQ(f.slot->take_host_asks(), (std::vector<AssetHostAsk>{RefreshAsk{"role/local"}}));
}

TEST(AssetSlot, WithoutAnEditorNothingOpensAndListingsComeBackEmpty) {
    AssetFixture f;
    f.slot->set_editor_available(false);
    // The refusal is said at once, without a pump.
    f.slot->open_editor(kRoleAsset);
    EXPECT_EQ(f.said.back(),
              "[asset] edit " + kRoleAsset + ": no editor window this session (refused at boot) -- nothing opens");
    f.slot->submit_commit("orphan");
    EXPECT_EQ(f.said.back(), "[asset] a commit reported with no asset under edit; dropped");
    f.slot->request(kRoleAsset, 0, false, 3);
    f.pump();
    const auto asks = f.slot->take_host_asks();
    ASSERT_EQ(asks.size(), 2u);
    // The request still gets an answer under its own number 3, with an empty version list, so the
    // host is not left waiting for a listing.
    EXPECT_EQ(asks[0], AssetHostAsk(VersionsAsk{kRoleAsset, 3, {}}));
    EXPECT_EQ(f.slot->lookup("any name"), "any name");
}

// An arm that never answers: the live store after a dropped connection.
class SilentAssetArm final : public AssetArm {
public:
    // Each call gets a new number from one shared counter, so the slot sees distinct requests that
    // stay open.
    std::uint64_t load(const std::string&, std::uint64_t, bool) override { return ++sent; }
    std::uint64_t versions(const std::string&) override { return ++sent; }
    std::uint64_t commit(const std::string&, std::uint64_t, std::string) override { return ++sent; }
    void step(std::uint64_t) override {}
    std::vector<explorer::StoreAnswer> take_answers() override { return {}; }
    bool ready() const override { return false; }
    std::optional<std::string> lookup(std::string_view) const override { return std::nullopt; }
    std::uint64_t sent = 0;
};

TEST(AssetSlot, UnansweredRequestsDoNotKeepTheTickBusyForEver) {
    std::vector<std::string> said;
    AssetSlot slot(FeedArm::kLive, std::make_unique<SilentAssetArm>(), {},
                   [&](std::string_view line) { said.emplace_back(line); });
    // A request takes no time argument, so this pump first gives the slot the time of 1000 from
    // which the ages below are counted.
    slot.pump(1'000);
    slot.request("a", 0, false, 1);  // a load and a listing
    // At an age of exactly 30,000 ms both requests are still kept. One millisecond more, in the
    // pump at 1001 plus the timeout, drops them together with a single line.
    slot.pump(1'000 + AssetSlot::kPendingTimeoutMs);
    EXPECT_TRUE(slot.tick());
    EXPECT_TRUE(said.empty());
    slot.pump(1'001 + AssetSlot::kPendingTimeoutMs);
    EXPECT_FALSE(slot.tick());
    EXPECT_EQ(said, std::vector<std::string>{"[asset] 2 request(s) unanswered after 30 s; dropped"});

    // Again a load and a listing, hence the count of two in the reconnect line.
    slot.request("b", 0, false, 2);
    slot.purge_on_reconnect();
    slot.purge_on_reconnect();  // nothing left: no second line
    EXPECT_FALSE(slot.tick());
    EXPECT_EQ(said.back(), "[asset] reconnected: 2 request(s) sent before the drop will not be answered; dropped");
    EXPECT_EQ(said.size(), 2u);
}

}  // namespace
}  // namespace velmar::velmar_client
