#pragma once
// A stand-in for the dashboard viewer, for the persistence host's tests: panels that show a
// definition document with a personal view, whose layout a test edits and whose revision moves
// with each edit.
#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/velmar_client/persist/stage.hpp"
#include "dashboard/dashboard_persist/doc.hpp"

namespace velmar::velmar_client::testing_persist {

namespace dp = dashboard_persist;

// The file's bytes; empty when it cannot be read.
inline std::string read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::unique_ptr<dp::LiveNode> live_node(const dp::Node& node, const dp::DefinitionDoc& doc,
                                               const dp::DashboardViewState& view, const std::string& path) {
    auto live = std::make_unique<dp::LiveNode>();
    if (const dp::Split* split = node.split()) {
        dp::LiveSplit out;
        out.axis = split->axis;
        const auto personal = view.fractions.find(path);
        out.fraction = personal != view.fractions.end() ? personal->second : split->fraction;
        out.a = live_node(*split->a, doc, view, path + "a");
        out.b = live_node(*split->b, doc, view, path + "b");
        live->item = std::move(out);
        return live;
    }
    dp::LivePane pane;
    for (const dp::TabDef& tab : node.panel()->tabs) {
        dp::LiveTab out{tab.title, tab.type_id, tab.instance_id, std::nullopt, nullptr};
        if (const json::Value* config = doc.config_for(tab)) out.config = *config;
        if (const auto personal = view.component.find(tab.instance_id); personal != view.component.end())
            out.personal = personal->second;
        pane.tabs.push_back(std::move(out));
    }
    pane.selected = pane.tabs.empty() ? std::nullopt : std::optional<std::size_t>(0);
    live->item = std::move(pane);
    return live;
}

class FakePanel final : public StagePanel {
public:
    FakePanel(std::uint64_t id, std::string caption, dp::DefinitionDoc doc, dp::DashboardViewState view)
        : id_(id), caption_(std::move(caption)), doc_(std::move(doc)), view_(std::move(view)) {}

    std::uint64_t id() const override { return id_; }
    std::string caption() const override { return caption_; }
    std::optional<std::uint64_t> revision() const override {
        if (no_revision) return std::nullopt;
        return revision_;
    }
    bool in_gesture() const override { return gesture; }
    void end_gesture() override { gesture = false; ++gestures_ended; }
    std::optional<dp::LiveView> live_view(std::uint64_t owner_key = 0, LiveCache* cache = nullptr) const override {
        ++views_built;
        last_owner_key = owner_key;
        last_cache = cache;
        if (!doc_.root) return std::nullopt;
        return std::move(*live_node(*doc_.root, doc_, view_, ""));
    }
    void refresh_personal() override {}

    // The user renames the first tab: a change of the shared layout.
    void retitle_first_tab(std::string title) {
        edit([&](dp::DefinitionDoc& doc) { first_tab(*doc.root).title = std::move(title); });
    }
    // The user drags the root divider: a personal value.
    void drag_root_divider(float fraction) {
        view_.fractions[""] = fraction;
        ++revision_;
    }
    template <class F>
    void edit(F&& change) {
        change(doc_);
        ++revision_;
    }

    bool gesture = false;
    bool no_revision = false;
    int gestures_ended = 0;
    mutable std::uint64_t last_owner_key = 0;
    mutable LiveCache* last_cache = nullptr;  // what the last description went through
    mutable int views_built = 0;  // the walks that described this panel

private:
    static dp::TabDef& first_tab(dp::Node& node) {
        if (dp::Split* split = node.split()) return first_tab(*split->a);
        return node.panel()->tabs.front();
    }
    std::uint64_t id_;
    std::string caption_;
    dp::DefinitionDoc doc_;
    dp::DashboardViewState view_;
    std::uint64_t revision_ = 1;
};

// The viewer's windows and the door onto the stage. New panels go to the main window, or to a
// satellite window with the same frame (with `hold_windows`, only once `arrive_windows` is called,
// as a real window comes some pumps later).
class FakeStage final : public StageBuilder {
public:
    PlacedDashboard build_dashboard(const DashboardBuild& build) override {
        builds.push_back(build);
        // The time a real panel takes to build, spent here as work rather than a sleep.
        for (const auto until = std::chrono::steady_clock::now() + place_cost; std::chrono::steady_clock::now() < until;) {}
        // The tabs show what they encode of their configs, as restored components do.
        dp::DefinitionDoc shown = build.doc;
        for (const auto& [instance, config] : restored_configs)
            if (const auto entry = shown.config.find(instance); entry != shown.config.end()) entry->second = config;
        const std::uint64_t id = next_id_++;
        built_[id] = std::make_unique<FakePanel>(id, build.caption, std::move(shown), build.view);
        return {id, restored_configs};
    }
    std::pair<std::uint64_t, bool> build_text(const TextPlacement& placement) override {
        texts.push_back(placement.body);
        text_placements.push_back(placement);
        const std::uint64_t id = next_id_++;
        built_[id] = std::make_unique<FakePanel>(id, placement.caption, dp::DefinitionDoc{}, dp::DashboardViewState{});
        return {id, !refuse_text};
    }
    void place(const PanelPlacement& placement) override {
        auto built = built_.extract(placement.panel);
        if (built.empty()) return;
        placed.push_back(placement);
        add(std::move(built.mapped()), placement.satellite);
        if (!placement.satellite && placement.before) {
            std::vector<StagePanel*>& ring = main_.panels;
            const auto at = std::find_if(ring.begin(), ring.end(), [&](StagePanel* p) { return p->id() == *placement.before; });
            if (at != ring.end()) std::rotate(at, ring.end() - 1, ring.end());
        }
    }
    bool worth_keeping(std::string_view, std::string_view config) const override { return config != "{}"; }

    std::vector<DashboardBuild> builds;   // every panel built, in order
    std::vector<PanelPlacement> placed;   // every placement that put a built panel on stage
    // What every restore reports its tabs encode.
    dp::JsonMap restored_configs;
    std::chrono::microseconds place_cost{0};  // each placement's work

    FakePanel& panel(std::uint64_t id) { return *panels_.at(id); }
    void close(std::uint64_t id) {
        std::erase(main_.panels, static_cast<StagePanel*>(panels_.at(id).get()));
        for (StageWindow& window : satellites_) std::erase(window.panels, static_cast<StagePanel*>(panels_.at(id).get()));
    }
    // The panel leaves the main window for a window of its own with that frame.
    void move_to_window(std::uint64_t id, WindowFrame frame) {
        close(id);
        satellites_.push_back(StageWindow{{panels_.at(id).get()}, false, std::nullopt, frame});
    }
    void clear() {
        main_.panels.clear();
        satellites_.clear();
        main_.docked.reset();
    }
    Stage stage() const { return Stage{main_, satellites_}; }
    StageWindow& main() { return main_; }
    std::vector<std::uint64_t> main_ids() const {
        std::vector<std::uint64_t> ids;
        for (StagePanel* panel : main_.panels) ids.push_back(panel->id());
        return ids;
    }

    // The panels held back for their windows go into them.
    void arrive_windows() {
        for (auto& [raw, frame] : std::exchange(held_, {})) into_window(raw, frame);
    }

    std::vector<std::string> texts;
    std::vector<TextPlacement> text_placements;
    bool refuse_text = false;
    bool hold_windows = false;

private:
    std::uint64_t add(std::unique_ptr<FakePanel> panel, std::optional<WindowFrame> satellite) {
        const std::uint64_t id = panel->id();
        StagePanel* raw = panel.get();
        panels_[id] = std::move(panel);
        if (!satellite) {
            main_.panels.push_back(raw);
            return id;
        }
        if (hold_windows) held_.emplace_back(raw, *satellite);
        else into_window(raw, *satellite);
        return id;
    }
    void into_window(StagePanel* raw, WindowFrame frame) {
        for (StageWindow& window : satellites_)
            if (window.frame == frame) {
                window.panels.push_back(raw);
                return;
            }
        satellites_.push_back(StageWindow{{raw}, false, std::nullopt, frame});
    }
    std::map<std::uint64_t, std::unique_ptr<FakePanel>> panels_;
    std::map<std::uint64_t, std::unique_ptr<FakePanel>> built_;  // not placed yet
    StageWindow main_;
    std::vector<StageWindow> satellites_;
    std::vector<std::pair<StagePanel*, WindowFrame>> held_;
    std::uint64_t next_id_ = 100;
};

}  // namespace velmar::velmar_client::testing_persist
