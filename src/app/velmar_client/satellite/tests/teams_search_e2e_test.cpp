// The list search of "Teams & people" in the real client on SDL's offscreen driver, driven
// through the window's own input: a click into the field, typing, Shift+Left and Control keys
// that the field does not take, Backspace, Home and Delete, then a drag across the text.
#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "access/access_pane/team_admin.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/app/satellite_kinds.hpp"
#include "app/velmar_client/satellite/satellite_windows.hpp"
#include "app/velmar_client/satellite/teams_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "platform/event_loop.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

// What the driver saw at each stage, kept as plain values so that the test can compare them after
// the client has gone. The spans are byte offsets into the search text.
struct SearchSeen {
    std::string after_typing, after_control_keys, after_deletes;
    access_pane::FieldSpan after_arrows, dragged;
    bool rows_emptied = false;
    std::string stuck;
};

// Walks through its steps over many calls of drive: input is sent in one call, and whatever needs
// a later frame, such as filtered rows or painted caret stops, is waited for in the next step.
class TeamSearchDriver final : public offscreen_client::ForwardingClient {
public:
    TeamSearchDriver(std::unique_ptr<ClientApp> client, SearchSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitInit, kWaitField, kTyped, kWaitDrag, kDone };

    void key(shell::WindowId window, std::string name, std::uint32_t modifiers = 0) {
        // Modifiers are state of the client and not part of the event, so they are set before the
        // key and cleared after it; left set, they would also apply to the typing and clicks that
        // follow.
        client_->set_modifiers(modifiers);
        client_->input(window, shell::RunnerEvent{.kind = shell::RunnerKind::kKey, .flag = true, .text = std::move(name)});
        client_->set_modifiers(0);
    }
    void type(shell::WindowId window, std::string text) {
        client_->input(window, shell::RunnerEvent{.kind = shell::RunnerKind::kText, .text = std::move(text)});
    }
    void pointer(shell::WindowId window, shell::RunnerKind kind, ui_paint::Point at) {
        client_->input(window, shell::RunnerEvent{.kind = kind, .x = at.x, .y = at.y});
    }
    // The pointer over the list search at the caret stop of byte `offset`.
    static ui_paint::Point at_offset(const TeamsWindow& teams, std::size_t offset) {
        const access_pane::TeamAdminHits& hits = teams.hits();
        // Each stop pairs an x with a byte offset. The x counts from where the text starts, so the
        // field's left edge and its text inset are added to get a window position.
        for (const auto& [x, at] : hits.list_search_stops)
            if (at == offset)
                return {hits.list_search.x + hits.field_text_inset + x, hits.list_search.y + hits.list_search.height / 2};
        // With no stop at that offset the point falls just inside the field's left edge.
        return {hits.list_search.x + 2, hits.list_search.y + hits.list_search.height / 2};
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto& record = satellites_of(app)[kTeamsWindowSlot];
        auto* teams = dynamic_cast<TeamsWindow*>(tool_panes_of(app)[kTeamsWindowSlot].get());
        if (!teams || !record) return;
        const auto window = static_cast<shell::WindowId>(record->window_id);
        const access_pane::TeamAdminView& view = teams->view();
        switch (step_) {
        case Step::kWaitInit:
            if (record->window_id == 0) return;
            open_teams_window(app);
            step_ = Step::kWaitField;
            return;
        case Step::kWaitField: {
            const ui_paint::Rect field = teams->hits().list_search;
            // The rows must have arrived before the search is typed, because the next step takes
            // an empty list as proof that the filter ran; a list not loaded yet would look the
            // same.
            if (!record->shown || field.width <= 0.0f || view.list_rows().empty()) return;
            const ui_paint::Point in{field.x + field.width / 2.0f, field.y + field.height / 2.0f};
            for (const shell::RunnerKind kind :
                 {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased})
                pointer(window, kind, in);
            type(window, "research");
            for (int step = 0; step < 4; ++step) key(window, "Left", platform::kModShift);
            // "research" is 8 bytes, so a caret left at its end with nothing selected reads {8,
            // 8}.
            seen_.after_arrows = view.list_selection();
            // The letter shows where the caret really is: "researchX" if the arrows did nothing,
            // "reseXarch" if they had moved it by four, "reseX" if they had selected four letters.
            type(window, "X");
            seen_.after_typing = view.list_search();
            step_ = Step::kTyped;
            return;
        }
        case Step::kTyped:
            // The rows follow the search at a later frame: nothing matches "researchX".
            if (!view.list_rows().empty()) return;
            seen_.rows_emptied = true;
            // None of the three may change the text. The plain Backspace after them then takes
            // just the "X"; had Control+A selected everything, it would have emptied the field.
            for (const char* name : {"A", "V", "Backspace"}) key(window, name, platform::kModControl);
            key(window, "Backspace");
            seen_.after_control_keys = view.list_search();
            key(window, "Home");
            // From the start of "research" four Deletes take "rese" and leave "arch". The caret
            // stays at 0, so "quant" typed next goes in front and makes "quantarch".
            for (int step = 0; step < 4; ++step) key(window, "Delete");
            seen_.after_deletes = view.list_search();
            type(window, "quant");
            step_ = Step::kWaitDrag;
            return;
        case Step::kWaitDrag: {
            // Painted with its new text, the field's stops are known: drag from the second
            // character to the fourth.
            if (teams->hits().list_search_stops.size() != 10) return;  // "quantarch"
            pointer(window, shell::RunnerKind::kPointerMoved, at_offset(*teams, 1));
            pointer(window, shell::RunnerKind::kPressed, at_offset(*teams, 1));
            pointer(window, shell::RunnerKind::kPointerMoved, at_offset(*teams, 4));
            pointer(window, shell::RunnerKind::kReleased, at_offset(*teams, 4));
            // Pressed at offset 1 and let go at offset 4, the drag covers "uan" of "quantarch",
            // which reads {1, 4}.
            seen_.dragged = view.list_selection();
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        case Step::kDone: return;
        }
    }

    // Refers to the test's own local, which must outlive the driver.
    SearchSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitInit;
};

}  // namespace

TEST(TeamsSearchEndToEnd, TheListSearchTakesItsEditingKeysAndADragButNoControlKeysOrSideArrows) {
    SearchSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "teams search e2e", 800, 500, "velmar-teams-search-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<TeamSearchDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    // A timeout leaves the later strings empty, so the step number is reported first and the
    // comparisons are not reached.
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_EQ(seen.after_arrows, (access_pane::FieldSpan{8, 8})) << "Shift+Left neither moves nor selects";
    EXPECT_EQ(seen.after_typing, "researchX");
    EXPECT_TRUE(seen.rows_emptied);
    EXPECT_EQ(seen.after_control_keys, "research") << "Ctrl+A selected nothing, so Backspace took one letter";
    EXPECT_EQ(seen.after_deletes, "arch");
    EXPECT_EQ(seen.dragged, (access_pane::FieldSpan{1, 4}));
}
