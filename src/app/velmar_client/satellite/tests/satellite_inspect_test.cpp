// The "Event" window's asks: a payload read as a data-service answer fills the Data tab's pane,
// two publications of a feed compare into a changes view, and only the latest ask lands.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <iterator>
#include <thread>
#include <tuple>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/satellite/event_window.hpp"
#include "app/velmar_client/satellite/inspected_model.hpp"
#include "app/velmar_client/tests/inspect_fixtures.hpp"
#include "app/velmar_client/tests/satellite_fixtures.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "hub/hub_slot/core.hpp"
#include "tests/support/fixtures.hpp"
#include "ui/markdown/style.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace velmar::velmar_client::inspect_fixtures;

TEST(InspectedModel, OnlyADataAnswerWithItsSpecificationHasData) {
    const auto data = model_of(7, desk_answer(120.5, 179.5), true, true);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->model.kind, InspectedModel::kInspectedKind);
    EXPECT_EQ(data->model.name, "Desk P&L");
    EXPECT_EQ(data->model.ask, 7u);
    EXPECT_EQ(data->model.warnings, std::vector<std::string>{"prices from the close"});
    ASSERT_TRUE(data->model.snapshot && data->view);
    EXPECT_EQ(data->model.snapshot->rows().size(), 2u);
    EXPECT_EQ(data->view->generation, 7u);

    const char* kNoData[] = {
        R"({"dataViewSpecDTO": {"name": "v", "dataSpec": {"type": "T"}}, "errors": ["boom"], "tree": {"root": {}}})",
        R"({"tree": {"columns": [{"id": "a"}], "root": {"children": {"x": {}}}}})",  // no specification
        R"({"text": "hello"})",
        "plain words, not JSON",
    };
    for (const char* payload : kNoData) {
        SCOPED_TRACE(payload);
        EXPECT_FALSE(model_of(1, payload, false, true));
    }
}

TEST(InspectedModel, ChangesBetweenTwoPublications) {
    const InspectResult changed = compute_changes(3, desk_pair(desk_answer(120.5, 179.5), desk_answer(125.5, 179.5, true)), true);
    ASSERT_TRUE(changed.payload && changed.payload->payload);
    EXPECT_EQ(*changed.payload->payload,
              "Changes · desk-pnl\n\nPrevious: #41 at -1500 ms\nCurrent: #42 at 2500 ms\n\n2 changed row paths. Open "
              "Data for previous, current and Δ prev values.");
    EXPECT_TRUE(changed.table_mode);
    ASSERT_TRUE(changed.data);
    EXPECT_EQ(changed.data->model.name, "Changes · Desk P&L");
    const auto& spec = changed.data->model.spec;
    std::vector<std::pair<std::string, std::string>> fields;
    for (const auto& field : spec.columns) fields.emplace_back(field.id, field.name.value_or(""));
    EXPECT_EQ(fields, (std::vector<std::pair<std::string, std::string>>{{"column", "Column"},
                                                                         {"before", "Previous"},
                                                                         {"after", "Current"},
                                                                         {"delta", "Δ prev"},
                                                                         {"path", "Row path"},
                                                                         {"change", "Change"},
                                                                         {"pivot", "Pivot"}}));
    // Rates' P&L moved by 5; FX arrived with both its cells. Rows by position, values as shown.
    const auto rows = changed.data->model.snapshot->rows().to_nodes();
    using Row = std::tuple<std::string, std::string, std::string, std::string, std::string, std::string, std::string>;
    const Row kExpected[] = {
        // label change     path         column    before    after     delta
        {"0", "Added", R"(["FX"])", "pnl", "—", "12.00", "+12.00"},
        {"1", "Added", R"(["FX"])", "trades", "—", "1.00", "+1.00"},
        {"2", "Changed", R"(["Rates"])", "pnl", "120.50", "125.50", "+5.00"},
    };
    ASSERT_EQ(rows.size(), std::size(kExpected));
    for (std::size_t at = 0; at < rows.size(); ++at) {
        const auto text = [&](const char* id) { return std::get<std::string>(rows[at].cells.at(id)); };
        EXPECT_EQ((Row{rows[at].label, text("change"), text("path"), text("column"), text("before"), text("after"),
                       text("delta")}),
                  kExpected[at]);
    }

    // Noise below the shown precision is no change: one row says so, and the count is 0.
    const InspectResult same = compute_changes(4, desk_pair(desk_answer(120.5, 179.5), desk_answer(120.5000000000001, 179.5)), true);
    ASSERT_TRUE(same.payload && same.payload->payload && same.data);
    EXPECT_NE(same.payload->payload->find("\n\n0 changed row paths."), std::string::npos);
    ASSERT_EQ(same.data->model.snapshot->rows().size(), 1u);
    EXPECT_EQ(same.data->model.snapshot->rows()[0].label(), "none");
    EXPECT_EQ(std::get<std::string>(same.data->model.snapshot->rows().to_nodes()[0].cells.at("change")),
              "No changes at the displayed precision");

    // Either run can stop the comparison with the feeds client's reason; the previous one first.
    auto chat = std::make_shared<protocol::DecodedNotification>(*stored_run("#40", 0, ""));
    chat->payload = protocol::InputWire{.text = "a chat line"};
    auto failed_run = [](std::string result) {
        PublicationPair pair = desk_pair(desk_answer(1, 2), desk_answer(3, 2));
        pair.current.run = stored_run("#42", 2500, std::move(result), false);
        return pair;
    };
    PublicationPair after_chat = desk_pair("", desk_answer(1, 2));
    after_chat.previous.run = chat;
    const std::pair<PublicationPair, std::string> kRefused[] = {
        {after_chat, "the selected event is not a data-feed publication"},
        {desk_pair(R"({"text": "a chat line"})", "not read"),
         "the published result is not a data document (23 bytes; the run reported success)"},
        {failed_run("  no data \n"), "the publisher's run failed: no data"},
    };
    for (const auto& [pair, reason] : kRefused) {
        SCOPED_TRACE(reason);
        const InspectResult refused = compute_changes(5, pair, true);
        ASSERT_TRUE(refused.payload && refused.payload->payload);
        EXPECT_EQ(*refused.payload->payload, "Changes could not be computed: " + reason);
        EXPECT_FALSE(refused.data);
        EXPECT_FALSE(refused.table_mode);
    }
}

TEST(InspectorAsks, ADataPayloadOpensTheDataTab) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    hub.shell().set_inspector_target({inspect_target_at(5001), desk_answer(120.5, 179.5)});
    ASSERT_TRUE(event.take_show_request());
    EXPECT_EQ(event.ask(), 1u);
    ASSERT_NE(event.pane(), nullptr);
    EXPECT_EQ(event.host().inspector().mode(), hub_pane::InspectorMode::kData);
    EXPECT_EQ(event.take_size_request(), (std::array<float, 2>{900.0f, 620.0f}));
    EXPECT_EQ(event.take_size_request(), std::nullopt);
    // With no pop-over or menu open on the pane, Escape closes the window.
    event.pane_key(PaneKey{PaneKey::Kind::kEscape});
    EXPECT_TRUE(event.take_hide_request());

    // A payload without data gives the Data tab up; the pane stays for later. The close counted
    // as a step of the generation too.
    hub.shell().set_inspector_target({inspect_target_at(5002), R"({"text": "hello"})"});
    ASSERT_TRUE(event.take_show_request());
    EXPECT_EQ(event.ask(), 3u);
    EXPECT_EQ(event.host().inspector().mode(), hub_pane::InspectorMode::kRaw);
    EXPECT_FALSE(event.host().inspector().tab_enabled(hub_pane::InspectorMode::kData));
    EXPECT_NE(event.pane(), nullptr);
    EXPECT_EQ(event.take_size_request(), std::nullopt);
}

// A secondary press on the Data tab's pane opens its actions menu; a pick of Copy CSV leaves the
// view's CSV for the App's clipboard, once; Refresh reads the event's payload again and copies
// nothing. Outside the pane nothing opens.
TEST(InspectorAsks, TheDataTabsMenuCopiesTheViewForTheClipboard) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    hub.shell().set_inspector_target({inspect_target_at(5001), desk_answer(120.5, 179.5)});
    ASSERT_TRUE(event.take_show_request());
    const FrameRect area{0, 0, 900, 620};
    event.step(area, 0.016f, 1.0f);
    event.step(area, 0.016f, 1.0f);
    ASSERT_NE(event.pane(), nullptr);
    const ui_paint::Rect body = event.host().inspector().body_rect();
    EXPECT_FALSE(event.secondary_press(body.x + 10.0f, body.y - 30.0f)) << "above the pane, on the tab strip";

    const auto pick = [&](std::string_view id) {
        if (!event.secondary_press(body.x + 40.0f, body.y + 60.0f)) return false;
        event.step(area, 0.016f, 1.0f);
        const std::vector<ui_core::MenuItem>& items = event.pane()->actions_menu().items;
        const auto row = std::ranges::find_if(items, [&](const ui_core::MenuItem& item) { return item.id == id; });
        if (row == items.end()) return false;
        const ui_paint::Rect local = event.pane()->menu_entry_rect(static_cast<std::size_t>(row - items.begin()));
        const float x = body.x + local.x + local.width / 2.0f, y = body.y + local.y + local.height / 2.0f;
        event.pointer_moved(x, y);
        event.press(x, y, false);
        event.release(x, y, 0);
        return !event.pane()->actions_menu().open;
    };
    ASSERT_TRUE(pick("copy-csv"));
    const std::optional<std::string> csv = event.take_clipboard_text();
    ASSERT_TRUE(csv);
    EXPECT_NE(csv->find("Rates"), std::string::npos) << *csv;
    EXPECT_EQ(event.take_clipboard_text(), std::nullopt);

    ASSERT_TRUE(pick("copy-spec"));
    const std::optional<std::string> spec = event.take_clipboard_text();
    ASSERT_TRUE(spec);
    EXPECT_NE(spec->find("Desk P&L"), std::string::npos) << *spec;

    // Refresh reads the event's payload again: a new build of the same rows, and the window is
    // left at the size the user gave it.
    event.take_size_request();
    const std::shared_ptr<const dataview::BuiltView> shown = event.pane()->current_build();
    ASSERT_TRUE(pick("refresh"));
    EXPECT_EQ(event.take_clipboard_text(), std::nullopt);
    ASSERT_NE(event.pane()->current_build(), nullptr);
    EXPECT_NE(event.pane()->current_build(), shown);
    EXPECT_EQ(event.pane()->current_build()->spec, shown->spec);
    EXPECT_EQ(event.take_size_request(), std::nullopt);
}

TEST(InspectorAsks, OnlyTheLatestAskLandsOffThread) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    event.attach_pool(ui_shell::WorkerPool::start(2, "inspect-test", {}));
    hub.shell().set_inspector_target({inspect_target_at(6001), desk_answer(1, 2)});
    event.take_show_request();
    hub.land({.title = "Changes", .caption = "desk-pnl · pnl", .comparison = desk_pair(desk_answer(1, 2), desk_answer(3, 2))});
    event.take_show_request();
    EXPECT_EQ(event.ask(), 2u);
    // The first result may land before the second ask or be dropped as stale; the comparison
    // lands last in either case.
    test_support::wait_until([&] {
        event.pump();
        return event.landed_ask() == 2;
    });
    ASSERT_EQ(event.landed_ask(), 2u);
    for (int wait = 0; wait < 50; ++wait) EXPECT_FALSE(event.pump()) << "nothing lands after the latest ask";
    ASSERT_NE(event.pane(), nullptr);
    EXPECT_EQ(event.host().inspector().target()->channel, "desk-pnl · pnl");
    EXPECT_EQ(event.host().inspector().mode(), hub_pane::InspectorMode::kData);
    EXPECT_EQ(event.pane()->mode(), dataview_pane::PaneMode::kTable);
}

TEST(InspectorAsks, AResultStillUnderWayWhenTheWindowClosesNeverLands) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    auto pool = ui_shell::WorkerPool::start(1, "inspect-close-test", {});
    event.attach_pool(pool);
    // The pool's one worker is held, so the ask's job runs only after the close.
    std::promise<void> release;
    std::shared_future<void> held = release.get_future().share();
    pool->submit(ui_shell::PoolJob{.lane = std::string("blocker"), .label = "hold", .body = [held](const ui_shell::WakeHook&) { held.wait(); }});
    hub.shell().set_inspector_target({inspect_target_at(7001), desk_answer(1, 2)});
    ASSERT_TRUE(event.take_show_request());
    event.pane_key(PaneKey{PaneKey::Kind::kEscape});
    EXPECT_TRUE(event.take_hide_request());
    EXPECT_FALSE(event.host().is_open());
    auto ran = std::make_shared<std::atomic<bool>>(false);
    pool->submit(ui_shell::PoolJob{.lane = std::string("inspector"), .label = "after", .body = [ran](const ui_shell::WakeHook&) { *ran = true; }});
    release.set_value();
    ASSERT_TRUE(test_support::wait_until([&] { return ran->load(); }));
    EXPECT_FALSE(event.pump());
    EXPECT_EQ(event.landed_ask(), 0u);
    EXPECT_EQ(event.pane(), nullptr) << "the closed window's data never made its pane";

    // The same event asked again opens the window again and its answer lands. The worker is free
    // now, so the answer may already land in the show request's own pump.
    hub.shell().set_inspector_target({inspect_target_at(7001), desk_answer(1, 2)});
    ASSERT_TRUE(event.take_show_request());
    EXPECT_TRUE(event.host().is_open());
    ASSERT_TRUE(test_support::wait_until([&] {
        event.pump();
        return event.landed_ask() == event.ask();
    }));
    EXPECT_EQ(event.landed_ask(), event.ask());
    EXPECT_NE(event.pane(), nullptr);
}

TEST(InspectorAsks, TheSystemCloseAndTheLookReachTheHost) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    hub.shell().set_inspector_target({inspect_target_at(7101), R"({"text": "hello"})"});
    ASSERT_TRUE(event.take_show_request());
    const std::uint64_t opened = event.ask();
    // A font change gives the payload jobs a new shaping context; the old one caches old advances.
    const markdown::FontSystem* before = event.host().text_context().get();
    event.relayout_fonts(satellite_fixtures::fonts());
    EXPECT_NE(event.host().text_context().get(), before);
    EXPECT_TRUE(event.close_window());
    EXPECT_FALSE(event.host().is_open());
    EXPECT_EQ(event.ask(), opened + 1);
    EXPECT_FALSE(event.take_hide_request()) << "the App hides the window itself after a system close";
}

// The look's text size reaches the inspector at the window's next frame; only a new change count
// applies it again.
TEST(InspectorAsks, TheWindowGivesTheInspectorTheSizesOfTheLook) {
    hub_slot::HubSlot hub = hub_slot::HubSlot::new_mock();
    InspectorWindow event(hub, satellite_fixtures::fonts(), satellite_fixtures::icons());
    auto look = std::make_shared<LookCell>();
    event.set_look_source(look);
    hub.shell().set_inspector_target({inspect_target_at(5001), R"({"text": "hello"})"});
    ASSERT_TRUE(event.take_show_request());
    const FrameRect area{0, 0, 560, 460};
    event.step(area, 0.016f, 1.0f);
    EXPECT_FLOAT_EQ(event.host().inspector().metrics().header_height, 44.0f);
    look->ui_size = 2;
    event.step(area, 0.016f, 1.0f);
    EXPECT_FLOAT_EQ(event.host().inspector().metrics().header_height, 44.0f);  // the count did not move
    ++look->changes;
    event.step(area, 0.016f, 1.0f);
    EXPECT_FLOAT_EQ(event.host().inspector().metrics().header_height, 52.0f);
    EXPECT_FLOAT_EQ(event.host().inspector().tab_rect(0).height, 30.0f);
    // The rendered text's markdown takes the look's size and font too.
    look->font = 2;
    const std::shared_ptr<const markdown::MarkdownStyle> style = event.markdown_style();
    EXPECT_FLOAT_EQ(style->body_size, 16.0f);
    EXPECT_FLOAT_EQ(style->heading_sizes[0], 24.0f);
    EXPECT_EQ(style->faces[0].family, "Arial");
}
