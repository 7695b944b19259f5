/*
 * Paints the rows of the two administration lists and feeds them to the table widget. A painter
 * fetches its row from the cell, draws the badge at the left, then works inwards from the right
 * edge, taking off room for a button and a pill, and gives the texts what remains. AdminTable
 * rebuilds its tree when the rows differ, while size, scroll position, selection and hover are set
 * again on each paint. The painter handed to an AdminTable must be the one for its row type.
 */
#include "access/access_pane/admin_rows.hpp"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

#include "access/principals/principal.hpp"
#include "paint/render_core/layout_helpers.hpp"

namespace velmar::access_pane {
namespace {

using table::PaintOps;
using table::Rect;
using ui_paint::Rgba;

// Text slots of a row's cell: each keeps its own shaped label in the table.
constexpr std::uint8_t kNameSlot = 0, kDetailSlot = 1, kInitialsSlot = 2, kBadgeSlot = 3;
constexpr float kBadgeHeight = 20.0f;

// Scales the colour's own alpha instead of replacing it: a colour at 0.5 faded by 0.5 ends at
// 0.25.
Rgba faded(Rgba colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

void push_text(PaintOps& ops, std::uint8_t slot, std::string text, Rect box, Rgba colour, float size, float line,
               bool strong, bool second, std::uint8_t align = 1) {
    ops.push(table::TextOp{std::move(text), box, colour, std::pair{size, line}, strong, second, slot, align});
}

// The common row: badge at the left, name over detail between it and the right edge `right`.
struct RowTexts {
    std::string name, detail;
    float alpha = 1.0f;
};

// Centred in height: with the default 28 square and 12 inset, a row 44 high puts it 12 from the
// left and 8 from the top.
Rect badge_square(const RowPainterStyle& style, Rect rect) {
    return {rect.x + style.inset, rect.y + (rect.height - style.avatar) / 2.0f, style.avatar, style.avatar};
}

// "Admin" or "Manager" as a pill ending at `right`; gives the new right edge.
float push_badge(PaintOps& ops, const RowPainterStyle& style, std::string text, float width, Rect rect, float right,
                 float alpha) {
    // With `right` at 288 and a width of 60 the pill covers 228 to 288. The returned edge is 220,
    // as the default gap of 8 is taken off too, so the texts need no spacing of their own.
    const Rect pill{right - width, rect.y + (rect.height - kBadgeHeight) / 2.0f, width, kBadgeHeight};
    ops.push_text_run(kBadgeSlot, std::move(text), table::run_metrics(style.detail_size, style.detail_line),
                      table::kRunStrong | table::kRunFillsBox, pill, 1, faded(style.badge_fill, alpha),
                      faded(style.badge_ink, alpha));
    return right - width - style.gap;
}

void push_texts(PaintOps& ops, const RowPainterStyle& style, RowTexts texts, Rect rect, float right) {
    // Must agree with badge_square: inset, badge and gap put the texts 48 from the row's left edge
    // with the default sizes.
    const float left = rect.x + style.inset + style.avatar + style.gap;
    // In a narrow row the pill and button can push `right` past `left`; the width then stops at 0
    // instead of going negative.
    const float width = std::max(right - left, 0.0f);
    // Name and detail are centred as one block: lines of 18 and 14 in a row 44 high start 6 from
    // its top.
    const float top = rect.y + (rect.height - style.name_line - style.detail_line) / 2.0f;
    push_text(ops, kNameSlot, std::move(texts.name), {left, top, width, style.name_line}, faded(style.ink, texts.alpha),
              style.name_size, style.name_line, true, false);
    push_text(ops, kDetailSlot, std::move(texts.detail), {left, top + style.name_line, width, style.detail_line},
              faded(style.detail_ink, texts.alpha), style.detail_size, style.detail_line, false, false);
}

// Shared by both painters, so a team looks the same in either list. Team rows have no pill and no
// pending state, hence the full width and full strength.
void paint_team_row(PaintOps& ops, const RowPainterStyle& style, const TeamRow& team, Rect rect) {
    paint_avatar_ops(ops, AvatarSubject::team(team.admin), badge_square(style, rect), style, 1.0f);
    push_texts(ops, style, {team.name, team.detail}, rect, rect.x + rect.width - style.inset);
}

template <class Row>
const Row* row_of(const table::CellPaint& cell) {
    // A group node carries no row; the painters draw nothing for it.
    if (cell.tree.is_group(cell.node)) return nullptr;
    // The cast is unchecked, so `Row` must be the type the tree was built with. AdminTable<Row>
    // builds a TreeRows<Row>, which holds as long as ListRowPainter goes with ListRow and
    // DetailRowPainter with DetailRow.
    return &static_cast<const table::TreeRows<Row>&>(cell.tree).row(cell.node);
}

template <class Row>
std::string key_of(const Row& row) {
    // Decided at compile time, so the call that does not fit the row type is never compiled. Any
    // type other than ListRow ends up at team_row_key.
    if constexpr (std::is_same_v<Row, ListRow>) return row_key(row);
    else return team_row_key(row);
}

}  // namespace

void paint_avatar_ops(PaintOps& ops, const AvatarSubject& subject, Rect square, const RowPainterStyle& look,
                      float alpha) {
    const float radius = square.width / 3.0f;
    if (const auto* team = std::get_if<AvatarSubject::Team>(&subject.who)) {
        // Its icon on a soft square of the badge colour.
        ops.push_rounded_rect(square, {radius, radius, radius, radius}, faded(look.team_colour, 0.18f * alpha));
        // Leaves 0.56 of the width for the icon: a square of 28 has an inset of 6.16 and an icon
        // of 15.68.
        const float inset = 0.22f * square.width;
        ops.push_static_text(team->administrators ? "shield" : "users",
                             {square.x + inset, square.y + inset, std::max(0.0f, square.width - 2 * inset),
                              std::max(0.0f, square.height - 2 * inset)},
                             faded(look.team_colour, alpha));
        return;
    }
    // A person: their tint, then the photo when ready (never faded), else their initials.
    const auto& person = std::get<AvatarSubject::Person>(subject.who);
    // With no tints a default colour is used, which also keeps tint_index from being asked to
    // choose among 0 entries.
    const Rgba tint = look.tints.empty() ? Rgba{}
                                         : look.tints[principals::AvatarKey::tint_index(person.key, look.tints.size())];
    ops.push_rounded_rect(square, {radius, radius, radius, radius}, faded(tint, alpha));
    // `photos` may be an empty function, and calling that would throw, so it is tested first. When
    // the lookup has no texture yet, control falls through to the initials.
    if (person.photo_ready && look.photos) {
        if (const auto texture = look.photos(person.key, square.width)) {
            ops.push_icon(*texture, square, radius);
            return;
        }
    }
    // A badge of 28 gives 11.76, rounded to 12; one of 16 gives 7, which is raised to 8.
    const float size = std::max(8.0f, std::round(square.width * 0.42f));
    push_text(ops, kInitialsSlot, render_core::initials(person.display), square, faded(look.initials_ink, alpha), size,
              size * 1.2f, true, false, static_cast<std::uint8_t>(table::TextAlign::kCentre));
}


// The prefix keeps the two kinds apart: team 3 is "t:3" and a user whose id is "3" is "u:3", so
// selecting one cannot mark the other.
std::string team_row_key(const DetailRow& row) {
    if (const auto* team = std::get_if<TeamRow>(&row)) return fmt::format("t:{}", team->team);
    return "u:" + std::get<MemberRow>(row).member.id;
}

void ListRowPainter::paint(const table::CellPaint& cell, const Rect& rect, PaintOps& ops) const {
    const ListRow* row = row_of<ListRow>(cell);
    if (row == nullptr) return;
    // The style is read through the shared pointer at paint time, so values changed in place by
    // its owner reach the next row painted without a new painter.
    const RowPainterStyle& style = *style_;
    if (const auto* team = std::get_if<TeamRow>(row)) return paint_team_row(ops, style, *team, rect);
    const PersonRow& person = std::get<PersonRow>(*row);
    paint_avatar_ops(ops, AvatarSubject::person(person.person, person.name, person.photo), badge_square(style, rect), style,
                     1.0f);
    float right = rect.x + rect.width - style.inset;
    // The pill moves `right` inwards, so this has to come before the texts are laid out.
    if (person.admin) right = push_badge(ops, style, "Admin", style.admin_width, rect, right, 1.0f);
    push_texts(ops, style, {person.name, person.detail}, rect, right);
}

void DetailRowPainter::paint(const table::CellPaint& cell, const Rect& rect, PaintOps& ops) const {
    const DetailRow* row = row_of<DetailRow>(cell);
    if (row == nullptr) return;
    const RowPainterStyle& style = *style_;
    if (const auto* team = std::get_if<TeamRow>(row)) return paint_team_row(ops, style, *team, rect);
    const MemberRow& member = std::get<MemberRow>(*row);
    // A change in flight shows the row at half strength with what is happening to it.
    const float alpha = member.pending.empty() ? 1.0f : 0.5f;
    paint_avatar_ops(ops, AvatarSubject::person(member.member, member.name, member.photo), badge_square(style, rect), style,
                     alpha);
    float right = rect.x + rect.width - style.inset;
    // Keeps a square as wide as the row is high free for the button. It is taken off before the
    // pill is placed, so the pill sits to the left of the button.
    if (member.removable) right -= rect.height;  // the view's remove button goes there
    // One pill at most: an administrator who also manages the team shows as "Admin".
    if (member.admin) right = push_badge(ops, style, "Admin", style.admin_width, rect, right, alpha);
    else if (member.manager) right = push_badge(ops, style, "Manager", style.manager_width, rect, right, alpha);
    // The pending text takes the place of the detail line, so the row keeps its two lines while a
    // change runs.
    push_texts(ops, style,
               {member.you ? member.name + " (you)" : member.name,
                member.pending.empty() ? member.detail : member.pending, alpha},
               rect, right);
}

template <class Row>
AdminTable<Row>::AdminTable(std::shared_ptr<const table::CellRenderer> painter) {
    table_.settings.header_row_height = 0.0f;
    table_.settings.header_rule = false;
    table_.settings.expand_animation = table::ExpandAnimation::kOff;
    table_.settings.strong_weight = 600;
    table_.settings.second_weight = 500;
    table_.set_cell_renderer(table::kTreeCellKind, std::move(painter));
    tree_ = std::make_shared<table::TreeRows<Row>>();
    // Gives the table an empty tree, so it has a view even if it is painted before the first
    // set_rows().
    table_.set_view(table::TableView{tree_, {}});
}

template <class Row>
void AdminTable<Row>::set_rows(const std::vector<Row>& rows) {
    // The flag matters for an empty first list: it equals the initial `rows_`, and without the
    // flag the tree would stay without its "id" column.
    if (built_ && rows == rows_) return;
    built_ = true;
    rows_ = rows;
    // Rows are keyed by their selection key, so the table's selection and slides follow a row.
    tree_ = std::make_shared<table::TreeRows<Row>>(
        std::vector<table::Grouping<Row>>{},
        std::vector<table::TableColumn<Row>>{
            {"id", [](const Row& row) { return std::optional(table::TableValue::text(key_of(row))); }}});
    for (const Row& row : rows_) tree_->push_row(table::kRootNode, row);
    // Runs after the last push, so the caches cover all rows, and before the table is given the
    // tree.
    tree_->build_caches();
    table_.set_view(table::TableView{tree_, {}});
}

template <class Row>
void AdminTable<Row>::paint(ui_paint::PaintSink& sink, ui_paint::FontSystem& fonts, const table::TablePalette& palette,
                            float row_height, float text_size, float line_height, ui_paint::Rect area,
                            std::size_t first, std::optional<std::string> selected,
                            std::optional<std::size_t> hovered) {
    table::TableSettings& settings = table_.settings;
    settings.row_height = row_height;
    settings.text_size = text_size;
    settings.line_height = line_height;
    // Whole rows only: the table is as high as the rows that fit, scrolled by whole rows.
    const float fits = row_height > 0.0f ? std::floor(area.height / row_height) : 0.0f;
    // An area 100 high with rows of 28 fits 3, so the table is 84 high and the last 16 stay empty.
    // A row height of 0 gives a height of 0 and avoids the division.
    table_.rect = {area.x, area.y, area.width, std::max(fits, 0.0f) * row_height};
    settings.tree_column_width = area.width;
    // Laid out twice: first for the new size and row height, then again once the offset is set, so
    // the rows are placed for the scroll position of this call.
    table_.layout();
    // `first` counts rows: 5 with a height of 28 scrolls by 140.
    table_.vertical.offset = static_cast<float>(first) * row_height;
    table_.layout();
    table_.state().set_selection(std::move(selected));
    // Cleared on each paint, otherwise the hover of an earlier call would stay when nothing is
    // hovered now.
    table_.pointer.reset();
    // Hover is expressed as a pointer in the middle of the row. `hovered` counts from the start of
    // the list: 7 with `first` at 5 and rows of 28 lands 70 below the top. A row scrolled off
    // above sets no pointer, and the test also keeps the unsigned subtraction from wrapping.
    if (hovered && *hovered >= first)
        table_.pointer = ui_paint::Point{area.x + area.width / 2.0f,
                                         area.y + (static_cast<float>(*hovered - first) + 0.5f) * row_height};
    table_.paint(fonts, palette, 1.0f);
    table_.paint_overlay(sink);
}

// The member templates are defined in this .cpp, so a further row type needs its own instantiation
// here, its extern line in the header and a branch in key_of.
template class AdminTable<ListRow>;
template class AdminTable<DetailRow>;

}  // namespace velmar::access_pane
