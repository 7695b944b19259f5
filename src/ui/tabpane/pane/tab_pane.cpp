/*
 * Runs a pane of tabs by passing the dock's calls on to the components in its strip. Input,
 * overlays and most questions go to the selected component, while area, flag, pointer leave, font
 * changes and work totals cover every tab; calls that name an instance find it through
 * component_of. Hover, key focus and the content rectangle are remembered per tab id, so a
 * component hears of them only when they change. layout must run after the pane's rectangle or
 * style changes, and tick advances the slide and delivers any hover or focus change still pending.
 */
#include "ui/tabpane/pane/tab_pane.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "ui/ui_core/linear_layout.hpp"
#include "ui/ui_splits/geometry.hpp"

namespace velmar::tabpane {

using ui_splits::within;

// The order of this list is the order of the pane's buttons. The list is const and shared, so a
// pane changes icons only in its own buttons_.
HeaderActions client_header_actions() {
    return std::make_shared<const std::vector<HeaderAction>>(std::vector<HeaderAction>{
        HeaderAction::command("dataview:configure", "dots-three"), HeaderAction::toggle_maximize(),
        HeaderAction::park(), HeaderAction::close()});
}

// The base class is built first and reads the services parameter before it is moved into
// services_; from then on only services_ may be used.
TabPane::TabPane(std::size_t initial_tabs, PaneServices services, bool caret, const DockStyle& dock_style,
                 FontSystem& fonts)
    : TabHeader(services.style_source(dock_style), caret, services.actions ? services.actions->size() : 0),
      services_(std::move(services)),
      empty_label_(kEmptyText, style_.title_font_size, style_.title_line_height + 2.0f, fonts) {
    // buttons_ runs parallel to the actions, one entry each at the same index; set_maximized and
    // tick rely on that.
    if (services_.actions)
        for (const HeaderAction& action : *services_.actions) buttons_.push_back(ButtonState{{}, action.icon});
    // Without a new_tab factory the pane starts empty, whatever number was asked for.
    for (std::size_t made = 0; made < initial_tabs && services_.new_tab; ++made) add_tab(services_.new_tab(fonts, style_), fonts);
    // Each added tab became the selected one, so the selection is put back on the first. Setting
    // both ids alike leaves no switch to animate, and clearing appear shows the last tab at full
    // width at once.
    if (!strip_.items.empty()) {
        strip_.selected = strip_.previous = strip_.items.front().id;
        strip_.appear.reset();
    }
}

// ---------------------------------------------------------------- model

std::size_t TabPane::add_tab(Tab tab, FontSystem& fonts) {
    // The new tab is now selected, so the hover has to move to it here; the key focus follows on
    // the next tick.
    const std::size_t index = append_tab(std::move(tab), fonts);
    hover_activation();
    return index;
}

Component* TabPane::selected_component() const {
    const std::optional<std::size_t> index = selected_index();
    return index ? strip_.items[*index].payload.get() : nullptr;
}

// Returns the first tab whose description carries the id, or null. The index is written only on a
// match and may be null when the caller does not need it. Components that describe nothing are
// never found.
Component* TabPane::component_of(std::string_view instance_id, std::size_t* index) const {
    for (std::size_t at = 0; at < strip_.items.size(); ++at) {
        Component* component = strip_.items[at].payload.get();
        const std::optional<Description> described = component->describe();
        if (described && described->instance_id == instance_id) {
            if (index) *index = at;
            return component;
        }
    }
    return nullptr;
}

// The previous id has to be read before the slide starts. After the constructor or select_instance
// it equals the old selection, so the slide runs from the tab that was showing.
void TabPane::select_with_slide(std::uint64_t tab_id) {
    const std::optional<std::uint64_t> previous = strip_.previous;
    strip_.selected = tab_id;
    start_slide(previous);
    hover_activation();
}

bool TabPane::select(std::uint64_t tab_id) {
    if (!strip_.index_of(tab_id)) return false;
    select_with_slide(tab_id);
    return true;
}

// Tells components about hover only on a change. If tab 3 was told and tab 5 is now selected, 3
// gets false and then 5 gets true; a second call finds nothing to do. Ids are kept instead of
// pointers, so a tab that has gone in between is simply not found.
void TabPane::hover_activation() {
    const std::optional<std::uint64_t> wanted = hovered_ ? strip_.selected : std::nullopt;
    if (wanted == last_told_) return;
    if (last_told_)
        if (auto index = strip_.index_of(*last_told_)) strip_.items[*index].payload->set_hovered(false);
    last_told_ = wanted;
    if (wanted)
        if (auto index = strip_.index_of(*wanted)) strip_.items[*index].payload->set_hovered(true);
}

// The same scheme for key focus, with its own memory: a pane can be hovered without having the
// keys, and the other way round.
void TabPane::focus_activation() {
    const std::optional<std::uint64_t> wanted = key_focus_ ? strip_.selected : std::nullopt;
    if (wanted == focus_told_) return;
    if (focus_told_)
        if (auto index = strip_.index_of(*focus_told_)) strip_.items[*index].payload->set_key_focus(false);
    focus_told_ = wanted;
    if (wanted)
        if (auto index = strip_.index_of(*wanted)) strip_.items[*index].payload->set_key_focus(true);
}

// The index must be valid. The id is read first because the index may mean another tab after the
// close. Forgetting it in all three places keeps the activation calls from telling the closed tab
// anything more; the next tick tells whichever tab is selected then.
void TabPane::close_tab(std::size_t index) {
    const std::uint64_t id = strip_.items[index].id;
    if (last_told_ == id) last_told_.reset();
    if (focus_told_ == id) focus_told_.reset();
    if (given_ && given_->tab == id) given_.reset();
    strip_.close(index);
}

// The new component sits under the old tab id, so the remembered state would wrongly count as
// delivered to it. Clearing that state makes the two activation calls repeat hover and focus for
// it, and makes the next layout pass its rectangle. Returns false and drops the component when no
// tab has the instance id.
bool TabPane::replace_component(std::string_view instance_id, std::unique_ptr<Component> component) {
    std::size_t index = 0;
    if (!component_of(instance_id, &index)) return false;
    strip_.replace_payload(index, std::move(component));
    const auto& item = strip_.items[index];
    given_.reset();
    if (last_told_ == item.id) last_told_.reset();
    if (focus_told_ == item.id) focus_told_.reset();
    hover_activation();
    focus_activation();
    return true;
}

// ---------------------------------------------------------------- layout

void TabPane::layout(const TabStyle& style, float scale, FontSystem& fonts) {
    layout_header(pane_, style, scale, fonts);
    scale_ = scale;
    const float inset = style.content_inset;
    // The content lies below the header, inset on all sides: a pane of 400 by 300 at the origin
    // with header 30 and inset 2 gives x 2, y 32, width 396, height 266. A pane too small for that
    // gets zero, never a negative size.
    content_.rect = {pane_.x + inset, pane_.y + style.header_height + inset, std::max(pane_.width - 2.0f * inset, 0.0f),
                     std::max(pane_.height - style.header_height - 2.0f * inset, 0.0f)};
    // Only the selected tab is laid out. Any other gets its rectangle in the first layout after it
    // is selected, because given_ then names a different tab.
    if (const std::optional<std::size_t> index = selected_index()) {
        auto& item = strip_.items[*index];
        item.payload->set_scale(scale);
        // The scale is passed on every layout, the rectangle only when the tab or one of the four
        // values differs, which spares the component repeated set_rect calls while nothing moves.
        const bool given = given_ && given_->tab == item.id && given_->rect.x == content_.rect.x &&
                           given_->rect.y == content_.rect.y && given_->rect.width == content_.rect.width &&
                           given_->rect.height == content_.rect.height;
        if (!given) {
            item.payload->set_rect(to_dock(content_.rect));
            given_ = Given{item.id, content_.rect};
        }
    }
}

// One rectangle per action, in the order of buttons_, in a row at the right end of the header. The
// row is exactly as wide as its padding and buttons, so nothing is left over; without actions the
// answer is empty.
std::vector<ui_paint::Rect> TabPane::action_rects() const {
    const float row_width = action_row_width();
    if (row_width <= 0.0f) return {};
    const ui_paint::Rect row{header_.x + header_.width - row_width, header_.y, row_width, header_.height};
    ui_core::LinearStyle row_style;
    const float pad = style_.action_row_padding;
    row_style.padding = {0.0f, pad, 0.0f, pad};
    row_style.cross = ui_core::CrossAlign::kCentre;
    std::vector<ui_core::LinearItem> items;
    for (std::size_t index = 0; index < buttons_.size(); ++index) {
        ui_core::LinearItem item = ui_core::LinearItem::fixed(style_.button_size);
        item.limited = true;
        item.limit = style_.button_size;
        items.push_back(item);
    }
    return ui_core::layout_items(row, row_style, items);
}

// ---------------------------------------------------------------- panel operations

void TabPane::set_hovered(bool on) {
    hovered_ = on;
    hover_activation();
}

void TabPane::set_key_focus(bool on) {
    key_focus_ = on;
    focus_activation();
}

bool TabPane::escape_unhovers() {
    Component* selected = selected_component();
    // The component is asked only while the pane is hovered; otherwise there is no hover to give
    // up.
    return hovered_ && selected && selected->escape_unhovers();
}

void TabPane::set_area(docking::Rect area) {
    area_ = area;
    // Every tab gets the area, so one selected later already has it.
    for (auto& item : strip_.items) item.payload->set_area(area);
}

bool TabPane::is_modal() const {
    const Component* selected = selected_component();
    return selected && selected->is_modal();
}

bool TabPane::takes_text() const {
    const Component* selected = selected_component();
    return selected && selected->takes_text();
}

bool TabPane::pointer_leave() {
    bool changed = false;
    // The call stands left of the || on purpose: the other way round, the first component that
    // answers true would keep the rest from hearing that the pointer left.
    for (auto& item : strip_.items) changed = item.payload->pointer_leave() || changed;
    return changed;
}

bool TabPane::wheel(docking::Point at, float delta, bool modifier) {
    Component* selected = selected_component();
    if (!selected) return false;
    // Over the header strip the turn is not taken and the caller may use it, unless the selected
    // component is modal and gets input everywhere.
    if (over_header_strip({at.x, at.y}) && !selected->is_modal()) return false;
    return selected->wheel(at, delta, modifier);
}

bool TabPane::wheel_sideways(docking::Point at, float lines) {
    Component* selected = selected_component();
    if (!selected) return false;
    if (over_header_strip({at.x, at.y}) && !selected->is_modal()) return false;
    return selected->wheel_sideways(at, lines);
}

bool TabPane::key(const docking::KeyEvent& event, FontSystem& fonts) {
    Component* selected = selected_component();
    return selected && selected->key(event, fonts);
}

// Moves all tabs of another pane to the end of this one, keeping their order. Since adding
// selects, the last tab moved ends up selected. If the payload is some other kind of panel, only
// the style is taken over and the payload is destroyed on return.
void TabPane::take_payload(std::unique_ptr<DockPanel> payload, const DockStyle& dock_style, FontSystem& fonts) {
    style_ = services_.style_source(dock_style);
    auto* other = dynamic_cast<TabPane*>(payload.get());
    if (!other) return;
    // Always taking index 0 keeps the order and ends when the other strip is empty, so that pane
    // is destroyed without its components.
    while (!other->strip_.items.empty()) {
        auto item = other->strip_.remove(0);
        add_tab(Tab{item.label.text(), std::move(item.payload)}, fonts);
    }
}

// Room for one readable tab, the "+" button and the actions: gaps 8 and 4, flare 6, tab 80, button
// 20 and action row 50 make 168. From two tabs on a caret may be needed, which adds 24 for 192.
// The height covers the header alone, so the content may shrink to nothing.
docking::Size TabPane::min_size(const DockStyle& dock_style) const {
    const TabStyle style = services_.style_source(dock_style);
    float width = style.plus_to_actions_gap + style.flare_radius + style.readable_min_tab_width() + style.button_size +
                  style.small_gap + action_row_width();
    if (caret_ && strip_.items.size() >= 2 && style.button_size > 0.0f) width += style.button_size + style.small_gap;
    return {width, style.header_height};
}

void TabPane::broadcast_component_flag(bool value) {
    for (auto& item : strip_.items) item.payload->set_flag(value);
}

// Only toggle-maximize buttons swap their icon. The loop stops at the shorter of the two lists,
// and a pane without actions has nothing to change.
void TabPane::set_maximized(bool on) {
    if (!services_.actions) return;
    for (std::size_t index = 0; index < buttons_.size() && index < services_.actions->size(); ++index) {
        const HeaderAction& action = (*services_.actions)[index];
        if (action.kind == HeaderAction::Kind::kToggleMaximize) buttons_[index].icon = on ? action.second_icon : action.icon;
    }
}

std::optional<std::string> TabPane::selected_title() const {
    const std::optional<std::size_t> index = selected_index();
    if (!index) return std::nullopt;
    return strip_.items[*index].label.text();
}

void TabPane::refit_labels(FontSystem& fonts) {
    empty_label_.remeasure_ellipsis(fonts);
    empty_label_.touch();
    // Titles and components measure again here, but tab widths and hidden tabs are settled by the
    // next layout.
    refit_titles(fonts);
}

docking::TabsInfo TabPane::tabs_info() const { return tab_records(strip_); }

std::optional<std::string> TabPane::selected_instance() const {
    const Component* selected = selected_component();
    if (!selected) return std::nullopt;
    const std::optional<Description> described = selected->describe();
    if (!described) return std::nullopt;
    return described->instance_id;
}

// Gives the strip two ways to question a tab: one for the component's signature, one for its pair
// of ids, where a component without a description answers none.
std::optional<std::uint64_t> TabPane::signature() const {
    return strip_.fingerprint(
        [](const std::unique_ptr<Component>& component) { return component->signature(); },
        [](const std::unique_ptr<Component>& component) -> std::optional<std::pair<std::string, std::string>> {
            std::optional<Description> described = component->describe();
            if (!described) return std::nullopt;
            return std::make_pair(std::move(described->type_id), std::move(described->instance_id));
        });
}

bool TabPane::restore_personal(std::string_view instance_id, SavedHalf half) {
    Component* component = component_of(instance_id);
    if (!component) return false;
    component->restore_personal(std::move(half));
    return true;
}

bool TabPane::adopt_foreign(std::string_view instance_id, SavedHalf half, std::uint64_t extra) {
    Component* component = component_of(instance_id);
    if (!component) return false;
    component->adopt_foreign(std::move(half), extra);
    return true;
}

// Jumps to the tab without a slide, unlike select: both ids are set alike and start_slide is not
// called. The key focus follows on the next tick.
bool TabPane::select_instance(std::string_view instance_id) {
    std::size_t index = 0;
    if (!component_of(instance_id, &index)) return false;
    strip_.selected = strip_.previous = strip_.items[index].id;
    hover_activation();
    return true;
}

bool TabPane::set_title(std::string_view instance_id, std::string_view title, FontSystem& fonts) {
    std::size_t index = 0;
    if (!component_of(instance_id, &index)) return false;
    auto& item = strip_.items[index];
    item.label.set_text(title);
    // The tab takes the width of its new title at once; which tabs are hidden is decided again
    // when the next layout measures.
    strip_.set_natural(index, ui_splits::detail::measure(item.label.natural_width(fonts), strip_.style, false));
    return true;
}

bool TabPane::tick(double dt, docking::Point pointer, const DockStyle& dock_style) {
    // The park icon comes from the dock style, so it is copied on every tick and a changed style
    // shows without rebuilding the buttons.
    if (services_.actions)
        for (std::size_t index = 0; index < buttons_.size() && index < services_.actions->size(); ++index)
            if ((*services_.actions)[index].kind == HeaderAction::Kind::kPark) buttons_[index].icon = dock_style.pop_out_icon;
    // Catches selection changes that no call has reported yet, such as the one after close_tab or
    // the focus after select.
    hover_activation();
    focus_activation();
    const bool header = tick_header(dt, pointer.x, pointer.y);
    Component* selected = selected_component();
    // The component's tick is called before the result is combined, so a moving header never keeps
    // it from running.
    const bool component = selected && selected->tick(dt);
    ui_splits::DragSwitch& slide = strip_.switch_state();
    if (slide.state == ui_splits::DragSwitch::State::Running) {
        // Progress runs from 0 to 1 and is capped there: with duration 0.5 and steps of 0.125 each
        // tick adds 0.25 and the slide ends on the fourth. A duration of zero ends it at once and
        // avoids the division.
        slide.progress = slide.duration > 0.0f ? std::min(slide.progress + static_cast<float>(dt) / slide.duration, 1.0f)
                                               : 1.0f;
        if (slide.progress >= 1.0f) slide = {};
    }
    // Kept for is_animating, which is const and has to answer between ticks. It is read after the
    // slide is reset, so the tick that finishes a slide no longer counts it as running.
    header_animating_ = header || slide.state == ui_splits::DragSwitch::State::Running;
    return header_animating_ || component;
}

// Components of unselected tabs are not asked, so their animations do not keep the window drawing.
bool TabPane::is_animating() const {
    if (header_animating_) return true;
    const Component* selected = selected_component();
    return selected && selected->is_animating();
}

std::optional<float> TabPane::next_frame_in() const {
    const Component* selected = selected_component();
    return selected ? selected->next_frame_in() : std::nullopt;
}

bool TabPane::has_transient() const {
    const Component* selected = selected_component();
    return selected && selected->has_transient();
}

bool TabPane::dismiss_transient(std::uint64_t argument) {
    Component* selected = selected_component();
    return selected && selected->dismiss_transient(argument);
}

void TabPane::overlays(const docking::OverlayArgs& args) {
    if (Component* selected = selected_component()) selected->overlays(args);
}

// While a slide runs, the content is covered with its own background colour, and the cover fades
// as the slide advances: opaque at progress 0, half at 0.5. Once the eased value reaches 1 there
// is no record at all.
std::optional<docking::OverlayRecord> TabPane::dim_records() const {
    const ui_splits::DragSwitch& slide = strip_.switch_state();
    if (slide.state != ui_splits::DragSwitch::State::Running || !content_.valid) return std::nullopt;
    const float eased = smoothstep(slide.progress);
    if (eased >= 1.0f) return std::nullopt;
    const float r = content_.radius;
    return docking::OverlayRecord{to_dock(content_.rect), content_.colour, {0.0f, 0.0f, r, r}, 1.0f - eased};
}

// Visits only components that have both a description and a concrete object to hand out; the
// others are passed over silently.
void TabPane::visit_components(const std::function<void(std::string_view, Component&)>& visitor) {
    for (auto& item : strip_.items) {
        const std::optional<Description> described = item.payload->describe();
        Component* concrete = item.payload->as_any();
        if (described && concrete) visitor(described->instance_id, *concrete);
    }
}

// Sums over all tabs, not just the selected one, since work started by a tab goes on counting
// after another is selected.
std::uint64_t TabPane::held_work() const {
    std::uint64_t held = 0;
    for (const auto& item : strip_.items) held += item.payload->held_work();
    return held;
}

bool TabPane::owes_content() const {
    return std::any_of(strip_.items.begin(), strip_.items.end(),
                       [](const auto& item) { return item.payload->owes_content(); });
}

// Needs no description, so it also reaches components visit_components passes over. Titles need
// not be unique, and a visitor may get the same one twice.
void TabPane::visit_titled_components(const std::function<void(std::string_view, Component&)>& visitor) {
    for (auto& item : strip_.items)
        if (Component* concrete = item.payload->as_any()) visitor(item.label.text(), *concrete);
}

}  // namespace velmar::tabpane
