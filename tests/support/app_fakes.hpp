/*
 * Stands in for the App's neighbours in tests, so that a test can drive the App and then look at
 * what reached each port. The viewer, deck, hosted pane and tool pane write to a CallLog passed in
 * by reference; sharing one log between them shows the order of calls across ports. The viewer
 * also keeps real state, its panels, selection and spotlights, which its queries answer from. The
 * persistence host keeps no log: a test fills its public fields before the calls and reads its
 * recorded values afterwards.
 */
#pragma once
// Fakes of the App's neighbours that are reached through its ports (viewer, deck, hosted pane,
// tool pane, persistence host): each records the calls it received. The viewer also keeps
// panels with their layout leaves, tab panes and spotlights, and selects, lights and puts out as
// the dashboard viewer does; a layout is given by its leaf paths in walk order, and leaf ids are
// the panel id times 100 plus the leaf's position.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <span>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/velmar_client/app/look.hpp"
#include "app/velmar_client/app/ports.hpp"
#include "app/velmar_client/app/viewer_host.hpp"
#include "app/velmar_client/init/viewer_switches.hpp"

namespace velmar::test_support {

using velmar_client::Fonts;

// One panel of FakeViewer with all that its queries return. Tabs are keyed by leaf id, and a test
// fills them directly through the reference that add or at returns.
struct FakePanel {
    velmar_client::ViewerPanel panel;
    std::vector<velmar_client::LeafPath> leaves;  // empty: the surface has no layout tree
    std::map<std::uint64_t, velmar_client::PaneTabs> tabs;
    std::optional<std::uint64_t> spotlight;
};

// Names the calls in order ("metrics", "scale", "fonts", "theme 1", ...).
struct CallLog {
    // Calls are only appended, so a test can compare the whole list or clear it between steps.
    std::vector<std::string> calls;
    void add(std::string call) { calls.push_back(std::move(call)); }
};

// Only the calls that change the look or the grid go to the log. Clocks, status, selection and
// spotlights are kept as state, to be read from the public fields or through the queries.
class FakeViewer final : public velmar_client::ViewerPort {
public:
    explicit FakeViewer(CallLog& log) : log_(log) {}
    void set_metrics(const velmar_client::ViewerMetrics& metrics, const velmar_client::Fonts&) override {
        last_metrics = metrics;
        log_.add("metrics");
    }
    void set_text_scale(const velmar_client::TextScale& scale) override {
        last_scale = scale;
        log_.add("scale");
    }
    void relayout_text(const Fonts&) override { log_.add("fonts"); }
    std::uint64_t set_theme(std::uint64_t index) override {
        // Acts as a viewer with three themes: an index of 5 wraps to 2. The wrapped index is what
        // gets logged and returned, so a caller has to go on with the result and not with what it
        // passed.
        theme = index % 3;
        log_.add("theme " + std::to_string(theme));
        return theme;
    }
    bool grid() const override { return grid_on; }
    void set_grid_layout() override {
        grid_on = true;
        log_.add("grid");
    }
    bool set_clocks(std::span<const velmar_client::ClockRow> rows) override {
        // The form of std::equal with both ends also compares lengths, so a row added or removed
        // counts as a change. The comparison must come before the assignment, which overwrites the
        // old rows.
        const bool changed = !std::equal(rows.begin(), rows.end(), clocks.begin(), clocks.end());
        clocks.assign(rows.begin(), rows.end());
        return changed;
    }
    bool set_connection_status(std::string_view text, std::string_view, std::uint8_t tone) override {
        // The second text is ignored: a call that differs only there reports no change.
        const bool changed = status != text || status_tone != tone;
        status = text;
        status_tone = tone;
        return changed;
    }


    // Adds a panel with the given id and caption whose layout has leaves at these paths.
    FakePanel& add(std::uint64_t id, std::string caption, std::vector<std::string> paths = {""}) {
        // The returned reference points into a vector, so it holds only until the next add; use
        // at(index) after that.
        FakePanel& added = panels_.emplace_back();
        added.panel = {id, std::move(caption)};
        // Panel 7 with two paths gets the leaves 700 and 701. Ids stay unique across panels as
        // long as each has at most 100 leaves. The default of one empty path gives a single leaf,
        // and an empty list gives a panel without a layout.
        for (std::size_t at = 0; at < paths.size(); ++at) added.leaves.push_back({id * 100 + at, std::move(paths[at])});
        return added;
    }
    FakePanel& at(std::size_t index) { return panels_[index]; }
    // The index is not checked here, though later calls such as cycle_focus use it to reach a
    // panel.
    void select(std::size_t index) {
        selected = index;
        raised = true;
    }

    std::vector<velmar_client::ViewerPanel> panels() const override {
        std::vector<velmar_client::ViewerPanel> out;
        for (const FakePanel& panel : panels_) out.push_back(panel.panel);
        return out;
    }
    // A selection counts only while raised is true. Clearing raised in a test hides the selection
    // from this query but keeps the index, which cycle_focus still uses.
    std::optional<std::size_t> selected_index() const override { return raised ? selected : std::nullopt; }
    std::optional<std::size_t> add_new_dashboard(std::string title) override {
        // The id comes from the number of panels before the call: with two present, the new one
        // gets id 1002 and index 2. It is not selected; the caller has to do that.
        add(1000 + panels_.size(), std::move(title));
        return panels_.size() - 1;
    }
    std::vector<velmar_client::LeafPath> leaf_paths(std::size_t panel) const override { return panels_[panel].leaves; }
    std::optional<velmar_client::PaneTabs> tabs_at(std::size_t panel, std::uint64_t leaf) const override {
        const auto found = panels_[panel].tabs.find(leaf);
        if (found == panels_[panel].tabs.end()) return std::nullopt;
        return found->second;
    }
    void dismiss_all() override {
        // Counts every call, even when no spotlight was lit.
        ++dismissals;
        for (FakePanel& panel : panels_) panel.spotlight.reset();
    }
    bool select_by_id(std::uint64_t id) override {
        // An unknown id leaves the current selection as it was.
        const auto found = find(id);
        if (found) select(*found);
        return found.has_value();
    }
    bool light_spotlight(std::uint64_t id, std::uint64_t leaf) override {
        const auto found = find(id);
        // An unknown id stops before light and leaves all spotlights alone. A known panel with a
        // leaf that is not its own does reach light, which puts every spotlight out and returns
        // false.
        return found && light(*found, leaf);
    }
    bool cycle_focus(std::int32_t step) override {
        if (!selected || panels_[*selected].leaves.empty()) return false;
        const FakePanel& panel = panels_[*selected];
        const auto count = static_cast<std::int64_t>(panel.leaves.size());
        // Used when no leaf of the panel is lit: stepping back starts at the last leaf, any other
        // step at the first.
        std::int64_t target = step < 0 ? count - 1 : 0;
        // An empty spotlight equals no leaf, so the starting target then stays. The remainder of a
        // negative number is negative in C++, hence the added count: with three leaves, at = 0 and
        // step = -1, it goes from -1 to 2, the last leaf.
        for (std::int64_t at = 0; at < count; ++at)
            if (panel.leaves[static_cast<std::size_t>(at)].leaf == panel.spotlight)
                target = ((at + step) % count + count) % count;
        return light(*selected, panel.leaves[static_cast<std::size_t>(target)].leaf);
    }
    std::optional<velmar_client::Spotlight> first_escape_target() const override {
        // Panel order decides, not the selection: the first panel with a spotlight wins.
        for (const FakePanel& panel : panels_)
            if (panel.spotlight) return velmar_client::Spotlight{panel.panel.id, *panel.spotlight};
        return std::nullopt;
    }
    void set_pane_overlay_on(bool shown) override { overlay = shown; }

    velmar_client::ViewerMetrics last_metrics{};
    velmar_client::TextScale last_scale{};
    std::uint64_t theme = 0;
    bool grid_on = false;
    std::vector<velmar_client::ClockRow> clocks;
    std::string status;
    std::uint8_t status_tone = 0;
    std::optional<std::size_t> selected;
    bool raised = false;
    bool overlay = false;
    int dismissals = 0;

private:
    std::optional<std::size_t> find(std::uint64_t id) const {
        for (std::size_t at = 0; at < panels_.size(); ++at)
            if (panels_[at].panel.id == id) return at;
        return std::nullopt;
    }
    // A leaf outside the panel's layout cannot be lit; every other panel is put out.
    bool light(std::size_t index, std::uint64_t leaf) {
        const auto& leaves = panels_[index].leaves;
        const bool in_layout = std::any_of(leaves.begin(), leaves.end(), [&](const auto& l) { return l.leaf == leaf; });
        // The others are put out even when the leaf turns out not to belong to this panel, so
        // after a call at most this one panel is lit.
        for (std::size_t at = 0; at < panels_.size(); ++at)
            if (at != index) panels_[at].spotlight.reset();
        panels_[index].spotlight = in_layout ? std::optional(leaf) : std::nullopt;
        return in_layout;
    }

    // Held by reference: the log must outlive the fake.
    CallLog& log_;
    std::vector<FakePanel> panels_;
};

class FakeDeck final : public velmar_client::DeckPort {
public:
    explicit FakeDeck(CallLog& log) : log_(log) {}
    void relayout_fonts(const Fonts&) override { log_.add("deck fonts"); }
    void apply_look(const velmar_client::LookCell& look) override {
        // Only the motion setting of the look reaches the log; a change in any other part leaves
        // the same entry.
        log_.add(look.reduced_motion ? "deck reduced" : "deck full");
    }

private:
    CallLog& log_;
};

// A window's host with no rooms: nothing shows, nothing takes the pointer.
class RoomlessHost : public velmar_client::ViewerHost {
public:
    bool has_room() const override { return false; }
    bool animating() const override { return false; }
    bool takes_keys() const override { return false; }
    bool animate(float) override { return false; }
    void layout(ui_paint::Rect, const ui_paint::Theme&, float, ui_paint::FontSystem&) override {}
    void paint(ui_paint::PaintSink&, const ui_paint::Theme&, ui_paint::FontSystem&, ui_paint::Rect) override {}
    void paint_overlays(ui_paint::PaintSink&, const ui_paint::Theme&, ui_paint::FontSystem&, ui_paint::Rect) override {}
    bool pointer_up(float, float, const ui_paint::Rect&) override { return false; }
    bool pointer_move(float, float, const ui_paint::Rect&) override { return false; }
    bool pointer_down(float, float, const ui_paint::Rect&) override { return false; }
    bool scroll(float, float, float, bool) override { return false; }
    bool pointer_left() override { return false; }
    velmar_client::CursorShape cursor_at(float, float) const override { return velmar_client::CursorShape::kDefault; }
    // The std::any holds a RoomlessHost*, also when the object is a FakeHostedPane, because the
    // type of this is fixed here. An any_cast must name exactly that pointer type or it fails.
    std::any as_any() override { return this; }
};

// Adds logging of look, font and theme calls to the roomless host; drawing and pointer calls keep
// the empty answers of the base.
class FakeHostedPane final : public RoomlessHost {
public:
    explicit FakeHostedPane(CallLog& log) : log_(log) {}
    // Size 1 and font 2 with reduced motion are logged as "select 1 2 reduced".
    void select_look(std::uint64_t size, std::uint64_t font, bool reduced) override {
        log_.add("select " + std::to_string(size) + " " + std::to_string(font) + (reduced ? " reduced" : " full"));
    }
    void relayout_fonts(const Fonts&) override { log_.add("pane fonts"); }
    void select_theme(std::uint64_t index) override { log_.add("pane theme " + std::to_string(index)); }

private:
    CallLog& log_;
};

class FakeToolPane final : public velmar_client::ToolPanePort {
public:
    explicit FakeToolPane(CallLog& log) : log_(log) {}
    void relayout_fonts(const Fonts&) override { log_.add("tool fonts"); }

private:
    CallLog& log_;
};

class FakePersistHost final : public velmar_client::PersistHostPort {
public:
    // Returns what the test put in record. record_look and record_theme do not change it, so a
    // look that was written is not read back from here.
    velmar_client::WorkspaceLook workspace_look() const override { return record; }
    void record_look(std::string_view size, std::string_view font, std::string_view motion) override {
        // Each call adds one entry, with the three parts joined by slashes in the order size,
        // font, motion.
        looks.push_back(std::string(size) + "/" + std::string(font) + "/" + std::string(motion));
    }
    void record_theme(std::string_view theme) override { themes.emplace_back(theme); }
    std::pair<std::string, std::string> principal() const override { return {"mock", "mock@example.org"}; }
    // A borrowed pointer, null until slot is set; the shared_ptr in this fake keeps the object
    // alive.
    velmar_client::ServiceSlot* service_slot() const override { return slot.get(); }
    std::optional<std::chrono::steady_clock::time_point> next_deadline(std::chrono::steady_clock::time_point,
                                                                       std::chrono::nanoseconds) const override {
        // Both arguments are ignored, so the same deadline comes back whatever time is asked
        // about.
        return deadline;
    }
    void request_quit() override { ++quits; }
    std::map<std::uint64_t, std::string> open_doc_ids() const override { return doc_ids; }
    std::vector<std::string> known_ids() const override { return known; }

    std::map<std::uint64_t, std::string> doc_ids;  // by panel id
    std::vector<std::string> known;
    std::shared_ptr<velmar_client::ServiceSlot> slot;  // the dashboard service slot start-up handed over
    std::optional<std::chrono::steady_clock::time_point> deadline;
    int quits = 0;

    velmar_client::WorkspaceLook record;
    std::vector<std::string> looks, themes;
};

// The environment as a fixed table of variables.
inline velmar_client::Lookup lookup_from(std::map<std::string, std::string> variables) {
    // The table moves into the returned function, which therefore does not depend on the caller's
    // map. A variable set to an empty string is found and differs from a missing one, which gives
    // nullopt.
    return [variables = std::move(variables)](const char* name) -> std::optional<std::string> {
        const auto found = variables.find(name);
        if (found == variables.end()) return std::nullopt;
        return found->second;
    };
}

}  // namespace velmar::test_support
