#pragma once
// What a cell renderer says a cell shows: a list of tagged paint operations appended front to
// back for the visible cells of one frame. The list draws nothing; the table's paint clips each
// operation to its cell, fades it with the row and turns texts into cached labels.
//
//   PaintOps ops;
//   ops.push_rounded_rect(track, {4, 4, 4, 4}, palette.bar_track);
//   ops.push_text(1, std::move(label), box, 1, palette.group_text);  // slot 1, left aligned
//
// Text codes: the first names the cell's text slot (one cached label per slot), the second the
// alignment (2 right, 3 centre, anything else left).
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "paint/ui_paint/colour.hpp"

namespace velmar::table {

using ui_paint::Radii;
using ui_paint::Rect;
using ui_paint::Rgba;

enum class TextAlign : std::uint8_t { kLeft = 1, kRight = 2, kCentre = 3 };

struct FillOp {  // a plain fill or a one-pixel grid rule
    Rect rect;
    Rgba colour;
};
struct RoundedFillOp {
    Rect rect;
    Radii radii;
    Rgba colour;
};
struct FrameOp {  // an outlined box: the border in `stroke`, the inside in `fill`
    Rect rect;
    float line_width = 1.0f;
    Radii radii;
    Rgba stroke;
    Rgba fill;
};
struct TextOp {  // one elided line in the box
    std::string text;
    Rect box;
    Rgba colour;
    std::optional<std::pair<float, float>> metrics;  // font size, line height; else the table's
    bool strong = false;                              // the strong weight; wins over `second`
    bool second = false;                              // the second weight
    std::uint8_t slot = 0;
    std::uint8_t align = 1;
};
struct BoxTextOp {  // a number in tabular figures, centred in its box on the cap height
    std::string text;
    Rect box;
    Rgba colour;
    float size = 13.0f;
    float line_height = 18.0f;
    std::uint8_t slot = 0;
};
struct WrappedTextOp {  // a plain line at the table's text size, optionally underlined
    std::string text;
    Rect box;
    Rgba colour;
    std::uint8_t slot = 0;
    std::uint8_t align = 1;
    std::uint8_t underline = 0;
};
struct RuleOp {  // a hairline, never thinner than a device pixel
    Rect rect;
    Rgba colour;
};
struct IconOp {
    std::string_view name;  // a built-in icon name; static
    Rect rect;
    Rgba colour;
};
struct PreparedLabelOp {  // the label this cell already shaped under `slot`, drawn again in `box`
    std::uint8_t slot = 0;
    Rect box;
    Rgba colour;
    std::uint8_t align = 1;  // a `TextAlign`
};
struct AvatarOp {
    Rect rect;
    std::uint64_t key_hash = 0;  // the image handle of the principal's photo
    float radius = 0.0f;
};
struct OverflowRoundedFillOp {  // cut to the cell like any other shape
    Rect rect;
    Radii radii;
    Rgba colour;
};
struct FramedFillOp {  // FrameOp's payload; the filled form of the same shapes
    Rect rect;
    float line_width = 1.0f;
    Radii radii;
    Rgba stroke;
    Rgba fill;
};
// A chip's two style words. The first packs its text's font size (low half) and line height
// (high half) as 32-bit floats, 0 for the table's; the second holds the flags below.
constexpr std::uint64_t kRunStrong = 1;     // the strong label weight
constexpr std::uint64_t kRunSecond = 2;     // the second label weight
constexpr std::uint64_t kRunFillsBox = 4;   // the pill is the box itself, else it fits the text
constexpr std::uint64_t run_metrics(float size, float line_height) {
    return std::uint64_t{std::bit_cast<std::uint32_t>(size)} |
           (std::uint64_t{std::bit_cast<std::uint32_t>(line_height)} << 32);
}
constexpr std::optional<std::pair<float, float>> run_metrics_of(std::uint64_t word) {
    if (word == 0) return std::nullopt;
    return std::pair{std::bit_cast<float>(static_cast<std::uint32_t>(word)),
                     std::bit_cast<float>(static_cast<std::uint32_t>(word >> 32))};
}

struct TextRunOp {  // a chip: a pill with a text in it
    std::string text;
    std::uint64_t metrics = 0;  // run_metrics, 0: the table's
    std::uint64_t style = 0;    // kRun* flags
    Rect box;
    Rgba chip;
    Rgba content;
    std::uint8_t slot = 0;
    std::uint8_t align = 1;
};

// Kinds numbered as the variant's index.
using PaintOp = std::variant<FillOp, RoundedFillOp, FrameOp, TextOp, BoxTextOp, WrappedTextOp, RuleOp, IconOp,
                             PreparedLabelOp, AvatarOp, OverflowRoundedFillOp, FramedFillOp, TextRunOp>;

class PaintOps {
public:
    void push_fill(Rect rect, Rgba colour) { ops_.emplace_back(FillOp{rect, colour}); }
    void push_rounded_rect(Rect rect, Radii radii, Rgba colour) { ops_.emplace_back(RoundedFillOp{rect, radii, colour}); }
    void push_stroke_rect(Rect rect, float line_width, Radii radii, Rgba stroke, Rgba fill) {
        ops_.emplace_back(FrameOp{rect, line_width, radii, stroke, fill});
    }
    // Strong weight.
    void push_text(std::uint8_t slot, std::string text, Rect box, std::uint8_t align, Rgba colour) {
        ops_.emplace_back(TextOp{std::move(text), box, colour, std::nullopt, true, false, slot, align});
    }
    // Regular weight.
    void push_text_high_flags(std::uint8_t slot, std::string text, Rect box, std::uint8_t align, Rgba colour) {
        ops_.emplace_back(TextOp{std::move(text), box, colour, std::nullopt, false, false, slot, align});
    }
    // The second weight.
    void push_text_strong(std::uint8_t slot, std::string text, Rect box, std::uint8_t align, Rgba colour) {
        ops_.emplace_back(TextOp{std::move(text), box, colour, std::nullopt, false, true, slot, align});
    }
    // Regular weight at its own size and line height.
    void push_text_box(std::uint8_t slot, std::string text, Rect box, std::uint8_t align, Rgba colour, float size,
                       float line_height) {
        ops_.emplace_back(TextOp{std::move(text), box, colour, std::pair{size, line_height}, false, false, slot, align});
    }
    // A number centred in its box at its own size and line height (the count of a framed badge).
    void push_box_text(std::uint8_t slot, std::string text, Rect box, Rgba colour, float size, float line_height) {
        ops_.emplace_back(BoxTextOp{std::move(text), box, colour, size, line_height, slot});
    }
    void push_text_wrapped(std::uint8_t slot, std::string text, Rect box, std::uint8_t align, Rgba colour,
                           std::uint8_t underline) {
        ops_.emplace_back(WrappedTextOp{std::move(text), box, colour, slot, align, underline});
    }
    // A hairline under a row.
    void push_rule(Rect rect, Rgba colour) { ops_.emplace_back(RuleOp{rect, colour}); }
    // A built-in icon by name.
    void push_static_text(std::string_view icon, Rect rect, Rgba colour) { ops_.emplace_back(IconOp{icon, rect, colour}); }
    // A principal's photo, named by its avatar key hash.
    void push_icon(std::uint64_t key_hash, Rect rect, float radius) { ops_.emplace_back(AvatarOp{rect, key_hash, radius}); }
    // The filled form of push_stroke_rect (a presence dot over an avatar's corner), cut to its cell.
    void push_image(Rect rect, float line_width, Radii radii, Rgba stroke, Rgba fill) {
        ops_.emplace_back(FramedFillOp{rect, line_width, radii, stroke, fill});
    }

    // A chip in `chip` with its text in `content`; the words as TextRunOp reads them.
    void push_text_run(std::uint8_t slot, std::string text, std::uint64_t metrics, std::uint64_t style, Rect box,
                       std::uint8_t align, Rgba chip, Rgba content) {
        ops_.emplace_back(TextRunOp{std::move(text), metrics, style, box, chip, content, slot, align});
    }

    // Any operation as built by the caller (a text at its own size and weight, say).
    void push(PaintOp op) { ops_.push_back(std::move(op)); }

    const std::vector<PaintOp>& ops() const { return ops_; }
    std::size_t size() const { return ops_.size(); }
    bool empty() const { return ops_.empty(); }
    void clear() { ops_.clear(); }  // keeps the capacity: the list is reused cell after cell

private:
    std::vector<PaintOp> ops_;
};

}  // namespace velmar::table
