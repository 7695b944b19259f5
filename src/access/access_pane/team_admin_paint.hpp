#pragma once
// Paints the team administration view: the list column (mode segments, search box, team or
// person rows, "New team…"), and the detail column (avatar, title, add-people box, member or team
// rows with their badges and pending texts, description and bottom buttons). Labels are shaped
// once and kept until their text changes.
//
//   TeamAdminPainter painter;
//   painter.paint(sink, theme, fonts, view, TeamAdminLook::medium(), {0, 0, 900, 560});
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "access/access_pane/team_admin.hpp"
#include "access/principals/directory.hpp"
#include "ui/ui_frames/frame_paint.hpp"
#include "paint/ui_paint/paint_sink.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/theme.hpp"

namespace velmar::access_pane {

// The sizes the window passes by the user's text size.
struct TeamAdminLook {
    float section_size, section_line, body_size, body_line, small_size, small_line;
    float gap, side_padding, block_padding, band_height, row_height, detail_avatar, list_width, button_height;
    float field_height;
    static TeamAdminLook medium() {
        return {12, 16, 13, 18, 11, 14, 8, 12, 16, 28, 40, 36, 280, 28, 28};
    }
};

// The text broken at white space into lines no wider than `max_width` (a longer word stands alone);
// every line feed ends a line, and an empty piece gives an empty line.
std::vector<std::string> wrap_lines(std::string_view text, float size, float line, float max_width,
                                    ui_paint::FontSystem& fonts);

// The texture of a principal's photo at a side, if one was delivered; initials otherwise.
using PhotoLookup = std::function<std::optional<std::uint64_t>(const PrincipalId&, std::uint32_t side)>;

// Avatar badges and shaped labels shared by the access views; labels are shaped once per text.
class AccessBadges {
public:
    const ui_paint::TextBuffer& label(ui_paint::FontSystem& fonts, std::string_view text, float size, float line,
                                      std::uint16_t weight = 400);
    // A person: their photo when delivered, else initials on their own tint.
    void avatar(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                const PrincipalId& who, std::string_view display, ui_paint::Rect rect, const PhotoLookup& photos,
                float alpha);
    // A team: "users" on a soft accent square, "shield" for the administrators team.
    void team_badge(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, bool administrators, ui_paint::Rect rect);

private:
    std::map<std::tuple<std::string, float, std::uint16_t>, ui_paint::TextBuffer> labels_;
};

// Where the last paint put what the pointer can press.
struct TeamAdminHits {
    std::array<ui_paint::Rect, 2> segments{};
    ui_paint::Rect list_search{}, new_team{}, delete_team{}, admin{}, manager{}, add_field{};
    ui_paint::Rect list_area{}, detail_area{};  // where the two lists scroll
    std::vector<std::pair<ui_paint::Rect, std::size_t>> list_rows, detail_rows, removes;  // with their row index
    std::vector<std::pair<ui_paint::Rect, std::size_t>> candidates;  // the add-people list, when open
};

class TeamAdminPainter {
public:

    void paint(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
               const TeamAdminView& view, const TeamAdminLook& look, ui_paint::Rect bounds,
               const PhotoLookup& photos = {});

    // The "New team" or "Delete …?" prompt over the view, when one is open.
    void paint_prompt(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                      const TeamAdminView& view, const TeamAdminLook& look, ui_paint::Rect bounds);

    // The people the add-people field offers, in a list under it; drawn above the view (the host's
    // overlay layer), after paint().
    void paint_candidates(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts,
                          const TeamAdminView& view, const principals::Directory& directory, const TeamAdminLook& look,
                          ui_paint::Rect bounds, const PhotoLookup& photos = {});

    const TeamAdminHits& hits() const { return hits_; }

    // A wheel step over either list moves it by three rows a notch (delta positive away from the
    // user); true when it moved. The lists show whole rows and keep the selected one in view.
    bool scroll(ui_paint::Point at, float delta);
    std::size_t list_first() const { return list_.first; }
    std::size_t detail_first() const { return detail_.first; }

private:
    struct Window {
        std::size_t first = 0, capacity = 0, count = 0;
        std::optional<std::size_t> followed;  // the selected row the window last moved to
        // Clamps to the rows there are and brings a newly selected row into view.
        void fit(std::size_t rows, std::size_t fits, std::optional<std::size_t> selected);
    };

    AccessBadges badges_;
    TeamAdminHits hits_;
    Window list_, detail_;
    // The kit's prompt, opened again whenever the view's prompt shows something else.
    ui_frames::Prompt prompt_;
    std::optional<ui_frames::PromptTexts> prompt_texts_;
    std::string prompt_shown_;
};

// Routes presses and releases at points to the view, by where the painter put things. Buttons
// act on a release inside the button that was pressed.
class TeamAdminPointer {
public:
    // True when the press hit something of the view.
    bool press(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at);
    void release(TeamAdminView& view, const TeamAdminHits& hits, ui_paint::Point at);

private:
    enum class Armed : std::uint8_t {
        kNone, kTeamsSegment, kPeopleSegment, kNewTeam, kDeleteTeam, kAdmin, kManager, kRemove, kCandidate
    };
    Armed armed_ = Armed::kNone;
    std::size_t pressed_row_ = 0;
};

}  // namespace velmar::access_pane
