// The agents pane's regions, the labels and text layouts of a frame, and its painting.
#include <algorithm>
#include <cmath>

#include "agents/agents_pane/offset_clip_painter.hpp"
#include "agents/agents_pane/pane.hpp"
#include "base/ease.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::agents_pane {
namespace {

using ui_paint::Rgba;

// The size stops at zero instead of turning negative: a rectangle 10 wide inset by 6 gets width 0,
// though its origin still moves by 6.
Rect inset(const Rect& rect, float by) {
    return {rect.x + by, rect.y + by, std::max(rect.width - 2 * by, 0.0f), std::max(rect.height - 2 * by, 0.0f)};
}

Rgba solid(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }
Rgba word(std::uint32_t value) { return ui_paint::from_word(value); }

// Compares just the fields that tree_palette replaces. A field added there must be added here, or
// paint will not notice when a theme changes it.
bool same_tree_colours(const table::TablePalette& a, const table::TablePalette& b) {
    return a.tone_3 == b.tone_3 && a.text_wash == b.text_wash && a.text == b.text && a.icon == b.icon &&
           a.muted == b.muted && a.tone_5 == b.tone_5;
}

// An absent label draws nothing, so callers may pass one that was not built for this frame.
void draw(ui_paint::PaintSink& sink, const std::optional<ui_paint::Label>& label, float x, float y, const Rect& clip,
          Rgba colour) {
    if (label) sink.text(label->buffer(), x, y, clip, colour);
}

// Draws the lines of a block that touch the clip. The position advances in the loop header, so
// skipped lines still take up their height.
void draw_block(ui_paint::PaintSink& sink, const TextBlock& block, float x, float y, const Rect& clip, Rgba colour) {
    for (std::size_t line = 0; line < block.lines.size(); ++line, y += block.line_height) {
        if (y + block.line_height < clip.y || y > clip.y + clip.height) continue;
        // The runs may be fewer than the lines, or empty for a line; such a line is drawn from its
        // plain text.
        if (line < block.runs.size() && !block.runs[line].empty()) {
            for (const ColouredRun& run : block.runs[line]) sink.text(run.text, x + run.x, y, clip, colour);
        } else {
            sink.text(block.lines[line], x, y, clip, colour);
        }
    }
}

}  // namespace

// Divides the pane from the outside in: the notice strip first, then each split takes the second
// part of the one before it. A split's rect must be set before its parts are asked for. Sizes are
// held at zero or above, so a very small pane yields empty areas and not negative ones. view reads
// these rectangles, so it has to run after this.
void AgentsPane::layout(const Rect& rect) {
    const DensityMetrics& m = metrics_;
    rect_ = rect;
    // Without notices the strip has no height, and the button's side, which is capped by it,
    // becomes zero as well.
    const float g = notices_.empty() ? 0.0f : m[0];
    notice_ = {rect.x, rect.y + rect.height - g, rect.width, g};
    const float side = std::min(m[18], g);
    notice_button_ = {rect.x + rect.width - m[16] - side, notice_.y + (g - side) / 2.0f, side, side};

    splits_[0].rect = {rect.x, rect.y, rect.width, std::max(rect.height - g, 0.0f)};
    list_side_ = splits_[0].first_rect();
    // The header never exceeds the side's height. In a side 100 high, a header of 36 and a
    // subtitle of 20 leave 44 for the list.
    const float header = std::min(m[0], list_side_.height);
    const float subtitle = subtitle_.empty() ? 0.0f : m[11] + m[13];
    list_rect_ = {list_side_.x, list_side_.y + header + subtitle, list_side_.width,
                  std::max(list_side_.height - header - subtitle, 0.0f)};

    splits_[1].rect = splits_[0].second_rect();
    overview_side_ = splits_[1].first_rect();
    overview_content_rect_ = inset(overview_side_, m[16]);

    splits_[2].rect = splits_[1].second_rect();
    chart_side_ = splits_[2].first_rect();
    const float chart_room = std::max(chart_side_.height - 2 * m[16], 0.0f);
    const float chart_header = std::min(m[0], chart_room);
    chart_rect_ = {chart_side_.x + m[16], chart_side_.y + m[16] + chart_header,
                   std::max(chart_side_.width - 2 * m[16], 0.0f), std::max(chart_room - chart_header, 0.0f)};
    const float pixel = 1.0f / std::max(scale_, 0.01f);
    // The frame is snapped to device pixels and the chart kept one device pixel inside it: at
    // scale 2 that is 0.5 units. The floor on the scale prevents a division by zero.
    chart_inner_ = inset(ui_paint::snap_rect(chart_rect_, scale_), pixel);
    chart_.set_view_size(chart_inner_.width, chart_inner_.height);
    // The fit has to follow set_view_size, since it depends on the view's size. While the chart
    // has no width the request stays pending for a later layout.
    if (chart_fit_pending_ && chart_inner_.width > 0.0f) {
        chart_.fit_view();
        chart_fit_pending_ = false;
    }

    // Right to left: "Vertical layout", "Horizontal layout", "Show properties".
    float toggle_x = chart_rect_.x + chart_rect_.width - m[3] - m[5];
    // Each toggle takes its place whether it is shown or not, so hiding one does not move the
    // others. With a right edge at 500, a margin of 8, buttons of 24 and gaps of 4, the first
    // starts at 468 and the next at 440.
    for (ChartToggle& toggle : toggles_) {
        toggle.rect = {toggle_x, chart_side_.y + m[16] + (chart_header - m[5]) / 2.0f, m[5], m[5]};
        toggle_x -= m[5] + m[6];
    }

    sections_side_ = splits_[2].second_rect();
    const float room = std::max(sections_side_.height - 2 * m[16], 0.0f);
    const float section_header = std::min(m[0], room);
    const float panel_width = std::max(sections_side_.width - 2 * m[16], 0.0f);
    const float selector_width = selector_.total_width();
    // The selector is aligned to the panel's right edge, so its width must be known before its
    // position.
    selector_.rect = {sections_side_.x + m[16] + panel_width - m[3] - selector_width,
                      sections_side_.y + m[16] + (section_header - m[18]) / 2.0f, selector_width, m[18]};
    section_panel_ = {sections_side_.x + m[16], sections_side_.y + m[16] + section_header, panel_width,
                      std::max(room - section_header, 0.0f)};
    content_ = {sections_side_.x + m[16] + m[14], sections_side_.y + m[16] + section_header + m[14],
                std::max(panel_width - 2 * m[14], 0.0f), std::max(room - section_header - 2 * m[14], 0.0f)};

    layout_events();
    // The memory caption appears only if a tree row fits above it. With rows of 24, a caption line
    // of 16 and a gap of 4, a content height of 44 or less hides it and the split takes the full
    // height.
    caption_fits_ = content_.height > m[20] + m[11] + m[13];
    splits_[3].rect = {content_.x, content_.y, content_.width,
                       caption_fits_ ? std::max(content_.height - (m[11] + m[13]), 0.0f) : content_.height};
    memory_text_rect_ = inset(splits_[3].second_rect(), m[14]);
    // Only the position is used, so the size is left at zero; paint_memory clips the caption to
    // content_.
    caption_at_ = {splits_[3].rect.x + m[14], splits_[3].rect.y + splits_[3].rect.height + m[13], 0.0f, 0.0f};
}

// The theme must be stored before the other overload runs, because view_trees takes its colours
// from tree_theme_. The flag that paint raises for changed colours is settled by this.
void AgentsPane::view(ui_paint::FontSystem& fonts, float scale, const ui_paint::Theme& theme) {
    tree_theme_ = theme;
    tree_theme_changed_ = false;
    view(fonts, scale);
}

// Builds the labels, text layouts and tree contents that paint draws, because shaping needs the
// fonts and paint does not receive them. Layouts are cached, so a frame in which nothing changed
// reuses most of them.
void AgentsPane::view(ui_paint::FontSystem& fonts, float scale) {
    const DensityMetrics& m = metrics_;
    scale_ = scale;
    // Cleared at the start, so that a mark set by work further down in this call is not lost.
    dirty_ = false;
    if (chart_needs_layout_) {
        // New sizes reach the chart now, not at the next template.
        treechart::TextMeasure text(fonts);
        chart_.set_look(chart_look(metrics_), text);
        chart_fonts_ = &fonts;
        chart_needs_layout_ = false;
    }
    const FontMetrics title{m[1], m[2]}, body{m[8], m[9]}, small{m[10], m[11]};
    const auto weight = static_cast<std::uint16_t>(m[7]);
    const float unlimited = std::numeric_limits<float>::infinity();
    // These labels have no width limit and do not depend on the layout. They are built when absent
    // and live until something such as restyle empties them.
    if (!labels_.agents) labels_.agents = fitted_label("Agents", title, unlimited, fonts, weight);
    if (!labels_.chart_title) labels_.chart_title = fitted_label("Agent State", title, unlimited, fonts, weight);
    if (!labels_.section_title) {
        // Indexed by the value of section_, so the names must stay in the order of the enum.
        constexpr std::string_view kNames[] = {"Events", "Memory", "Properties"};
        labels_.section_title = fitted_label(kNames[static_cast<std::size_t>(section_)], title, unlimited, fonts, weight);
    }
    if (!labels_.overview_placeholder)
        labels_.overview_placeholder = fitted_label("Select an agent to see what it is doing.", body, unlimited, fonts);
    // Elided labels follow their room: a resize or a split drag shortens them again.
    const std::array<float, 3> widths{std::max(list_side_.width - 2 * m[3], 20.0f),
                                      std::max(notice_.width - 2 * m[16] - m[18], 20.0f),
                                      std::max(chart_rect_.width - m[17] - 2, 20.0f)};
    // The widths are compared exactly, so the slightest change refits the labels. restyle sets
    // relayout_ to force the same when the widths stayed equal but the fonts did not.
    const bool rebuild = relayout_ || widths != elided_widths_;
    elided_widths_ = widths;
    relayout_ = false;
    // With no subtitle the label stays empty and this branch is entered each frame, but nothing is
    // shaped then.
    if (rebuild || !labels_.subtitle)
        labels_.subtitle =
            subtitle_.empty() ? std::nullopt : std::optional(fitted_label(subtitle_, small, widths[0], fonts));
    if (rebuild || !labels_.chart_placeholder)
        labels_.chart_placeholder =
            placeholder_ ? std::optional(fitted_label(*placeholder_, body, widths[2], fonts)) : std::nullopt;
    if (rebuild || !labels_.memory_caption)
        labels_.memory_caption =
            memory_caption_.empty() ? std::nullopt : std::optional(fitted_label(memory_caption_, small, unlimited, fonts));
    // Only the newest notice is shown. The test for an empty list must come before back(), which
    // has no defined result on one.
    if (rebuild || !labels_.notice)
        labels_.notice =
            notices_.empty() ? std::nullopt : std::optional(fitted_label(notices_.back(), small, widths[1], fonts));

    // With a prep_ the overview and the memory text both come from it, which is why the memory
    // case below skips view_memory_text. Without one they are laid out right here.
    if (prep_)
        view_prepared_text(fonts);
    else
        view_overview(fonts);
    view_trees(fonts);
    // The hint for an empty section is dropped each frame, so one made for a section shown earlier
    // cannot linger. The section's own view sets it again if needed.
    labels_.empty.reset();
    switch (section_) {
    case PaneSection::kMemory:
        if (!prep_) view_memory_text(fonts);
        // The offset is limited once the text is known: a text 300 high in a view of 200 allows at
        // most 100. With no text the limit is 0, which sends the view back to the top.
        memory_scroll_ = std::clamp(memory_scroll_, 0.0f,
                                    std::max((memory_text_ ? memory_text_->height() : 0.0f) - memory_text_rect_.height, 0.0f));
        break;
    case PaneSection::kProperties: view_properties(fonts); break;
    case PaneSection::kEvents: view_events(fonts); break;
    }
    view_overlays(fonts);
}

// Both the prepared and the inline path take their sizes from here, so a text is laid out with the
// same metrics whichever path produced it.
TextPrepMetrics AgentsPane::text_prep_metrics() const noexcept {
    const DensityMetrics& m = metrics_;
    return {{m[8], m[9]}, {m[10], m[11]}, m[13], m[15]};
}

// Lays the overview out on the spot. The first call, and one after restyle set the width negative,
// builds it whole; a later change of width only wraps it again.
void AgentsPane::view_overview(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    // The scrollbar's width is set aside even when no bar shows, so the text does not re-wrap when
    // one appears.
    const float width = std::max(overview_content_rect_.width - m[31], 40.0f);
    if (!overview_ || overview_width_ < 0.0f) {
        overview_ = std::make_shared<const PreparedOverview>(
            prepare_overview(*title_, *description_, *sources_, width, text_prep_metrics(), fonts));
        overview_width_ = width;
    } else if (std::abs(width - overview_width_) > 0.5f) {
        // Only the width moved: what was laid out is fitted and wrapped again, not built anew.
        PreparedOverview rewrapped = *overview_;
        // The layout is shared as const, so a copy is re-wrapped and then takes its place; a
        // holder of the old pointer keeps an unchanged layout.
        rewrap_overview(rewrapped, *description_, *sources_, width, text_prep_metrics(), fonts);
        overview_ = std::make_shared<const PreparedOverview>(std::move(rewrapped));
        // The width is recorded only when the text was laid out for it. From 300, a step to 300.4
        // keeps the layout, and a further one to 300.6 re-wraps it, so small steps add up and are
        // not lost.
        overview_width_ = width;
    }
    overview_content_ = overview_->total_height;
    overview_scroll_ = std::clamp(overview_scroll_, 0.0f, std::max(overview_content_ - overview_content_rect_.height, 0.0f));
}

// Shows the result that belongs to the current key and passes the key on for preparation. There
// are three cases: no result clears the texts so that a placeholder shows, a usable result is
// taken over, and one shaped with foreign faces is replaced by a layout made here.
void AgentsPane::view_prepared_text(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const TextPrepKey key = text_prep_key();
    prep_->adopt(key);
    if (const TextPrepResult* ready = prep_->shown_for(key); ready == nullptr) {
        overview_.reset();
        // The memory text is dropped only if this key asks for one; otherwise the earlier text
        // stays as it is.
        if (key.memory_wanted) memory_text_.reset();
    } else if (!ready->foreign_faces) {
        overview_ = ready->overview;
        // A result may come without memory text, and then the present one is kept.
        if (ready->memory) memory_text_ = ready->memory->text;
    } else if (TextPrepKey unscrolled = key; unscrolled.memory_scroll = 0.0f, unscrolled.memory_viewport = 0.0f,
               inline_for_ != unscrolled) {
        // Shaped with a face only the job's fonts had: lay these texts out here instead.
        inline_for_ = unscrolled;
        // Laying out here is costly, so it happens once per key. The key is compared with its
        // scroll offset and viewport set to zero, so scrolling alone does not repeat the work.
        overview_ = std::make_shared<const PreparedOverview>(
            prepare_overview(*title_, *description_, *sources_, key.overview_width, text_prep_metrics(), fonts));
        memory_text_.reset();
        // The pick is an index and the memory list can be shorter than it. In that case the text
        // stays empty after the reset above.
        if (key.memory_pick && *key.memory_pick < memory_->size())
            memory_text_ = std::make_shared<const TextBlock>(rich_text_block(
                (*memory_)[*key.memory_pick].value, {m[8], m[9]}, key.memory_width, memory_palette_, fonts));
    }
    prep_->submit_if_new(key, {title_, description_, sources_, memory_, text_prep_metrics(), memory_palette_});
    const FontMetrics small{m[10], m[11]};
    const float unlimited = std::numeric_limits<float>::infinity();
    if (!preparing_label_) preparing_label_ = fitted_label("Preparing text…", small, unlimited, fonts);
    if (!prep_failed_label_) prep_failed_label_ = fitted_label("Text preparation failed.", small, unlimited, fonts);
    // Without an overview the content height is 0, which also brings the scroll offset back to 0.
    overview_content_ = overview_ ? overview_->total_height : 0.0f;
    overview_scroll_ = std::clamp(overview_scroll_, 0.0f, std::max(overview_content_ - overview_content_rect_.height, 0.0f));
}

// Gives both trees their geometry, colours and cell renderers and lets them prepare their rows
// with the fonts; paint later only calls paint_overlay on them. The memory tree is prepared only
// while its section is shown.
void AgentsPane::view_trees(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const ui_paint::Theme& theme = tree_theme_;
    // The renderers are built from the look, so they are replaced only when it differs. It
    // contains sizes as well as colours, so a change of density replaces them too.
    if (const TreeLook look = tree_look(theme); tree_look_ != look) {
        tree_look_ = look;
        agent_table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<AgentRowCell>(look));
        memory_table_.set_cell_renderer(table::kTreeCellKind, std::make_shared<MemoryRowCell>(look));
    }
    const table::TablePalette palette = tree_palette(theme);
    const auto prepare = [&](table::Table& tree, const Rect& rect, std::optional<std::string>& reveal) {
        tree.rect = rect;
        tree.settings.row_height = m[20];
        tree.settings.text_size = m[8];
        tree.settings.line_height = m[9];
        tree.settings.scrollbar_width = m[31];
        tree.settings.scrollbar_thumb_width = m[32];
        tree.settings.scrollbar_inset = m[33];
        tree.settings.pixel_scale = scale_;
        tree.settings.tree_column_width = rect.width;
        tree.layout();
        // A reveal needs the rows placed, so it follows layout, and it comes before paint so that
        // this frame shows the new position. It waits until the tree has a height. The exchange
        // clears the request; otherwise each frame would pull the user's scrolling back to that
        // row.
        if (reveal && rect.height > 0.0f) (void)tree.reveal_path(*std::exchange(reveal, std::nullopt));
        tree.paint(fonts, palette, scale_);
    };
    prepare(agent_table_, list_rect_, agent_reveal_);
    if (section_ == PaneSection::kMemory) prepare(memory_table_, splits_[3].first_rect(), memory_reveal_);
}

// Starts from the table's own palette for the theme and replaces the colours that should match the
// rest of the pane. It depends on the theme alone, which lets paint compare two themes by their
// results.
table::TablePalette AgentsPane::tree_palette(const ui_paint::Theme& theme) {
    table::TablePalette palette = table::table_palette_for_theme(theme);
    palette.tone_3 = solid(theme.selected_hover);
    palette.text_wash = solid(theme.hover);
    palette.text = word(theme.text_word);
    palette.icon = word(theme.muted_text_word);
    palette.muted = word(theme.secondary_text_word);  // memory values
    palette.tone_5 = solid(theme.border);             // the scrollbar thumb, as the pane's others
    return palette;
}

// Works in two stages. The chosen value is measured once into memory_paragraph_, and from that
// only a window of rows is wrapped into memory_text_. A long value therefore costs little to
// scroll or resize.
void AgentsPane::view_memory_text(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const float width = std::max(memory_text_rect_.width - m[31], 40.0f);
    const std::uint64_t palette = palette_hash(memory_palette_);
    // A new pick, new sizes or new fonts measure the text again; a new width or palette only re-wraps it.
    const bool new_text = memory_text_for_ != memory_pick_ || memory_text_width_ < 0.0f || !memory_paragraph_;
    // Half a unit of tolerance keeps tiny width changes from wrapping the text again. The palette
    // is compared by its hash.
    if (new_text || std::abs(width - memory_text_width_) > 0.5f || memory_text_palette_ != palette) {
        memory_text_palette_ = palette;
        memory_text_for_ = memory_pick_;
        memory_text_width_ = width;
        if (memory_pick_ && *memory_pick_ < memory_->size()) {
            // A new width or palette leaves the measured paragraph in place. Dropping memory_text_
            // afterwards is what makes the loop below wrap it again.
            if (new_text) memory_paragraph_ = rich_text_paragraph((*memory_)[*memory_pick_].value, {m[8], m[9]}, fonts);
            memory_text_.reset();
        } else {
            // With no pick, or one past the end of the list, both stages are dropped so that no
            // text of an earlier pick remains.
            memory_text_.reset();
            memory_paragraph_.reset();
            return;
        }
    }
    if (!memory_paragraph_) return;
    // Only the rows around the view are shaped: the view's height of rows above and below it, so
    // a scroll within that much shapes nothing.
    const float line = std::max(memory_paragraph_->font.line, 1.0f);
    const float view = std::max(memory_text_rect_.height, 1.0f);
    // Picks the rows to shape. With a view of 200, lines of 20 and a scroll of 600, rows is 10 and
    // top is 30, so the window runs from 19 to 52. The comparison guards the unsigned subtraction,
    // which would wrap to a huge number near the start of the text.
    const auto wanted = [&](float scroll) {
        const auto rows = static_cast<std::size_t>(std::ceil(view / line));
        const auto top = static_cast<std::size_t>(std::max(std::floor(scroll / line), 0.0f));
        return RowWindow{top > rows + 1 ? top - rows - 1 : 0, top + 2 * rows + 2};
    };
    // Tells whether the visible rows lie within the shaped window. For the window 19 to 52 above,
    // scrolling down to 840 needs rows 42 to 52 and shapes nothing; at 860 row 53 is needed and
    // the window moves.
    const auto covers = [&](float scroll) {
        const auto top = static_cast<std::size_t>(std::max(std::floor(scroll / line), 0.0f));
        const auto bottom = static_cast<std::size_t>(std::max(std::ceil((scroll + view) / line), 0.0f));
        return top >= memory_window_.first && bottom <= memory_window_.end;
    };
    // The text's height is known only after a wrap. With no text yet, the first pass therefore
    // treats the scroll as 0 and shapes the top rows. The second pass can then limit the real
    // offset by that height, and wraps again if its rows are not covered.
    for (int pass = 0; pass < 2; ++pass) {
        const float scroll = std::clamp(memory_scroll_, 0.0f,
                                        std::max((memory_text_ ? memory_text_->height() : 0.0f) - memory_text_rect_.height, 0.0f));
        if (memory_text_ && covers(scroll)) break;
        memory_window_ = wanted(scroll);
        memory_text_ = std::make_shared<const TextBlock>(
            wrap_paragraph(*memory_paragraph_, width, memory_palette_, fonts, memory_window_));
    }
}

// Keeps labels for the rows near the view only, in parameter_rows_ under their index in
// parameters_. paint_properties draws from that map.
void AgentsPane::view_properties(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const float area = std::max(content_.width - m[31], 0.0f);
    const float key_column = std::max(0.4f * area, 40.0f);
    // The value gets what the key column, the left padding and the gap leave over. For an area of
    // 400, padding 8 and a gap of 12, the key takes 160 and the value 220. Both have a floor of
    // 40, so they can exceed a very narrow area.
    const float value_column = std::max(area - m[14] - key_column - m[15], 40.0f);
    const float pitch = m[9] + m[13];
    const float count = static_cast<float>(parameters_.size());
    // Must come before the row range is worked out, or an offset left from a longer list would
    // point past the last row. Fifty rows at a pitch of 20 in a height of 200 allow at most 800.
    properties_scroll_ = std::clamp(properties_scroll_, 0.0f, std::max(count * pitch - content_.height, 0.0f));
    // Only the rows in view, plus one either side, exist as labels.
    const auto first = static_cast<std::size_t>(std::max(std::floor(properties_scroll_ / pitch) - 1.0f, 0.0f));
    // One past the last row. A scroll of 100 with a pitch of 20 and a height of 200 gives rows 4
    // up to 16, and the limit by count keeps the index inside parameters_.
    const auto end = static_cast<std::size_t>(
        std::min(std::ceil((properties_scroll_ + content_.height) / pitch) + 1.0f, count));
    // The labels are cut to their columns, so a changed area makes the cached ones invalid as
    // well.
    const bool refit = area != parameter_width_;
    parameter_width_ = area;
    // Rows that left the range are forgotten, so the map stays about as large as the view however
    // long the list is.
    std::erase_if(parameter_rows_, [&](const auto& row) { return row.first < first || row.first >= end; });
    for (std::size_t index = first; index < end; ++index) {
        const auto cached = parameter_rows_.find(index);
        if (cached != parameter_rows_.end() && !refit) continue;
        const auto& [name, value] = parameters_[index];
        ParameterRow row{fitted_label(name, {m[10], m[11]}, key_column, fonts),
                         fitted_label(value, {m[8], m[9]}, value_column, fonts)};
        if (cached != parameter_rows_.end()) cached->second = std::move(row);
        else parameter_rows_.emplace(index, std::move(row));
    }
    if (parameters_.empty())
        labels_.empty = fitted_label("This agent records no parameters.", {m[10], m[11]},
                                     std::numeric_limits<float>::infinity(), fonts);
}

// Gathers what the cell renderers need from the theme and the metrics. view_trees compares the
// result to decide on new renderers, and paint compares the looks of two themes, so it should
// depend on nothing else.
TreeLook AgentsPane::tree_look(const ui_paint::Theme& theme) const {
    const DensityMetrics& m = metrics_;
    TreeLook look;
    look.other = solid(theme.linear_32_37[0]);
    look.paused = solid(theme.linear_32_37[2]);
    look.dot_outline = solid(theme.panel);
    look.tile = solid(theme.accent_soft);
    look.robot = solid(theme.accent);
    look.tile_size = m[21];
    look.icon_size = m[23];
    look.indent = m[16];
    look.base = m[14];
    return look;
}

// ---- painting ----------------------------------------------------------------------------------

void AgentsPane::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    const DensityMetrics& m = metrics_;
    // The trees were prepared before this paint; new colours reach them in the next frame.
    if (!(tree_look(theme) == tree_look(tree_theme_)) || !same_tree_colours(tree_palette(theme), tree_palette(tree_theme_))) {
        // The trees keep their old colours for this frame. Storing the theme lets the next
        // view_trees use the new one, and the flag records that such a view is due.
        tree_theme_ = theme;
        tree_theme_changed_ = true;
    }
    const Rgba text = word(theme.text_word), muted = word(theme.muted_text_word);
    // The backgrounds go first, since what is painted later covers what lies beneath. The list
    // side is filled over the pane's own background.
    sink.fill_rect(rect_, solid(theme.background));
    sink.fill_rect(list_side_, solid(theme.panel));

    draw(sink, labels_.agents, list_side_.x + m[3], list_side_.y + (m[0] - m[2]) / 2.0f, list_side_, text);
    if (!subtitle_.empty()) draw(sink, labels_.subtitle, list_side_.x + m[3], list_side_.y + m[0], list_side_, muted);
    paint_agent_list(sink, theme);
    paint_overview(sink, theme);
    paint_scrollbar(sink, theme, overview_content_rect_, overview_scroll_, overview_content_, kOverviewArea);

    draw(sink, labels_.chart_title, chart_side_.x + m[16] + m[3], chart_side_.y + m[16] + (m[0] - m[2]) / 2.0f,
         chart_side_, text);
    for (const ChartToggle& toggle : toggles_)
        if (toggle.shown)
            paint_icon_button(sink, {toggle.rect, toggle.icon, toggle.hovered, toggle.pressed, toggle.active, toggle.enabled},
                              solid(theme.background), theme);
    const float radius = theme.corner_radius;
    // This fills the chart's area, and the chart itself is not drawn in this method. paint_chart
    // has to run after it, or the fill would cover the chart.
    sink.fill_framed_rect(chart_rect_, 1.0f, {radius, radius, radius, radius}, solid(theme.border), solid(theme.surface));
    if (placeholder_)
        draw(sink, labels_.chart_placeholder, chart_rect_.x + m[17], chart_rect_.y + (chart_rect_.height - m[9]) / 2.0f,
             chart_rect_, muted);

    draw(sink, labels_.section_title, sections_side_.x + m[16] + m[3], sections_side_.y + m[16] + (m[0] - m[2]) / 2.0f,
         sections_side_, text);
    // One icon per selector segment, in the same order as the section names: events, memory,
    // properties.
    constexpr std::string_view kIcons[] = {"list-bullets", "brain", "sliders-horizontal"};
    selector_.paint_icons(sink, kIcons, 0.2f, theme);
    sink.fill_framed_rect(section_panel_, 1.0f, {radius, radius, radius, radius}, solid(theme.border),
                          solid(theme.surface));
    paint_section(sink, theme);

    // Drawn after the areas on either side, so their fills do not hide the lines. The fourth split
    // gets its line only in the memory section.
    sink.fill_rect(splits_[1].divider_rect(), solid(theme.divider));
    sink.fill_rect(splits_[2].divider_rect(), solid(theme.divider));
    if (section_ == PaneSection::kMemory) sink.fill_rect(splits_[3].divider_rect(), solid(theme.divider));

    // layout gives the strip no height when there are no notices, and then neither its text nor
    // its button is painted.
    if (notice_.height > 0.5f) {
        sink.fill_rect(notice_, solid(theme.accent_soft));
        draw(sink, labels_.notice, notice_.x + m[16], notice_.y + (notice_.height - m[11]) / 2.0f, notice_, text);
        paint_icon_button(sink, {notice_button_, "x", notice_hovered_, notice_pressed_, false, true},
                          solid(theme.accent_soft), theme);
    }
}

// Needs no fonts or theme, because view_trees has already prepared the rows with both.
void AgentsPane::paint_agent_list(ui_paint::PaintSink& sink, const ui_paint::Theme&) const {
    agent_table_.paint_overlay(sink);
}

// Draws from the top down with a running y that starts above the area by the scroll offset.
// Sections outside the area are passed over, so a long overview costs no more than its visible
// part.
void AgentsPane::paint_overview(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    const DensityMetrics& m = metrics_;
    const Rect& area = overview_content_rect_;
    const Rgba text = word(theme.text_word), muted = word(theme.muted_text_word);
    // There may be no overview while prep_ has no result; the reason is shown in its place.
    if (!overview_) {
        paint_text_placeholder(sink, theme, {area.x, area.y});
        return;
    }
    // An overview without a title gets the hint to select an agent.
    if (!overview_->title && labels_.overview_placeholder)
        sink.text(labels_.overview_placeholder->buffer(), area.x, area.y, area, muted);
    float y = area.y - overview_scroll_;
    if (overview_->title) {
        sink.text(overview_->title->buffer(), area.x, y, area, text);
        y += m[13] + m[9];
    }
    if (overview_->description) {
        draw_block(sink, *overview_->description, area.x, y, area, text);
        y += overview_->description->height() + m[15];
    }
    // The first section drawn is the last one starting at or above the area's top.
    const std::vector<float>& offsets = overview_->offsets;
    // The binary search relies on ascending offsets. With offsets 0, 80 and 200 and the sections
    // scrolled up by 100, it finds 200, and the step back gives the section at 80. If the first
    // offset is already beyond the area's top, drawing starts at section 0.
    const auto first = std::upper_bound(offsets.begin(), offsets.end(), area.y - y);
    const std::size_t from = first == offsets.begin() ? 0 : static_cast<std::size_t>(first - offsets.begin()) - 1;
    const float sections_top = y;
    for (std::size_t index = from; index < overview_->sections.size() && index < offsets.size(); ++index) {
        const LaidOutSection& section = overview_->sections[index];
        y = sections_top + offsets[index];
        // Because the offsets ascend, no later section can be visible once one starts below the
        // area.
        if (y > area.y + area.height) break;
        if (y + section.height < area.y) continue;
        sink.text(section.caption.buffer(), area.x, y, area, muted);
        if (section.value) sink.text(section.value->buffer(), area.x, y + m[11], area, text);
        if (section.block) draw_block(sink, *section.block, area.x, y + m[11], area, text);
    }
}

void AgentsPane::paint_text_placeholder(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, Point at) const {
    const std::optional<std::string_view> shown = text_placeholder();
    if (!shown) return;
    // The label is chosen by comparing the words, so this literal must equal the one
    // text_placeholder returns. Any other wording selects the failure label.
    const std::optional<ui_paint::Label>& label = *shown == "Preparing text…" ? preparing_label_ : prep_failed_label_;
    draw(sink, label, at.x, at.y, rect_, word(theme.muted_text_word));
}

void AgentsPane::paint_section(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    switch (section_) {
    case PaneSection::kEvents: paint_events(sink, theme); break;
    case PaneSection::kMemory: paint_memory(sink, theme); break;
    case PaneSection::kProperties: paint_properties(sink, theme); break;
    }
}

void AgentsPane::paint_memory(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    memory_table_.paint_overlay(sink);
    // Without a text, a placeholder is due only when an entry is picked and prep_ is to supply its
    // text. With nothing picked the area stays empty.
    if (memory_text_)
        draw_block(sink, *memory_text_, memory_text_rect_.x, memory_text_rect_.y - memory_scroll_, memory_text_rect_,
                   word(theme.text_word));
    else if (prep_ && memory_pick_)
        paint_text_placeholder(sink, theme, {memory_text_rect_.x, memory_text_rect_.y});
    paint_scrollbar(sink, theme, memory_text_rect_, memory_scroll_, memory_text_ ? memory_text_->height() : 0.0f,
                    kMemoryArea);
    if (caption_fits_)
        draw(sink, labels_.memory_caption, caption_at_.x, caption_at_.y, content_, word(theme.muted_text_word));
}

// The column and pitch formulas repeat those of view_properties and must stay equal to them,
// because the labels were cut to those widths and the rows chosen by that pitch.
void AgentsPane::paint_properties(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    const DensityMetrics& m = metrics_;
    const float area = std::max(content_.width - m[31], 0.0f);
    const float key_column = std::max(0.4f * area, 40.0f);
    const float pitch = m[9] + m[13];
    for (const auto& [index, row] : parameter_rows_) {
        // The position comes from the row's index in the whole list: row 12 at a pitch of 20 with
        // a scroll of 200 lies 40 below the content's top.
        const float y = static_cast<float>(index) * pitch + content_.y - properties_scroll_;
        if (y + pitch < content_.y || y > content_.y + content_.height) continue;
        // The name is set in the smaller font and is centred on the value's line: lines of 20 and
        // 16 move it down by 2.
        sink.text(row.name.buffer(), content_.x + m[14], y + (m[9] - m[11]) / 2.0f, content_, word(theme.muted_text_word));
        sink.text(row.value.buffer(), content_.x + m[14] + key_column + m[15], y, content_, word(theme.text_word));
    }
    // The height counts all parameters and not just the cached rows, so the thumb reflects the
    // full list.
    paint_scrollbar(sink, theme, content_, properties_scroll_, pitch * static_cast<float>(parameters_.size()),
                    kPropertiesArea);
    if (parameters_.empty())
        draw(sink, labels_.empty, content_.x + m[14], content_.y + m[14], content_, word(theme.muted_text_word));
}


// Draws the thumb for one scroll area, if its content overflows and its fade lets it show. The
// area's index selects the fade and tells whether the current drag belongs to it.
void AgentsPane::paint_scrollbar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const Rect& area,
                                 float offset, float content, ScrollArea which) const {
    const DensityMetrics& m = metrics_;
    // An overflow of half a unit or less counts as fitting. Returning here also keeps the upper
    // bound of the clamp below positive.
    if (content - area.height <= 0.5f || area.height <= 0.0f) return;
    // A thumb being dragged shows in full whatever the fade.
    const bool dragged = scroll_drag_ && scroll_drag_->area == which;
    const float shown = dragged ? 1.0f : smoothstep(fades_[which]);
    if (shown <= 0.01f) return;
    const float thickness = m[32];
    const Rect track{area.x + area.width - m[33] - thickness, area.y, thickness, area.height};
    const auto thumb = scrollbar_thumb_rect({std::clamp(offset, 0.0f, content - area.height), area.height, content},
                                            true, track);
    if (!thumb) return;
    // Half the thickness is the largest useful radius; a larger theme radius would not fit the
    // narrow thumb.
    const float radius = std::min(theme.corner_radius, thickness / 2.0f);
    ui_paint::Rgba colour = dragged ? ui_paint::from_word(theme.muted_text_word) : solid(theme.border);
    colour.a *= shown;
    sink.fill_rounded_rect(*thumb, {radius, radius, radius, radius}, colour);
}

// Draws the chart through a painter that shifts and clips it to its frame. Nothing is drawn
// without a template or while the frame is too small to hold anything.
void AgentsPane::paint_chart(ui_paint::PaintSink& sink, const ui_paint::Theme& theme) const {
    if (!template_ || chart_rect_.width <= 2.0f || chart_rect_.height <= 0.0f) return;
    const Rect clip = chart_clip();
    // The sink scales by the chart's zoom, so the offset and clip are in zoomed units.
    const float zoom = std::max(chart_.scale(), 1e-3f);
    const diagram::Point pan = chart_.pan();
    // Dividing by the zoom cancels the sink's later scaling. With a zoom of 2, an inner x of 100
    // and a pan of 50, the offset is 75, which lands at 150 on screen. The floor on the zoom
    // prevents a division by zero.
    OffsetClipPainter chart_sink(sink, {(chart_inner_.x + pan.x) / zoom, (chart_inner_.y + pan.y) / zoom},
                                 {clip.x / zoom, clip.y / zoom, clip.width / zoom, clip.height / zoom});
    chart_.paint(chart_sink, theme, !theme.is_light());
}

}  // namespace velmar::agents_pane
