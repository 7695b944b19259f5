#include "hub/hub_slot/hub_tab.hpp"

#include <algorithm>
#include <utility>

#include "hub/hub_slot/hub_paint.hpp"

namespace velmar::hub_slot {
namespace {

constexpr float kTabOffscreen = -10000.0f;
constexpr std::uint32_t kKeyBackspace = 8, kKeyReturn = 13, kKeyDelete = 127, kKeyA = 'a', kKeyC = 'c', kKeyX = 'x';
// The platform's codes of the caret keys, and its Shift and Control bits.
constexpr std::uint32_t kKeyRight = 0x4000004F, kKeyLeft = 0x40000050, kKeyHome = 0x4000004A, kKeyEnd = 0x4000004D,
                        kKeyDown = 0x40000051, kKeyUp = 0x40000052;
constexpr std::uint32_t kModShift = 0x4, kModControl = 0x20;

std::optional<ui_edit::Motion> caret_motion(std::uint32_t key) {
    switch (key) {
        case kKeyLeft: return ui_edit::Motion::Left;
        case kKeyRight: return ui_edit::Motion::Right;
        case kKeyHome: return ui_edit::Motion::Home;
        case kKeyEnd: return ui_edit::Motion::End;
        case kKeyUp: return ui_edit::Motion::Up;
        case kKeyDown: return ui_edit::Motion::Down;
        default: return std::nullopt;
    }
}
// The caret's blink: on and off for 530 ms each. The frame loop's pulse has the same period, so a
// flip is taken a little early rather than a whole pulse late.
constexpr std::chrono::milliseconds kCaretPeriod{530}, kCaretSlack{50};

}  // namespace

HubTab::HubTab(HubSlot slot, std::string instance_id, std::shared_ptr<const ui_paint::IconSource> icons,
               HubTabLook look)
    : core_(std::move(slot), CoreOptions{.tab = true}),
      instance_id_(std::move(instance_id)),
      icons_(std::move(icons)),
      look_(std::move(look)) {
    follow_look();
}

bool HubTab::follow_look() {
    if (!look_.theme && !look_.text_size && !look_.text_font) return false;
    const ui_paint::Theme theme = look_.theme ? look_.theme() : ui_paint::Theme::light();
    const auto size = static_cast<std::uint8_t>(look_.text_size ? std::min<std::uint64_t>(look_.text_size(), 2) : 1);
    const auto font = static_cast<std::uint8_t>(look_.text_font ? std::min<std::uint64_t>(look_.text_font(), 2) : 0);
    const std::tuple styled{theme.background, size, font};
    if (styled_for_ == styled) return false;
    styled_for_ = styled;
    core_.apply_look(theme, size, font);
    core_.rebuild();
    return true;
}

void HubTab::set_rect(tabpane::Rect rect) {
    origin_ = {rect.x, rect.y};
    size_ = {rect.width, rect.height};
}

bool HubTab::wheel(tabpane::Point at, float delta, bool) {
    inputs_.push_back({HubInput::Kind::kWheel, local(at), delta, {}});
    return true;
}

bool HubTab::press(tabpane::Point at, std::uint32_t buttons_and_modifiers) {
    // The right button opens the channel menu; any other press is the primary one.
    const bool secondary = (buttons_and_modifiers & 0x4u) != 0;
    inputs_.push_back({secondary ? HubInput::Kind::kSecondaryPress : HubInput::Kind::kPress, local(at), 0.0f, {}});
    pressed_ = pressed_ || !secondary;
    return true;
}

bool HubTab::release() {
    inputs_.push_back({HubInput::Kind::kRelease, {}, 0.0f, {}});
    return true;
}

bool HubTab::drag_move(tabpane::Point at) {
    const bool left = at.x <= kTabOffscreen && at.y <= kTabOffscreen;
    const ui_paint::Point point = left ? ui_paint::Point{kTabOffscreen, kTabOffscreen} : local(at);
    if (pressed_ || !inputs_.empty()) {
        inputs_.push_back({HubInput::Kind::kMove, point, 0.0f, {}});
        return true;
    }
    const bool changed = core_.pane().pointer_moved(point);
    if (changed) core_.mark_dirty();
    return changed;
}

tabpane::HoverAnswer HubTab::hover_move(tabpane::Point at) { return {drag_move(at), 0}; }

bool HubTab::key(const tabpane::KeyEvent& event, tabpane::FontSystem&) {
    if (inputs_.empty()) return apply_key(event);
    inputs_.push_back({HubInput::Kind::kKey, {}, 0.0f, event});
    if (event.key == docking::kKeyEscape && event.text.empty()) return core_.pane().is_busy();
    return true;
}

bool HubTab::apply_key(const tabpane::KeyEvent& event) {
    const hub_pane::HubPane& pane = core_.pane();
    const bool shift = (event.modifiers & kModShift) != 0;
    const bool control = (event.modifiers & kModControl) != 0;
    HubKey key;
    using Kind = HubKey::Kind;
    if (!event.text.empty()) key = {Kind::kText, event.text};
    else if (event.key == docking::kKeyEscape) key.kind = Kind::kEscape;
    else if (event.key == kKeyBackspace) key.kind = Kind::kBackspace;
    else if (event.key == kKeyDelete) key.kind = Kind::kDelete;
    else if (event.key == kKeyReturn) key = {Kind::kEnter, {}, {}, shift};
    else if (event.key == kKeyA && control) key.kind = Kind::kSelectAll;
    else if (event.key == kKeyC && control) key.kind = Kind::kCopy;
    else if (event.key == kKeyX && control) key.kind = Kind::kCut;
    else if (const std::optional<ui_edit::Motion> motion = caret_motion(event.key)) {
        // With nothing to move through the arrows stay the window's (they flip docked dashboards).
        // Up and Down also walk a question's choices.
        if (pane.composer_text().empty() && !pane.wants_escape() && !pane.card().showing()) return false;
        key = {Kind::kMotion, {}, *motion, shift};
    } else {
        return false;
    }
    return core_.on_key(key, look_.write_clipboard);
}

void HubTab::replay() {
    hub_pane::HubPane& pane = core_.pane();
    for (HubInput& input : std::exchange(inputs_, {})) {
        switch (input.kind) {
            case HubInput::Kind::kPress: pane.pointer_pressed(input.at); break;
            case HubInput::Kind::kSecondaryPress: pane.open_context_menu(input.at); break;
            case HubInput::Kind::kMove:
                if (pressed_) pane.pointer_dragged(input.at);
                else pane.pointer_moved(input.at);
                break;
            case HubInput::Kind::kRelease:
                pane.pointer_released();
                pressed_ = false;
                break;
            // A notch scrolls three rows; a positive delta moves the content up the page.
            case HubInput::Kind::kWheel:
                pane.scroll(input.at, input.delta * -3.0f * pane.metrics().table_style.row_height());
                break;
            case HubInput::Kind::kKey: apply_key(input.key); break;
        }
        core_.run_actions();
    }
}

void HubTab::paint(tabpane::Painter& painter, tabpane::Records& records, tabpane::Rect content,
                   tabpane::FontSystem& fonts) {
    follow_look();
    core_.refresh();
    replay();
    const ui_paint::Rect local_rect{0.0f, 0.0f, content.width, content.height};
    core_.pane().layout(local_rect, fonts, scale_);
    painted_at_ = {content.x, content.y};
    // The tab pane hands the dock's fade over on the painter.
    hub_paint(core_, {painter, records, *icons_}, painted_at_,
              {content.x, content.y, content.width, content.height}, painter.opacity, scale_);
    core_.clear_dirty();
}

// Menus and pop-ups float over the whole dashboard, not only the tab, and fade with the panel.
void HubTab::overlays(const tabpane::OverlayArgs& args) {
    if (args.painter == nullptr || args.records == nullptr) return;
    const tabpane::Rect area = args.inner_area;
    hub_paint_overlay(core_, {*args.painter, *args.records, *icons_}, painted_at_, {area.x, area.y, area.width, area.height},
                      args.opacity, scale_);
}

bool HubTab::tick(double dt) {
    const bool restyled = follow_look();
    // A moved directory or shell rebuilds here, and a new note shows: the frame asked for shows it.
    // Only what this refresh changed counts; a redraw already owed was asked for before.
    const bool owed = core_.dirty();
    const bool refreshed = (core_.refresh() && !owed) || restyled;
    animating_ = core_.tick(static_cast<float>(dt));
    if (animating_) core_.mark_dirty();
    const bool flipped = blink();
    const bool once = std::exchange(redraw_once_, false);
    return animating_ || !inputs_.empty() || refreshed || flipped || once;
}

void HubTab::set_key_focus(bool on) {
    if (focused_ == on) return;
    focused_ = on;
    core_.pane().set_focus(true, on);
    core_.mark_dirty();
    redraw_once_ = true;
    if (!on) set_blinking(false);
}

void HubTab::set_flag(bool still) {
    if (still_ == still) return;
    still_ = still;
    core_.mark_dirty();
}

bool HubTab::dismiss_transient(std::uint64_t) {
    if (!has_transient() || !core_.pane().close_popups()) return false;
    core_.mark_dirty();
    redraw_once_ = true;
    return true;
}

void HubTab::set_blinking(bool on) {
    HubShell& shell = core_.slot().shell();
    // The window that steps the tab is the one the pulse draws again.
    if (on) shell.blinking_tabs[this] = shell.stepping_window;
    else shell.blinking_tabs.erase(this);
}

bool HubTab::blink() {
    const std::optional<std::uint64_t> owner = focused_ ? core_.pane().caret_owner() : std::nullopt;
    set_blinking(owner.has_value());
    const std::chrono::steady_clock::time_point now = clock_->now();
    bool lit = caret_lit_;
    if (!owner || owner != caret_owner_) {
        // A new focus, an edit or a caret move shows the caret at once and starts the blink over.
        lit = true;
        flipped_at_ = now;
    } else if (now - flipped_at_ >= kCaretPeriod - kCaretSlack) {
        lit = !lit;
        flipped_at_ = now;
    }
    caret_owner_ = owner;
    if (lit == caret_lit_) return false;
    caret_lit_ = lit;
    core_.pane().show_caret(lit);
    core_.mark_dirty();
    return true;
}

tabpane::ComponentFactory hub_component_factory(HubSlot slot, std::shared_ptr<const ui_paint::IconSource> icons,
                                          HubTabLook look) {
    return [slot = std::move(slot), icons = std::move(icons), look = std::move(look)](
               tabpane::FontSystem&, const tabpane::TabStyle&, std::string_view instance_id,
               tabpane::SavedHalf) -> std::unique_ptr<tabpane::Component> {
        return std::make_unique<HubTab>(slot, std::string(instance_id), icons, look);
    };
}

}  // namespace velmar::hub_slot
