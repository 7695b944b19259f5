#include "app/velmar_client/deck/pages.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "app/velmar_client/app/edit_motion.hpp"
#include "app/velmar_client/app/keys.hpp"
#include "platform/event_loop.hpp"
#include "platform/system.hpp"
#include "hub/hub/feed_index.hpp"
#include "hub/hub_slot/hub_paint.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "paint/ui_paint/forwarding_sink.hpp"
#include "ui/markdown/style.hpp"

namespace velmar::velmar_client {

using ui_paint::Point;
using ui_paint::Rect;

PageFrame::PageFrame(std::string_view title) : title_(title) {}

void PageFrame::layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) {
    header_ = header;
    page_ = {0.0f, 0.0f, width, height};
    const float bar = std::clamp(header.bar_height(), 0.0f, height);
    body_ = {0.0f, bar, width, height - bar};
    if (!bar_) bar_.emplace(title_, fonts);
    else bar_->refit(fonts);
    HeaderMetrics clamped = header;
    clamped.values[0] = bar;
    split_ = std::clamp(split_, 0.0f, width);
    bar_->layout(width, clamped, split_, fonts);
}

void PageFrame::set_split(float x, FontSystem& fonts) {
    const float split = std::clamp(x, 0.0f, page_.width);
    if (split == split_) return;
    split_ = split;
    HeaderMetrics clamped = header_;
    clamped.values[0] = body_.y;
    if (bar_) bar_->layout(page_.width, clamped, split_, fonts);
}

Rect PageFrame::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    sink.fill_rect(page_, ui_paint::from_linear(theme.background));
    if (!bar_ || body_.y <= 0.0f) return body_;
    bar_->paint(sink, theme);
    // The side column's divider runs on up through the bar.
    if (split_ > 0.0f) sink.hairline({split_ - 1.0f, 0.0f, 1.0f, body_.y}, ui_paint::from_linear(theme.divider));
    return body_;
}

// --- Hub --------------------------------------------------------------------------------------

// A narrow rail and side panel until the user drags them.
hub_pane::HubPaneConfig HubHost::hub_config() {
    hub_pane::HubPaneConfig config;
    config.view.rail_fraction = 0.25f;
    config.view.side_fraction = 0.25f;
    return config;
}

HubHost::HubHost(LookSource look, hub_slot::HubSlot slot, std::function<std::uint64_t()> text_size,
                 std::function<std::uint64_t()> text_font)
    : look_(std::move(look)), text_size_(std::move(text_size)), text_font_(std::move(text_font)), theme_(ui_paint::Theme::derive(look_())), core_(std::move(slot), {hub_config()}) {
    follow_theme();
    // The page takes every key while it shows, so its composer holds the keyboard.
    core_.pane().set_focus(true, true);
}

bool HubHost::takes_text() const { return core_.pane().takes_text(); }

std::optional<std::uint64_t> HubHost::caret_focus() const { return core_.pane().caret_owner(); }

void HubHost::set_caret(bool visible) {
    core_.pane().show_caret(visible);
    changed_ = true;
}

void HubHost::acted() {
    core_.run_actions();
    changed_ = true;
}

bool HubHost::needs_paint() const {
    // The host's text size and font are the page's shared sources; a new value is restyled at the next paint.
    const bool resized =
        (text_size_ && static_cast<std::uint8_t>(std::min<std::uint64_t>(text_size_(), 2)) != styled_size_) ||
        (text_font_ && static_cast<std::uint8_t>(std::min<std::uint64_t>(text_font_(), 2)) != styled_font_);
    return changed_ || core_.dirty() || core_.stale() || core_.directory_moved() || resized;
}

void HubHost::follow_theme() {
    theme_ = ui_paint::Theme::derive(look_());
    const ui_paint::Linear& bg = theme_.background;
    const auto size = static_cast<std::uint8_t>(text_size_ ? std::min<std::uint64_t>(text_size_(), 2) : 1);
    const auto font = static_cast<std::uint8_t>(text_font_ ? std::min<std::uint64_t>(text_font_(), 2) : 0);
    if (styled_for_ == bg && styled_size_ == size && styled_font_ == font) return;
    styled_for_ = bg;
    styled_size_ = size;
    styled_font_ = font;
    core_.apply_look(theme_, size, font);
    core_.rebuild();
    changed_ = true;
}

float HubHost::transcript_split() const {
    // At the transcript column's edge, so the bar's divider continues the rail's.
    const Rect& transcript = core_.pane().transcript_rect();
    return transcript.width > 0.0f && transcript.height > 0.0f ? core_.pane().middle_header_rect().x : 0.0f;
}

bool HubHost::layout(float width, float height, const HeaderMetrics& header, FontSystem& fonts) {
    const LaidOut given{width, height, header};
    if (laid_out_ == given) return false;
    laid_out_ = given;
    frame_.layout(width, height, header, fonts);
    core_.pane().layout(frame_.body(), fonts, scale_);
    frame_.set_split(transcript_split(), fonts);
    changed_ = true;
    return true;
}

namespace {

// Notes every photo the hub paints (its texture is the person's avatar hash) with the size it
// takes in device pixels: the renderer holds a picture only once it was handed one at that size.
class PhotoAskSink final : public ui_paint::ForwardingSink {
public:
    PhotoAskSink(ui_paint::PaintSink& inner, float scale, std::vector<std::pair<std::uint64_t, std::uint32_t>>& asks)
        : ForwardingSink(inner), scale_(scale), asks_(asks) {}
    void image(std::uint64_t texture, const Rect& rect, const Rect& clip, float radius, float alpha) override {
        const std::pair<std::uint64_t, std::uint32_t> ask{texture, render_core::scale_px(rect.width, scale_)};
        if (std::find(asks_.begin(), asks_.end(), ask) == asks_.end()) asks_.push_back(ask);
        ForwardingSink::image(texture, rect, clip, radius, alpha);
    }

private:
    float scale_;
    std::vector<std::pair<std::uint64_t, std::uint32_t>>& asks_;
};

}  // namespace

void HubHost::paint(ui_paint::PaintSink& sink, const Rect&, float scale, FontSystem& fonts) {
    follow_theme();
    core_.refresh();
    // The pane keeps this frame's shaped labels until its next layout, so it lays out per paint.
    scale_ = scale;
    core_.pane().layout(frame_.body(), fonts, scale);
    frame_.set_split(transcript_split(), fonts);
    frame_.paint(sink, theme_);
    // The pane draws with its coded glyphs, its fills snapped to the window's density.
    PhotoAskSink photos(sink, scale, photo_asks_);
    hub_slot::hub_paint(core_, sink, std::nullopt, scale, &photos);
    changed_ = false;
    core_.clear_dirty();
}

void HubHost::paint_overlay(ui_paint::PaintSink& sink, const Rect&, float, FontSystem&) {
    hub_slot::hub_paint_overlay(core_, sink, std::nullopt, scale_);
}

void HubHost::press(Point at, FontSystem&, std::uint32_t) {
    const double now = clock_ms_ ? clock_ms_()
                                 : std::chrono::duration<double, std::milli>(
                                       std::chrono::steady_clock::now().time_since_epoch()).count();
    const bool second = last_press_ && now - last_press_->first <= kDoubleClickMs &&
                        std::abs(at.x - last_press_->second.x) <= kDoubleClickSlop &&
                        std::abs(at.y - last_press_->second.y) <= kDoubleClickSlop;
    if (second) {
        // The menu opens under the pointer: the release that follows must not pick from it.
        last_press_.reset();
        held_ = false;
        if (double_click(at)) changed_ = true;
        return;
    }
    last_press_ = {now, at};
    held_ = true;
    core_.pane().pointer_pressed(at);
    acted();
}

bool HubHost::double_click(Point at) {
    hub_pane::HubPane& pane = core_.pane();
    // Only an idle pane builds the feeds' entries; its own menu handling runs either way.
    if (feed_lookup_ && !pane.interaction_open()) {
        const std::optional<hub_pane::RailChannelHit> row = pane.rail_row_at(at);
        const hub_slot::HubSlot& slot = core_.slot();
        const std::optional<std::string> name = row ? slot.channel_name(row->channel, row->name) : std::nullopt;
        if (name) {
            hub_slot::FeedMenuInputs inputs = feed_lookup_(*name);
            inputs.channel = *name;
            if (slot.live()) {
                if (const hub::HubSession* session = slot.shell().fed->session.session())
                    inputs.indexed = hub::FeedIndex::topics(*session, *name);
            }
            pane.set_menu_extras(row->channel, hub_slot::feed_menu_entries(inputs));
        }
    }
    return pane.open_context_menu(at);
}

void HubHost::secondary_press(Point at, FontSystem&) {
    if (core_.pane().open_context_menu(at)) acted();
}

bool HubHost::pointer_move(Point at, FontSystem&) {
    if (held_) {
        core_.pane().pointer_dragged(at);
        changed_ = true;
    } else {
        changed_ = core_.pane().pointer_moved(at) || changed_;
    }
    return changed_;
}

void HubHost::release(Point at, FontSystem&) {
    if (!held_) return;
    held_ = false;
    core_.pane().pointer_dragged(at);
    core_.pane().pointer_released();
    acted();
}

void HubHost::cancel(FontSystem&) {
    held_ = false;
    core_.pane().cancel_pointer();
    changed_ = true;
}

bool HubHost::leave(FontSystem&) {
    if (held_) return false;  // a drag keeps its hover until the release
    changed_ = core_.pane().pointer_moved({-10000.0f, -10000.0f}) || changed_;
    return changed_;
}

std::uint8_t HubHost::cursor_at(Point at) const {
    constexpr std::uint8_t kColumnResize = 0;
    return core_.pane().over_divider(at) ? kColumnResize : kCursorArrow;
}

bool HubHost::tick(float dt) {
    bool moving = core_.tick(dt);
    // A shell or directory that moved rebuilds the pane here, so the frame it asks for shows it.
    const bool stale = core_.stale();
    if (core_.refresh()) changed_ = true;
    moving = moving || stale;
    changed_ = changed_ || moving;
    return moving;
}

bool HubHost::wheel(Point at, float delta, std::uint32_t, FontSystem&) {
    // A notch scrolls three rows; a positive delta moves the content up the page.
    core_.pane().scroll(at, delta * -3.0f * core_.pane().metrics().table_style.row_height());
    changed_ = true;
    return true;
}

bool HubHost::key(const platform::Event& event, FontSystem&) {
    std::optional<KeyEvent> typed;
    if (event.kind == platform::EventKind::kText) typed = typed_key(event.text);
    else if (event.kind == platform::EventKind::kKey && event.flag) typed = key_event_from_name(event.text, true, event.repeat);
    if (!typed) return false;
    const std::optional<PaneKey> key = pane_key(*typed, shift_held(event.modifiers), control_only(event.modifiers));
    if (!key) return false;
    using Kind = PaneKey::Kind;
    using Hub = hub_slot::HubKey::Kind;
    hub_slot::HubKey hub_key;
    switch (key->kind) {
        case Kind::kText: hub_key = {Hub::kText, key->text}; break;
        case Kind::kSubmit: hub_key = {Hub::kEnter, {}, {}, key->flag}; break;
        case Kind::kSubmitAlt: hub_key.kind = Hub::kEnterPlain; break;
        case Kind::kBackspace: hub_key.kind = Hub::kBackspace; break;
        case Kind::kDelete: hub_key.kind = Hub::kDelete; break;
        case Kind::kMove: hub_key = {Hub::kMotion, {}, edit_motion(key->direction), key->flag}; break;
        case Kind::kSelectAll: hub_key.kind = Hub::kSelectAll; break;
        case Kind::kCopy: hub_key.kind = Hub::kCopy; break;
        case Kind::kCut: hub_key.kind = Hub::kCut; break;
        case Kind::kEscape: hub_key.kind = Hub::kEscape; break;
    }
    const auto clipboard = [this](const std::string& text) {
        if (write_clipboard_) write_clipboard_(text);
        else platform::set_clipboard_text(text);
    };
    // An Escape the pane has no use for goes on to the window (it may close a layer).
    const bool consumed = core_.on_key(hub_key, clipboard);
    changed_ = true;
    return consumed;
}

void HubHost::restyle(FontSystem& fonts) {
    laid_out_.reset();
    core_.invalidate_layout(fonts);
    styled_for_.reset();  // the markdown is built again with the new fonts
    follow_theme();
}

}  // namespace velmar::velmar_client
