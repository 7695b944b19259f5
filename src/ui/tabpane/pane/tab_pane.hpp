#pragma once
// TabPane: the content of one docked pane. A header strip of tabs (reorderable by dragging, torn
// off into a new pane when dragged out of the header), a "+" button, a caret when tabs overflow,
// a close mark on the hovered selected tab and a row of header actions, over a content area that
// shows the selected tab's component. The dock drives it as a DockPanel; hosts reach it with
// dynamic_cast through Dock::panel and take the requests it leaves (double clicks, commands).
//
//   TabServices services{{new_tab, style_source, client_header_actions(), icons}, /*caret=*/true};  // every pane
//   dock.insert(std::make_unique<TabPane>(1, services, dock.style(), fonts), 0, std::nullopt);
//   auto& pane = dynamic_cast<TabPane&>(*dock.panel(id));
//   pane.add_tab(Tab{"Orders", kinds.create("dataview.v1", "dv-1", config, style, fonts)}, fonts);
#include <chrono>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/clock.hpp"
#include "paint/ui_paint/label.hpp"
#include "ui/docking/panel.hpp"
#include "ui/tabpane/component.hpp"
#include "ui/tabpane/shapes/tab_shapes.hpp"
#include "ui/tabpane/pane/tab_header.hpp"
#include "ui/tabpane/tab_style.hpp"

namespace velmar::tabpane {

using docking::DockPanel;
using docking::DockStyle;
using docking::DragMoveOutcome;
using docking::PressResult;

// Makes the tab a "+" press (or a new pane) opens.
using NewTabFactory = std::function<Tab(FontSystem&, const TabStyle&)>;
// The client's style source: the dock style and the look's size preset make the tab style.
using StyleSource = std::function<TabStyle(const DockStyle&)>;

struct HeaderAction {
    enum class Kind : std::uint8_t { kClose, kToggleMaximize, kPark, kCommand };
    Kind kind = Kind::kCommand;
    std::string command_id;    // kCommand only
    std::string icon;          // the first icon
    std::string second_icon;   // kToggleMaximize: shown while maximized

    static HeaderAction close() { return {Kind::kClose, "", "x", ""}; }
    static HeaderAction toggle_maximize() { return {Kind::kToggleMaximize, "", "arrows-out-simple", "arrows-in-simple"}; }
    static HeaderAction park() { return {Kind::kPark, "", "arrow-square-out", ""}; }
    static HeaderAction command(std::string id, std::string icon) { return {Kind::kCommand, std::move(id), std::move(icon), ""}; }
};
using HeaderActions = std::shared_ptr<const std::vector<HeaderAction>>;

// The client's header actions: configure, maximize, park, close.
HeaderActions client_header_actions();

// What every pane of one factory shares.
struct PaneServices {
    NewTabFactory new_tab;
    StyleSource style_source;
    HeaderActions actions;
    std::shared_ptr<const ui_paint::IconSource> icons;
    const Clock* clock = &system_clock_source();  // double clicks
};

// The tab services a host makes once and hands on to every pane it builds: the shared services
// and whether the panes show the caret for tabs that do not fit.
struct TabServices {
    PaneServices panes;
    bool caret = true;
};

struct ButtonState {
    ui_paint::Rect rect{};
    std::string icon;
    float icon_size = 0.0f;
    bool hovered = false;
    bool pressed = false;
    bool held = false;
    bool enabled = true;
};

class TabPane final : public DockPanel, public TabHeader {
public:
    static constexpr float kDoubleClickSeconds = 0.4f;
    static constexpr std::string_view kEmptyText = "no tabs \xE2\x80\x94 press + to add one";

    TabPane(std::size_t initial_tabs, PaneServices services, bool caret, const DockStyle& dock_style,
            FontSystem& fonts);
    TabPane(std::size_t initial_tabs, const TabServices& services, const DockStyle& dock_style, FontSystem& fonts)
        : TabPane(initial_tabs, services.panes, services.caret, dock_style, fonts) {}

    // ---- model and header layout
    std::size_t add_tab(Tab tab, FontSystem& fonts);
    void layout(const TabStyle& style, float scale, FontSystem& fonts);
    std::vector<ui_paint::Rect> action_rects() const;
    bool select(std::uint64_t tab_id);
    bool replace_component(std::string_view instance_id, std::unique_ptr<Component> component);

    // ---- reading
    ui_paint::Rect content_rect() const { return content_.rect; }
    const std::vector<ButtonState>& buttons() const { return buttons_; }
    const ui_paint::Label& empty_label() const { return empty_label_; }

    // ---- DockPanel
    void set_rect(docking::Rect rect) override { pane_ = to_paint(rect); }
    PressResult press(docking::Point at, std::uint32_t modifiers, const DockStyle&, FontSystem&) override;
    DragMoveOutcome drag_move(docking::Point at, const DockStyle&, FontSystem&) override;
    bool release() override;
    bool wheel(docking::Point at, float delta, bool modifier) override;
    bool wheel_sideways(docking::Point at, float lines) override;
    bool key(const docking::KeyEvent& event, FontSystem& fonts) override;
    void set_hovered(bool on) override;
    void set_key_focus(bool on) override;
    bool escape_unhovers() override;
    bool hover_move(docking::Point at, const DockStyle&, FontSystem&) override;
    std::uint8_t cursor_at(docking::Point at) override;
    void cancel_gesture() override { release(); }
    void set_area(docking::Rect area) override;
    bool is_modal() const override;
    // The selected tab has a field that takes typed text.
    bool takes_text() const;
    bool pointer_leave() override;
    void take_payload(std::unique_ptr<DockPanel> payload, const DockStyle&, FontSystem&) override;
    docking::Size min_size(const DockStyle&) const override;
    void set_scale(float scale) override { scale_ = scale; }
    void broadcast_component_flag(bool value) override;
    void set_maximized(bool on) override;
    std::optional<std::string> selected_title() const override;
    void refit_labels(FontSystem& fonts) override;
    docking::TabsInfo tabs_info() const override;
    std::optional<std::string> selected_instance() const override;
    std::optional<std::uint64_t> signature() const override;
    bool restore_personal(std::string_view instance_id, SavedHalf half) override;
    bool adopt_foreign(std::string_view instance_id, SavedHalf half, std::uint64_t extra) override;
    bool select_instance(std::string_view instance_id) override;
    std::optional<std::string> take_double_click() override { return std::exchange(double_click_, std::nullopt); }
    std::optional<docking::PendingCommand> take_command() override { return std::exchange(command_, std::nullopt); }
    bool set_title(std::string_view instance_id, std::string_view title, FontSystem& fonts) override;
    bool tick(double dt, docking::Point pointer, const DockStyle& dock_style) override;
    bool is_animating() const override;
    // The selected tab's timed frame: the dock sleeps until it falls due.
    std::optional<float> next_frame_in() const override;
    bool has_transient() const override;
    bool dismiss_transient(std::uint64_t argument) override;
    void paint(ui_paint::Painter& painter, ui_paint::Records& records, docking::Rect rect, float opacity,
               const DockStyle& dock_style, FontSystem& fonts) override;
    void overlays(const docking::OverlayArgs& args) override;
    std::optional<docking::OverlayRecord> dim_records() const override;

    // Calls the visitor with (instance id, concrete component) for every tab that offers both.
    void visit_components(const std::function<void(std::string_view, Component&)>& visitor);
    // The work its tabs' components hold, added up.
    std::uint64_t held_work() const;
    // Some tab, in strip order, still owes what it shows.
    bool owes_content() const override;
    // Calls the visitor with (the tab's title as shown, concrete component) for every tab with one.
    void visit_titled_components(const std::function<void(std::string_view, Component&)>& visitor);

    static ui_paint::Rect to_paint(docking::Rect rect) { return {rect.x, rect.y, rect.width, rect.height}; }
    static docking::Rect to_dock(ui_paint::Rect rect) { return {rect.x, rect.y, rect.width, rect.height}; }

private:
    struct ContentRect {
        bool valid = false;
        ui_paint::Rect rect{};
        docking::Colour colour{};
        float radius = 0.0f;
    };
    struct Given {
        std::uint64_t tab = 0;
        ui_paint::Rect rect{};
    };
    struct LastClick {
        std::uint64_t tab = 0;
        std::chrono::steady_clock::time_point at;
    };
    enum class Hit : std::uint8_t { kClose, kCaret, kPlus, kAction, kTab, kEmptyHeader, kContent };

    Component* selected_component() const;
    Component* component_of(std::string_view instance_id, std::size_t* index = nullptr) const;
    void select_with_slide(std::uint64_t tab_id);
    void hover_activation();
    void focus_activation();  // tells the shown tab, alone, whether the pane has the key focus
    void close_tab(std::size_t index);
    bool over_header_strip(ui_paint::Point at) const;
    void record_pointer(docking::Point at) { pointer_ = {at.x, at.y}; }
    void paint_header(ui_paint::Painter& painter, ui_paint::Records& records, float opacity, FontSystem& fonts);
    void paint_button(ui_paint::Painter& painter, const ui_paint::Rect& rect, float opacity, std::string_view icon,
                      float icon_size) const;
    void paint_actions(ui_paint::Painter& painter, float opacity);
    void paint_outline(ui_paint::Painter& painter, std::size_t index, float alpha);

    PaneServices services_;
    std::vector<ButtonState> buttons_;
    float scale_ = 1.0f;
    ui_paint::Rect pane_{};
    ContentRect content_;
    ui_paint::Label empty_label_;
    bool hovered_ = false;
    std::optional<std::uint64_t> last_told_;
    bool key_focus_ = false;
    std::optional<std::uint64_t> focus_told_;
    std::optional<Given> given_;
    bool header_press_ = false;
    bool component_press_ = false;
    bool header_hover_ = false;
    std::optional<LastClick> last_click_;
    std::optional<std::string> double_click_;
    std::optional<docking::PendingCommand> command_;
    ui_paint::Point pointer_{-std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    std::optional<docking::Rect> area_;
    bool header_animating_ = false;
    TabShapes shapes_;
};

}  // namespace velmar::tabpane
