/*
 * Shows one feed in a side panel: header, facts, a text block, the feed's request and two action
 * buttons. set_item turns a feed into texts and shaped labels, loads its request into the field
 * lists and ends in set_bounds, which places everything from the same state. In a frame,
 * paint_request comes before paint, because it brings the lists their palette, layout and pixel
 * scale, while paint only draws what is ready. Press arms a button and release returns the action
 * for the caller to carry out; nothing is sent from here. Without a feed the rectangles are empty
 * and one hint is painted.
 */
#include "feeds/wire_pane/wire_detail.hpp"

#include <algorithm>
#include <cmath>

#include "access/principals/directory.hpp"
#include "base/unicode.hpp"
#include "feeds/feed_service/feed_summary.hpp"
#include "feeds/wire_pane/feed_rows.hpp"
#include "feeds/wire_pane/pane_shapes.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "paint/ui_paint/label.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/table/paint/table_palette.hpp"

namespace velmar::wire_pane {
namespace {

// Shared with the rows' status cells: the same words for the same statuses.
std::string detail_status(const feed_service::FeedStatus& status) {
    if (std::holds_alternative<feed_service::FeedStatus::Pending>(status.value)) return "Pending";
    if (std::holds_alternative<feed_service::FeedStatus::Ok>(status.value)) return "OK";
    if (std::holds_alternative<feed_service::FeedStatus::Error>(status.value)) return "Error";
    // The remaining kind brings its own word. std::get throws if a further alternative is ever
    // added to the status without a line of its own above.
    return std::get<feed_service::FeedStatus::Other>(status.value).word;
}

// The width test matters because set_bounds clears a rectangle to all zeros when nothing is
// placed; without it, such a rectangle would be hit at 0, 0. A rectangle at x 10 with width 20
// takes every x from 10 to 30, both included.
bool pressed_on(const Rect& rect, Point at) {  // edges count
    return rect.width > 0 && at.x >= rect.x && at.y >= rect.y && at.x <= rect.x + rect.width &&
           at.y <= rect.y + rect.height;
}

// The field lists' sizes in the set's order: the spacing, type, heights and widths, then the
// tab measures.
configure::ConfigMetrics fields_metrics(const DetailMetricSet& set) {
    // The positions read here and the order of the values in metrics_for_density belong together:
    // a value inserted in the middle of a set shifts every later size without an error. The tab
    // measures take the tail, from position 22 on.
    configure::ConfigMetrics look;
    look.density = set.density;
    look.button_pad = set.at(1), look.gap_xs = set.at(2), look.gap_s = set.at(3), look.gap_m = set.at(4);
    look.pad = set.at(5), look.column_gap = set.at(6);
    look.body_font = set.at(7), look.body_line = set.at(8), look.small_font = set.at(9), look.small_line = set.at(10);
    look.header_height = set.at(11), look.list_width = set.at(12), look.inspector_width = set.at(13);
    look.row_height = set.at(14), look.strip_height = set.at(15);
    look.chip_height = set.at(16), look.chip_line = set.at(17), look.chip_pad = set.at(18);
    look.chip_font = set.at(19), look.chip_max_width = set.at(20), look.chip_gap = set.at(21);
    for (std::size_t index = 0; index < look.tab_measures.size(); ++index) look.tab_measures[index] = set.at(22 + index);
    return look;
}

}  // namespace

// Changes sizes and labels but places nothing. Rectangles, and the wrapping of the text block,
// keep the old sizes until the caller goes on to set_item and set_bounds. An equal look returns at
// once and keeps the loaded lists.
void WireDetail::set_look(const DetailMetricSet& set, ui_paint::FontSystem& fonts) {
    const DetailMetrics metrics = DetailMetrics::from_set(set);
    if (metrics == metrics_ && set.density == text_size_) return;
    metrics_ = metrics;
    text_size_ = set.density;
    // Stored even while there are no field lists, because load_request creates them on first use
    // and applies this look then.
    request_look_ = fields_metrics(set);
    if (request_fields_) request_fields_->set_look(request_look_);  // set_bounds sets its list width
    cached_request_.reset();   // the lists load again at the new sizes
    fitted_width_ = -1.0f;     // the facts are fitted again at the new sizes
    build(fonts);
    shape_content(fonts);
}

// Only the look's density is used, and any value above 2 counts as 2, so a density of 7 gives the
// third set.
DetailMetricSet WireDetail::metrics_for_density(const wire::Look& look) {
    static constexpr std::array<DetailMetricSet, 3> kSets{{
        {0, {2, 3, 5, 7, 11, 14, 11.5f, 16, 10, 13, 26, 220, 225, 23, 34, 20, 16, 6, 10, 140,
             4, 18, 11, 2, 264, 228, 174, 88, 9, 3, 2}},
        {1, {2, 4, 6, 8, 12, 16, 13, 18, 11, 14, 30, 250, 250, 26, 36, 22, 18, 7, 11, 180,
             4, 18, 11, 2, 300, 260, 200, 100, 9, 3, 2}},
        {2, {2, 5, 7, 9, 14, 18, 15, 21, 12.5f, 16, 34, 280, 280, 30, 40, 25, 22, 9, 12.5f, 220,
             6, 20, 12, 2, 336, 296, 230, 115, 10, 4, 2}},
    }};
    return kSets[std::min<std::uint64_t>(look.density, 2)];
}

// The panel's own type and spacing follow the text size; the set only sizes the request's lists,
// whose type steps differ from the panel's (11.5 and 15 against 12 and 14).
DetailMetrics DetailMetrics::from_set(const DetailMetricSet& set) { return for_density(set.density); }

// Density 1 takes the default member values of DetailMetrics. The other two lists are positional,
// so they must follow the order of the struct's members.
DetailMetrics DetailMetrics::for_density(std::uint64_t density) {
    if (density == 0) return {12, 16, 10, 13, 3, 7, 11, 14, 32, 26, 96, 24, 11, 14};
    if (density >= 2) return {14, 20, 12, 16, 5, 9, 14, 18, 40, 30, 124, 32, 13, 18};
    return {};
}

// The one place where this panel's own labels are made. Each call adds one to shaped_count_, so
// work that was skipped shows as an unchanged count.
ui_paint::TextBuffer WireDetail::shaped(std::string_view text, float size, float line, std::uint16_t weight,
                                        ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer buffer(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    buffer.set_text(text, attrs);
    buffer.shape(fonts);
    ++shaped_count_;
    return buffer;
}

// Makes the labels that do not depend on the feed. It has to run before the first layout, because
// set_bounds reads button_widths_ without testing it; set_item and set_bounds see to that through
// built_.
void WireDetail::build(ui_paint::FontSystem& fonts) {
    const DetailMetrics& m = metrics_;
    built_ = true;
    heading_label_ = shaped("REQUEST", m.heading_size, m.heading_line, 600, fonts);
    publish_label_ = shaped("Publish now", m.caption_size, m.caption_line, 400, fonts);
    cancel_label_ = shaped("Cancel schedule", m.caption_size, m.caption_line, 400, fonts);
    empty_label_ = shaped("Select a subscription or a signal", m.caption_size, m.caption_line, 400, fonts);
    working_label_ = shaped("working…", m.hint_size, m.hint_line, 400, fonts);
    // The padding is counted on both sides: with a button_pad of 3, a label 70 wide gives a button
    // of 70 + 2 × 5 = 80.
    const float pad = m.button_pad + 2;
    button_widths_ = {publish_label_.first_line_width() + 2 * pad, cancel_label_.first_line_width() + 2 * pad};
}

// The header and text block in the current look; the facts are fitted, and shaped, by layout.
void WireDetail::shape_content(ui_paint::FontSystem& fonts) {
    const DetailMetrics& m = metrics_;
    // Everything is cleared first, so that a feed without an owner or a text block does not show
    // the labels of the one before it, and no feed leaves none.
    title_label_.reset();
    subtitle_label_.reset();
    text_heading_label_.reset();
    initials_label_.reset();
    line_labels_.clear();
    if (!feed_id_) return;
    title_label_ = shaped(title_, m.caption_size + 2, m.caption_line + 2, 600, fonts);
    subtitle_label_ = shaped(subtitle_, m.hint_size, m.hint_line, 400, fonts);
    if (owner_ && !owner_->has_photo) {
        // The initials scale with the avatar, which is as tall as the header: a height of 36 gives
        // 15.12, rounded to 15, with a line of 18. They never go below 8.
        const float size = std::max(std::round(0.42f * m.header_height), 8.0f);
        initials_label_ = shaped(render_core::initials(owner_->display), size, 1.2f * size, 600, fonts);
    }
    if (!text_heading_.empty()) text_heading_label_ = shaped(text_heading_, m.hint_size, m.hint_line, 400, fonts);
    for (const std::string& line : text_lines_) line_labels_.push_back(shaped(line, m.caption_size, m.caption_line, 400, fonts));
}

// Repeats all the shaping at unchanged sizes, for when the fonts themselves measure differently.
// The text block keeps its line breaks; its lines are only shaped again.
void WireDetail::reshape(ui_paint::FontSystem& fonts) {
    build(fonts);
    shape_content(fonts);
    // set_bounds passes a value width of at least 120, so -1 can never match and the next
    // fit_facts call does its work.
    fitted_width_ = -1.0f;  // facts fitted again at the next layout
    if (request_fields_) request_fields_->remeasure();
}

void WireDetail::paint_request(ui_paint::FontSystem& fonts, const ui_paint::Theme& theme, float scale) {
    // A new scale moves the device grid, so the top of the lists has to be rounded again. The
    // scale is stored first because set_bounds reads it.
    if (scale != pixel_scale_) {
        pixel_scale_ = scale;
        set_bounds(bounds_, fonts);
    }
    if (request_shown_ && request_fields_) {
        request_fields_->set_table_palette(
            table::table_contrast_palette(table::table_palette_for_theme(theme), theme, theme.background));
        // Lists without any height are not laid out, and paint skips them by the same test.
        if (request_rect_.height > 0) request_fields_->layout(fonts, pixel_scale_);
    }
}

// Decides whether the feed has a request to show and fills the lists with it. Signals show none,
// even when they carry a spec.
void WireDetail::load_request(const feed_service::FeedEntry& entry, ui_paint::FontSystem& fonts) {
    request_shown_ = entry.spec.has_value() && !entry.signal;
    if (!request_shown_) {
        cached_request_.reset();
        // Empties the lists, so they do not go on holding the previous feed's request while they
        // are hidden.
        if (request_fields_) {
            request_fields_->set_feed_mode(configure::FieldsMode::kFeedForm);
            request_fields_->load_spec(dataview::ConfigDraft{});
        }
        return;
    }
    // The same feed with the same request keeps its lists as the user left them.
    if (cached_request_ && cached_request_->first == entry.id && cached_request_->second == *entry.spec) return;
    // The field lists are created for the first feed that needs them and then reused for all later
    // ones.
    if (!request_fields_) {
        request_fields_.emplace(fonts);
        request_fields_->set_look(request_look_);
    }
    request_fields_->set_fields({});
    request_fields_->set_feed_mode(configure::FieldsMode::kFeedForm);
    request_fields_->load_spec(dataview::ConfigDraft::from_spec(*entry.spec));
    // The key is the id together with the spec. Two feeds with equal requests each get a fresh
    // load, and so does a feed whose request has changed; a sync that changes neither leaves the
    // lists alone.
    cached_request_.emplace(entry.id, *entry.spec);
    ++request_loads_;
}

// Replaces all that the panel shows. The pointers may be null: no entry empties the panel, no next
// run shows a dash, and no directory leaves the owner unknown. Titles, facts and text are copied,
// so the entry need not outlive the call for them.
void WireDetail::set_item(const feed_service::FeedEntry* entry, const std::string* next_run,
                          const principals::Directory* directory, const wire::ChannelLabels& labels, bool busy,
                          ui_paint::FontSystem& fonts) {
    const DetailMetrics& m = metrics_;
    if (!built_) build(fonts);
    busy_ = busy;
    // Both actions go off together while a request is out. A button armed before that does not
    // fire either, since release tests `enabled` again.
    publish_.enabled = cancel_.enabled = !busy;
    facts_.clear();
    text_lines_.clear();
    text_heading_.clear();
    // The rectangles are not cleared on this path; that is left to the next set_bounds. Until then
    // paint, press and release go by feed_id_ and treat the panel as empty.
    if (entry == nullptr) {
        feed_id_.reset();
        owner_.reset();
        title_.clear();
        subtitle_.clear();
        shape_content(fonts);
        request_shown_ = false;  // the lists and the request they hold stay for the feed's return
        return;
    }
    feed_id_ = entry->id;
    const std::string topic = entry->address.topic.empty() ? "—" : entry->address.topic;
    const std::string channel = channel_label(labels, entry->address.channel);
    owner_.reset();
    // An owner counts only if the directory knows the id. Otherwise there is no avatar and the
    // Owner row shows a muted dash.
    if (entry->owner && directory != nullptr)
        if (const principals::User* user = directory->entry_by_id(*entry->owner))
            owner_ = DetailOwner{user->principal, user->display, user->photo == principals::PhotoState::kPresent};
    title_ = topic;
    subtitle_ = (entry->signal ? "Signal" : "Subscription") + std::string(" · ") + channel;

    // The facts are painted in the order they are pushed, and their number sets the height of the
    // block, which moves everything below it.
    push_fact("Topic", topic, FactTone::kNormal);
    push_fact("Channel", channel, FactTone::kNormal);
    push_fact("Publishes", feed_service::schedule_label(entry->schedule), FactTone::kNormal);
    if (next_run != nullptr && !next_run->empty()) push_fact("Next fire", *next_run, FactTone::kNormal);
    else push_fact("Next fire", "—", FactTone::kMuted);
    if (owner_) push_fact("Owner", owner_->display, FactTone::kNormal);
    else push_fact("Owner", "—", FactTone::kMuted);
    // Also decides the text block further down: null for every status but an error.
    const auto* error = std::get_if<feed_service::FeedStatus::Error>(&entry->status.value);
    push_fact("Status", detail_status(entry->status), error ? FactTone::kError : FactTone::kNormal);
    // A subscription without a spec says so in a muted row. A signal without one is normal and
    // gets no row at all.
    if (entry->spec) push_fact("Shape", feed_service::dataview_summary_line(*entry->spec), FactTone::kNormal);
    else if (!entry->signal) push_fact("Request", "spec unreadable", FactTone::kMuted);

    // The width comes from the last set_bounds. The floor of 160 keeps the wrapping usable when no
    // bounds have been set yet. set_bounds itself does not wrap again, so the line breaks date
    // from the last set_item.
    const float text_width = std::max(bounds_.width - 2 * m.button_gap, 160.0f);
    text_mode_ = error != nullptr ? TextMode::kError : TextMode::kDescription;
    // An error comes before a signal's description, so the two are never shown together. A
    // description of nothing but spaces counts as none.
    if (error != nullptr) {
        text_heading_ = "Last error";
        text_lines_ = ui_paint::wrap_text(error->text, m.caption_size, m.caption_line, text_width, fonts);
    } else if (entry->signal && !unicode::trim(entry->description).empty()) {
        text_heading_ = "Description";
        text_lines_ = ui_paint::wrap_text(entry->description, m.caption_size, m.caption_line, text_width, fonts);
    }
    // The order matters from here on: the labels need the finished texts, and set_bounds comes
    // last because it reads the number of facts and lines and whether load_request found a request
    // to show.
    shape_content(fonts);
    load_request(*entry, fonts);
    set_bounds(bounds_, fonts);
}

namespace {

// The usual contrast ratio, the same whichever colour comes first: 1 for equal luminances, 1.05 /
// 0.05 = 21 for white and black.
float contrast_of(float a, float b) { return (std::max(a, b) + 0.05f) / (std::min(a, b) + 0.05f); }

// A packed ink's bytes are sRGB-encoded: the readability test decodes them by the sRGB curve, not
// the painter's 2.2 power, so that it agrees with the usual contrast figures.
float srgb_luminance(ui_paint::Rgba ink) {
    const auto channel = [](std::uint8_t byte) {
        const double c = byte / 255.0;
        // The curve is linear near black: byte 10 is 0.039 and is divided by 12.92, while byte 11
        // is 0.043 and takes the power.
        return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    // The weights add up to 1, so a grey has the luminance of its one channel value. Byte 0x76 is
    // 0.463, which decodes to about 0.181; against white that is 1.05 / 0.231 = 4.54.
    return static_cast<float>(0.2126 * channel(ink.r) + 0.7152 * channel(ink.g) + 0.0722 * channel(ink.b));
}

// The faint ink, or the secondary one where the faint ink would be hard to read on the background.
ui_paint::Rgba faint_ink(const ui_paint::Theme& theme) {
    const ui_paint::Rgba faint = ui_paint::from_word(theme.muted_text_word);
    // 4.5 is the usual minimum for normal text. The ink F4F4F4 reaches only about 1.10 against
    // white, so the secondary ink takes over.
    if (contrast_of(srgb_luminance(faint), ui_paint::luminance(theme.background)) >= 4.5f) return faint;
    return ui_paint::from_word(theme.secondary_text_word);
}


// The divider, or the stronger line where the divider would vanish into the background.
ui_paint::Rgba line_ink(const ui_paint::Theme& theme) {
    const float background = ui_paint::luminance(theme.background);
    // A line needs far less contrast than text, so 1.15 is enough here. A divider in the
    // background's own colour gives 1.0 and fails.
    const bool visible = contrast_of(ui_paint::luminance(theme.divider), background) >= 1.15f;
    return ui_paint::from_linear(visible ? theme.divider : theme.line_strong);
}

}  // namespace

// Places header, facts, text and request downwards from the top and the buttons upwards from the
// bottom; the request's lists take what is left between them. Returns the top of those lists, or 0
// when no request is shown.
float WireDetail::set_bounds(const Rect& bounds, ui_paint::FontSystem& fonts) {
    const DetailMetrics& m = metrics_;
    if (!built_) build(fonts);
    bounds_ = bounds;
    if (!feed_id_) {
        // No row: nothing is placed, the request's lists included.
        header_ = facts_rect_ = text_rect_ = publish_.rect = cancel_.rect = request_heading_ = request_rect_ = {};
        if (request_fields_) request_fields_->bounds = {};
        divider_y_ = 0;
        return 0.0f;
    }
    const float x = bounds.x + m.button_gap, width = std::max(bounds.width - 2 * m.button_gap, 0.0f);
    header_ = {x, bounds.y + m.button_gap, width, m.header_height};
    // Each fact row counts its gap with it, and paint_facts steps by the same sum. The two must
    // change together.
    facts_rect_ = {x, bounds.y + 2 * m.button_gap + m.header_height, width,
                   static_cast<float>(facts_.size()) * (m.status_gap + m.caption_line)};
    // The block holds its lines plus a heading line and one gap: at the middle size, three lines
    // need 3 × 18 + 14 and the gap. paint moves down by the same amounts.
    const float text_height =
        text_lines_.empty() ? 0.0f : static_cast<float>(text_lines_.size()) * m.caption_line + m.status_gap + m.hint_line;
    // The value column is what remains beside the key column. In a very narrow panel the texts are
    // fitted to 120 all the same, and the clip in paint_facts cuts the rest.
    fit_facts(std::max(bounds.width - 2 * m.button_gap - m.caption_width - m.row_gap, 120.0f), fonts);
    text_rect_ = {x, facts_rect_.y + facts_rect_.height + m.row_gap, width, text_height};
    const float top = bounds.y + bounds.height - m.button_gap - m.control_height;
    request_heading_ = request_rect_ = {};
    if (request_shown_) {
        // Without a text block, text_rect_ already starts one gap below the facts, so the heading
        // takes its place and no second gap is added.
        const float heading = text_height > 0 ? text_rect_.y + text_rect_.height + m.row_gap : text_rect_.y;
        request_heading_ = {x, heading, width, m.heading_row_height};
        float lists_top = heading + m.heading_row_height;
        // At a scale of 1.5 a top of 100.3 is 150.45 device pixels, rounded to 150, and becomes
        // 100. A scale of zero or less leaves the value as it is.
        if (pixel_scale_ > 0.0f) lists_top = std::round(lists_top * pixel_scale_) / pixel_scale_;  // on the device grid
        // Two gaps are kept above the buttons, since the divider lies one gap above them. Where
        // there is no room the height is 0 and the lists are neither laid out nor painted.
        request_rect_ = {x, lists_top, width, std::max(top - m.row_gap - m.row_gap - lists_top, 0.0f)};
    }
    if (request_fields_) {
        // When no request is shown this is an empty rectangle, so hidden lists take up no space.
        request_fields_->bounds = request_rect_;
        // The dialog's lists are laid out for its width; here the feed's own fields want the room.
        configure::ConfigMetrics look = request_fields_->look();
        // The list column gets three tenths of the width, in whole units and not under 100: a
        // width of 385 gives 115, and 300 gives 100. It is set after every layout and so replaces
        // the set's own list width.
        look.list_width = std::floor(std::max(request_rect_.width * 0.3f, 100.0f));
        request_fields_->set_look(look);
    }
    publish_.rect = {x, top, (*button_widths_)[0], m.control_height};
    cancel_.rect = {publish_.rect.x + publish_.rect.width + m.row_gap, top, (*button_widths_)[1], m.control_height};
    divider_y_ = top - m.row_gap;
    return request_shown_ ? request_rect_.y : 0.0f;
}

// Draws from labels shaped earlier and shapes nothing itself, hence the unused fonts. The faint
// and line inks are chosen once here, against the theme's background.
void WireDetail::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& /*fonts*/) {
    const DetailMetrics& m = metrics_;
    const ui_paint::Rgba ink = ui_paint::from_word(theme.text_word);
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const ui_paint::Rgba faint = faint_ink(theme);
    const ui_paint::Rgba line = line_ink(theme);
    const ui_paint::Rgba error = table::table_palette_for_theme(theme).negative_text;
    // The hint's label comes from build, which set_item and set_bounds both make sure has run.
    if (!feed_id_) {
        sink.text(empty_label_, bounds_.x + m.button_gap, bounds_.y + m.button_gap, bounds_, faint);
        return;
    }
    float column = header_.x;
    if (owner_) {
        const Rect tile{header_.x, header_.y, header_.height, header_.height};
        paint_owner_avatar(sink, *owner_, initials_label_ ? &*initials_label_ : nullptr, tile, theme);
        // The avatar is a square as tall as the header, so the texts move right by that height and
        // a gap. Without an owner they start at the left edge.
        column += header_.height + m.row_gap;
    }
    const Rect header_clip{column, header_.y, std::max(header_.x + header_.width - column, 0.0f), header_.height};
    const float title_line = title_label_ ? title_label_->line_height() : 0.0f;
    const float subtitle_line = subtitle_label_ ? subtitle_label_->line_height() : 0.0f;
    // Title and subtitle are centred as one block: in a header of 36, lines of 20 and 14 leave 2,
    // so the title starts 1 below the top.
    const float top = header_.y + (header_.height - title_line - subtitle_line) * 0.5f;
    if (title_label_) sink.text(*title_label_, column, top, header_clip, ui_paint::from_word(theme.heading_ink));
    if (subtitle_label_) sink.text(*subtitle_label_, column, top + title_line, header_clip, faint);

    paint_facts(sink, facts_rect_, theme);
    if (!line_labels_.empty()) {
        float y = text_rect_.y;
        if (text_heading_label_) {
            sink.text(*text_heading_label_, text_rect_.x, y, text_rect_, secondary);
            y += m.hint_line + m.status_gap;
        }
        for (const ui_paint::TextBuffer& text : line_labels_) {
            sink.text(text, text_rect_.x, y, text_rect_, text_mode_ == TextMode::kError ? error : ink);
            y += m.caption_line;
        }
    }
    if (request_shown_ && request_fields_) {
        sink.text(heading_label_, request_heading_.x, request_heading_.y + (request_heading_.height - m.heading_line) * 0.5f,
                  request_heading_, secondary);
        // One device pixel: about 0.667 units at a scale of 1.5. The lower limit of 0.01 prevents
        // a division by zero before a scale is known.
        const float hair = 1.0f / std::max(pixel_scale_, 0.01f);
        // The line ends exactly where the lists start. That edge is on the device grid, so both
        // edges of the line fall on whole pixels.
        sink.fill_rect({request_rect_.x, request_rect_.y - hair, request_rect_.width, hair}, line);
        if (request_rect_.height > 0) request_fields_->paint(sink, configure::ConfigColours::for_theme(theme), theme, 1.0f);
    }
    sink.fill_rect({header_.x, divider_y_, header_.width, 1}, line);
    const auto paint_action = [&](const DetailButton& button, const ui_paint::TextBuffer& caption, ui_paint::ButtonStyle style) {
        ui_paint::ButtonView view{button.rect, button.hovered, button.armed, false, button.enabled};
        // A disabled button is painted at rest whatever its hover flags say, and at 0.4 of its
        // strength.
        const ui_paint::LookState state = button.enabled ? view.paint_state() : ui_paint::LookState::Rest;
        const float alpha = button.enabled ? 1.0f : 0.4f;
        ui_paint::paint_button(sink, button.rect, style, state, 1.0f, alpha, nullptr, m.caption_line, theme);
        // The icon and the label sit together in the middle of the button; the button's width
        // counts the label alone, so a narrow look lets the pair reach into the padding.
        const float icon = button.icon_size, gap = button.gap;
        const float pair = icon + gap + caption.first_line_width();
        // Never left of the button: an icon of 14, a gap of 6 and a label of 70 make 90, and in a
        // button 80 wide the pair starts at the left edge.
        const float left = button.rect.x + std::max((button.rect.width - pair) * 0.5f, 0.0f);
        ui_paint::Rgba ink_of = ui_paint::from_word(ui_paint::ButtonLook::for_style(theme, style, state).text);
        // paint_button gets the alpha for the button itself; the icon and the label need it
        // applied to their own colour.
        ink_of.a *= alpha;
        sink.icon(button.icon, {left, button.rect.y + (button.rect.height - icon) * 0.5f, icon, icon}, button.rect, ink_of);
        sink.text(caption, left + icon + gap, button.rect.y + (button.rect.height - m.caption_line) * 0.5f, button.rect,
                  ink_of);
    };
    paint_action(publish_, publish_label_, ui_paint::ButtonStyle::Plain);
    paint_action(cancel_, cancel_label_, ui_paint::ButtonStyle::Danger);
    if (busy_)
        sink.text(working_label_, cancel_.rect.x + cancel_.rect.width + m.row_gap,
                  cancel_.rect.y + (m.control_height - m.hint_line) * 0.5f, bounds_, faint);
}

namespace {

// `text` cut at a character boundary and ended with "…" so that it fits `width`; whole when it fits.
std::string fit_with_ellipsis(const std::string& text, float width, float size, float line, ui_paint::FontSystem& fonts) {
    // Most of the work is skipped for texts that fit. The search below is for those that are too
    // wide.
    if (ui_paint::text_width(text, size, line, fonts) <= width) return text;
    std::vector<std::size_t> ends;  // the byte end of each whole character
    // A byte of the form 10xxxxxx continues a UTF-8 character, so a character ends where the next
    // byte is not of that form. In "a—b" the dash takes three bytes, which gives the ends 1, 4 and
    // 5.
    for (std::size_t at = 1; at <= text.size(); ++at)
        if (at == text.size() || (static_cast<unsigned char>(text[at]) & 0xC0) != 0x80) ends.push_back(at);
    std::size_t low = 0, high = ends.size();  // the longest prefix that fits, by bisection
    while (low < high) {
        // Rounded up on purpose: with low 2 and high 3 this tries 3. Rounded down it would try 2
        // again, and when that fits, `low = mid` would change nothing and the loop would not end.
        const std::size_t mid = (low + high + 1) / 2;
        const std::string tried = text.substr(0, ends[mid - 1]) + std::string(ui_paint::kEllipsis);
        if (ui_paint::text_width(tried, size, line, fonts) <= width) low = mid;
        else high = mid - 1;
    }
    // With low at 0 not even one character fits beside the ellipsis, so the ellipsis stands alone,
    // however narrow the width is.
    return (low == 0 ? std::string() : text.substr(0, ends[low - 1])) + std::string(ui_paint::kEllipsis);
}

}  // namespace

// Cuts the facts to their columns and shapes them. `facts_` keeps the full texts and only the copy
// in `shown_facts_` is shortened, so a panel that grows wider gets its words back.
void WireDetail::fit_facts(float value_width, ui_paint::FontSystem& fonts) {
    // set_bounds comes here at every layout. With the same width and the same facts the labels are
    // still right, and no text is measured or shaped.
    if (value_width == fitted_width_ && fitted_from_ == facts_) return;
    const DetailMetrics& m = metrics_;
    fitted_width_ = value_width;
    fitted_from_ = facts_;
    shown_facts_ = facts_;
    fact_labels_.clear();
    for (FactRow& fact : shown_facts_) {
        fact.key = fit_with_ellipsis(fact.key, m.caption_width, m.caption_size, m.caption_line, fonts);
        fact.value = fit_with_ellipsis(fact.value, value_width, m.caption_size, m.caption_line, fonts);
        // One label pair is added per shown fact, in the same order, because paint_facts looks up
        // tone and labels by the same index.
        fact_labels_.emplace_back(shaped(fact.key, m.caption_size, m.caption_line, 400, fonts),
                                  shaped(fact.value, m.caption_size, m.caption_line, 400, fonts));
    }
}

void WireDetail::paint_facts(ui_paint::PaintSink& sink, const Rect& rect, const ui_paint::Theme& theme) const {
    const DetailMetrics& m = metrics_;
    const ui_paint::Rgba ink = ui_paint::from_word(theme.text_word);
    const ui_paint::Rgba secondary = ui_paint::from_word(theme.secondary_text_word);
    const ui_paint::Rgba faint = faint_ink(theme);
    const ui_paint::Rgba error = table::table_palette_for_theme(theme).negative_text;
    for (std::size_t index = 0; index < fact_labels_.size() && index < shown_facts_.size(); ++index) {
        const FactTone tone_of = shown_facts_[index].tone;
        const auto& [key, value] = fact_labels_[index];
        const float y = rect.y + static_cast<float>(index) * (m.caption_line + m.status_gap);
        if (y + m.caption_line > rect.y + rect.height + m.status_gap) break;  // the panel is too short for more
        const Rect key_clip{rect.x, y, m.caption_width, m.caption_line};
        sink.text(key, rect.x, y, key_clip, secondary);
        const float value_x = rect.x + m.caption_width + m.row_gap;
        // Ends at the right edge of the block and never has a negative width, even where the key
        // column alone is wider than the panel.
        const Rect value_clip{value_x, y, std::max(rect.x + rect.width - value_x, 0.0f), m.caption_line};
        const ui_paint::Rgba tone = tone_of == FactTone::kError ? error : tone_of == FactTone::kMuted ? faint : ink;
        sink.text(value, value_x, y, value_clip, tone);
    }
}

// Returns true when something looks different and needs painting. Both buttons are updated on
// every move, so leaving one for the other clears the first; a disabled button loses its hover at
// the next move.
bool WireDetail::hover(Point at) {
    bool changed = request_shown_ && request_fields_ && request_fields_->pointer_move(at);
    for (DetailButton* button : {&publish_, &cancel_}) {
        const bool over = button->enabled && pressed_on(button->rect, at);
        changed |= over != button->hovered;
        button->hovered = over;
    }
    return changed;
}

bool WireDetail::press(Point at) {
    if (!feed_id_) return false;
    for (DetailButton* button : {&publish_, &cancel_}) {
        if (!pressed_on(button->rect, at)) continue;
        // A disabled button still takes the press, so it does not go on to anything else, but it
        // is not armed and the release will do nothing.
        button->armed = button->enabled;
        return true;
    }
    if (request_shown_ && request_fields_ && pressed_on(request_rect_, at)) {
        // The lists get a made-up time that is 10 later at each press, so two quick presses never
        // look close together to them.
        request_fields_->pointer_down(at, press_seconds_ += 10.0);
        return true;
    }
    return false;
}

// False when the pointer is outside the lists or they do not use the turn, so the caller may offer
// it elsewhere.
bool WireDetail::wheel(Point at, float delta) {
    return request_shown_ && request_fields_ && pressed_on(request_rect_, at) && request_fields_->wheel(at, delta);
}

// Returns a default action when nothing fires. The feed named is the one shown at the release.
DetailAction WireDetail::release(Point at) {
    DetailAction action;
    const auto fires = [&](DetailButton& button) {
        // Disarms the button whether or not it fires, so a release beside it ends the press for
        // good. Both buttons are tested on every release for the same reason.
        const bool armed = std::exchange(button.armed, false);
        return armed && button.enabled && pressed_on(button.rect, at) && feed_id_;
    };
    if (fires(publish_)) action = {DetailAction::Kind::kPublishNow, *feed_id_};
    if (fires(cancel_)) action = {DetailAction::Kind::kCancelSchedule, *feed_id_};
    // The request is the subscription's: nothing done in its lists changes it.
    if (request_shown_ && request_fields_) (void)request_fields_->pointer_up(at);
    return action;
}

// Drawn apart from paint, so the caller can put what belongs on top of the lists above the rest of
// the panel. It needs the same shown request and height as the lists themselves.
void WireDetail::paint_overlay(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (request_shown_ && request_fields_ && request_rect_.height > 0)
        request_fields_->paint_overlay(sink, configure::ConfigColours::for_theme(theme), 1.0f);
}

}  // namespace velmar::wire_pane
