#pragma once
// The sharing dialog's state and rules: who has access to one shared item (people, agents, teams
// and the members of expanded teams), the people and teams a search offers to add, and the
// requests the user makes, queued as `ShareRequest`s for the access pane. It never calls a backend;
// `sync` rebuilds from the pane model and the directory when their counters move.
//
//   view.apply_look(fonts);            // once the fonts are there, and after they change
//   view.set_item(item);               // "Share…": watches the item
//   view.sync(pane, directory);        // after draining the outbox, while the dialog shows
//   for (ShareRequest& request : view.take_outbox()) pane.submit(request);
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "access/access/pane.hpp"
#include "access/access_pane/admin_rows.hpp"
#include "access/access_pane/row_window.hpp"
#include "access/access_pane/share_layout.hpp"
#include "access/access_pane/share_list.hpp"
#include "access/access_pane/sheet_fade.hpp"
#include "paint/ui_paint/colour.hpp"
#include "paint/ui_paint/text.hpp"
#include "ui/ui_lists/combo_box.hpp"
#include "ui/ui_lists/search_field.hpp"

namespace velmar::principals {
class Directory;
}
namespace velmar::ui_frames {
class FloatWindow;
enum class CursorKind : std::uint8_t;
}
namespace velmar::ui_paint {
class PaintSink;
}

namespace velmar::access_pane {

struct GeneralAccessChoice {
    access::GeneralAccess code = access::GeneralAccess::kPrivate;
    std::string icon, title, subtitle;
    bool selected = false;
    bool enabled = false;
};

// What the host shares.
struct ShareItem {
    access::ResourceKey key;
    std::string name;
    std::string icon;
    std::vector<access::AccessLevel> levels;  // offered, in order
    std::vector<GeneralAccessChoice> options;  // the restricted choice, then the everyone choice
    std::string kind_label;                   // what kind of item it is: "Agent", "Channel"
    std::optional<std::string> editor_label;  // the item's own word for Editor
    std::optional<std::string> description;  // wrapped under the general-access box
};

struct ShareResult {
    access::Principal principal;
    std::string name;
    std::string secondary;
    AvatarSubject avatar = AvatarSubject::team(false);  // `principal_avatar_source` of the principal
};

// What a principal's avatar shows: a team's badge (the shield for the administrators' team), or a
// person's photo when the directory holds it, else their initials.
AvatarSubject principal_avatar_source(const access::Principal& principal, std::span<const access::Team> teams,
                                      const principals::Directory& directory);

enum class ShareKey : std::uint8_t { kEnter, kEscape, kUp, kDown, kTab, kBackspace, kDelete, kLeft, kRight, kHome, kEnd };

// A search result's text identity: "team:" and the team id in decimal for a team, else the
// person's or agent's id text.
std::string principal_text_id(const access::Principal& principal);

// The search's result rows are 40 high; a result is known by its text id.
struct ShareResultRows {
    float row_height() const noexcept { return 40.0f; }
    std::string text_id(const access::Principal& result) const { return principal_text_id(result); }
};
// The kit's search field over principals: its text, query, results, keyboard selection and the
// "Add" button of each row.
using ShareSearch = ui_lists::SearchField<access::Principal, ShareResultRows>;
// The search field's text style, and its drop-down: 6 rows at most, 3 below the field, padding 1,
// 32 for "No matches", 26 for the line under cut results, "Add" in the last 48 of a row inset by 6.
inline constexpr ui_lists::SearchMetrics kShareSearchMetrics{6, 3.0f, 1.0f, 32.0f, 26.0f, 48.0f, 6.0f, true, true};
ui_edit::FieldStyle share_search_style();
// A one-line text input (it never wraps) with its placeholder, first text and style.
ui_edit::TextField make_text_input(std::string placeholder, std::string_view initial, const ui_edit::FieldStyle& style,
                                   ui_paint::FontSystem& fonts);

// A row's level menu: the item's levels, then "Remove access" (kNoLevel), each a label and a
// level; rows one button height (28) and 4 high.
struct LevelMenuEntries {
    std::vector<std::pair<std::string, access::AccessLevel>> entries;
    float row_height() const noexcept { return 32.0f; }
    std::string_view label(std::size_t option) const { return entries[option].first; }
};
using LevelCombo = ui_lists::ComboBox<LevelMenuEntries>;
// The menu's list is 220 wide and at most 220 high; the control measures of the normal density
// (14 / 20, 30 high, padding 10, and the field painter's 13 / 18 / 12 / 17) style its list.
inline constexpr float kLevelMenuWidth = 220.0f;
ui_edit::FieldStyle level_menu_style();
// The combo box keeps a pointer to its entries, so both live together and never move.
struct LevelMenu {
    LevelMenuEntries source;
    LevelCombo box{source, level_menu_style(), {220.0f, false}, 0};
};

class SharePointer;
class ShareDialogPainter;
struct ShareHits;
struct ShareHover;

// How a cell button of the rows shows: its icon at 16 in a box rounded by 6, and whether it is
// hovered, pressed, focused and enabled (one a byte, as the painter reads them).
struct CellButtonState {
    std::string icon;
    float icon_size = 16.0f;
    float radius = 6.0f;
    std::uint8_t hovered = 0, pressed = 0, focused = 0, enabled = 1;
    friend bool operator==(const CellButtonState&, const CellButtonState&) = default;
};

class ShareView {
public:
    ShareView();
    ~ShareView();
    ShareView(ShareView&&) noexcept;
    ShareView& operator=(ShareView&&) noexcept;

    // What the host drives, once a frame and for each pointer event, through the dialog's own
    // pointer and painter. `layout` sizes and places everything for the host area at `scale`
    // device pixels a point (the inner `layout` and `layout_rows`); `paint` draws the dialog,
    // `paint_menu` what hangs over it (the search's results and the open level menu) in the
    // host's overlay pass. Points are logical pixels of the host.
    void layout(ui_paint::Rect host, const ui_paint::Theme& theme, float scale, ui_paint::FontSystem& fonts,
                const PhotoLookup& photos = {});
    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               ui_paint::Rect host, const PhotoLookup& photos = {});
    void paint_menu(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                    ui_paint::Rect host, const PhotoLookup& photos = {});
    // Each true when the dialog took the event (it is open); a move and the pointer leaving say
    // whether anything shown changed.
    bool pointer_down(float x, float y);
    bool pointer_move(float x, float y);
    bool pointer_up(float x, float y);
    bool pointer_left();
    // A wheel step, `delta` in lines, positive away from the user: three rows a line.
    bool scroll(float x, float y, float delta);
    // The sheet's resize shape for the point while open; none (no preference) while closed.
    std::optional<ui_frames::CursorKind> cursor_at(float x, float y) const;
    // The focused search shows its caret in the blink's lit phase.
    void set_caret_visible(bool visible);
    // Where the last paint put what the pointer can press.
    const ShareHits& hits() const;
    // The row parts' buttons (level cell, remove, toggle) as the hover and press records leave
    // them; the part the records name shows in its record's state, every other row rests.
    const CellButtonState& cell_button(RowPart part) const { return cell_buttons_[static_cast<std::size_t>(part)]; }
    // The level menu's check mark.
    const CellButtonState& check_button() const { return check_button_; }
    // After each pointer event and before painting: `hover` names the part under the pointer,
    // or the pressed one while `held`.
    void follow_cell_buttons(const ShareHover& hover, bool held);

    // The search field is made with the first fonts and shaped again with later ones, or when the
    // look's change counter `look` moved (a new font or text size); until then the dialog takes no
    // typing.
    void apply_look(ui_paint::FontSystem& fonts, std::optional<std::uint64_t> look = std::nullopt);
    // Builds again what the look shapes: the item's texts now, the rows and results at the next sync.
    void restyle();
    void set_item(ShareItem item);
    void sync(const access::AccessPane& pane, const principals::Directory& directory);
    void add_principal(const access::Principal& principal);
    void close();
    // True while the dialog is open (it takes every key then).
    bool on_key(ShareKey key);
    void type(std::string_view text);
    void set_search_focus(bool focus);
    void dismiss_search();
    // The search field's press and release (its text field, a result row, a row's "Add"): true when
    // the search took the press. A press on a row adds it at once, "Add" on the release over itself.
    bool press_search(float x, float y);
    void release_search(float x, float y);
    // The pointer over the search's drop-down: the field tracks the row and the "Add" under it.
    void hover_search(float x, float y);
    // The pointer left the window: the field lets go of a held "Add" without adding, and nothing in
    // its drop-down stays lit. True when that changed the picture.
    bool leave_search();
    // Where the layout put the search field and how many result rows fit under it (at most six);
    // its drop-down hangs under it.
    void place_search(const ui_paint::Rect& rect, std::size_t result_rows = kShareSearchMetrics.max_rows);
    ShareSearch* search() { return search_ ? &*search_ : nullptr; }
    const ShareSearch* search() const { return search_ ? &*search_ : nullptr; }

    // Sizes the sheet for the host (or to where the user moved or sized it) and places every
    // section; `rows` is the list's window of whole rows, fitted to the room the list is left.
    void layout(ui_paint::Rect host, ui_paint::FontSystem& fonts, const ui_frames::FloatWindow* placed, RowWindow& rows);
    const ShareLayout& placed() const { return layout_; }
    const ShareMetrics& metrics() const { return metrics_; }

    // The "WHO HAS ACCESS" list: a one-column table of copies of `rows()`, keyed by row key.
    std::shared_ptr<ShareRowModel> list_model() const;
    // Styles the list for the theme and lays it over `list` from its row `first`, at `scale`
    // device pixels a point; places the parts of every row it shows whole, lets the search take the
    // fonts and shapes an open level menu's labels. After each layout.
    void layout_rows(const ui_paint::Theme& theme, float scale, ui_paint::Rect list, std::size_t first,
                     const PhotoLookup& photos, ui_paint::FontSystem& fonts);
    std::optional<RowPartAt> cell_at(float x, float y) const { return list_.cell_at(x, y); }
    std::optional<ui_paint::Rect> cell_rect(RowPart part, const std::string& key) const {
        return list_.cell_rect(part, key);
    }
    const ShareList& list() const { return list_; }
    ShareList& list() { return list_; }
    // The row with that key, if the list holds one.
    std::optional<std::size_t> row_index(const std::string& key) const;

    // A team row's expander.
    void toggle_team(access::TeamId team);
    // The level menu of a row: the item's levels, then "Remove access" (code kNoLevel).
    void open_level_menu(std::size_t row);
    void apply_menu_choice(std::size_t entry);
    void set_general_access(access::GeneralAccess code);

    // A member row's "x": explains that the access comes from the team; it sends nothing.
    void release_member_remove(std::size_t row);
    // The notice's "Open team": the host shows the teams window on that team.
    void release_open_team();
    void dismiss_notice() { notice_.reset(); }
    void close_menu() {
        menu_->box.close_list();
        menu_target_.reset();
    }

    std::vector<access::ShareRequest> take_outbox() { return std::exchange(outbox_, {}); }
    bool has_outbox() const { return !outbox_.empty(); }

    // The sheet fades in after `set_item` and out after `close`; `animate` moves it.
    using Motion = SheetMotion;
    Motion animate(float dt);
    // Open progress, 0 hidden to 1 shown.
    float sheet_progress() const { return sheet_progress_; }
    // Shown or still fading: the host lays it out, syncs and paints it.
    bool sheet_visible() const { return open_ || sheet_progress_ > 0.0f; }
    // Something shown changed outside the view (a sync, the pointer); the next `animate` repaints.
    void mark_dirty() { dirty_ = true; }

    // Each key, typed text, press and release while open adds one; the host syncs the dialog
    // whenever it moved, so every input is followed by a sync (a typed query gets its results).
    void count_input() {
        if (open_) ++input_count_;
    }
    std::uint64_t input_count() const { return input_count_; }

    bool is_open() const { return open_; }
    // The look's change counter the texts were last shaped at (none before a look was given).
    const std::optional<std::uint64_t>& look() const { return look_; }
    // Moves whenever the rows are given anew (an item, a rebuild): the hover and press records of
    // row parts, and the cell buttons' states, start over then.
    std::uint64_t row_records() const { return row_records_; }
    // Open with the search focused: the host wants text input.
    bool wants_text_input() const { return open_ && search_focus_; }
    // The open level menu's entries shaped, one a label; empty until the layout after it opens.
    const std::vector<ui_paint::TextBuffer>& menu_labels() const { return menu_labels_; }
    const std::optional<ShareItem>& item() const { return item_; }
    const std::vector<ShareRow>& rows() const { return rows_; }
    const std::vector<ShareResult>& results() const { return results_; }
    std::optional<std::size_t> selected_result() const { return search_ ? search_->selected() : std::nullopt; }
    const std::string& empty_text() const { return empty_text_; }
    // The texts wrapped to the sheet's body when they are set or the look changes, never while
    // painting: the empty wording, the item's description and the notice.
    const std::vector<std::string>& empty_lines() const { return empty_lines_; }
    const std::vector<std::string>& description_lines() const { return description_lines_; }
    const std::vector<std::string>& notice_lines() const { return notice_lines_; }
    const std::optional<std::string>& notice() const { return notice_; }
    const std::optional<std::string>& admins_hint() const { return admins_hint_; }
    const std::optional<std::string>& footer() const { return footer_; }
    bool search_shown() const { return search_shown_; }
    bool search_focus() const { return search_focus_; }
    std::string search_text() const { return search_ ? search_->field.text() : std::string(); }
    // The open level menu's entries; none while it is closed.
    const std::vector<std::pair<std::string, access::AccessLevel>>* level_menu() const {
        return menu_->box.is_open() ? &menu_->source.entries : nullptr;
    }
    const LevelCombo& level_combo() const { return menu_->box; }
    const std::optional<access::Principal>& menu_target() const { return menu_target_; }
    // The entry Up, Down and Enter work on and the pointer hovers; none until one is lit.
    std::optional<std::size_t> menu_highlighted() const { return menu_->box.highlighted(); }
    // The pointer on the open menu, through its combo box: a press inside its list is taken (a
    // row picks its entry), one outside closes it picking nothing and is not; a move lights the
    // row under the pointer; a wheel step moves its rows whatever lies under the pointer.
    bool press_menu(float x, float y);
    bool move_menu(float x, float y);
    void release_menu();
    bool scroll_menu(float delta);

private:
    ShareRow build_row(const access::AccessEntry& entry, std::optional<access::TeamId> member_of,
                       const access::AccessPane& pane, const principals::Directory& directory) const;
    void clear_search();
    void refresh_query();
    std::string level_word(access::AccessLevel level) const;

    bool open_ = false;
    float sheet_progress_ = 0.0f;
    bool dirty_ = false;
    std::optional<ShareItem> item_;
    std::optional<access::ItemAccess> access_;
    std::vector<access::Team> teams_;
    std::vector<ShareRow> rows_;
    ShareList list_;
    ShareMetrics metrics_;
    ShareLayout layout_;
    std::set<access::TeamId> expanded_;
    std::uint64_t expansions_ = 0;
    std::string empty_text_;
    std::vector<std::string> empty_lines_, description_lines_, notice_lines_;
    std::optional<std::string> admins_hint_;
    std::optional<std::string> footer_;
    std::optional<ShareSearch> search_;
    // Wraps the description and the notice again (the title's label is the painter's).
    void prepare_texts();
    void wrap_empty_text();
    std::vector<std::string> wrap_secondary(const std::string& text, float width) const;
    ui_paint::FontSystem* fonts_ = nullptr;  // the last look's; the search edits with them
    std::optional<std::uint64_t> look_;      // the look's change counter the texts were shaped at
    std::optional<std::string> asked_;       // the query the results answer
    std::vector<ShareResult> results_;       // built from the search's results, in their order
    std::vector<access::Principal> results_from_;
    bool search_shown_ = false;
    bool search_focus_ = false;
    std::unique_ptr<LevelMenu> menu_ = std::make_unique<LevelMenu>();
    std::array<CellButtonState, 3> cell_buttons_{CellButtonState{"caret-down"}, CellButtonState{"x"},
                                                 CellButtonState{"caret-right"}};
    CellButtonState check_button_{"check"};
    std::unique_ptr<SharePointer> pointer_;
    std::unique_ptr<ShareDialogPainter> painter_;
    std::vector<ui_paint::TextBuffer> menu_labels_;
    std::optional<ui_paint::Rect> last_host_;  // the host the last layout was given
    std::optional<access::Principal> menu_target_;
    // The menu hangs under the target row's level cell, right-aligned with it.
    void place_menu();
    std::optional<std::string> notice_;
    access::TeamId notice_team_ = 0;
    std::vector<access::ShareRequest> outbox_;
    std::uint64_t input_count_ = 0;
    std::uint64_t row_records_ = 0;

    // The counters the last sync saw; none compares unequal to everything.
    std::optional<std::uint64_t> seen_teams_, seen_item_, seen_notice_;
    std::optional<std::tuple<std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t, std::uint64_t>> seen_rows_;
};

}  // namespace velmar::access_pane
