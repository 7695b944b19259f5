// The workspace behind a data slot's interface (here a copy of its shape): page builds leave as
// preparations and come back by tab, a preparation that died fails its tab instead of leaving it
// waiting, spent pages leave as payloads, and the slot's notice edits reach the workspace.
#include "agentdata/sql_workspace/slot_adapter.hpp"

#include <gtest/gtest.h>

#include <functional>

#include "agentdata/sql_workspace/tests/workspace_fixture.hpp"

namespace velmar::sql_workspace {
namespace {

using testing_fake::FakeBackend;
using testing_fake::page_of;
namespace out = agentdata::outcome;

// The slot's side, as the app declares it.
struct SlotPayload {
    virtual ~SlotPayload() = default;
};
enum class SlotPrepKind : std::uint8_t { kRows = 0, kProject };
struct SlotPreparation {
    std::string tab;
    SlotPrepKind kind = SlotPrepKind::kRows;
    std::move_only_function<std::unique_ptr<SlotPayload>()> prepare;
};
struct SlotPrepared {
    std::string tab;
    SlotPrepKind kind = SlotPrepKind::kRows;
    std::unique_ptr<SlotPayload> payload;
    std::optional<std::string> error;
};
class SlotWorkspace {
public:
    virtual ~SlotWorkspace() = default;
    virtual bool has_waiting_requests() const = 0;
    virtual bool has_pending_preparations() const = 0;
    virtual bool has_jobs_in_flight() const = 0;
    virtual bool pump(data_seam::DataBackend& backend, std::uint64_t now_ms) = 0;
    virtual std::vector<SlotPreparation> take_preparations() = 0;
    virtual bool prepare_pending() = 0;
    virtual bool adopt(SlotPrepared prepared) = 0;
    virtual std::vector<std::unique_ptr<SlotPayload>> take_retired() = 0;
    virtual std::vector<std::string>& notices() = 0;
    virtual std::uint64_t view_generation() const = 0;
    virtual std::uint64_t notice_generation() const = 0;
    virtual void bump_generations() = 0;
};
struct SlotTypes {
    using Workspace = SlotWorkspace;
    using Payload = SlotPayload;
    using Preparation = SlotPreparation;
    using Prepared = SlotPrepared;
    using Kind = SlotPrepKind;
};
using Adapter = SlotAdapter<SlotTypes>;

struct AdapterRig {
    Adapter adapter;
    SlotWorkspace& slot = adapter;
    FakeBackend backend;

    // Runs a read on a new tab and delivers its page; the page build is left to the caller.
    TabId answered_read(int rows) {
        const TabId tab = adapter.workspace().new_tab("s");
        adapter.workspace().run(tab, "SELECT * FROM t");
        EXPECT_TRUE(slot.has_waiting_requests());
        slot.pump(backend, 0);
        EXPECT_TRUE(slot.has_jobs_in_flight());
        backend.outcomes.push_back(out::Page{page_of(0, rows, false), backend.last("query")});
        slot.pump(backend, 0);
        return tab;
    }
};

TEST(SqlSlotAdapter, PageBuildsGoOutAsPreparationsAndComeBackByTab) {
    AdapterRig rig;
    const TabId tab = rig.answered_read(3);
    ASSERT_TRUE(rig.slot.has_pending_preparations());
    std::vector<SlotPreparation> items = rig.slot.take_preparations();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_EQ(items[0].tab, std::to_string(tab));
    EXPECT_EQ(items[0].kind, SlotPrepKind::kRows);
    EXPECT_TRUE(rig.slot.has_pending_preparations()) << "taken but not yet back";

    std::unique_ptr<SlotPayload> built = items[0].prepare();  // on the build pool
    EXPECT_TRUE(rig.slot.adopt({items[0].tab, items[0].kind, std::move(built), std::nullopt}));
    EXPECT_FALSE(rig.slot.has_pending_preparations());
    const TabRun& run = *rig.adapter.workspace().tab_run(tab);
    ASSERT_TRUE(run.raw_page);
    EXPECT_EQ(run.raw_page->page.rows.size(), 3u);
    EXPECT_FALSE(run.preparing);

    // A new read lets the old page go: it leaves as a payload to be freed elsewhere.
    rig.answered_read(1);
    rig.adapter.workspace().focus_tab(tab);
    rig.adapter.workspace().close_tab(tab);
    EXPECT_FALSE(rig.slot.take_retired().empty());
}

TEST(SqlSlotAdapter, APreparationThatDiedFailsItsTab) {
    AdapterRig rig;
    const TabId tab = rig.answered_read(2);
    std::vector<SlotPreparation> items = rig.slot.take_preparations();
    ASSERT_EQ(items.size(), 1u);
    EXPECT_TRUE(rig.slot.adopt({items[0].tab, items[0].kind, nullptr, "PANIC: out of memory"}));
    const TabRun& run = *rig.adapter.workspace().tab_run(tab);
    EXPECT_FALSE(run.preparing);
    EXPECT_FALSE(run.busy);
    EXPECT_FALSE(rig.slot.has_pending_preparations());
    // An answer nobody waits for changes nothing.
    EXPECT_FALSE(rig.slot.adopt({"99", SlotPrepKind::kRows, nullptr, "late"}));
}

TEST(SqlSlotAdapter, TheSlotsNoticeEditsReachTheWorkspace) {
    AdapterRig rig;
    rig.slot.notices().push_back("first");
    rig.slot.bump_generations();
    const std::uint64_t view = rig.slot.view_generation(), notices = rig.slot.notice_generation();
    rig.slot.notices().push_back("Schema \"s\" was dropped.");
    rig.slot.bump_generations();
    EXPECT_EQ(rig.adapter.workspace().notices(), (std::vector<std::string>{"first", "Schema \"s\" was dropped."}));
    EXPECT_EQ(rig.slot.view_generation(), view + 1);
    EXPECT_EQ(rig.slot.notice_generation(), notices + 1);
    // The newest replaced in place; the cap still holds.
    rig.slot.notices().back() = "refused";
    for (int extra = 0; extra < 5; ++extra) rig.slot.notices().push_back("n" + std::to_string(extra));
    rig.slot.notices();  // a fresh copy drops the unsent edit above
    rig.slot.bump_generations();
    EXPECT_EQ(rig.adapter.workspace().notices().back(), "Schema \"s\" was dropped.");
    std::vector<std::string>& edited = rig.slot.notices();
    for (int extra = 0; extra < 5; ++extra) edited.push_back("n" + std::to_string(extra));
    rig.slot.bump_generations();
    EXPECT_EQ(rig.adapter.workspace().notices().size(), SqlWorkspace::kMaxNotices);
    EXPECT_EQ(rig.adapter.workspace().notices().back(), "n4");
}

}  // namespace
}  // namespace velmar::sql_workspace
