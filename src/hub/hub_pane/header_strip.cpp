/*
 * Lays out and paints the strip in stages. The setters store text and chips and raise dirty flags,
 * layout rebuilds the flagged labels, fits them to the current widths and keeps a copy of the
 * colours and metrics, and paint draws from that stored state without needing fonts. New content
 * therefore shows up only after the next layout. The rect queries use the same stored sizes as
 * paint, so hover areas and drawing agree. The agent chip and member stack are measured first, and
 * the title gets the width they leave.
 */
#include "hub/hub_pane/header_strip.hpp"

#include <algorithm>
#include <cmath>

#include "paint/render_core/layout_helpers.hpp"

namespace velmar::hub_pane {
namespace {

// Gives the width of the whole overlapped stack, overflow chip included. paint passes the same
// count, cap and size to avatar_stack, so the reserved width and the item rects belong together.
float stagger_offset(std::uint64_t count, std::uint64_t max, float size) {
    return render_core::avatar_stack_width(count, max, size);
}

// Reads the lines of the fitted buffer, so the result is the width after max_width was applied. A
// label without lines gives 0.
float widest(const ui_paint::Label& label) {
    float width = 0.0f;
    for (const ui_paint::LayoutLine& line : label.buffer().lines()) width = std::max(width, line.width);
    return width;
}

// Centres one line height in the box: a 20 high line in a 40 high box starts 10 below its top. The
// box is also passed on as the bounds of the text.
void draw_centred_v(ui_paint::PaintSink& sink, const ui_paint::Label& label, float x, const ui_paint::Rect& box,
                    ui_paint::Rgba colour) {
    sink.text(label.buffer(), x, box.y + (box.height - label.line_height()) * 0.5f, box, colour);
}

}  // namespace

// Compares the resulting text, not the selection, so two selections that read the same cost no new
// label. An empty selection also marks the title dirty, which makes the next layout drop the old
// label.
void HeaderStrip::set_title(std::optional<std::pair<hub::ChannelKind, std::string>> selection) {
    std::optional<std::string> text;
    if (selection) text = hub::channel_title(selection->first, selection->second);
    if (text == title_text_) return;
    title_text_ = std::move(text);
    title_dirty_ = true;
}

void HeaderStrip::set_members(const std::vector<hub::MemberRow>& rows) {
    std::vector<MemberChip> chips;
    chips.reserve(rows.size());
    std::uint64_t agents = 0;
    for (const hub::MemberRow& row : rows) {
        chips.push_back(MemberChip{row.key, row.name, row.photo});
        agents += row.agent ? 1 : 0;
    }
    // The agent count is compared on its own because a chip does not carry the agent flag; a row
    // that only changes that flag would otherwise go unnoticed. The chip comparison includes
    // order, so a reordered list rebuilds the faces.
    if (chips == chips_ && agents == agent_members_) return;
    chips_ = std::move(chips);
    agent_members_ = agents;
    chips_dirty_ = true;
}

StripColours StripColours::from(const HubTheme& look) {
    const table::TablePalette& p = look.list;
    // The values fill the fields by position and must follow their declared order. The names shift
    // on the way: the palette's muted becomes secondary, and its icon colour becomes muted.
    return StripColours{p.header_fill, p.header_rule, p.group_text, p.muted, p.icon, p.bar_track,
                        look.list_style.header_fill, look.separator, p.avatar_ink,
                        {p.avatar_1, p.avatar_2, p.avatar_3, p.avatar_4, p.avatar_5, p.avatar_6}};
}

void HeaderStrip::drop_labels() {
    rail_title_.reset();
    side_title_.reset();
    // Without a title text there is no label to rebuild. The or keeps a pending flag, so a title
    // cleared just before is still removed at the next layout.
    title_dirty_ = title_dirty_ || title_text_.has_value();
    chips_dirty_ = true;
}

// Brings the labels up to date, then divides the widths. The order matters: chips and agent count
// are built before stack_width and agent_width are asked, and those come before the title's width.
void HeaderStrip::layout(ui_paint::FontSystem& fonts, const StripColours& colours, const hub::HubMetrics& metrics,
                         float rail_width, float middle_width, float side_width) {
    const hub::TextPair pair = metrics.text[4];
    // label_metrics_ starts empty and so differs from any pair, which makes the first layout take
    // this branch. Later it runs only when the heading's size or line height changes.
    if (label_metrics_ != pair) {
        label_metrics_ = pair;
        rail_title_.reset();
        side_title_.reset();
        title_dirty_ = title_dirty_ || title_text_.has_value();
        chips_dirty_ = true;
    }
    const auto heading = [&](std::string_view text) {
        ui_paint::Label label(text, pair.size, pair.line, fonts);
        label.set_weight(600, fonts);
        return label;
    };
    if (!rail_title_) rail_title_ = heading("Channels");
    if (!side_title_) side_title_ = heading("Members");
    if (title_dirty_) {
        title_dirty_ = false;
        // Reset before the test, so a cleared selection leaves no label behind.
        title_.reset();
        if (title_text_) title_ = heading(*title_text_);
    }
    const float t = metrics.chip_size;
    chip_size_ = t;
    // Corners and initials scale with the chip: a size of 24 gives a radius of 8 and, further
    // down, a font of 10 with a line height of 12.
    chip_radius_ = t / 3.0f;
    gap_ = metrics.table_style.gap();
    if (chips_dirty_) {
        chips_dirty_ = false;
        const float font = t * 5.0f / 12.0f;
        faces_.clear();
        // At most kMaxChips faces are built and the rest are only counted: 12 members give 9 faces
        // and the label "+3".
        for (std::size_t index = 0; index < std::min(chips_.size(), kMaxChips); ++index) {
            const MemberChip& chip = chips_[index];
            ui_paint::Label initials(render_core::initials(chip.name), font, font * 1.2f, fonts);
            initials.set_weight(600, fonts);
            initials.max_width = t;
            initials.fit(fonts);
            // The tint is derived from the member's key, not the position in the list, so
            // reordering does not recolour anyone. The 6 matches the size of StripColours::tints.
            faces_.push_back(ChipFace{std::move(initials), principals::AvatarKey::tint_index(chip.key, 6), chip.photo});
        }
        overflow_.reset();
        if (chips_.size() > kMaxChips) {
            overflow_.emplace("+" + std::to_string(chips_.size() - kMaxChips), font, font * 1.2f, fonts);
            overflow_->max_width = t;
            overflow_->fit(fonts);
        }
        agent_count_.reset();
        if (agent_members_ != 0) {
            agent_count_.emplace(std::to_string(agent_members_), metrics.small_font, metrics.small_line, fonts);
            agent_count_->fit(fonts);
        }
        // Holds the full member count, not the capped one, because avatar_stack needs the total to
        // know that some members do not fit.
        members_shown_ = chips_.size();
    }
    padding_ = metrics.region_pad;
    // Must be set before agent_width is called on the next line, which adds this value into the
    // chip's width.
    agent_label_width_ = agent_count_ ? agent_count_->natural_width(fonts) : 0.0f;
    const float stack = stack_width(), agent = agent_width();
    // With the rail shown its title fits inside the rail. Collapsed, it moves into the header and
    // may take a third of it but at least 60: a middle width of 600 allows 200, one of 150 allows
    // 60.
    rail_title_->max_width = rail_width > 0.5f ? std::max(rail_width - 2 * padding_, 0.0f) : std::max(middle_width / 3, 60.0f);
    rail_title_->fit(fonts);
    side_title_->max_width = std::max(side_width - 2 * padding_, 0.0f);
    side_title_->fit(fonts);
    if (title_) {
        // The gap counts only between two visible parts. With a stack of 100, an agent chip of 50,
        // a gap of 6 and padding 14, people is 156 and a middle width of 600 leaves the title 600
        // - 28 - 162 = 410.
        const float people = (stack > 0 && agent > 0 ? stack + gap_ : stack) + agent;
        title_->max_width = std::max(middle_width - 2 * padding_ - (people > 0 ? gap_ + people : 0.0f), 0.0f);
        title_->fit(fonts);
    }
    colours_ = colours;
    header_button_ = metrics.header_button;
    header_button_margin_ = metrics.header_button_margin;
    close_icon_ = metrics.table_style.values[8];
}

float HeaderStrip::stack_width() const { return stagger_offset(members_shown_, kMaxChips, chip_size_); }

float HeaderStrip::agent_width() const {
    if (!agent_count_) return 0.0f;
    // Left inset 6, icon, space 4, label, right inset 6. At a chip size of 24 the icon is 15, so a
    // label 8 wide gives 39. paint places icon and label with the same numbers, so change both
    // together.
    return std::round(0.62f * chip_size_) + 6 + 4 + agent_label_width_ + 6;
}

// Spans the text that paint draws from the left padding, widened by 6 on each side. With the rail
// collapsed the rail title and the space of 10 after it count too.
std::optional<ui_paint::Rect> HeaderStrip::title_rect(const ui_paint::Rect& header, bool rail_shown) const {
    if (!title_shown) return std::nullopt;
    float width = title_ ? widest(*title_) : 0.0f;
    if (!rail_shown && rail_title_) width += 10 + widest(*rail_title_);
    if (width <= 0.0f) return std::nullopt;
    return ui_paint::Rect{header.x + padding_ - 6, header.y, width + 12, header.height};
}

std::optional<ui_paint::Rect> HeaderStrip::people_rect(const ui_paint::Rect& header) const {
    if (!people_shown) return std::nullopt;
    const float right = header.x + header.width - padding_;
    const float agent = agent_width();
    float stack = stack_width();
    // Uses the same test as paint: a stack that would run into the left padding is left out whole,
    // while the agent chip stays.
    if (right - (agent > 0 ? agent + gap_ : 0.0f) - stack < header.x + padding_) stack = 0.0f;
    const float width = agent + stack + (agent > 0 && stack > 0 ? gap_ : 0.0f);
    if (width <= 0.0f) return std::nullopt;
    // The extra padding stretches the area to the header's right edge.
    return ui_paint::Rect{right - width, header.y, padding_ + width, header.height};
}

std::optional<ui_paint::Rect> HeaderStrip::close_rect(const ui_paint::Rect& side) const {
    // A side panel too narrow for the button and its margin has no close button: with 24 and 8 it
    // takes a width of at least 32.
    if (side.width < header_button_ + header_button_margin_) return std::nullopt;
    return ui_paint::Rect{side.x + side.width - header_button_margin_ - header_button_,
                          side.y + (side.height - header_button_) * 0.5f, header_button_, header_button_};
}

void HeaderStrip::paint(ui_paint::PaintSink& sink, const ui_paint::Rect& rail, const ui_paint::Rect& header,
                        const std::optional<ui_paint::Rect>& side) const {
    // The same 0.5 limit as in layout, so the rail title is drawn in the place it was fitted for.
    const bool rail_shown = rail.width > 0.5f;
    if (rail_shown) sink.fill_rect(rail, colours_.rail_fill);
    sink.fill_rect(header, colours_.background);
    sink.fill_rect({header.x, header.y + header.height - 1, header.width, 1}, colours_.rule);
    if (side) sink.fill_rect(*side, colours_.background);
    if (rail_shown && rail_title_) draw_centred_v(sink, *rail_title_, rail.x + padding_, rail, colours_.strong);
    if (title_hovered) {
        if (const auto area = title_rect(header, rail_shown)) {
            // Filled before the title text so that the highlight lies beneath it.
            sink.fill_rounded_rect_uniform({area->x, area->y + 6, area->width, area->height - 12}, 6, colours_.hover);
        }
    }
    float x = header.x + padding_;
    if (!rail_shown && rail_title_ && title_shown) {
        draw_centred_v(sink, *rail_title_, x, header, colours_.muted);
        x += widest(*rail_title_) + 10;
    }
    if (title_) draw_centred_v(sink, *title_, x, header, colours_.strong);
    if (side && side_title_) {
        draw_centred_v(sink, *side_title_, side->x + padding_, *side, colours_.strong);
        if (const auto close = close_rect(*side)) {
            if (close_hovered) sink.fill_rounded_rect_uniform(*close, 6, colours_.hover);
            const float icon = close_icon_;
            sink.icon("x", {close->x + (close->width - icon) * 0.5f, close->y + (close->height - icon) * 0.5f, icon, icon},
                      *close, colours_.muted);
        }
    }
    if (!people_shown) return;
    // From here right moves leftwards: first past the agent chip, then past the gap, and the stack
    // ends where it stops.
    float right = header.x + header.width - padding_;
    const float chip_y = header.y + (header.height - chip_size_) * 0.5f;
    if (const float agent = agent_width(); agent > 0) {
        right -= agent;
        const ui_paint::Rect chip{right, chip_y, agent, chip_size_};
        const float r = chip_radius_;
        sink.fill_framed_rect(chip, 1.0f, {r, r, r, r}, colours_.border, colours_.background);
        const float icon = std::round(0.62f * chip_size_);
        sink.icon("robot", {right + 6, chip_y + (chip_size_ - icon) * 0.5f, icon, icon}, chip, colours_.muted);
        draw_centred_v(sink, *agent_count_, right + 6 + icon + 4, chip, colours_.muted);
        right -= gap_;
    }
    if (members_shown_ == 0) return;
    const float stack = stack_width();
    if (header.x + padding_ > right - stack) return;
    const float left = right - stack;
    const std::vector<render_core::StackItem> stack_items = render_core::avatar_stack(members_shown_, kMaxChips, chip_size_);
    for (std::size_t slot = 0; slot < stack_items.size(); ++slot) {
        const render_core::StackItem& item = stack_items[slot];
        // The item rects are relative to the stack's own corner, so they are shifted by left and
        // chip_y.
        const ui_paint::Rect box{left + item.rect.x, chip_y + item.rect.y, item.rect.width, item.rect.height};
        // A ring of background cuts each chip from the one it overlaps.
        if (slot > 0) sink.fill_rounded_rect_uniform({box.x - 2, box.y, chip_size_ + 2, chip_size_}, chip_radius_, colours_.background);
        if (item.kind == render_core::StackItem::Kind::Person) {
            // Faces are looked up by slot, so person items have to come in the order of faces_. A
            // slot without a face is skipped rather than read past the end.
            if (slot >= faces_.size()) continue;
            const ChipFace& face = faces_[slot];
            sink.fill_rounded_rect_uniform(box, chip_radius_, face.tint < 6 ? colours_.tints[face.tint] : colours_.secondary);
            if (face.photo) {
                sink.image(*face.photo, box, box, chip_radius_, 1.0f);
            } else {
                sink.text(face.initials.buffer(), box.x + (box.width - face.initials.shown_width()) * 0.5f,
                          box.y + (box.height - face.initials.line_height()) * 0.5f, box, colours_.on_tint);
            }
        } else if (overflow_) {
            // The "+N" chip uses the neutral fill because it stands for several members and has no
            // tint of its own.
            sink.fill_rounded_rect_uniform(box, chip_radius_, colours_.secondary);
            sink.text(overflow_->buffer(), box.x + (box.width - overflow_->shown_width()) * 0.5f,
                      box.y + (box.height - overflow_->line_height()) * 0.5f, box, colours_.on_tint);
        }
    }
}

}  // namespace velmar::hub_pane
