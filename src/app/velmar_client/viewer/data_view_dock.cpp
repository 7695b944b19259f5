/*
 * Turns a stored dashboard pane into a dock panel that draws its first tab with a readable data
 * view specification, or only a title when there is none. Input goes through the sheet to the
 * pane; a submitted sheet, a refresh or a changed filter makes the dock evaluate the specification
 * again and compose the result into the pane. Painting draws either the sheet or the pane, and
 * each tick also serves the sheet's look-ups. Without a specification the pane stays empty, so the
 * input, tick and paint paths test for it first. The free functions at the end reach the dock
 * through a plain DockPanel and give null or false for another kind of panel.
 */
#include "app/velmar_client/viewer/data_view_dock.hpp"

#include <deque>
#include <optional>
#include <variant>
#include <vector>

#include "app/velmar_client/dvtab/pane_sheet.hpp"
#include "dataview/dataview/build/built_view.hpp"
#include "dataview/dataview_feed/feed_adapter.hpp"
#include "dataview/dataview_feed/hub.hpp"
#include "dataview/dataview_pane/host/tab_config.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::velmar_client {
namespace {

// The strip above the pane: a dock 300 high leaves 274 for the pane.
constexpr float kTitleHeight = 26.0f;

// Built on the first call and then shared by all docks, since the set is the same for each.
const ui_icons::IconSet& dock_icons() {
    static const ui_icons::IconSet set = ui_icons::IconSet::build();
    return set;
}

// The docks paint in the light theme whatever style the caller passes to paint().
const ui_paint::Theme& dock_theme() {
    static const ui_paint::Theme theme = ui_paint::Theme::light();
    return theme;
}

// Gives null for a reply that is neither a tree nor a pivot; answer() deals with a failed reply
// before it gets here.
dataview::SharedViewData view_data(const velmar_dataview::DataReply& reply) {
    if (const auto* tree = std::get_if<velmar_dataview::DataReply::Tree>(&reply.form))
        return std::make_shared<const dataview::ViewData>(dataview::ViewData{tree->answer});
    if (const auto* pivot = std::get_if<velmar_dataview::DataReply::Pivot>(&reply.form))
        return std::make_shared<const dataview::ViewData>(dataview::ViewData{pivot->answer});
    return nullptr;
}

// Keeps references to the service and the font system it is given, so both must outlive the dock.
class DataViewDock final : public docking::DockPanel {
public:
    // The title is read three times in the initialisers and so is never moved from. The adapter
    // and the sheet share one id: the instance if there is one, else the title, so a dock titled
    // "Sales" without an instance uses "Sales".
    DataViewDock(std::string title, std::optional<std::string> instance, std::optional<dataview::DataViewSpec> spec,
                 std::vector<docking::TabRecord> stored, std::size_t shown, const velmar_dataview::MockService& service,
                 docking::FontSystem& fonts)
        : title_(title, 13.0f, 18.0f, fonts),
          instance_(std::move(instance)),
          stored_(std::move(stored)),
          shown_(shown),
          service_(service),
          adapter_(instance_.value_or(title)),
          sheet_(instance_.value_or(title), nullptr),
          fonts_(fonts),
          lookups_(service.today()) {
        title_.set_weight(600, fonts);
        // Goes with the single pump() that serve_lookups() makes per pass.
        lookups_.set_latency(1);
        // Leaves `pane_` empty: such a dock paints its title and background and passes no input
        // on.
        if (!spec) return;
        // The pane has to exist and the adapter has to hold the specification before answer()
        // runs, which reads both.
        pane_.emplace(fonts);
        pane_->passive = true;  // no refresh pulse or chart motion on the ring; the flat view still hands it input
        adapter_.set_spec(*spec);
        answer();
    }

    // --- Input: the flat dashboard hands the pane the pointer, the wheel and keys -----------
    docking::PressResult press(docking::Point at, std::uint32_t modifiers, const docking::DockStyle&,
                               docking::FontSystem& fonts) override {
        // The press is captured even without a pane, so release() and drag_move() have to test for
        // one again.
        if (pane_) sheet_.press(*pane_, {at.x, at.y}, false, (modifiers & 1u) != 0, fonts);
        return docking::PressResult::kCapture;
    }
    bool release() override {
        if (!pane_) return false;
        // The outcome is acted on before returning, so a sheet submitted by this release is
        // already answered when the caller repaints.
        const PaneSheet::Outcome outcome = sheet_.release(*pane_, adapter_, fonts_);
        take(outcome);
        return outcome.changed;
    }
    // Reports the drag as handled whether or not the move changed anything; hover_move() passes
    // the sheet's own result on.
    docking::DragMoveOutcome drag_move(docking::Point at, const docking::DockStyle&, docking::FontSystem&) override {
        if (!pane_) return {};
        sheet_.move(*pane_, {at.x, at.y});
        return {docking::DragMoveOutcome::Kind::kHandled, nullptr};
    }
    bool hover_move(docking::Point at, const docking::DockStyle&, docking::FontSystem&) override {
        return pane_ && sheet_.move(*pane_, {at.x, at.y});
    }
    bool pointer_leave() override { return pane_ && sheet_.leave(*pane_); }
    // Ends a gesture the same way as the pointer leaving, with nobody to tell whether that changed
    // anything.
    void cancel_gesture() override {
        if (pane_) sheet_.leave(*pane_);
    }
    bool wheel(docking::Point at, float delta, bool modifier) override {
        return pane_ && sheet_.wheel(*pane_, {at.x, at.y}, delta, modifier);
    }
    bool key(const docking::KeyEvent& event, docking::FontSystem&) override {
        if (!pane_) return false;
        // Taken before the key is handled, as comparing revisions afterwards is how an edit of the
        // filter is noticed.
        const std::uint64_t filter_before = pane_->filter_revision();
        const PaneSheet::Outcome outcome = sheet_.key(*pane_, adapter_, event);
        take(outcome);
        if (pane_->filter_revision() != filter_before) answer();  // typing filters the rows
        return outcome.changed;
    }
    // No override of the panel interface; callers come through dock_secondary_press(). A point
    // outside the dock is refused before the sheet sees it.
    bool secondary_press(docking::Point at, docking::FontSystem& fonts) {
        if (!pane_ || !contains(at)) return false;
        sheet_.press(*pane_, {at.x, at.y}, true, false, fonts);
        return true;
    }
    // The right and bottom edges are excluded: with x = 10 and a width of 100 the dock holds 10 up
    // to but not including 110, so neighbours sharing an edge do not both claim a point. The title
    // strip counts as inside.
    bool contains(docking::Point at) const {
        return pane_ && at.x >= rect_.x && at.y >= rect_.y && at.x < rect_.x + rect_.width && at.y < rect_.y + rect_.height;
    }
    bool is_modal() const override { return sheet_.open(); }
    // The sheet object exists in every dock, but it is shown to callers only when there is a pane
    // for it to work on.
    const PaneSheet* sheet() const { return pane_ ? &sheet_ : nullptr; }
    const dataview_pane::DataViewPane* pane() const { return pane_ ? &*pane_ : nullptr; }

    void set_rect(docking::Rect rect) override { rect_ = rect; }
    void set_scale(float scale) override { scale_ = scale; }
    bool tick(double dt, docking::Point, const docking::DockStyle&) override {
        if (!pane_) return false;
        // The results are kept in locals so that the `||` below cannot skip a step: the pane, the
        // look-ups and the sheet all advance on each tick, even when the first already asks for a
        // repaint.
        const bool pane = pane_->tick(static_cast<float>(dt));
        const bool answered = serve_lookups();
        return sheet_.tick(static_cast<float>(dt)) || pane || answered;
    }
    // Uses the same test by which paint() draws the sheet in place of the pane.
    bool is_animating() const override { return sheet_.shown(); }
    std::optional<std::string> selected_title() const override { return title_.text(); }
    std::optional<std::string> selected_instance() const override { return instance_; }
    // Every tab the pane was restored with, though it shows one: a tab left out would read back
    // as removed, and the untouched dashboard as changed.
    docking::TabsInfo tabs_info() const override {
        docking::TabsInfo info;
        if (!stored_.empty()) {
            info.tabs = stored_;
            info.selected = shown_;
            return info;
        }
        // Reached only when no tabs were stored: the dock then reports a single tab made from its
        // title, with a type only if it has an instance.
        info.selected = 0;
        docking::TabRecord tab;
        tab.title = title_.text();
        if (instance_) tab.type_id = "dataview.v1", tab.instance_id = instance_;
        info.tabs.push_back(std::move(tab));
        return info;
    }

    // Besides drawing, this places the pane for the frame and fills the frame's label list. The
    // list keeps pointers, which is why the title and the text runs are members and not locals.
    void paint(ui_paint::Painter& painter, docking::Records& frame_records, docking::Rect rect, float,
               const docking::DockStyle&, docking::FontSystem& fonts) override {
        docking::LabelList& labels = frame_records.labels;
        const ui_paint::Theme& theme = dock_theme();
        const ui_paint::Rect whole{rect.x, rect.y, rect.width, rect.height};
        painter.rect(whole, ui_paint::Linear{0.955f, 0.962f, 0.973f, 1.0f});
        title_.x = rect.x + 10.0f;
        title_.y = rect.y;
        title_.height = kTitleHeight;
        // Kept at 1 or more: a dock 15 wide would otherwise ask for a width of -5.
        title_.max_width = std::max(rect.width - 20.0f, 1.0f);
        title_.colour = 0xFF2A2F3A;
        labels.push_back({&title_, whole});
        if (!pane_) return;

        // Set before the sheet or the pane is drawn, since both are laid out inside it. The height
        // stays at least 1 when the dock is shorter than its title strip.
        pane_->rect = {rect.x, rect.y + kTitleHeight, rect.width, std::max(rect.height - kTitleHeight, 1.0f)};
        sheet_.pump(adapter_);
        ui_paint::Records records;
        // A shown sheet takes the pane's whole area, so the pane is neither laid out nor drawn in
        // that frame.
        if (sheet_.shown()) {
            ui_paint::PainterSink sheet(painter, records, dock_icons(), {0, 0}, pane_->rect);
            sheet_.paint(sheet, theme, pane_->rect, fonts);
            hand_over(records, labels, fonts);
            return;
        }
        pane_->frame(fonts, table::table_palette_for_theme(theme), theme, scale_);
        ui_paint::PainterSink chrome(painter, records, dock_icons(), {0, 0}, pane_->rect);
        pane_->paint_chrome(chrome, theme);
        if (pane_->table_visible()) {
            const ui_paint::Rect area = pane_->table_rect();
            // Only the table is drawn from its own corner and at the pane's zoom; the chrome and
            // the chart use the dock's coordinates directly.
            ui_paint::PainterSink table(painter, records, dock_icons(), {area.x, area.y}, area);
            table.scale = pane_->zoom();
            pane_->draw_table(table, theme);
        }
        if (pane_->chart_visible()) {
            ui_paint::PainterSink chart(painter, records, dock_icons(), {0, 0}, pane_->chart_rect());
            pane_->draw_chart(chart, theme);
        }
        hand_over(records, labels, fonts);
    }

private:
    // The offline data service answers the adapter's specification at once; nothing waits on a hub.
    void answer() {
        // Drops the requests the adapter has queued, because the answer is worked out right here.
        // Left in place, they would make serve_lookups() send them through the hub as well.
        adapter_.data_outbox().clear();
        const std::optional<dataview::DataViewSpec> spec = adapter_.effective_spec();
        // Without an effective specification the pane keeps what it last showed.
        if (!spec) return;
        dataview_pane::FeedSnapshot snapshot;
        snapshot.title = spec->name;
        // The counter is raised before use and then serves as request id, data generation and
        // build generation alike: the first answer is 1 in all three places, the next one 2. It
        // must rise here, before the generations below are read from it.
        const velmar_dataview::DataReply reply = service_.evaluate(velmar_dataview::RequestId{++requests_}, *spec);
        // The pane is given the errors and no build. The request number has been used up all the
        // same, so a later success still gets a higher generation.
        if (const auto* failed = std::get_if<velmar_dataview::DataReply::Failed>(&reply.form)) {
            snapshot.errors = failed->errors;
            pane_->compose_status(nullptr, snapshot, {});
            return;
        }
        snapshot.answer_spec = *spec;
        snapshot.answer_data = view_data(reply);
        snapshot.data_generation = requests_;
        dataview::BuildInputs inputs;
        // The build and the snapshot refer to the same data, so what the pane shows and what it
        // was built from cannot differ.
        inputs.answer = snapshot.answer_data;
        inputs.spec = *spec;
        inputs.generation = requests_;
        inputs.with_chart = true;
        // The filter is applied while building, which is why key() has to call answer() again when
        // it changes.
        inputs.table_filter = pane_->filter();
        auto build = std::make_shared<const dataview::BuiltView>(dataview::build_view(inputs));
        pane_->compose_status(std::move(build), snapshot, {});
    }

    // The sheet's look-ups (types, fields, properties, values, the preview's data) go to a data
    // service of the dock's own over the same hub protocol as a hosted tab; the view's own data
    // is answered inline by answer().
    bool serve_lookups() {
        // Lets the sheet queue its requests first; if there are none, the tick reports nothing to
        // repaint.
        sheet_.pump(adapter_);
        if (adapter_.data_outbox().empty()) return false;
        // The order matters: the commands must reach the service before it is pumped, and its
        // replies must be routed before they can be delivered to the adapter.
        hub_.drain_commands(lookups_, adapter_);
        lookups_.pump();  // one step: the dock's service answers at once
        hub_.route_replies(lookups_);
        const bool delivered = hub_.deliver(adapter_);
        // A second pump lets the sheet take the replies in the same tick instead of the next one.
        if (delivered) sheet_.pump(adapter_);
        return true;
    }

    // Only a submitted sheet or a refresh leads to a new evaluation; other actions of the pane
    // change nothing here.
    void take(const PaneSheet::Outcome& outcome) {
        const bool refresh = outcome.action && outcome.action->kind == dataview_pane::PaneAction::Kind::kRefresh;
        if (outcome.submitted || refresh) answer();
    }

    // The dock carries text as labels only: each run of the pane becomes a label of its own,
    // reshaped only when its text or size changes.
    void hand_over(const ui_paint::Records& records, docking::LabelList& labels, docking::FontSystem& fonts) {
        // Labels that are already complete go in as they are; only the text runs below need one
        // made for them.
        labels.insert(labels.end(), records.labels.begin(), records.labels.end());
        std::size_t used = 0;
        for (const ui_paint::TextRun& run : records.text_runs) {
            // Skipped before a slot is taken, so empty runs do not shift the labels of those after
            // them.
            if (!run.buffer || run.buffer->text().empty()) continue;
            const ui_paint::TextBuffer& buffer = *run.buffer;
            // The label has no scale of its own, so it goes into the metrics: a font of 12 at
            // scale 1.5 becomes 18.
            const float size = buffer.font_size() * run.scale, line = buffer.line_height() * run.scale;
            // Labels are reused by position, so the third non-empty run takes `runs_[2]` each
            // frame. The pool only grows; after a frame with fewer runs the spare labels stay but
            // are not listed. Growing a deque at its end leaves references to its elements valid,
            // so pointers already listed still hold.
            if (used == runs_.size()) runs_.emplace_back(buffer.text(), size, line, fonts);
            ui_paint::Label& label = runs_[used++];
            if (label.text() != buffer.text()) label.set_text(buffer.text());
            if (label.font_size() != size || label.line_height() != line) label.set_metrics(size, line, fonts);
            if (label.weight() != buffer.attrs().weight) label.set_weight(buffer.attrs().weight, fonts);
            // These two are assigned as plain fields, not through a setter, so touch() has to be
            // called after them.
            if (label.family != buffer.attrs().family || label.tabular != buffer.attrs().tabular) {
                label.family = buffer.attrs().family;
                label.tabular = buffer.attrs().tabular;
                label.touch();
            }
            label.elide = false;
            label.x = run.x;
            label.y = run.y;
            // Covers all the lines of the run: three lines of 18 make 54, and a buffer with no
            // lines yet counts as one.
            label.height = line * static_cast<float>(std::max<std::size_t>(buffer.lines().size(), 1));
            label.colour = run.colour;
            labels.push_back({&label, run.clip});
        }
    }

    ui_paint::Label title_;
    // Must stay declared ahead of the adapter and the sheet, whose initialisers read it; members
    // are initialised in order of declaration.
    std::optional<std::string> instance_;
    std::vector<docking::TabRecord> stored_;  // the pane's tabs as restored, in display order
    std::size_t shown_ = 0;                   // the one of them this pane draws
    // Shared with the caller and used for the view's own data only.
    const velmar_dataview::MockService& service_;
    dataview_feed::FeedAdapter adapter_;
    PaneSheet sheet_;
    docking::FontSystem& fonts_;
    std::uint64_t requests_ = 0;
    // Owned by the dock, so the state of pending look-ups is not mixed with the shared service.
    velmar_dataview::MockService lookups_;
    dataview_feed::DataViewHub hub_;
    std::optional<dataview_pane::DataViewPane> pane_;
    std::deque<ui_paint::Label> runs_;  // stable addresses: the labels are referenced until emitted
    docking::Rect rect_{};
    float scale_ = 1.0f;
};

}  // namespace

// The first data view tab whose stored configuration yields a specification is the one drawn. With
// none, the dock carries the first tab's title, or an empty one if there are no tabs.
std::unique_ptr<docking::DockPanel> make_data_view_dock(const dashboard_persist::Panel& node,
                                                        const dashboard_persist::JsonMap& config,
                                                        const velmar_dataview::MockService& service,
                                                        docking::FontSystem& fonts) {
    std::string title = node.tabs.empty() ? std::string() : node.tabs.front().title;
    std::optional<std::string> instance;
    std::optional<dataview::DataViewSpec> spec;
    std::vector<docking::TabRecord> stored;
    std::size_t shown = 0;
    for (const dashboard_persist::TabDef& tab : node.tabs) {
        docking::TabRecord record;
        record.title = tab.title;
        // Type and instance are set together or not at all; a tab without a type is recorded by
        // its title alone.
        if (!tab.type_id.empty()) record.type_id = tab.type_id, record.instance_id = tab.instance_id;
        stored.push_back(std::move(record));
        // Comes after the record is stored, so tabs behind the chosen one are still kept. A tab
        // with a missing or unreadable configuration is passed over and the search goes on.
        if (spec || tab.type_id != "dataview.v1") continue;
        const auto config_at = config.find(tab.instance_id);
        if (config_at == config.end()) continue;
        spec = dataview_pane::DvtabConfig::stored_spec(config_at->second);
        if (spec) {
            title = tab.title;
            instance = tab.instance_id;
            // The index of the record just added: when the second tab is the first usable one, two
            // are stored and this is 1.
            shown = stored.size() - 1;
        }
    }
    return std::make_unique<DataViewDock>(std::move(title), std::move(instance), std::move(spec), std::move(stored), shown,
                                          service, fonts);
}

// Null has two meanings here: the panel is no data view dock, or it is one without a
// specification. The pane belongs to the dock, so the pointer must not be kept beyond it.
const dataview_pane::DataViewPane* dock_pane(docking::DockPanel& panel) {
    const auto* dock = dynamic_cast<const DataViewDock*>(&panel);
    return dock ? dock->pane() : nullptr;
}

bool dock_secondary_press(docking::DockPanel& panel, float x, float y, docking::FontSystem& fonts) {
    auto* dock = dynamic_cast<DataViewDock*>(&panel);
    return dock && dock->secondary_press({x, y}, fonts);
}

// Hands the key straight to the dock; false also covers a key that changed nothing.
bool dock_key(docking::DockPanel& panel, const docking::KeyEvent& event, docking::FontSystem& fonts) {
    auto* dock = dynamic_cast<DataViewDock*>(&panel);
    return dock && dock->key(event, fonts);
}

bool dock_contains(docking::DockPanel& panel, float x, float y) {
    const auto* dock = dynamic_cast<const DataViewDock*>(&panel);
    return dock && dock->contains({x, y});
}

// Null in the same two cases as dock_pane(), and borrowed from the dock in the same way.
const PaneSheet* dock_sheet(docking::DockPanel& panel) {
    const auto* dock = dynamic_cast<const DataViewDock*>(&panel);
    return dock ? dock->sheet() : nullptr;
}

}  // namespace velmar::velmar_client
