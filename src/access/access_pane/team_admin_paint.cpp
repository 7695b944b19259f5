/*
 * Lays out and draws the two-column view, its add-people drop-down and its prompt from a
 * `TeamAdminView`, and records in `hits_` where the controls went. `paint` runs first in a frame:
 * it empties `hits_`, remembers the bounds and places the add-people field that `paint_candidates`
 * then hangs its list from, while `paint_prompt` adds the prompt's own rectangles on top.
 * Dragging, scrolling and prompt presses work from the geometry those passes left behind, so they
 * answer for what was last on screen. Shaped labels, caret stops and the fitted title are kept
 * between frames until their text changes or `fonts_changed` drops them.
 */
#include "access/access_pane/team_admin_paint.hpp"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>

#include "access/access_pane/share_paint.hpp"
#include "access/principals/principal.hpp"
#include "base/ease.hpp"
#include "base/unicode.hpp"
#include "base/utf8.hpp"
#include "paint/render_core/layout_helpers.hpp"
#include "paint/ui_paint/widgets.hpp"

namespace velmar::access_pane {
namespace {

using ui_paint::Rect;
using ui_paint::Rgba;

// The side of the avatars in both tables' rows. It is fixed here, while the other lengths that
// `prepare_rows` hands to the row painters come from the look.
constexpr float kRowAvatar = 28.0f;
// Added once to the width of a badge's text, so it covers both sides together.
constexpr float kBadgePadding = 16.0f;

// The table's selection and hover washes as the view's own: the accent's soft fill and the
// theme's hover, square-cornered across the whole row.
table::TablePalette row_palette(const ui_paint::Theme& theme) {
    // Starts from the theme's own table palette, so colours not named below still follow the
    // theme.
    table::TablePalette palette = table::table_palette_for_theme(theme);
    palette.tone_3 = ui_paint::from_linear(theme.accent_soft);
    palette.text_wash = ui_paint::from_linear(theme.hover);
    palette.corner_radius = 0.0f;
    return palette;
}

// Scales the alpha the colour already has instead of replacing it: 0.5 faded by 0.18 gives 0.09.
// The colour is taken by value, so the theme's entry stays as it was.
Rgba faded_colour(Rgba colour, float alpha) {
    colour.a *= alpha;
    return colour;
}

}  // namespace

// Greedy wrapping: words join the current line until the joined text is wider than `max_width`.
// Line feeds in the text are kept as breaks, and a piece between two of them gives at least one
// line, so "a\n\nb" gives "a", "" and "b", and an empty text gives one empty line. Runs of white
// space inside a piece shrink to one space. A single word wider than the limit stays whole on its
// own line.
std::vector<std::string> wrap_lines(std::string_view text, float size, float line, float max_width,
                                    ui_paint::FontSystem& fonts) {
    std::vector<std::string> lines;
    std::size_t piece_start = 0;
    for (;;) {
        // `find` gives `npos` when no line feed is left; the minimum turns that into the end of
        // the text, which is also what ends the outer loop.
        const std::size_t piece_end = std::min(text.find('\n', piece_start), text.size());
        const std::string_view piece = text.substr(piece_start, piece_end - piece_start);
        // Words are the runs between Unicode white space.
        std::vector<std::string_view> words;
        std::size_t word_start = std::string_view::npos;
        // Runs one step past the last byte: the end counts as a space, which closes a word that
        // reaches it.
        for (std::size_t at = 0; at <= piece.size();) {
            const utf8::Decoded decoded = utf8::decode(piece, at);
            const bool space = at == piece.size() || unicode::is_white_space(decoded.code_point);
            if (space && word_start != std::string_view::npos) {
                words.push_back(piece.substr(word_start, at - word_start));
                word_start = std::string_view::npos;
            } else if (!space && word_start == std::string_view::npos) {
                word_start = at;
            }
            // Moves on by at least one byte, so a decoded length of zero cannot hold the loop in
            // place.
            at += std::max<std::size_t>(1, decoded.length);
        }
        std::string current;
        for (const std::string_view word : words) {
            if (current.empty()) {
                current = word;
                continue;
            }
            std::string candidate = current + " " + std::string(word);
            // The joined text is measured as a whole, its space included, rather than by adding up
            // word widths. The first word of a line never gets here, which is why an overlong one
            // is kept.
            if (ui_paint::text_width(candidate, size, line, fonts) > max_width) {
                lines.push_back(std::move(current));
                current = word;
            } else {
                current = std::move(candidate);
            }
        }
        // Pushed even when empty, which keeps blank lines. A text ending in a line feed therefore
        // ends in an empty line.
        lines.push_back(std::move(current));
        if (piece_end == text.size()) break;
        piece_start = piece_end + 1;
    }
    return lines;
}

// Returns the cached buffer for a text, size and weight, shaping it only on first use. The line
// height is not part of the key: the one given first stays with the entry, so callers pair a size
// with one line height. `paint` holds several of these references at once while asking for more
// labels, so adding an entry must leave the earlier ones where they are.
const ui_paint::TextBuffer& AccessBadges::label(ui_paint::FontSystem& fonts, std::string_view text, float size,
                                                    float line, std::uint16_t weight) {
    auto [entry, fresh] = labels_.try_emplace({std::string(text), size, weight}, size, line);
    if (fresh) {
        ui_paint::TextAttrs attrs;
        attrs.weight = weight;
        entry->second.set_text(text, attrs);
        entry->second.shape(fonts);
    }
    return entry->second;
}

// The letters take 42% of the avatar's side, rounded, and at least 8: a side of 28 gives 11.76, so
// 12, and a side of 16 gives 7, raised to 8. The key is the whole name with that size, so avatars
// whose sides round to the same size share one shaped buffer.
const ui_paint::TextBuffer& AccessBadges::initials(ui_paint::FontSystem& fonts, std::string_view name, float side) {
    const float size = std::max(8.0f, std::round(side * 0.42f));
    auto [entry, fresh] = initials_.try_emplace({std::string(name), size}, size, size * 1.2f);
    if (fresh) entry->second = initials_text(name, size, size * 1.2f, 600, fonts);
    return entry->second;
}

// Draws a team as an icon on a faint accent tile, and a person as a tinted tile with the photo or,
// failing that, the initials. `initials` may be null, which leaves a person without a photo as the
// bare tile. `alpha` multiplies into each part, so the avatar fades as one.
void AccessBadges::paint_avatar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, const AvatarSubject& subject,
                                const ui_paint::TextBuffer* initials, Rect rect, const PhotoLookup& photos, float alpha) {
    const float radius = rect.width / 3.0f;
    if (const auto* team = std::get_if<AvatarSubject::Team>(&subject.who)) {
        const Rgba colour = ui_paint::from_linear(theme.accent);
        sink.fill_rounded_rect_uniform(rect, radius, faded_colour(colour, 0.18f * alpha));
        // The icon keeps 22% of the side free at each edge: a tile of 50 has an inset of 11 and an
        // icon of 28. The size is held at zero or more for an empty rectangle.
        const float inset = 0.22f * rect.width;
        const Rect icon{rect.x + inset, rect.y + inset, std::max(0.0f, rect.width - 2 * inset),
                        std::max(0.0f, rect.height - 2 * inset)};
        sink.icon(team->administrators ? "shield" : "users", icon, rect, faded_colour(colour, alpha));
        return;
    }
    const auto& person = std::get<AvatarSubject::Person>(subject.who);
    // The tint goes under a photo too, so a photo with transparent corners still reads as a badge.
    const auto tint = principals::AvatarKey::tint_index(person.key, theme.copy_45_50.size());
    // The tint is chosen from the person's key and the number of tints, not from the display name,
    // so a new name does not change the colour.
    sink.fill_rounded_rect_uniform(rect, radius, faded_colour(theme.copy_45_50[tint], alpha));
    if (person.photo_ready && photos) {
        // `photo_ready` alone does not settle it: when the lookup has no texture for this key and
        // width, control falls through to the initials. An empty lookup is ruled out before the
        // call.
        if (const auto texture = photos(person.key, rect.width)) {
            sink.image(*texture, rect, rect, radius, alpha);
            return;
        }
    }
    if (initials == nullptr) return;
    sink.text(*initials, rect.x + (rect.width - initials->first_line_width()) / 2.0f,
              rect.y + (rect.height - initials->line_height()) / 2.0f, rect,
              faded_colour(ui_paint::from_word(theme.word_44), alpha));
}

// Finds the initials for a person and passes null for a team. They are looked up even when a photo
// ends up covering the tile, because only the other overload learns whether a texture came back.
void AccessBadges::paint_avatar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                const AvatarSubject& subject, Rect rect, const PhotoLookup& photos, float alpha) {
    const auto* person = std::get_if<AvatarSubject::Person>(&subject.who);
    paint_avatar(sink, theme, subject, person ? &initials(fonts, person->display, rect.width) : nullptr, rect, photos,
                 alpha);
}

// Shapes the initials of a name, not the name itself, and returns the buffer by value; the badge
// cache stores it under the full name.
ui_paint::TextBuffer initials_text(std::string_view text, float size, float line, std::uint16_t weight,
                                   ui_paint::FontSystem& fonts) {
    ui_paint::TextBuffer shaped(size, line);
    ui_paint::TextAttrs attrs;
    attrs.weight = weight;
    shaped.set_text(render_core::initials(text), attrs);
    shaped.shape(fonts);
    return shaped;
}

ui_paint::Label fitted_label(std::string_view text, float size, float line, float max_width, ui_paint::FontSystem& fonts) {
    // The width is set before `fit`, since that is the limit the text is cut to.
    ui_paint::Label label(text, size, line, fonts);
    label.max_width = max_width;
    label.fit(fonts);
    return label;
}

// Pairs the x position of each character boundary with its byte offset, for turning a click into a
// cursor position. "aé" is three bytes long and gives the offsets 0, 1 and 3. The result holds at
// least the stop at zero, even for an empty text, so callers can take an empty list to mean "not
// measured yet".
CaretStops caret_stops(std::string_view text, float size, float line, ui_paint::FontSystem& fonts) {
    CaretStops stops{{0.0f, 0}};
    for (std::size_t at = 1; at <= text.size(); ++at) {
        // Bytes of the form 10xxxxxx continue a UTF-8 character; a stop there would let the cursor
        // split it. The end of the text is exempt from the test and so is a stop in any case.
        if (at < text.size() && (static_cast<unsigned char>(text[at]) & 0xC0) == 0x80) continue;
        // Measures the whole prefix each time, so the position reflects how the letters are shaped
        // together. The work grows quickly with the text's length, which is why the painter keeps
        // the stops until the text changes.
        stops.emplace_back(ui_paint::text_width(text.substr(0, at), size, line, fonts), at);
    }
    return stops;
}

// Picks the stop nearest to `x`. With stops at 0, 8 and 16, an x of 13 takes the third, and an x
// of 4, halfway between two, takes the first because a tie keeps the earlier stop. Positions left
// of the first stop or right of the last give the first or last offset; an empty list gives 0.
std::size_t offset_at(const CaretStops& stops, float x) {
    std::size_t best = 0;
    float distance = std::numeric_limits<float>::infinity();
    for (const auto& [stop_x, at] : stops) {
        if (std::abs(stop_x - x) >= distance) continue;
        distance = std::abs(stop_x - x);
        best = at;
    }
    return best;
}

void paint_end_caret(ui_paint::PaintSink& sink, float x, float top, float line, Rect clip, Rgba ink) {
    // The caret stands one unit right of the rounded text edge: a text ending at 40.4 has its
    // caret from 41 to 42, which still shows in a box that ends at 42.
    const Rect caret{std::round(x) + 1.0f, top, 1.0f, line};
    if (caret.x + caret.width > clip.x + clip.width) return;  // scrolled text is not kept: the end is out of view
    sink.fill_rect(caret, ink);
}

// Layout and drawing are one pass, so the rectangles stored for input are the ones drawn. The list
// column comes first and is complete even when nothing is selected; in that case the detail column
// shows its message and the pass ends there. `paint_prompt` and `paint_candidates` have to follow
// it in a frame, since it wipes what they record.
void TeamAdminPainter::paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                             const TeamAdminView& view, const TeamAdminLook& look, Rect bounds,
                             const PhotoLookup& photos, const AdminHover& hover) {
    // Controls that are not drawn in this pass keep an empty rectangle, so an old position cannot
    // answer a press.
    hits_ = {};
    hits_.bounds = bounds;
    // Applied before the first label is fetched, because references to cached labels are held
    // through the code that follows.
    badges_.bound(AccessBadges::kMostLabels);
    const float p = look.side_padding, q = look.block_padding, g = look.gap, b = look.button_height;
    // The split keeps its share of the width; only a drag of the divider changes it.
    if (!split_ && bounds.width > 0.0f) split_ = std::clamp(look.list_width / bounds.width, 0.1f, 0.9f);
    // Kept for the calls that come between paints: `drag_divider`, `prompt_press` and
    // `prompt_drag` measure against it.
    bounds_ = bounds;
    // The divider sits on a whole device pixel, whatever the display's scale.
    const float scale = device_scale_ > 0.0f ? device_scale_ : 1.0f;
    // A share of 0.3 wants 300 of a width of 1000 and 360 after the window grows to 1200. The
    // upper limit leaves the detail column its least width plus one unit for the divider. In a
    // window too narrow for both, the inner maximum keeps the upper limit from falling below the
    // lower one, as `clamp` requires, and the list's least width wins.
    const float wanted = std::clamp(split_.value_or(0.0f) * bounds.width, kMinListWidth,
                                    std::max(kMinListWidth, bounds.width - kMinDetailWidth - 1.0f));
    // Rounds the divider's position on the display, not the column's width, because `bounds.x` may
    // itself lie between pixels. At a scale of 1.5 with `bounds.x` at 0, a wanted 300.3 is 450.45
    // device pixels, rounded to 450, which gives 300.
    const float list_width = std::round((bounds.x + wanted) * scale) / scale - bounds.x;
    const Rect list{bounds.x, bounds.y, list_width, bounds.height};
    const Rect detail{bounds.x + list_width + 1.0f, bounds.y, bounds.width - list_width - 1.0f, bounds.height};
    // Each ink keeps to the theme's choice while it reads on both columns' fills (a contrast of 4.5),
    // else it falls back to the body ink; the divider keeps a contrast of 1.15 or takes the border.
    const Rgba list_fill = ui_paint::from_linear(theme.panel), detail_fill = ui_paint::from_linear(theme.surface);
    // The same inks are used in both columns, so the worse of the two contrasts decides.
    const auto reads = [&](Rgba colour, float least) {
        return std::min(contrast_ratio(colour, list_fill), contrast_ratio(colour, detail_fill)) >= least;
    };
    const Rgba ink = ui_paint::from_word(theme.text_word);
    const auto readable = [&](Rgba preferred) { return reads(preferred, 4.5f) ? preferred : ink; };
    const Rgba secondary = readable(ui_paint::from_word(theme.secondary_text_word));
    const Rgba muted = readable(ui_paint::from_word(theme.muted_text_word));
    const Rgba divider = ui_paint::from_linear(theme.divider);
    const Rgba line_colour = reads(divider, 1.15f) ? divider : ui_paint::from_linear(theme.border);

    sink.fill_rect(list, list_fill);
    sink.fill_rect(detail, detail_fill);
    sink.fill_rect({list.x + list.width, list.y, 1.0f, list.height}, line_colour);
    // The strip that takes the drag is centred on the middle of the one-unit line, hence the half.
    hits_.divider = {list.x + list.width + 0.5f - kDividerGrab / 2.0f, list.y, kDividerGrab, list.height};
    // For controls that exist once and are told apart by part alone. Rows, prompt buttons and
    // remove buttons need an index as well and are tested where they are drawn.
    const auto look_of = [&hover](AdminPart part) {
        if (!hover.is(part)) return ui_paint::LookState::Rest;
        return hover.pressed ? ui_paint::LookState::Down : ui_paint::LookState::Hover;
    };

    // Two segments, each wide enough for the wider label.
    const ui_paint::TextBuffer& teams_label = badges_.label(fonts, "Teams", look.body_size, look.body_line);
    const ui_paint::TextBuffer& people_label = badges_.label(fonts, "People", look.body_size, look.body_line);
    // Never below 64. With a side padding of 12 and a wider label of 60 both segments are 84 wide,
    // so changing the mode does not move them.
    const float segment =
        std::max(64.0f, 2 * p + std::max(teams_label.first_line_width(), people_label.first_line_width()));
    for (int index = 0; index < 2; ++index) {
        // Relies on `ListMode` numbering: `kTeams` is 0 and `kPeople` is 1, the order in which the
        // segments are drawn.
        const bool selected = static_cast<int>(view.mode()) == index;
        const Rect rect{list.x + p + index * segment, list.y + q, segment, b};
        hits_.segments[static_cast<std::size_t>(index)] = rect;
        ui_paint::paint_button(sink, rect, selected ? ui_paint::ButtonStyle::Primary : ui_paint::ButtonStyle::Plain,
                               look_of(index == 0 ? AdminPart::kTeamsSegment : AdminPart::kPeopleSegment), 1.0f, 1.0f, index == 0 ? &teams_label : &people_label,
                               look.body_line, theme);
    }

    const float inset = hits_.field_text_inset;
    // Draws one of the view's two text fields and returns its caret stops for the hit record, so a
    // click is resolved against the text as shown. `field` is the slot in `stops_`: 0 for the list
    // search and 1 for the add-people field; `paint_prompt` uses slot 2.
    const auto text_box = [&](Rect rect, std::string_view text, std::size_t cursor, FieldSpan selected,
                              std::string_view placeholder, bool focused, std::size_t field) -> const CaretStops& {
        sink.fill_framed_rect(rect, 1.0f, ui_paint::Radii{4, 4, 4, 4},
                              ui_paint::from_linear(focused ? theme.accent : theme.border),
                              ui_paint::from_linear(theme.button_fill));
        auto& [stops_text, stops] = stops_[field];
        // Measuring is repeated only for a new text. A measured text has at least one stop, so an
        // empty list means the slot was never filled or `fonts_changed` emptied it.
        if (stops.empty() || stops_text != text) {
            stops_text = text;
            stops = caret_stops(text, look.body_size, look.body_line, fonts);
        }
        const bool blank = text.empty();
        const float top = rect.y + (rect.height - look.body_line) / 2.0f;
        // The selection lies under the text, cut to the box like the text.
        if (focused && !selected.empty()) {
            // Takes the first stop at or after the offset, so an offset inside a character would
            // count as that character's end; one past the last stop takes the last.
            const auto x_of = [&](std::size_t offset) {
                for (const auto& [x, at] : stops)
                    if (at >= offset) return x;
                return stops.back().first;
            };
            // Both edges stay one unit inside the box, clear of its border. A selection that lies
            // wholly beyond the right edge ends up with `right` not above `left`, and nothing is
            // drawn.
            const float left = std::max(rect.x + inset + x_of(selected.start), rect.x + 1.0f);
            const float right = std::min(rect.x + inset + x_of(selected.end), rect.x + rect.width - 1.0f);
            if (right > left) sink.fill_rect({left, top, right - left, look.body_line}, ui_paint::from_linear(theme.selection_fill));
        }
        const ui_paint::TextBuffer& shown = badges_.label(fonts, blank ? placeholder : text, look.body_size, look.body_line);
        sink.text(shown, rect.x + inset, top, rect, blank ? muted : ink);
        if (focused && caret_visible_) {
            // At the end the shaped text's own width; inside it, the width of the text before the cursor.
            const float before = blank || cursor == 0 ? 0.0f
                                 : cursor >= text.size()
                                     ? shown.first_line_width()
                                     : ui_paint::text_width(text.substr(0, cursor), look.body_size, look.body_line, fonts);
            paint_end_caret(sink, rect.x + inset + before, top, look.body_line, rect, ink);
        }
        return stops;
    };
    const Rect search{list.x + p, list.y + q + b + g, std::max(0.0f, list.width - 2 * p), look.field_height};
    hits_.list_search = search;
    hits_.list_search_stops = text_box(search, view.list_search(), view.list_cursor(), view.list_selection(),
                                       view.mode() == ListMode::kTeams ? "Find a team" : "Find a person",
                                       view.focus() == Focus::kListSearch, 0);

    float list_bottom = list.y + list.height - p;
    // Makes room for the "New team…" button, which is drawn only for a user who can create teams.
    // The list then ends one side padding above the button.
    if (view.can_create()) list_bottom -= b + q;
    const Rect list_area{list.x, search.y + search.height + g, list.width, std::max(0.0f, list_bottom - search.y - search.height - g)};

    if (view.list_rows().empty()) {
        sink.text(badges_.label(fonts, view.mode() == ListMode::kTeams ? "No teams" : "No people", look.body_size, look.body_line),
                  list_area.x + p, list_area.y + g, list_area, secondary);
    }
    hits_.list_area = list_area;
    // Stays empty when the selected team or person is not among the rows, for example when the
    // search has filtered it out; the detail column still follows the view's selection.
    std::optional<std::size_t> selected_row;
    for (std::size_t index = 0; index < view.list_rows().size(); ++index) {
        const ListRow& shown = view.list_rows()[index];
        const auto* team = std::get_if<TeamRow>(&shown);
        const auto* person = std::get_if<PersonRow>(&shown);
        if ((team && view.selection() == Selection{team->team}) || (person && view.selection() == Selection{person->person}))
            selected_row = index;
    }
    // The division is cut to a whole number, so only complete rows count: an area of 230 with rows
    // of 40 shows 5.
    list_.fit(view.list_rows().size(), static_cast<std::size_t>(list_area.height / look.row_height), selected_row);
    // Each hit holds the row's index in the view's list, while its position counts from the first
    // shown row: with `first` at 3, row 5 lies two row heights down.
    for (std::size_t index = list_.first; index < list_.end(); ++index)
        hits_.list_rows.emplace_back(
            Rect{list_area.x, list_area.y + static_cast<float>(index - list_.first) * look.row_height, list_area.width,
                 look.row_height},
            index);
    const table::TablePalette palette = row_palette(theme);
    // Has to run before either table paints: both tables' row painters read the one style it
    // fills.
    prepare_rows(theme, fonts, look, photos);
    list_table_.set_rows(view.list_rows());
    // The selected row is named by its key, not its position. The hover index is passed on only
    // for a list row, since the same number may refer to a row of the detail column or to a
    // candidate.
    list_table_.paint(sink, fonts, palette, look.row_height, look.body_size, look.body_line, list_area, list_.first,
                      selected_row ? std::optional(row_key(view.list_rows()[*selected_row])) : std::nullopt,
                      hover.part == AdminPart::kListRow ? std::optional(hover.index) : std::nullopt);
    if (view.can_create()) {
        const ui_paint::TextBuffer& text = badges_.label(fonts, "New team…", look.body_size, look.body_line);
        hits_.new_team = {list.x + p, list.y + list.height - q - b, std::max(0.0f, list.width - 2 * p), b};
        ui_paint::paint_button(sink, hits_.new_team,
                               ui_paint::ButtonStyle::Primary, look_of(AdminPart::kNewTeam), 1.0f, 1.0f, &text,
                               look.body_line, theme);
    }

    // With nothing selected there is no header, table or button below, so the detail column's hit
    // rectangles stay empty.
    if (std::holds_alternative<std::monostate>(view.selection())) {
        sink.text(badges_.label(fonts, view.empty_detail(), look.body_size, look.body_line), detail.x + q, detail.y + q, detail,
                  secondary);
        return;
    }

    const Rect face{detail.x + q, detail.y + q, look.detail_avatar, look.detail_avatar};
    if (const auto* person = std::get_if<PrincipalId>(&view.selection()))
        badges_.paint_avatar(sink, theme, fonts, AvatarSubject::person(*person, view.title(), view.detail_photo()), face,
                             photos, 1.0f);
    else
        badges_.paint_avatar(sink, theme, fonts, AvatarSubject::team(view.detail_team_admin()), face, photos, 1.0f);
    // The prompt's title size: the body size plus the prompt's own step from body to title.
    const ui_frames::PromptMetrics defaults{};
    // Adds only the difference between the prompt's default title and message sizes: if those
    // differ by 3, a body size of 14 gives a title of 17. The header and the prompt's title use
    // the same sum and so match.
    const float title_size = look.body_size + defaults.title_size - defaults.message_size;
    const float title_line = look.body_line + defaults.title_line - defaults.message_line;
    const float stack = title_line + look.small_line;
    const float text_x = face.x + face.width + g, text_top = face.y + (face.height - stack) / 2.0f;
    // A long name ends in "…" at the column's inner edge.
    const float title_room = std::max(0.0f, detail.x + detail.width - q - text_x);
    // The title is kept apart from the label cache because it is cut to the room it has, so a
    // change of width makes it anew just as a change of name or size does.
    if (!title_label_ || title_label_->text() != view.title() || title_label_->font_size() != title_size ||
        title_room_ != title_room) {
        title_label_.emplace(fitted_label(view.title(), title_size, title_line, title_room, fonts));
        // `fitted_label` has already fitted the text in its starting weight; the heavier letters
        // have other widths, so the label is fitted a second time.
        title_label_->set_weight(600, fonts);
        title_label_->fit(fonts);
        title_room_ = title_room;
    }
    sink.text(title_label_->buffer(), text_x, text_top, detail, readable(ui_paint::from_word(theme.strong_ink)));
    sink.text(badges_.label(fonts, view.subtitle(), look.small_size, look.small_line), text_x, text_top + title_line, detail,
              secondary);

    // The first free line under the header: the avatar with one block padding above it and one
    // below.
    const float y0 = detail.y + 2 * q + look.detail_avatar;
    float band = y0;
    // The field's rectangle is set before `dropdown` is asked for the height of the list beneath
    // it, and `paint_candidates` later reads the same rectangle to draw that list.
    if (view.add_people_shown()) {
        hits_.add_field = {detail.x + q, y0, std::max(0.0f, detail.width - 2 * q), look.field_height};
        hits_.add_field_stops = text_box(hits_.add_field, view.add_query(), view.add_cursor(), view.add_selection(),
                                         "Add people to this team", view.focus() == Focus::kAddPeople, 1);
        // The open dropdown pushes the members below it.
        band = y0 + look.field_height + dropdown(view, look, hits_.add_field, bounds_).height + q;
    }
    const ui_paint::TextBuffer& section = badges_.label(fonts, view.section(), look.section_size, look.section_line, 600);
    sink.text(section, detail.x + q, band + (look.band_height - look.section_line) / 2.0f, detail, secondary);

    const bool bottom_buttons = view.delete_shown() || view.admin_button().shown || view.manager_button().shown;
    // Works upward from the column's lower edge. In a column 600 high with a block padding of 16,
    // buttons of 32, a gap of 8 and a small line of 16, the table ends at 584, at 536 above the
    // buttons, and at 512 when a description is shown too.
    float table_bottom = detail.y + detail.height - q;
    if (bottom_buttons) table_bottom -= b + q;
    if (!view.description().empty()) table_bottom -= look.small_line + g;
    const Rect table{detail.x + p, band + look.band_height, detail.width - 2 * p,
                     std::max(0.0f, table_bottom - band - look.band_height)};
    sink.fill_rect({table.x, table.y - 1.0f, table.width, 1.0f}, line_colour);

    if (view.detail_rows().empty() && !view.empty_detail().empty())
        sink.text(badges_.label(fonts, view.empty_detail(), look.small_size, look.small_line), table.x + p, table.y + g, table,
                  secondary);
    hits_.detail_area = table;
    // Only member rows can be selected here. The rows of a person's teams are a different
    // alternative and are passed over.
    std::optional<std::size_t> selected_member;
    for (std::size_t index = 0; index < view.detail_rows().size(); ++index)
        if (const auto* member = std::get_if<MemberRow>(&view.detail_rows()[index]);
            member && view.selected_member() == member->member)
            selected_member = index;
    detail_.fit(view.detail_rows().size(), static_cast<std::size_t>(table.height / look.row_height), selected_member);
    detail_table_.set_rows(view.detail_rows());
    detail_table_.paint(sink, fonts, palette, look.row_height, look.body_size, look.body_line, table, detail_.first,
                        selected_member ? std::optional(team_row_key(view.detail_rows()[*selected_member]))
                                        : std::nullopt,
                        // A remove button lies on its row: the row keeps its hover under it.
                        hover.part == AdminPart::kDetailRow || hover.part == AdminPart::kRemove
                            ? std::optional(hover.index)
                            : std::nullopt);
    // The remove buttons lie over the rows they belong to; the lists show whole rows only, so
    // every shown row has all of its button.
    for (std::size_t index = detail_.first; index < detail_.end(); ++index) {
        // Null for a row that shows a team. Such a row still gets its hit rectangle, since
        // activating it opens the team.
        const auto* member = std::get_if<MemberRow>(&view.detail_rows()[index]);
        const float top = table.y + static_cast<float>(index - detail_.first) * look.row_height;
        hits_.detail_rows.emplace_back(Rect{table.x, top, table.width, look.row_height}, index);
        if (member == nullptr || !member->removable) continue;
        // The row painter keeps this square free, the side padding in from the row's right edge.
        const Rect button{table.x + table.width - p - look.row_height, top, look.row_height, look.row_height};
        // This square lies inside the row's own hit rectangle, so one point can be in both; the
        // hover counts as `kRemove` or `kDetailRow`, and the table above accepts either.
        hits_.removes.emplace_back(button, index);
        if (hover.is(AdminPart::kRemove, index))
            sink.fill_rounded_rect_uniform({button.x + 6, button.y + 6, button.width - 12, button.height - 12}, 6.0f,
                                           ui_paint::from_linear(theme.hover));
        const float icon = look.remove_icon;
        sink.icon("x", {button.x + (button.width - icon) / 2.0f, button.y + (button.height - icon) / 2.0f, icon, icon},
                  button, secondary);
    }

    if (!bottom_buttons && view.description().empty()) return;
    // Also measured from the bottom. With a height of 600, a block padding of 16, buttons of 32, a
    // gap of 8 and a small line of 16, the buttons start at 552 and the rule lies at 544; a
    // description moves the rule to 520 and takes the space from 528 to 544.
    float rule = detail.y + detail.height - q - b - g;
    if (!view.description().empty()) rule -= look.small_line + g;
    sink.fill_rect({detail.x + q, rule, detail.width - 2 * q, 1.0f}, line_colour);
    if (!view.description().empty())
        sink.text(badges_.label(fonts, view.description(), look.small_size, look.small_line), detail.x + q, rule + g, detail,
                  secondary);
    float x = detail.x + q;
    const float button_y = detail.y + detail.height - q - b;
    // Places buttons from left to right: each call moves `x` past its button and a gap, so a
    // button that is not shown leaves no hole. A disabled one is drawn faded and without hover,
    // yet its rectangle is recorded too, so a hit alone does not mean that the action is allowed.
    const auto button = [&](std::string_view text, ui_paint::ButtonStyle style, bool enabled, Rect& hit, AdminPart part) {
        const ui_paint::TextBuffer& shaped = badges_.label(fonts, text, look.body_size, look.body_line);
        const float width = shaped.first_line_width() + 2 * p;
        hit = {x, button_y, width, b};
        ui_paint::paint_button(sink, hit, style, enabled ? look_of(part) : ui_paint::LookState::Rest, 1.0f,
                               enabled ? 1.0f : 0.4f, &shaped,
                               look.body_line, theme);
        x += width + g;
    };
    if (view.delete_shown())
        button("Delete team", ui_paint::ButtonStyle::Danger, true, hits_.delete_team, AdminPart::kDeleteTeam);
    if (view.admin_button().shown)
        button(view.admin_button().text, ui_paint::ButtonStyle::Plain, view.admin_button().enabled, hits_.admin,
               AdminPart::kAdmin);
    if (view.manager_button().shown)
        button(view.manager_button().text, ui_paint::ButtonStyle::Plain, view.manager_button().enabled, hits_.manager,
               AdminPart::kManager);
}

namespace {

// The kit's input opens with its text selected; the view keeps the text, its own cursor and its
// selection's other end, so the kit's shows that cursor and selects what the view selects.
void place_prompt_cursor(ui_frames::Prompt& prompt, std::size_t anchor, std::size_t cursor, ui_paint::FontSystem& fonts) {
    auto& input = prompt.input();
    // A prompt that only asks for confirmation has no input and nothing to place.
    if (!input) return;
    // Moves the cursor by single steps until the text before it has `offset` bytes. In "éa" the
    // offset 2 is reached with one step right, as "é" takes two bytes. An offset inside a
    // character would never match, so the number of steps is limited by the text's length.
    const auto walk_to = [&](std::size_t offset, bool extend) {
        if (offset >= input->text().size()) return input->motion(ui_edit::Motion::BufferEnd, extend, fonts);
        const bool right = input->text_before_cursor().size() < offset;
        for (std::size_t step = 0; step <= input->text().size() && input->text_before_cursor().size() != offset; ++step)
            input->motion(right ? ui_edit::Motion::Right : ui_edit::Motion::Left, extend, fonts);
    };
    // Moving to the start without extending drops the selection the input opened with. The anchor
    // is then reached without extending and the cursor with it, so a selection made backwards,
    // such as anchor 5 and cursor 2, keeps its direction.
    input->motion(ui_edit::Motion::BufferStart, false, fonts);
    walk_to(anchor, false);
    if (cursor != anchor) walk_to(cursor, true);
}

}  // namespace

namespace {

// The theme's preferred ink while it reads on every given fill (a contrast of 4.5), else the body ink.
Rgba readable_ink(const ui_paint::Theme& theme, std::uint32_t preferred, std::initializer_list<Rgba> fills) {
    // One fill on which the colour reads too weakly is enough to reject it for them all, so text
    // keeps one ink across both columns.
    const Rgba colour = ui_paint::from_word(preferred);
    for (const Rgba fill : fills)
        if (contrast_ratio(colour, fill) < 4.5f) return ui_paint::from_word(theme.text_word);
    return colour;
}

}  // namespace

// Computes the list's place and size without drawing. `paint` uses the height to push the members
// down and `paint_candidates` uses the rest to draw, so both need to pass the same field and
// bounds for the list to fill the gap left for it.
TeamAdminPainter::Dropdown TeamAdminPainter::dropdown(const TeamAdminView& view, const TeamAdminLook& look, Rect field,
                                                      Rect bounds) {
    // Returned as it stands while the list is closed. `paint` adds its height without looking at
    // `open`, so a closed list has to have no height.
    Dropdown drop;
    // A query that found no one still answers, with "No matches"; a blank one (spaces only) closes the list.
    if (!view.add_people_shown() || (view.candidates().empty() && unicode::trim(view.add_query()).empty()) ||
        field.width <= 0.0f)
        return drop;
    // Rows of 60 give a scale of 1.5, so the gap under the field becomes 4.5.
    drop.scale = look.row_height / 40.0f;  // the dropdown's lengths follow the list's rows
    drop.top = field.y + field.height + 3.0f * drop.scale;
    // At most six people, and as many as fit above the bottom of the view.
    constexpr std::size_t kMaxShown = 6;
    // Keeps 8 free at the bottom and 2 for the frame. With the view ending at 600, the list
    // starting at 400 and rows of 40, 190 is left, which holds 4 whole rows. The result is at
    // least 1, so a very low window still shows someone.
    const auto room = static_cast<std::size_t>(
        std::max((bounds.y + bounds.height - 8.0f - drop.top - 2.0f) / look.row_height, 1.0f));
    drop.shown = std::min({view.candidates().size(), room, kMaxShown});
    drop.more = view.candidates().size() > drop.shown;
    // Four rows of 40 and the band for the hint make 186 at a scale of 1, and the frame makes it
    // 188. Without candidates the "No matches" band of 32 gives 34.
    const float rows = view.candidates().empty() ? 32.0f * drop.scale
                                                 : drop.shown * look.row_height + (drop.more ? 26.0f * drop.scale : 0.0f);
    drop.height = rows + 2.0f;
    drop.open = true;
    return drop;
}

// Keeps the kit's prompt in step with the view's. Opening and shaping happen only when the title,
// text, cursor or selection changes; button looks, the error, the caret and the layout are renewed
// on each call. The prompt's rectangles are recorded only while it is open, so one that is fading
// out cannot be pressed.
void TeamAdminPainter::paint_prompt(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                    ui_paint::FontSystem& fonts, const TeamAdminView& view, const TeamAdminLook& look,
                                    Rect bounds, const AdminHover& hover) {
    const Prompt& state = view.prompt();
    hits_.prompt_buttons.clear();
    hits_.prompt_window = hits_.prompt_input = {};
    hits_.prompt_input_stops.clear();
    if (state.mode == PromptMode::kNone) {
        // An answered prompt fades out over the view, taking no more presses.
        if (prompt_.is_open()) prompt_.dismiss();
        // Forgetting the last state makes a later prompt open anew even if its title and text are
        // the same as before.
        prompt_shown_.clear();
        // The shaped texts are kept until the window has faded, because the closing prompt is
        // drawn from them and not from the view's state. They are dropped once it is hidden.
        if (prompt_.window.hidden() || !prompt_texts_) {
            prompt_texts_.reset();
            return;
        }
        const float shown = smoothstep(prompt_.window.progress);
        sink.fill_rect(bounds, Rgba{0, 0, 0, 0.45f * shown});
        const ui_frames::PromptLayout placed = prompt_.layout(bounds);
        ui_frames::paint_prompt(sink, prompt_, placed, *prompt_texts_, theme, fonts);
        return;
    }
    // The state that calls for a reopening. The error, the hover and the caret's blink are left
    // out because they are applied below on each call.
    const std::string shown =
        state.title + '\n' + state.input + '\n' + std::to_string(state.cursor) + '\n' + std::to_string(state.anchor);
    if (shown != prompt_shown_) {
        prompt_shown_ = shown;
        // "Create team" is the default when creating, but "Cancel" is the default when deleting,
        // so the default answer does not delete a team.
        ui_frames::PromptSpec wanted{.title = state.title,
                                   .message = "",
                                   .buttons = {ui_frames::DialogButton::plain("Cancel"),
                                               state.mode == PromptMode::kCreate
                                                   ? ui_frames::DialogButton::primary("Create team")
                                                   : ui_frames::DialogButton::danger("Delete")},
                                   .input = std::nullopt,
                                   .default_index = state.mode == PromptMode::kCreate ? 1u : 0u,
                                   .cancel_index = 0};
        // The prompt speaks in the look's body size, its title a step larger, its buttons the look's height.
        const ui_frames::PromptMetrics defaults{};
        prompt_.metrics.message_size = look.body_size;
        prompt_.metrics.message_line = look.body_line;
        prompt_.metrics.title_size = look.body_size + defaults.title_size - defaults.message_size;
        prompt_.metrics.title_line = look.body_line + defaults.title_line - defaults.message_line;
        prompt_.metrics.button_height = look.button_height;
        // The message is wrapped here, to the prompt's inner width, so long team names stay inside.
        const float inner = std::max(40.0f, prompt_.metrics.max_width - 2 * prompt_.metrics.inset);
        for (const std::string& wrapped : wrap_lines(state.message, look.body_size, look.body_line, inner, fonts))
            wanted.message += (wanted.message.empty() ? "" : "\n") + wrapped;
        // Only creating asks for a name. Deleting leaves the input unset, which the checks for an
        // input further down rely on.
        if (state.mode == PromptMode::kCreate) wanted.input = state.input;
        // Opened again on every edit: the window keeps its motion, so only the first opening fades in.
        prompt_.animate = true;
        // The order matters: opening selects the whole text, so the cursor is placed afterwards,
        // and the labels are shaped from the specification the prompt now holds.
        prompt_.open(std::move(wanted), fonts);
        place_prompt_cursor(prompt_, std::min(state.anchor, state.input.size()), std::min(state.cursor, state.input.size()),
                            fonts);
        prompt_texts_.emplace(ui_frames::PromptTexts::shape(*prompt_.spec(), fonts));
    }
    // An error line under the input grows the prompt by its line and gap, so it keeps clear of the buttons.
    prompt_.metrics.input_note = state.error.empty() ? 0.0f : look.small_line + look.error_gap;
    // "Create team" stays faded until the name is one the team list can take.
    if (state.mode == PromptMode::kCreate) prompt_.set_button_enabled(1, state.confirm_enabled);
    // The buttons light as the pointer's hover says: hovered, and down while a press held on one
    // stays over it.
    for (std::size_t index = 0; index < prompt_.buttons().size(); ++index) {
        const bool over = hover.is(AdminPart::kPromptButton, index);
        prompt_.set_button_look(index, over, over && hover.pressed);
    }
    sink.fill_rect(bounds, Rgba{0, 0, 0, 0.45f * smoothstep(prompt_.window.progress)});
    // Taken after `input_note` is set, so the window already has room for the error line. The hits
    // and the drawing share this one layout.
    const ui_frames::PromptLayout placed = prompt_.layout(bounds);
    hits_.prompt_buttons = placed.buttons;
    hits_.prompt_window = placed.window;
    prompt_.prepare_input(placed, fonts);
    if (placed.has_input && prompt_.input()) {
        const ui_edit::TextEdit& edit = *prompt_.input();
        // The third slot of the stops, after the two fields of the view. It is measured with the
        // input's own font size and line height, so that clicks match the letters the kit draws.
        auto& [stops_text, stops] = stops_[2];
        if (stops.empty() || stops_text != state.input) {
            stops_text = state.input;
            stops = caret_stops(state.input, edit.font_size(), edit.line_height(), fonts);
        }
        hits_.prompt_input = placed.input;
        hits_.prompt_input_inset = edit.padding();
        hits_.prompt_input_stops = stops;
    }
    // A name the list cannot take rings the input in the warning colour, the reason under it.
    const Rgba warning = ui_paint::from_word(theme.warning_ink);
    // The prompt keeps this setting between frames, so it is cleared first; otherwise the ring
    // would remain after the name was corrected.
    prompt_.input_border.reset();
    if (!state.error.empty() && !state.confirm_enabled) prompt_.input_border = warning;
    // The host's blink decides the caret: it is dark while the window lacks the keyboard.
    prompt_.show_caret(prompt_caret_visible_);
    ui_frames::paint_prompt(sink, prompt_, placed, *prompt_texts_, theme, fonts);
    if (!placed.has_input || !prompt_.input()) return;
    // The placeholder and the error are drawn here and not by the kit, so they are faded by hand
    // to appear together with the window.
    const float faded = prompt_.window.progress;
    if (state.input.empty()) {
        Rgba muted = ui_paint::from_word(theme.muted_text_word);
        muted.a *= faded;
        const float pad = prompt_.input()->padding();
        sink.text(badges_.label(fonts, "Team name", look.body_size, look.body_line), placed.input.x + pad,
                  placed.input.y + pad, placed.input, muted);
    }
    if (state.error.empty()) return;
    sink.text(badges_.label(fonts, state.error, look.small_size, look.small_line), placed.input.x,
              placed.input.y + placed.input.height + look.error_gap, bounds,
              Rgba{warning.r, warning.g, warning.b, warning.a * faded});
}

// Both row painters share one style object, so a single `prepare_rows` serves both tables. Members
// are initialised in the order of their declaration, so `style_` has to be declared before the
// tables.
TeamAdminPainter::TeamAdminPainter()
    : style_(std::make_shared<RowPainterStyle>()),
      list_table_(std::make_shared<ListRowPainter>(style_)),
      detail_table_(std::make_shared<DetailRowPainter>(style_)) {}

// Drops what was shaped or measured with the old fonts. The split and both scroll positions do not
// depend on glyphs and stay.
void TeamAdminPainter::fonts_changed() {
    badges_.clear();
    title_label_.reset();
    stops_ = {};
    // With no remembered state, the next `paint_prompt` opens an open prompt again and shapes its
    // texts with the new fonts.
    prompt_shown_.clear();
    // The tables keep each cell's shaped label while its text stays; new tables take the rows again.
    list_table_ = AdminTable<ListRow>(std::make_shared<ListRowPainter>(style_));
    detail_table_ = AdminTable<DetailRow>(std::make_shared<DetailRowPainter>(style_));
}

// Copies the look, the inks and the photo lookup into the style that both row painters hold, so
// they need neither the theme nor the look themselves. It is called on every `paint`, so a change
// of theme reaches the rows at once.
void TeamAdminPainter::prepare_rows(const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                                    const TeamAdminLook& look, const PhotoLookup& photos) {
    RowPainterStyle& style = *style_;
    style.avatar = kRowAvatar;
    style.inset = look.side_padding;
    style.gap = look.gap;
    style.name_size = look.body_size;
    style.name_line = look.body_line;
    style.detail_size = look.small_size;
    style.detail_line = look.small_line;
    // Measured in weight 600: a text 34 wide gives a badge of 50. Both widths are found even if no
    // row shows that badge.
    const auto badge_width = [&](std::string_view text) {
        return badges_.label(fonts, text, look.small_size, look.small_line, 600).first_line_width() + kBadgePadding;
    };
    style.admin_width = badge_width("Admin");
    style.manager_width = badge_width("Manager");
    // The rows lie on the list's fill and on the detail column's.
    const Rgba list_fill = ui_paint::from_linear(theme.panel), detail_fill = ui_paint::from_linear(theme.surface);
    style.ink = readable_ink(theme, theme.text_word, {list_fill, detail_fill});
    style.detail_ink = readable_ink(theme, theme.secondary_text_word, {list_fill, detail_fill});
    style.badge_fill = ui_paint::from_linear(theme.accent_soft);
    style.badge_ink = ui_paint::from_linear(theme.accent);
    style.team_colour = ui_paint::from_linear(theme.accent);
    style.initials_ink = ui_paint::from_word(theme.word_44);
    style.tints.assign(theme.copy_45_50.begin(), theme.copy_45_50.end());
    // The lookup stays in the shared style after the call and is replaced by the next paint.
    style.photos = photos;
}

// Each part is moved on before the results are combined. Calling them inside the `||` would skip
// the later ones whenever an earlier one was still moving.
bool TeamAdminPainter::animate(float dt) {
    const bool list = list_table_.animate(dt);
    const bool detail = detail_table_.animate(dt);
    const bool prompt = prompt_.tick(dt);
    return list || detail || prompt;
}

// Stores the divider's place as a share of the width, so it holds when the window is resized: x at
// 350 in a view 1000 wide from 0 gives 0.35. Returns true only when the share changed, and false
// before the first paint, when there is no width to divide by.
bool TeamAdminPainter::drag_divider(float x) {
    if (bounds_.width <= 0.0f) return false;
    // The same limits as in `paint`, so the stored share does not run on while the pointer is
    // beyond them and the divider follows as soon as it comes back.
    const float list_width = std::clamp(x - bounds_.x, kMinListWidth,
                                        std::max(kMinListWidth, bounds_.width - kMinDetailWidth - 1.0f));
    const float split = list_width / bounds_.width;
    if (split_ == split) return false;
    split_ = split;
    return true;
}

// True only when the press started a drag of the window. The layout is computed again from the
// bounds of the last `paint`, so the view has to be painted before presses are passed on.
bool TeamAdminPainter::prompt_press(ui_paint::Point at) {
    if (!prompt_.is_open()) return false;
    // Only the title strip is taken here: the buttons act through the view, and a press beside
    // the prompt does nothing.
    const ui_frames::PromptLayout placed = prompt_.layout(bounds_);
    if (!admin_hit(placed.window, at)) return false;
    return prompt_.window.press(placed.window, at) == ui_frames::PressResult::DragStarted;
}

// Does nothing unless a drag is under way, so pointer moves can be passed on without checking
// first.
bool TeamAdminPainter::prompt_drag(ui_paint::Point at) {
    if (prompt_.window.drag.kind == ui_frames::DragState::Kind::None) return false;
    return prompt_.window.drag_to(bounds_.x, bounds_.y, at.x, at.y);
}

// Ends the drag that `prompt_press` began; until then `prompt_drag` keeps moving the window.
void TeamAdminPainter::prompt_release() { prompt_.window.end_drag(); }

// Scrolls the table under the pointer, as placed by the last paint. A point outside both tables,
// or a delta of zero, gives false and moves nothing. The detail area is empty while nothing is
// selected.
bool TeamAdminPainter::scroll(ui_paint::Point at, float delta) {
    RowWindow* window = admin_hit(hits_.list_area, at) ? &list_ : admin_hit(hits_.detail_area, at) ? &detail_ : nullptr;
    return window != nullptr && delta != 0.0f && window->scroll_lines(delta);
}

// Draws the list under the add-people field that `paint` placed in the same frame, and records a
// hit for each shown row. It runs after `paint` so that it lies on top of the detail column.
void TeamAdminPainter::paint_candidates(ui_paint::PaintSink& sink, const ui_paint::Theme& theme,
                                        ui_paint::FontSystem& fonts, const TeamAdminView& view,
                                        const principals::Directory& directory, const TeamAdminLook& look,
                                        ui_paint::Rect bounds, const PhotoLookup& photos, const AdminHover& hover) {
    // Cleared before the check for a closed list, so a list that has just closed leaves no rows to
    // press.
    hits_.candidates.clear();
    hits_.candidates_box = {};
    const Rect field = hits_.add_field;
    const Dropdown drop = dropdown(view, look, field, bounds);
    if (!drop.open) return;
    const float scale = drop.scale, top = drop.top;
    const std::size_t shown = drop.shown;
    const bool more = drop.more;
    const Rect box{field.x, top, field.width, drop.height};
    hits_.candidates_box = box;
    sink.fill_framed_rect(box, 1.0f, ui_paint::Radii{6, 6, 6, 6}, ui_paint::from_linear(theme.border),
                          ui_paint::from_linear(theme.surface));
    const Rgba panel = ui_paint::from_linear(theme.surface);
    const Rgba ink = readable_ink(theme, theme.text_word, {panel}),
               secondary = readable_ink(theme, theme.secondary_text_word, {panel});
    // Centres one small line in a band. The bands used below, 32 for "No matches" and 26 for the
    // hint, are the ones `dropdown` counted into the height, so they have to change together.
    const auto hint = [&](std::string_view text, float band_top, float band_height) {
        const float y = band_top + (band_height - look.small_line) / 2.0f;
        sink.text(badges_.label(fonts, text, look.small_size, look.small_line), box.x + look.gap, y, box, secondary);
    };
    if (view.candidates().empty()) return hint("No matches", box.y + 1.0f, 32.0f * scale);
    if (more) hint("Keep typing to narrow down\u2026", box.y + 1.0f + shown * look.row_height, 26.0f * scale);
    for (std::size_t index = 0; index < shown; ++index) {
        const PrincipalId& who = view.candidates()[index];
        // Rows start one unit inside the frame: with rows of 40 the third begins 81 below the
        // box's top.
        const Rect row{box.x + 1, box.y + 1 + index * look.row_height, box.width - 2, look.row_height};
        hits_.candidates.emplace_back(row, index);
        // The keyboard's highlight wins over the pointer's hover.
        if (view.candidate_highlight() == index) sink.fill_rect(row, ui_paint::from_linear(theme.accent_soft));
        else if (hover.is(AdminPart::kCandidate, index)) sink.fill_rect(row, ui_paint::from_linear(theme.hover));
        const float side = look.candidate_avatar;
        const Rect face{row.x + look.gap, row.y + (row.height - side) / 2.0f, side, side};
        const std::string name = directory.display_or_id(who);
        badges_.paint_avatar(sink, theme, fonts, AvatarSubject::person(who, name, photo_ready(directory, who)), face,
                             photos, 1.0f);
        // "Add" takes the last 48 of the row, 6 in from each side; the texts stop short of it.
        const float inset = 6.0f * scale;
        // At a scale of 1 in a row 300 wide, the button runs from 258 to 294 and the texts stop at
        // 252.
        const Rect add{row.x + row.width - 48.0f * scale + inset, row.y + inset, 48.0f * scale - 2 * inset,
                       std::max(0.0f, row.height - 2 * inset)};
        const float text_x = face.x + face.width + look.gap;
        const Rect texts{text_x, row.y, std::max(0.0f, add.x - inset - text_x), row.height};
        const float text_top = row.y + (row.height - look.body_line - look.small_line) / 2.0f;
        sink.text(badges_.label(fonts, name, look.body_size, look.body_line, 500), text_x, text_top, texts, ink);
        sink.text(badges_.label(fonts, who.id, look.small_size, look.small_line), text_x, text_top + look.body_line, texts,
                  secondary);
        const ui_paint::TextBuffer& add_label = badges_.label(fonts, "Add", look.body_size, look.body_line);
        // The whole row is the target, with no separate hit for "Add", so the button lights when
        // the pointer is anywhere on the row.
        ui_paint::paint_button(sink, add, ui_paint::ButtonStyle::Plain,
                               hover.is(AdminPart::kCandidate, index) ? ui_paint::LookState::Hover : ui_paint::LookState::Rest,
                               1.0f, 1.0f, &add_label, look.body_line, theme);
    }
}

}  // namespace velmar::access_pane
