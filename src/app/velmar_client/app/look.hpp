#pragma once
// The look: text size, font family and motion, held once in the App's shared cell and changed
// only by App::apply_look; the theme lives in each viewer and follows the root viewer's.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "paint/ui_paint/theme.hpp"
#include "platform/fonts.hpp"
#include "ui/tabpane/tab_style.hpp"

namespace velmar::velmar_client {

struct LookCell {
    std::uint64_t ui_size = 1;  // 0 small, 1 medium, 2 large
    std::uint64_t font = 0;     // a row of kFontNames (platform::FontChoice order)
    std::uint64_t changes = 0;  // +1 for size or font, +1 more for motion; panes compare it
    bool reduced_motion = false;
};

// The font choices' names as the workspace records them, in choice order (platform::FontChoice).
inline constexpr std::array<std::string_view, 3> kFontNames = {"IBM Plex Sans", "Geist", "System default"};
// The pair of families of a choice row (0..2; a larger row is the last).
platform::FontPair font_pair(std::uint64_t font);
inline constexpr std::array<std::string_view, 3> kThemeNames = {"Light", "Dark", "Terminal"};
inline constexpr std::array<std::string_view, 3> kSizeWords = {"S", "M", "L"};

void install_font_choice(platform::FontSystem& fonts, std::uint64_t font);

class App;
// The colours of the App's current theme (the root viewer's; the first before there is one), read
// at every call: what the data-view tabs paint with. The App must outlive the source.
std::function<ui_paint::Theme()> palette_source(const App& app);

// The App's look cell (none before the App has one), and its two changes (App::set_theme and
// App::apply_look), for the settings layers that change the look without the rest of the record.
const LookCell* app_look(const App& app);
void set_app_theme(App& app, std::uint64_t index, std::string_view reason);
void apply_app_look(App& app, std::uint64_t ui_size, std::uint64_t font, bool reduced_motion, std::string_view reason);

// The viewer's 24 text-scale values for a UI size (held to 2).
std::array<float, 24> text_scale(std::uint64_t ui_size);

// The tab panes' header style for the look's current size and motion.
tabpane::TabStyle tab_strip_style(const LookCell& look);

// The workspace record's words read back: (size, font, reduced motion, theme or none).
struct RestoredLook {
    std::uint64_t ui_size = 1;
    std::uint64_t font = 0;
    bool reduced_motion = false;
    std::optional<std::uint64_t> theme;
};
struct WorkspaceLook;
RestoredLook restored_look(const WorkspaceLook& record);

// The look of the persistence host's workspace record on the App at start-up: the grid layout
// when the record asks for it, the theme it names, then size, font and motion, with `reason` as
// every window's redraw; the view menu's toggles follow the grid flag. Without a host, medium
// size, the first font and full motion. Needs the root driver, as App::apply_look does.
void restore_workspace_look(App& app, std::string_view reason);

}  // namespace velmar::velmar_client
