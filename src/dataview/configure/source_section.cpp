// The Source section's state, the dialog's operations on it and its pointer handling.
#include "dataview/configure/source_section.hpp"

#include <algorithm>
#include <cmath>

#include "base/ease.hpp"
#include "dataview/field_lists/paint_helpers.hpp"

namespace velmar::configure {

namespace {

// Keeps the section's state and turns pointer input into requests. adopt_source and set_catalogue
// take in the dialog's data and mark labels and rows dirty, and the geometry helpers derive
// positions from bounds, look and the eased notice. pointer_down arms a button and release turns
// it into an action, leaving mode and draft alone until adopt_source brings them back. Picking a
// channel is different: it changes channel_ at once and yields no action. The point declared here
// lies far outside the dialog and stands for a pointer that has left.
constexpr Point kNowhere{-1'000'000.0f, -1'000'000.0f};

// Edges included: a release on the last pixel row of a button still counts.
bool has_size(const Rect& rect) { return rect.width > 0.0f && rect.height > 0.0f; }

// Runs while the section is being constructed, before the dialog can set look, so it uses the
// normal density.
ui_edit::FieldStyle channel_field_style() {
    const DensityMetrics style = DensityMetrics::normal();
    ui_edit::FieldStyle field;
    field.font_size = style.font_size;
    field.line_height = style.line_height;
    field.height = style.control_height;
    field.padding = style.padding;
    return field;
}

}  // namespace

// Members are built in declaration order, so the options must stay declared before the box that
// refers to them. Being on the heap, they keep their address if the section is moved.
SourceSection::SourceSection(FontSystem&)
    : channel_options_(std::make_unique<ChannelOptions>()),
      channel_box_(*channel_options_, channel_field_style(), ui_lists::ComboListSettings{220.0f, false}, 0) {
    segments_.set_selected(0);
    channel_box_.placeholder = "Channel";
    publish_button_.label = "Publish this view as a new feed\xE2\x80\xA6";
    keep_button_.label = "Keep as my own view";
}

void SourceSection::adopt_source(const SourceInput& input) {
    mode_ = input.feed_mode ? SourceMode::kAFeed : SourceMode::kThisCard;
    draft_feed_ = input.draft;
    followed_feed_ = input.followed;
    notice_text_ = input.notice;
    // A notice text wins over the private copy notice. Only the target is set here; animate() does
    // the opening and closing.
    if (notice_text_) {
        notice_.open = true;
        notice_kind_ = NoticeKind::kFollowing;
    } else if (mode_ == SourceMode::kThisCard && followed_feed_) {
        notice_.open = true;
        notice_kind_ = NoticeKind::kPrivateCopy;
    } else {
        notice_.open = false;  // the kind stays until the notice has closed
    }
    // The mode's value doubles as the segment index, and release() maps index 0 back to kThisCard,
    // so the two must agree.
    segments_.set_selected(static_cast<std::size_t>(mode_));
    // A draft overrides the channel picked by hand; without one that pick survives, provided the
    // catalogue still has it.
    if (draft_feed_) channel_ = draft_feed_->channel;
    ensure_channel();
    // Drops pending presses, so a release that follows cannot act on a button pressed under the
    // old source. Hover returns with the next pointer move.
    segments_.pressed.reset();
    for (TopicRow& row : rows_) row.button.hovered = row.button.pressed = false;
    for (ui_core::Button* button : {&publish_button_, &keep_button_, &open_link_})
        button->hovered = button->pressed = false;
    labels_dirty_ = rows_dirty_ = true;
}

void SourceSection::ensure_channel() {
    // Falls back in order: the current channel if listed, the draft's channel even if unlisted,
    // the first listed one, then none. With channels a and b, a held c and no draft, the result is
    // a.
    if (channel_ && std::ranges::any_of(catalogue_.channels, [&](const auto& c) { return c.id == *channel_; }))
        return;
    if (draft_feed_) {
        channel_ = draft_feed_->channel;
    } else if (!catalogue_.channels.empty()) {
        channel_ = catalogue_.channels.front().id;
    } else {
        channel_.reset();
    }
}

bool SourceSection::set_catalogue(FeedCatalogue catalogue) {
    // Returning early for an equal catalogue spares the labels and rows a rebuild.
    if (catalogue == catalogue_) return false;
    catalogue_ = std::move(catalogue);
    // The new catalogue may no longer hold the current channel, so this has to follow the
    // assignment.
    ensure_channel();
    labels_dirty_ = rows_dirty_ = true;
    return true;
}

void SourceSection::set_link_caption(std::optional<std::string> caption) {
    if (caption == link_caption_) return;
    link_caption_ = std::move(caption);
    labels_dirty_ = true;
}

float SourceSection::notice_ease() const {
    return smoothstep(notice_.first);
}

float SourceSection::notice_extent() const {
    switch (notice_kind_) {
        // A short text still gets header_height less gap_xs. With small_line 16, header 32, gap_xs
        // 4, pad 10 and gap 12, one line gives 28 + 20 + 12 = 60 and three give 48 + 32 = 80.
        case NoticeKind::kFollowing: {
            const float n = static_cast<float>(std::max<std::size_t>(notice_lines_.size(), 1));
            return std::max(n * look.small_line, look.header_height - look.gap_xs) + 2.0f * look.pad + look.column_gap;
        }
        case NoticeKind::kPrivateCopy: {
            // Counts at least one line, so the notice has a height to open to before its text is
            // wrapped.
            const float m = static_cast<float>(std::max<std::size_t>(private_lines_.size(), 1));
            return m * look.small_line + look.gap_s + look.column_gap;
        }
        case NoticeKind::kNoNotice:
            break;
    }
    return 0.0f;
}

// Whole pixels, so the content below does not sit on fractions during the animation.
float SourceSection::shown_notice_height() const { return std::round(notice_ease() * notice_extent()); }

bool SourceSection::header_shown() const {
    // Feed mode alone keeps the header, so the switch back remains reachable with an empty
    // catalogue.
    return !catalogue_.channels.empty() || draft_feed_.has_value() || mode_ == SourceMode::kAFeed;
}

// Covers the notice and header strip; the feed area is not counted, as columns() fills it from
// bounds.
float SourceSection::height() const { return shown_notice_height() + (header_shown() ? look.header_height : 0.0f); }

std::pair<Rect, Rect> SourceSection::columns() const {
    const Rect b = bounds;
    const float top = b.y + shown_notice_height() + look.header_height + look.gap_xs + look.small_line + look.gap_s;
    // 44% of the width, held between 240 and 380, then limited so the gap still fits. With a gap
    // of 12, a width of 800 gives 352 and 436 for the details; a width of 200 gives 188 and the 1
    // px minimum.
    const float u = std::min(std::min(std::max(0.44f * b.width, 240.0f), 380.0f), std::max(b.width - look.column_gap, 120.0f));
    const float h = std::max(b.y + b.height - top, 1.0f);
    return {Rect{b.x, top, u, h}, Rect{b.x + u + look.column_gap, top, std::max(b.width - u - look.column_gap, 1.0f), h}};
}

float SourceSection::topic_row_height() const {
    // The tallest of font, line and 18 px plus gap_xs on both sides: a 20 px line with gap_xs 4
    // gives 28.
    return 2.0f * look.gap_xs + std::max({std::round(look.body_font), look.body_line, 18.0f});
}

std::pair<float, float> SourceSection::topic_list_span() const {
    const Rect list = columns().first;
    const float control = DensityMetrics::for_density(look.density).control_height;
    const float top = list.y + look.small_line + look.gap_xs + control + look.gap_xs + look.gap_s + look.small_line +
                      look.gap_xs;
    // The list ends 10 px above the publish button, so that button must be placed before this is
    // called. If it sits too high, the height is 0.
    const float bottom = publish_button_.rect.y - 10.0f;
    return {top, std::max(bottom - top, 0.0f)};
}

bool SourceSection::pointer_down(Point at, FontSystem& fonts) {
    // An open list takes every press, even outside it, so closing it cannot also click something
    // beneath.
    if (channel_box_.is_open()) {
        const ui_lists::ComboPick pick = channel_box_.press(at.x, at.y, fonts);
        // The index is checked against the present catalogue, which may have shrunk since the list
        // was opened.
        if (pick.picked && pick.value && *pick.value < catalogue_.channels.size()) {
            channel_ = catalogue_.channels[*pick.value].id;
            // The old offset belonged to another channel's rows.
            topic_scroll_ = 0.0f;
            labels_dirty_ = rows_dirty_ = true;
        }
        return true;
    }
    if (segments_.press(at)) return true;
    if (keep_button_.enabled && keep_button_.rect.height > 0.0f && within(keep_button_.rect, at)) {
        keep_button_.pressed = true;
        return true;
    }
    if (mode_ == SourceMode::kAFeed) {
        if (!catalogue_.channels.empty() && within(channel_box_.anchor, at)) {
            channel_box_.open_list(fonts, dialog_bounds);
            return true;
        }
        for (TopicRow& row : rows_) {
            // Rows without a size are not painted and so must not be hit.
            if (row.button.enabled && has_size(row.button.rect) && within(row.button.rect, at)) {
                row.button.pressed = true;
                return true;
            }
        }
        for (ui_core::Button* button : {&publish_button_, &open_link_}) {
            if (button->enabled && has_size(button->rect) && within(button->rect, at)) {
                button->pressed = true;
                return true;
            }
        }
        open_link_.pressed = false;
        // In feed mode the section owns its whole bounds, gaps included.
        return ui_paint::contains(bounds, at);
    }
    // With the card's own data, just the header strip and notice claim a press; lower ones go on
    // to the rest of the tab.
    if (at.x < bounds.x || at.x > bounds.x + bounds.width) return false;
    float top = bounds.y;
    if (!catalogue_.channels.empty() || draft_feed_) {
        if (at.y >= top && at.y <= top + look.header_height) return true;
        top += look.header_height;
    } else {
        top += look.header_height;  // the notice keeps its place below a header row that is not drawn
    }
    const float t = notice_ease();
    // Equals the painted notice height, leaving out the gap below: extent 60, gap 12 and t at 0.5
    // give 30 - 6 = 24.
    const float area = std::max(std::round(notice_extent() * t) - std::round(look.column_gap * t), 0.0f);
    return at.y >= top && at.y <= top + area;
}

std::optional<SourceAction> SourceSection::release(Point at) {
    if (segments_.pressed) {
        const auto [same, index] = segments_.release(at);
        if (same) {
            const SourceMode wanted = index == 0 ? SourceMode::kThisCard : SourceMode::kAFeed;
            // Releasing on the segment already in use yields no action.
            if (wanted != mode_) return SourceAction{SourceAction::SetMode{wanted}};
            return std::nullopt;
        }
    }
    // Press and release must fall on the same enabled button. The flag is cleared on a miss too,
    // so dragging off cancels the click.
    const auto clicked = [&](ui_core::Button& button) {
        const bool hit = button.pressed && button.enabled && within(button.rect, at);
        button.pressed = false;
        return hit;
    };
    if (clicked(keep_button_)) return SourceAction{SourceAction::KeepOwnView{}};
    if (clicked(publish_button_)) return SourceAction{SourceAction::Publish{}};
    for (TopicRow& row : rows_)
        if (clicked(row.button)) return SourceAction{SourceAction::PickTopic{row.address}};
    // clicked() comes first so the link's press is cleared even when there is no draft to open.
    if (clicked(open_link_) && draft_feed_) return SourceAction{SourceAction::OpenFeed{*draft_feed_}};
    return std::nullopt;
}

bool SourceSection::pointer_move(Point at, FontSystem& fonts) {
    // While the list is open the controls beneath keep their hover state, and each move reports a
    // change.
    if (channel_box_.is_open()) {
        channel_box_.pointer_move(at.x, at.y, false, fonts);
        return true;
    }
    bool changed = segments_.hover(at);
    // Gathers changes with |= so every button is updated, not just the first that differs.
    const auto track = [&](ui_core::Button& button, bool needs_height) {
        const bool now = (!needs_height || button.rect.height > 0.0f) && button.enabled && within(button.rect, at);
        changed |= now != button.hovered;
        button.hovered = now;
    };
    for (TopicRow& row : rows_) track(row.button, true);
    track(publish_button_, true);
    track(keep_button_, true);
    track(open_link_, false);
    return changed;
}

// Clears presses as well as hover, so a release after the pointer has left triggers nothing.
bool SourceSection::pointer_left() {
    bool changed = segments_.pressed.has_value();
    segments_.pressed.reset();
    const auto clear = [&](ui_core::Button& button) {
        changed |= button.hovered || button.pressed;
        button.hovered = button.pressed = false;
    };
    for (TopicRow& row : rows_) clear(row.button);
    clear(publish_button_);
    clear(keep_button_);
    const bool link_hover = open_link_.enabled && within(open_link_.rect, kNowhere);
    changed |= link_hover != open_link_.hovered;
    open_link_.hovered = link_hover;
    open_link_.pressed = false;
    return changed;
}

bool SourceSection::wheel(Point at, float delta) {
    // An open list takes the wheel wherever the pointer is, in either mode.
    if (ui_lists::ComboList* list = channel_box_.list()) {
        list->rows.scroll_by(delta);
        return true;
    }
    if (mode_ != SourceMode::kAFeed) return false;
    const Rect list = columns().first;
    const auto [top, height] = topic_list_span();
    if (at.x < list.x || at.x > list.x + list.width || at.y < top || at.y > top + height) return false;
    const float content = static_cast<float>(rows_.size()) * topic_row_height();
    // Ten rows of 28 px in a 200 px list allow 280 - 200 = 80, so 70 plus 30 stops at 80. Rows
    // that fit hold the offset at 0.
    const float next = std::min(std::max(topic_scroll_ + delta, 0.0f), std::max(content - height, 0.0f));
    // At either end the clamp leaves the offset as it was and the result is false.
    const bool moved = std::fabs(next - topic_scroll_) > 1.19e-7f;
    topic_scroll_ = next;
    return moved;
}

bool SourceSection::close_channel_list() {
    const bool was = channel_box_.is_open();
    channel_box_.close_list();
    return was;
}

bool SourceSection::animate(float dt) {
    bool moving = false;
    if (ui_lists::ComboList* list = channel_box_.list()) moving = list->rows.tick(dt);
    // Taken before the tick so the return value can compare heights.
    const float before = shown_notice_height();
    // Using |= here matters: a short-circuiting || would stall the notice while the list scrolls.
    moving |= notice_.tick(dt);
    // The kind sets the notice's height, so it is dropped once both fade values reach 0; dropping
    // it sooner would make the content below jump.
    if (!notice_.open && notice_.first == 0.0f && notice_.second == 0.0f && notice_kind_ != NoticeKind::kNoNotice) {
        notice_kind_ = NoticeKind::kNoNotice;
        notice_lines_.clear();
        private_lines_.clear();
    }
    // A change in height counts as movement even if the fade has just finished, so its last step
    // is still laid out.
    return moving || std::fabs(shown_notice_height() - before) > 0.01f;
}

}  // namespace velmar::configure
