// What the Data and Wire sections ask of the App's slots: a Data-section action applied to the
// slot's workspace (the host's own actions refused), a schema's asset from the catalogue, and the
// Wire section's paint-time step that selects the landed feed.
#include <gtest/gtest.h>

#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "app/velmar_client/app/app.hpp"
#include "app/velmar_client/slots/held_slots.hpp"
#include "feeds/wire/wire_model.hpp"
#include "feeds/wire_pane/wire_pane.hpp"
#include "paint/ui_paint/tests/fonts.hpp"

namespace velmar::velmar_client {
namespace {

constexpr std::uint64_t kHelpersNowMs = 1'700'000'000'000;

TEST(HeldSlotHelpers, DataActionsReachTheWorkspaceAndSchemasTheirAsset) {
    App app{platform::Waker{}, nullptr, nullptr};
    EXPECT_FALSE(schema_asset(*app.data, "demo")) << "no catalogue before its first answer";
    for (int pump = 0; pump < 20 && !slot_workspace(*app.data)->catalogue(); ++pump) app.data->pump(kHelpersNowMs);
    const sql_workspace::SqlWorkspace& workspace = *slot_workspace(*app.data);
    ASSERT_TRUE(workspace.catalogue());
    ASSERT_FALSE(workspace.catalogue()->schemas.empty());
    const agentdata::CatalogSchema& first = workspace.catalogue()->schemas.front();

    const std::optional<std::pair<std::string, std::string>> asset = schema_asset(*app.data, first.name);
    ASSERT_TRUE(asset);
    EXPECT_EQ(asset->first, first.asset_id);
    EXPECT_EQ(asset->second, first.asset);
    EXPECT_FALSE(schema_asset(*app.data, first.name + "x")) << "the name is matched exactly";

    const std::size_t tabs = workspace.tabs().size();
    EXPECT_TRUE(apply_data_action(*app.data, sql_pane::action::NewTab{first.name}));
    EXPECT_EQ(workspace.tabs().size(), tabs + 1);
    // The host's own actions are not the workspace's: dropped, the workspace untouched.
    const std::uint64_t generation = workspace.generations().generation;
    EXPECT_FALSE(apply_data_action(*app.data, sql_pane::action::ShareSchema{first.name}));
    EXPECT_FALSE(apply_data_action(*app.data, sql_pane::action::DropSchema{first.name}));
    EXPECT_EQ(workspace.generations().generation, generation);
}

TEST(HeldSlotHelpers, ShowingTheWireSelectsTheLandedFeedOnce) {
    App app{platform::Waker{}, nullptr, nullptr};
    for (int pump = 0; pump < 20; ++pump) app.wire->land_decoded(kHelpersNowMs + pump * 1000);
    const wire::WireModel* feeds = slot_feeds(*app.wire);
    ASSERT_TRUE(feeds);
    ASSERT_FALSE(feeds->entries.empty());
    const std::string landed = feeds->entries.back().id;
    app.wire->handle()->write("test landing")->landed_key = landed;

    wire_pane::WirePane pane(ui_paint::testing_fonts::fonts());
    EXPECT_EQ(show_wire(*app.wire, pane, nullptr, 0, ui_paint::testing_fonts::fonts()), feeds->changed);
    EXPECT_EQ(pane.selected(), landed);
    EXPECT_EQ(app.wire->take_landed_key(), std::nullopt) << "the landed key is taken by the show";
    // A later show without a landing keeps the user's selection.
    pane.select(std::nullopt, ui_paint::testing_fonts::fonts());
    show_wire(*app.wire, pane, nullptr, 0, ui_paint::testing_fonts::fonts());
    EXPECT_EQ(pane.selected(), std::nullopt);
}

}  // namespace
}  // namespace velmar::velmar_client
