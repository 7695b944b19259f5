// The Share room in the real client on SDL's offscreen driver: opened on a dashboard, it fades in
// over the root window, its rows arrive from the team slot through the running pump, Escape closes
// it, and once it has faded out the root window sends no more frames. A dashboard saved under a
// new name asks who may see it in the audience picker, and a click there becomes its access.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "access/access_pane/share_items.hpp"
#include "app/velmar_client/cards/card_hosting.hpp"
#include "app/velmar_client/frame/app_steps.hpp"
#include "app/velmar_client/slots/share_room.hpp"
#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/app/dashboard_window.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"
#include "app/velmar_client/viewer/root_viewer.hpp"

using namespace velmar;
using namespace velmar::velmar_client;
using namespace std::chrono_literals;
namespace shell = velmar::ui_shell_gfx;

namespace {

struct ShareRoomSeen {
    bool opened = false, rows = false, closed_by_escape = false;
    int sent_while_fading_in = 0, sent_after_hidden = 0, busy_spells = 0;
    std::string stuck;
};

class ShareRoomDriver final : public offscreen_client::ForwardingClient {
public:
    ShareRoomDriver(std::unique_ptr<ClientApp> client, ShareRoomSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

    shell::FrameAnswer frame(shell::WindowId window, std::uint32_t width, std::uint32_t height, float scale, float dt) override {
        shell::FrameAnswer answer = ForwardingClient::frame(window, width, height, scale, dt);
        if (window == root_ && answer.frame) ++root_sent_;
        return answer;
    }

private:
    enum class Step { kWaitRoot, kFadeIn, kRows, kFadeOut, kQuiet, kDone };

    void drive() override {
        if (done_ || !client_->initialised()) return;
        // A loaded machine (CI runs eight clients on two cores) can take most of the pulse to start.
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_)) + " after " +
                          std::to_string(seen_.busy_spells) + " busy spells";
            done_ = true;
            return;
        }
        App& app = client_->app();
        ShareRoom& room = *share_room_of(app);
        switch (step_) {
        case Step::kWaitRoot:
            if (windows_of(app).empty() || windows_of(app).front().window_id == 0 || !windows_of(app).front().viewer) return;
            // The ring's first cuts land first: their frames are not the room's to count.
            if (const auto* ring = dynamic_cast<const RootViewer*>(windows_of(app).front().viewer.get()); ring && ring->busy())
                return;
            root_ = static_cast<shell::WindowId>(windows_of(app).front().window_id);
            seen_.opened = open_share_room(app, access_pane::dashboard_audience_choices("1001", "Rates desk"));
            mark_ = root_sent_;
            step_ = Step::kFadeIn;
            return;
        case Step::kFadeIn:
            if (room.view().sheet_progress() < 1.0f) return;
            seen_.sent_while_fading_in = root_sent_ - mark_;
            step_ = Step::kRows;
            return;
        case Step::kRows: {
            if (room.view().rows().empty()) return;
            seen_.rows = true;
            shell::RunnerEvent escape;
            escape.kind = shell::RunnerKind::kKey;
            escape.window = root_;
            escape.flag = true;
            escape.text = "Escape";
            ForwardingClient::input(root_, escape);
            seen_.closed_by_escape = !room.modal_open();
            step_ = Step::kFadeOut;
            return;
        }
        case Step::kFadeOut:
            if (room.sheet_visible()) return;
            mark_ = root_sent_;
            quiet_since_ = std::chrono::steady_clock::now();
            step_ = Step::kQuiet;
            return;
        case Step::kQuiet: {
            // A last frame may still carry the faded sheet away; after that the window is still. On a
            // slow machine a view's late rows may repaint it once more: a spell with more than that
            // one frame starts the count again, so a window that never goes still ends up stuck.
            const int sent = root_sent_ - mark_;
            if (sent > 1) {
                ++seen_.busy_spells;
                mark_ = root_sent_;
                quiet_since_ = std::chrono::steady_clock::now();
                return;
            }
            if (std::chrono::steady_clock::now() - quiet_since_ < 1500ms) return;
            seen_.sent_after_hidden = sent;
            step_ = Step::kDone;
            done_ = true;
            return;
        }
        case Step::kDone: return;
        }
    }

    ShareRoomSeen& seen_;
    std::chrono::steady_clock::time_point started_, quiet_since_;
    Step step_ = Step::kWaitRoot;
    shell::WindowId root_ = 0;
    int root_sent_ = 0, mark_ = 0;
};

}  // namespace

TEST(ShareRoomEndToEnd, OpensFadesFillsClosesAndGoesQuiet) {
    ShareRoomSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "share room e2e", 900, 640, "velmar-share-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<ShareRoomDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_TRUE(seen.opened);
    EXPECT_GE(seen.sent_while_fading_in, 1) << "the fade is drawn";
    EXPECT_TRUE(seen.rows) << "the running pump brings the rows";
    EXPECT_TRUE(seen.closed_by_escape);
    EXPECT_LE(seen.sent_after_hidden, 1);
}

namespace {

struct PickerSeen {
    std::string item_line, stuck;
    bool picked = false, born = false;
};

class PickerDriver final : public offscreen_client::ForwardingClient {
public:
    PickerDriver(std::unique_ptr<ClientApp> client, PickerSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitHost, kWaitName, kWaitPicker, kWaitBorn, kDone };

    void click(shell::WindowId window, ui_paint::Rect rect) {
        shell::RunnerEvent event;
        event.window = window;
        event.x = rect.x + rect.width / 2;
        event.y = rect.y + rect.height / 2;
        for (shell::RunnerKind kind : {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased}) {
            event.kind = kind;
            ForwardingClient::input(window, event);
        }
    }

    void drive() override {
        if (done_ || !client_->initialised()) return;
        // Inside the run's 120 s pulse: past it nothing wakes the loop to end.
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        auto* host = dynamic_cast<PersistHost*>(persist_host_of(app).get());
        if (!host || windows_of(app).empty() || windows_of(app).front().window_id == 0 || !share_room_of(app)) return;
        ShareRoom& room = *share_room_of(app);
        switch (step_) {
        case Step::kWaitHost: {
            if (host->is_busy() || host->records().empty()) return;
            say_of(app) = [this, earlier = say_of(app)](std::string_view line) {
                lines_.emplace_back(line);
                if (earlier) earlier(line);
            };
            host->ask_name(host->records().begin()->first, "Audience e2e");
            step_ = Step::kWaitName;
            return;
        }
        case Step::kWaitName:
            if (!host->open_dialog()) return;
            host->answer_dialog(0, std::string("Audience e2e"));  // "Create"
            step_ = Step::kWaitPicker;
            return;
        case Step::kWaitPicker:
            if (!room.picker().is_open() || room.picker().sheet_progress() < 1.0f || room.picker_hits().choices.size() < 3)
                return;
            seen_.item_line = room.picker().item_line();
            step_ = Step::kWaitBorn;  // the click's input steps the driver again
            click(static_cast<shell::WindowId>(windows_of(app).front().window_id), room.picker_hits().choices[2]);
            seen_.picked = !room.picker().is_open();
            return;
        case Step::kWaitBorn:
            // The born line carries the request the pick made: the dashboard open to the organisation.
            if (std::none_of(lines_.begin(), lines_.end(), [](const std::string& line) {
                    return line.starts_with("[access] Audience e2e: born SetVisibility(ResourceKey { kind: Asset { tag: "
                                            "\"DASHBOARD\", body: false }, id: ") &&
                           line.ends_with(" }, Organisation)");
                }))
                return;
            seen_.born = true;
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    PickerSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitHost;
    std::vector<std::string> lines_;
};

}  // namespace

TEST(ShareRoomEndToEnd, ASavedCopyAsksItsAudienceAndTheClickBecomesItsAccess) {
    PickerSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "picker e2e", 900, 640, "velmar-picker-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<PickerDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    EXPECT_EQ(seen.item_line, "Who can see Audience e2e?");
    EXPECT_TRUE(seen.picked) << "the click on the choice answered the picker";
    EXPECT_TRUE(seen.born);
}

namespace {

constexpr int kSearchWindowHeight = 640;

struct SearchSeen {
    std::string typed;  // the search's text once the caret moved and a letter went in before it
    std::size_t wide_rows = 0;  // result rows shown for a query that finds more than fit
    bool wide_cut = false, wide_inside = false;  // "Keep typing…" shown; the drop-down inside the window
    bool results = false, added = false;
    std::string stuck;
};

// A person's search in the Share room: a press in the field gives it the keys; a wide query shows
// the rows the window has room for; Home moves the caret, a letter goes in there, Down and Enter
// add the person the query found.
class SearchDriver final : public offscreen_client::ForwardingClient {
public:
    SearchDriver(std::unique_ptr<ClientApp> client, SearchSeen& seen)
        : ForwardingClient(std::move(client)), seen_(seen), started_(std::chrono::steady_clock::now()) {}

private:
    enum class Step { kWaitRoot, kWaitRows, kWaitFocus, kWaitWide, kWaitCleared, kWaitResults, kWaitAdded, kDone };

    void send(shell::RunnerKind kind, std::string text = {}, ui_paint::Rect at = {}) {
        shell::RunnerEvent event;
        event.kind = kind;
        event.window = root_;
        event.flag = kind == shell::RunnerKind::kKey;  // a key goes down; pointer events carry no flag
        event.text = std::move(text);
        event.x = at.x + at.width / 2;
        event.y = at.y + at.height / 2;
        // Each event drives this again before it returns; the step's own events go in first.
        sending_ = true;
        ForwardingClient::input(root_, event);
        sending_ = false;
    }

    void drive() override {
        if (done_ || sending_ || !client_->initialised()) return;
        if (std::chrono::steady_clock::now() - started_ > 110s) {
            seen_.stuck = "step " + std::to_string(static_cast<int>(step_));
            done_ = true;
            return;
        }
        App& app = client_->app();
        ShareRoom& room = *share_room_of(app);
        switch (step_) {
        case Step::kWaitRoot:
            if (windows_of(app).empty() || windows_of(app).front().window_id == 0 || !windows_of(app).front().viewer) return;
            // The ring's first cuts land first, as they do before a person reaches a Share action.
            if (const auto* ring = dynamic_cast<const RootViewer*>(windows_of(app).front().viewer.get()); ring && ring->busy())
                return;
            root_ = static_cast<shell::WindowId>(windows_of(app).front().window_id);
            if (!open_share_room(app, access_pane::dashboard_audience_choices("1001", "Rates desk"))) return;
            step_ = Step::kWaitRows;
            return;
        case Step::kWaitRows: {
            if (room.view().sheet_progress() < 1.0f || room.view().rows().empty() || !room.view().search_shown() ||
                room.hits().search.width <= 0.0f)
                return;
            step_ = Step::kWaitFocus;
            const ui_paint::Rect field = room.hits().search;
            for (shell::RunnerKind kind : {shell::RunnerKind::kPointerMoved, shell::RunnerKind::kPressed, shell::RunnerKind::kReleased})
                send(kind, {}, field);
            return;
        }
        case Step::kWaitFocus:
            if (!room.view().search_focus()) return;
            step_ = Step::kWaitWide;
            send(shell::RunnerKind::kText, "e");
            return;
        case Step::kWaitWide: {
            const access_pane::ShareSearch* search = room.view().search();
            if (room.view().results().empty() || room.hits().results.empty() || search == nullptr) return;
            seen_.wide_rows = room.hits().results.size();
            seen_.wide_cut = search->is_cut();
            const render_core::RectF drop = search->drop_area();
            seen_.wide_inside = drop.y + drop.height <= static_cast<float>(kSearchWindowHeight);
            step_ = Step::kWaitCleared;
            send(shell::RunnerKind::kKey, "Backspace");
            return;
        }
        case Step::kWaitCleared:
            if (!room.view().results().empty() || !room.view().search_text().empty()) return;
            step_ = Step::kWaitResults;
            send(shell::RunnerKind::kText, "ev");
            send(shell::RunnerKind::kKey, "Home");
            send(shell::RunnerKind::kText, "d");
            seen_.typed = room.view().search_text();
            return;
        case Step::kWaitResults:
            if (room.view().results().empty()) return;
            seen_.results = true;
            step_ = Step::kWaitAdded;
            send(shell::RunnerKind::kKey, "Down");
            send(shell::RunnerKind::kKey, "Return");
            return;
        case Step::kWaitAdded:
            for (const access_pane::ShareRow& row : room.view().rows())
                if (row.name == "Dev Patel" && !row.member) seen_.added = true;
            if (!seen_.added) return;
            step_ = Step::kDone;
            done_ = true;
            return;
        case Step::kDone: return;
        }
    }

    SearchSeen& seen_;
    std::chrono::steady_clock::time_point started_;
    Step step_ = Step::kWaitRoot;
    shell::WindowId root_ = 0;
    bool sending_ = false;
};

}  // namespace

TEST(ShareRoomEndToEnd, TheSearchTypesAtItsCaretAndEnterAddsThePersonItFound) {
    SearchSeen seen;
    const auto ran = offscreen_client::run_offscreen_client(
        "share search e2e", 900, kSearchWindowHeight, "velmar-share-search-e2e-", true,
        [&](std::unique_ptr<ClientApp> client) { return std::make_unique<SearchDriver>(std::move(client), seen); });
    ASSERT_TRUE(ran) << ran.error();
    ASSERT_TRUE(seen.stuck.empty()) << "stuck at " << seen.stuck;
    // In a 640-high window the sheet keeps two list rows; the drop-down shows fewer than its six.
    EXPECT_GE(seen.wide_rows, 1u);
    EXPECT_LT(seen.wide_rows, 6u);
    EXPECT_TRUE(seen.wide_cut) << "a cut list asks for a longer query";
    EXPECT_TRUE(seen.wide_inside) << "the drop-down ends inside the window";
    EXPECT_EQ(seen.typed, "dev") << "the letter went in where Home put the caret";
    EXPECT_TRUE(seen.results);
    EXPECT_TRUE(seen.added) << "Enter added the selected result";
}
