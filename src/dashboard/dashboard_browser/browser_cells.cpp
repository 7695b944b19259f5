#include "dashboard/dashboard_browser/browser_cells.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <memory>
#include <string_view>

#include <fmt/format.h>

#include "dashboard/dashboard_browser/browser.hpp"
#include "dashboard/dashboard_view/browser/cells.hpp"
#include "dashboard/dashboard_view/chrome/chrome.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "ui/table/paint/cell_paint.hpp"
#include "ui/table_model/tree_rows.hpp"

namespace velmar::dashboard_browser {
namespace {

using ListTree = table::TreeRows<BrowserRow>;
constexpr float kInset = 8.0f;

const BrowserRow* row_of(const table::CellPaint& cell) {
    const auto* tree = dynamic_cast<const ListTree*>(&cell.tree);
    if (tree == nullptr || tree->is_group(cell.node)) return nullptr;
    return &tree->row(cell.node);
}

bool in_cell(const table::Rect& rect, float x, float y) {
    return x >= rect.x && x <= rect.x + rect.width && y >= rect.y && y <= rect.y + rect.height;
}

// Group rows: a caret and the label. Dashboard rows: "● " when open, the name strong and the
// detail under it, both lines centred together.
class NameCell final : public table::CellRenderer {
public:
    NameCell(float detail_size, float detail_line, float line)
        : detail_size_(detail_size), detail_line_(detail_line), line_(line),
          tree_(table::default_cell_renderers().at(table::kTreeCellKind)) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const BrowserRow* row = row_of(cell);
        if (row == nullptr) {
            tree_->paint(cell, rect, ops);
            return;
        }
        const float left = rect.x + kInset + 20.0f;
        const float width = std::max(rect.width - 28.0f - kInset, 0.0f);
        const float height = row->detail.empty() ? line_ : line_ + detail_line_;
        const float top = rect.y + (rect.height - height) * 0.5f;
        // The open mark is typed: where the interface font lacks the circle, the text layer takes
        // it from a fallback face.
        ops.push_text(1, row->open ? "\u25CF " + row->name : row->name, {left, top, width, line_}, 1,
                      cell.palette.text);
        if (!row->detail.empty())
            ops.push_text_box(2, row->detail, {left, top + line_, width, detail_line_}, 1, cell.palette.muted,
                              detail_size_, detail_line_);
    }
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const override {
        return tree_->hit(cell, rect, x, y);
    }

private:
    float detail_size_, detail_line_, line_;
    std::shared_ptr<const table::CellRenderer> tree_;
};

// The principal painter: an avatar tile (a tint of six by the principal's key, the photo over it
// when one is loaded, else the initials; a plain user mark without a key) and the name beside it.
struct Principal {
    std::optional<std::uint64_t> key;
    bool photo = false;
    std::string_view initials_of;  // the name the initials come from
    std::string name;               // the text beside the tile
};

void paint_principal(const table::CellPaint& cell, const table::Rect& rect, float diameter, const Principal& who,
                     table::PaintOps& ops) {
    const table::Rect tile{rect.x + kInset, rect.y + (rect.height - diameter) * 0.5f, diameter, diameter};
    const float radius = diameter / 3.0f;
    const table::Radii radii{radius, radius, radius, radius};
    if (who.key) {
        const std::array tints = {cell.palette.avatar_1, cell.palette.avatar_2, cell.palette.avatar_3,
                                  cell.palette.avatar_4, cell.palette.avatar_5, cell.palette.avatar_6};
        ops.push_rounded_rect(tile, radii, tints[*who.key % 6]);
        if (who.photo) {
            ops.push_icon(*who.key, tile, radius);
        } else {
            const float size = std::max(std::round(0.42f * diameter), 8.0f);
            ops.push_text_box(1, render_core::initials(who.initials_of), tile, 3, cell.palette.avatar_ink, size,
                              1.2f * size);
        }
    } else {
        ops.push_rounded_rect(tile, radii, cell.palette.text_wash);
        const float inset = 0.15f * diameter;
        ops.push_static_text("user", {tile.x + inset, tile.y + inset, tile.width - 2 * inset, tile.height - 2 * inset},
                             cell.palette.muted);
    }
    const float left = rect.x + kInset + diameter + 6.0f;
    ops.push_text_high_flags(0, who.name, {left, rect.y, std::max(rect.x + rect.width - kInset - left, 0.0f), rect.height},
                             1, cell.palette.text);
}

class AvatarCell final : public table::CellRenderer {
public:
    AvatarCell(float diameter, bool visit_active) : diameter_(diameter), visit_active_(visit_active) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const BrowserRow* row = row_of(cell);
        if (row == nullptr) return;
        paint_principal(cell, rect, diameter_,
                        {row->owner_avatar, row->avatar_ready, row->owner,
                         row->mine ? std::string("you") : row->owner},
                        ops);
    }
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const override {
        const BrowserRow* row = row_of(cell);
        if (row == nullptr || row->mine || visit_active_ || !in_cell(rect, x, y)) return {};
        return {kOwnerAction, 0};
    }

private:
    float diameter_;
    bool visit_active_;
};

// The version table's "By": the author's avatar, as large as the table's rows, and name.
class VersionAuthorCell final : public table::CellRenderer {
public:
    explicit VersionAuthorCell(const dashboard_view::VersionTable& versions) : versions_(versions) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        const dashboard_view::VersionRow* row = dashboard_view::version_row_of(cell);
        if (row == nullptr || row->author.empty()) return;
        paint_principal(cell, rect, versions_.row_height(),
                        {row->avatar.value_or(dashboard_view::user_avatar_hash(row->author)), row->photo, row->author,
                         row->author},
                        ops);
    }

private:
    const dashboard_view::VersionTable& versions_;
};

// The column's alignment; an automatic one follows the value: numbers right, the rest left.
std::uint8_t resolved_align(const table::CellPaint& cell) {
    if (cell.align != 0) return cell.align;
    return static_cast<std::uint8_t>(cell.value.is_number() ? table::TextAlign::kRight : table::TextAlign::kLeft);
}

// The run of a text cell: 8 px in from the left and 16 px narrower than the cell.
table::Rect run_box(const table::Rect& rect) {
    return {rect.x + kInset, rect.y, std::max(rect.width - 2.0f * kInset, 0.0f), rect.height};
}

// A text cell with an optional leading mark (an icon) that the renderer's mark function picks
// from the cell and its text: the sharing column's globe or lock.
class MarkedTextCell final : public table::CellRenderer {
public:
    using MarkOf = std::function<std::string_view(const table::CellPaint&, std::string_view text)>;
    MarkedTextCell(float mark_side, MarkOf mark_of) : mark_side_(mark_side), mark_of_(std::move(mark_of)) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        std::string text = table::cell_number_text(cell.value, cell.format);
        const std::string_view mark = mark_of_ ? mark_of_(cell, text) : std::string_view{};
        if (text.empty() && mark.empty()) return;
        table::Rect run = run_box(rect);
        if (!mark.empty()) {
            const float side = std::min(mark_side_, run.width);
            ops.push_static_text(mark, {run.x, rect.y + (rect.height - side) * 0.5f, side, side}, cell.palette.muted);
            const float taken = std::min(side + kMarkGap, run.width);
            run.x += taken;
            run.width -= taken;
        }
        if (!text.empty()) ops.push_text_high_flags(0, std::move(text), run, resolved_align(cell), cell.palette.text);
    }

private:
    static constexpr float kMarkGap = 6.0f;
    float mark_side_;
    MarkOf mark_of_;
};

// The version link: the text wrapped in the run box; only the text answers the link's action.
class LinkCell final : public table::CellRenderer {
public:
    LinkCell(float size, float line, ui_paint::FontSystem& fonts) : size_(size), line_(line), fonts_(fonts) {}
    void paint(const table::CellPaint& cell, const table::Rect& rect, table::PaintOps& ops) const override {
        std::string text = table::cell_number_text(cell.value, cell.format);
        if (text.empty()) return;
        ops.push_text_wrapped(0, std::move(text), run_box(rect), resolved_align(cell), cell.palette.link, 0);
    }
    table::CellHitCode hit(const table::CellPaint& cell, const table::Rect& rect, float x, float y) const override {
        // The table hands hit tests no cell value: a dashboard row always shows its "v" text, a
        // group row none.
        const BrowserRow* row = row_of(cell);
        if (row == nullptr || !in_cell(rect, x, y)) return {};
        const table::Rect run = run_box(rect);
        const float width = std::min(ui_paint::text_width(fmt::format("v{}", row->latest_version), size_, line_, fonts_), run.width);
        float left = run.x;  // a text value lines up on the left unless the column says otherwise
        if (cell.align == static_cast<std::uint8_t>(table::TextAlign::kRight)) left = run.x + run.width - width;
        else if (cell.align == static_cast<std::uint8_t>(table::TextAlign::kCentre)) left = run.x + (run.width - width) / 2.0f;
        if (x < left || x > left + width) return {};
        return {kVersionLinkAction, 0};
    }

private:
    float size_, line_;
    ui_paint::FontSystem& fonts_;
};

}  // namespace

void install_version_renderers(table::Table& versions_list, const dashboard_view::VersionTable& versions) {
    table::CellRenderers renderers;
    dashboard_view::add_version_renderers(renderers, versions);
    for (auto& [kind, renderer] : renderers) versions_list.set_cell_renderer(kind, std::move(renderer));
    versions_list.set_cell_renderer(dashboard_view::kVersionAuthorKind, std::make_shared<VersionAuthorCell>(versions));
}

void install_list_renderers(table::Table& list, const BrowserMetrics& metrics, bool visit_active,
                            ui_paint::FontSystem& fonts) {
    const float diameter = std::max(metrics.body_size * 1.6f, std::min(metrics.row_height - 6.0f, 24.0f));
    list.set_cell_renderer(table::kTreeCellKind,
                           std::make_shared<NameCell>(metrics.small_size, metrics.small_line, metrics.body_line));
    list.set_cell_renderer(kAvatarCellKind, std::make_shared<AvatarCell>(diameter, visit_active));
    list.set_cell_renderer(kIconCellKind,
                           std::make_shared<MarkedTextCell>(14.0f, [](const table::CellPaint& cell, std::string_view text) {
                               // Group rows have no sharing to mark; any dashboard's sharing
                               // short of the whole organisation is locked.
                               if (text.empty() && row_of(cell) == nullptr) return std::string_view{};
                               return std::string_view(text == "Organisation" ? "globe" : "lock");
                           }));
    list.set_cell_renderer(kLinkCellKind, std::make_shared<LinkCell>(metrics.body_size, metrics.body_line, fonts));
}

}  // namespace velmar::dashboard_browser
