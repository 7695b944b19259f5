#pragma once
// The hub docked as a tab ("hub.v1"): one hosting of the hub slot behind the tab pane's component
// interface. The tab pane delivers input between frames; the tab queues it and replays it against
// the pane at the start of the next paint, so the pane sees its input in order and always in the
// same phase of the frame. It follows the host's theme and text size at every tick and paint.
//
//   kinds.register_kind("hub.v1", "Hub", hub_component_factory(slot, icons, {.theme = app_theme, .text_size = size}));
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <variant>
#include <vector>

#include "base/clock.hpp"
#include "hub/hub_slot/core.hpp"
#include "paint/ui_paint/painter.hpp"
#include "ui/tabpane/component.hpp"
#include "ui/tabpane/registry.hpp"

namespace velmar::hub_slot {

inline constexpr std::string_view kHubTabKind = "hub.v1";

struct HubInput {
    enum class Kind : std::uint8_t { kPress = 0, kSecondaryPress, kMove, kRelease, kWheel, kKey };
    Kind kind = Kind::kPress;
    ui_paint::Point at{};  // tab-local
    float delta = 0.0f;
    tabpane::KeyEvent key;
};

// Where a tab-hosted hub takes its look: the host's theme, text size (0 small, 1 medium, 2 large)
// and font choice (platform::FontChoice order). Without them the tab keeps the light theme at the
// medium size in the first font.
struct HubTabLook {
    std::function<ui_paint::Theme()> theme;
    std::function<std::uint64_t()> text_size;
    std::function<std::uint64_t()> text_font;
    // Where Ctrl+C and Ctrl+X put the composer's selection (the system clipboard in the client).
    std::function<void(const std::string&)> write_clipboard;
};

class HubTab final : public tabpane::Component {
public:
    HubTab(HubSlot slot, std::string instance_id, std::shared_ptr<const ui_paint::IconSource> icons,
           HubTabLook look = {});
    ~HubTab() override { set_blinking(false); }
    HubTab(const HubTab&) = delete;
    HubTab& operator=(const HubTab&) = delete;

    void set_rect(tabpane::Rect rect) override;
    // The device pixel scale the tab is painted at; the pane lays out at it.
    void set_scale(float scale) override { scale_ = scale; }
    void paint(tabpane::Painter& painter, tabpane::Records& records, tabpane::Rect content,
               tabpane::FontSystem& fonts) override;
    // The pane's question card, notice, menus and mention list, over every pane of the window.
    void overlays(const tabpane::OverlayArgs& args) override;
    bool wheel(tabpane::Point at, float delta, bool modifier) override;
    bool press_plain(tabpane::Point at) override { return press(at, 0); }
    bool press(tabpane::Point at, std::uint32_t buttons_and_modifiers) override;
    bool release() override;
    bool drag_move(tabpane::Point at) override;
    // The pointer left the tab: the pane's hover goes off the view, after any input still queued.
    bool pointer_leave() override { return drag_move({-10000.0f, -10000.0f}); }
    tabpane::HoverAnswer hover_move(tabpane::Point at) override;
    bool key(const tabpane::KeyEvent& event, tabpane::FontSystem& fonts) override;
    // Typed text goes to the hub only while its pane has the window's keys.
    bool takes_text() const override { return focused_ && core_.pane().takes_text(); }
    // A still tab (its dashboard is moving or off screen) shows no popups to dismiss.
    void set_flag(bool still) override;
    bool has_transient() const override { return !still_ && core_.pane().popup_open(); }
    bool dismiss_transient(std::uint64_t) override;
    // What the hub shows is not part of the dashboard's saved state: its signature never moves.
    std::optional<std::uint64_t> signature() const override { return 0; }
    // The window sends its keys to this tab's pane (a press in it, or the focus keys): the
    // composer then has the focus, with its border and a blinking caret.
    void set_key_focus(bool on) override;
    bool tick(double dt) override;
    // New fonts: the pane's shaped layouts go and the tab draws again.
    void refit_labels(tabpane::FontSystem& fonts) override {
        core_.invalidate_layout(fonts);
        redraw_once_ = true;
    }
    // The tab pane's redraw question: moving, or a redraw is due.
    bool is_animating() const override { return animating_ || needs_redraw(); }
    std::optional<tabpane::Description> describe() const override {
        return tabpane::Description{std::string(kHubTabKind), instance_id_};
    }
    Component* as_any() override { return this; }

    // A redraw is due: input waits, the view is dirty, or the shell or the directory moved.
    bool needs_redraw() const { return !inputs_.empty() || core_.dirty() || core_.stale() || core_.directory_moved(); }
    const std::vector<HubInput>& queued() const { return inputs_; }
    bool caret_shown() const { return caret_lit_; }
    // The blink keeps time by this clock (the frames' steps are capped, so they under-count).
    void set_clock(const Clock& clock) { clock_ = &clock; }
    HubCore& core() { return core_; }

private:
    float scale_ = 1.0f;
    ui_paint::Point local(tabpane::Point at) const { return {at.x - origin_.x, at.y - origin_.y}; }
    void replay();
    bool apply_key(const tabpane::KeyEvent& event);
    // Restyles the pane when the host's theme or text size moved; true when it did.
    bool follow_look();
    // One step of the caret's blink; true when it turned on or off.
    bool blink();
    void set_blinking(bool on);

    HubCore core_;
    std::string instance_id_;
    std::shared_ptr<const ui_paint::IconSource> icons_;
    HubTabLook look_;
    std::optional<std::tuple<ui_paint::Linear, std::uint8_t, std::uint8_t>> styled_for_;  // background, size, font last styled
    std::vector<HubInput> inputs_;
    ui_paint::Point origin_{};
    ui_paint::Point size_{};
    ui_paint::Point painted_at_{};  // where the last paint put the pane; its overlays go there too
    bool pressed_ = false;
    bool animating_ = false;
    bool focused_ = false;
    bool still_ = false;
    // The next tick asks for a redraw once: a change the pane shows that neither input, the shell
    // nor an animation reports (the focus border, new fonts).
    bool redraw_once_ = false;
    bool caret_lit_ = true;
    std::optional<std::uint64_t> caret_owner_;
    const Clock* clock_ = &system_clock_source();
    std::chrono::steady_clock::time_point flipped_at_{};  // when the caret last turned on or off
};

tabpane::ComponentFactory hub_component_factory(HubSlot slot, std::shared_ptr<const ui_paint::IconSource> icons,
                                          HubTabLook look = {});

}  // namespace velmar::hub_slot
