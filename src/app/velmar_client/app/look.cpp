/*
 * Applies the user's look (theme, interface size, font and reduced motion) to the windows and
 * panes, and restores it from the saved workspace record. `restored_look` turns the record's words
 * into indexes, which `restore_workspace_look` passes to `App::set_theme` and `App::apply_look`.
 * Those two update the shared cells, push the change to viewers, decks and hosted content, queue
 * redraws and write the choice back to the record. Size and font indexes run from 0 to 2, and
 * `apply_look` clamps them before storing, which `tab_strip_style` relies on.
 */
#include "app/velmar_client/app/look.hpp"

#include <algorithm>

#include "app/velmar_client/app/app.hpp"
#include "base/panic.hpp"
#include "dashboard/dashboard_view/chrome/palettes.hpp"
#include "platform/fonts.hpp"

namespace velmar::velmar_client {

platform::FontPair font_pair(std::uint64_t font) {
    // Clamped before the cast, so 7 gives choice 2.
    return platform::FontPair::for_choice(static_cast<platform::FontChoice>(std::min<std::uint64_t>(font, 2)));
}

void install_font_choice(platform::FontSystem& fonts, std::uint64_t font) { font_pair(font).install(fonts); }

std::array<float, 24> text_scale(std::uint64_t ui_size) {
    static constexpr std::array<std::array<float, 24>, 3> kScales = {{
        {20.5f, 26, 18.5f, 24, 16.5f, 21, 14.5f, 19, 13.5f, 19, 12.5f, 17, 12.5f, 18, 11.5f, 16, 11, 15, 2, 3, 5, 7, 11, 14},
        {22, 28, 20, 26, 18, 24, 16, 21, 15, 21, 14, 19, 14, 20, 13, 18, 12, 17, 2, 4, 6, 8, 12, 16},
        {24, 30, 22, 28, 20, 26, 18, 23, 17, 23, 16, 21, 16, 23, 15, 21, 13.5f, 19, 2, 5, 7, 9, 14, 18},
    }};
    return kScales[std::min<std::uint64_t>(ui_size, 2)];
}

tabpane::TabStyle tab_strip_style(const LookCell& look) {
    // Asserts where `text_scale` clamps, because the value comes from the look cell, into which
    // `apply_look` only writes clamped sizes.
    VELMAR_ASSERT(look.ui_size <= 2, "the look's UI size is 0, 1 or 2");
    static constexpr std::array<std::array<float, 18>, 3> kMeasures = {{
        {26, 24, 12, 10, 12, 6, 16, 5, 42, 20, 4, 5, 6, 14, 14, 12, 12.5f, 16},
        {30, 24, 12, 10, 14, 6, 18, 5, 48, 22, 4, 5, 6, 16, 16, 14, 14, 18},
        {36, 24, 12, 10, 16, 6, 20, 5, 56, 26, 4, 5, 6, 19, 18, 16, 16, 22},
    }};
    const auto& m = kMeasures[look.ui_size];
    tabpane::TabStyle style;
    style.surface = {1, 1, 1, 1};
    style.track = {0.7893f, 0.7742f, 0.8122f, 1};
    style.selected_tab = {1, 1, 1, 1};
    style.content = {1, 1, 1, 1};
    // Paired with the columns of `kMeasures` by position alone: for size 1 the first column makes
    // the header 30 high and the last two give a title of 14 on a line of 18. Moving an entry here
    // without its column would swap measures unnoticed.
    float* const measures[] = {&style.header_height,        &style.plus_to_actions_gap, &style.flare_radius,
                               &style.corner_radius,        &style.tab_padding_left,    &style.tab_padding_right,
                               &style.close_size,           &style.title_close_gap,     &style.min_tab_width,
                               &style.button_size,          &style.small_gap,           &style.action_row_padding,
                               &style.button_corner_radius, &style.action_icon_size,    &style.plus_icon_size,
                               &style.close_icon_size,      &style.title_font_size,     &style.title_line_height};
    // Runs over the table's width, so a new column needs its pointer in `measures` too, or the
    // loop reads past the end of that array.
    for (std::size_t at = 0; at < m.size(); ++at) *measures[at] = m[at];
    style.content_inset = 0.0f;
    style.switch_duration = look.reduced_motion ? 0.0f : 0.25f;
    style.title_colour = {0x1c, 0x20, 0x24};
    style.muted_text_colour = {0x9a, 0x9f, 0xa6};
    return style;
}

RestoredLook restored_look(const WorkspaceLook& record) {
    RestoredLook look;
    // A name that matches no theme sets nothing, so the restore then leaves the current theme
    // alone.
    if (record.theme) {
        for (std::uint64_t index = 0; index < kThemeNames.size(); ++index)
            if (*record.theme == kThemeNames[index]) look.theme = index;
    }
    // Any word but "S" or "L", and a missing one, gives the middle size 1.
    look.ui_size = record.size == "S" ? 0 : record.size == "L" ? 2 : 1;
    if (record.font)
        if (const std::optional<platform::FontChoice> choice = platform::font_choice_from_name(*record.font))
            look.font = static_cast<std::uint64_t>(*choice);
    look.reduced_motion = record.motion == "Reduced";
    return look;
}

void restore_workspace_look(App& app, std::string_view reason) {
    // Without a saved record the look becomes size 1, font 0 and full motion. The theme is not
    // touched.
    if (!app.persist_host) {
        app.apply_look(1, 0, false, reason);
        return;
    }
    const WorkspaceLook record = app.persist_host->workspace_look();
    const RestoredLook restored = restored_look(record);
    ViewerPort* viewer = app.windows.empty() ? nullptr : app.windows.front().viewer.get();
    // Only ever switches the grid on: a record without it leaves the viewer's layout as it is.
    if (viewer && record.grid && !viewer->grid()) viewer->set_grid_layout();
    if (restored.theme) app.set_theme(*restored.theme, reason);
    app.apply_look(restored.ui_size, restored.font, restored.reduced_motion, reason);
    // Comes last, once the theme and the look have both been applied.
    if (viewer) viewer->refresh_view_menu();
}

void App::apply_look(std::uint64_t ui_size, std::uint64_t font, bool reduced_motion, std::string_view reason) {
    ui_size = std::min<std::uint64_t>(ui_size, 2);
    font = std::min<std::uint64_t>(font, 2);
    LookCell& cell = *look;
    const bool size_changed = cell.ui_size != ui_size;
    const bool font_changed = cell.font != font;
    const bool motion_changed = cell.reduced_motion != reduced_motion;
    // An unchanged look ends here, with no redraw queued and nothing written to the record.
    if (!size_changed && !font_changed && !motion_changed) return;
    if (size_changed || font_changed) {
        cell.ui_size = ui_size;
        cell.font = font;
        // Size and font together count as one change and motion as another, so altering all three
        // raises the counter by 2.
        ++cell.changes;
    }
    if (motion_changed) {
        cell.reduced_motion = reduced_motion;
        ++cell.changes;
    }
    RootDriver& driver = root_driver_for("apply_look");
    // Must come before the loop, where decks, viewers and hosted content lay out their text again
    // with these fonts.
    if (font_changed && driver.fonts) install_font_choice(*driver.fonts, font);

    for (std::size_t index = 0; index < windows.size(); ++index) {
        DashboardWindow& window = windows[index];
        if (window.deck) {
            if (font_changed) window.deck->relayout_fonts(driver.fonts);
            // The deck is handed the cell on every change, so the cell has to hold the new values
            // by now.
            window.deck->apply_look(cell);
        }
        if (window.viewer) {
            if (size_changed) {
                ViewerMetrics metrics = viewer_metrics(ui_size);
                if (index > 0) metrics[20] = 0;  // a window of its own shows no section rail
                window.viewer->set_metrics(metrics, driver.fonts);
                window.viewer->set_text_scale(text_scale(ui_size));
            }
            if (font_changed) window.viewer->relayout_text(driver.fonts);
            window.viewer->mirror_look(ui_size, font, reduced_motion, font_changed);
        }
        if (window.hosted) {
            window.hosted->select_look(ui_size, font, reduced_motion);
            if (font_changed) window.hosted->relayout_fonts(driver.fonts);
        }
        window.redraw.emplace_back(reason);
    }
    if (font_changed && driver.apply_renderer_fonts) driver.apply_renderer_fonts();
    for (auto& pane : tool_panes)
        if (font_changed && pane) pane->relayout_fonts(driver.fonts);
    // Only satellites that are shown get a redraw queued.
    for (auto& satellite : satellites)
        if (satellite && satellite->shown) satellite->redraw.emplace_back(reason);
    // These lookups rely on the clamps at the top of the method.
    if (persist_host)
        persist_host->record_look(kSizeWords[ui_size], kFontNames[font], reduced_motion ? "Reduced" : "Full");
}

void App::set_theme(std::uint64_t index, std::string_view reason) {
    VELMAR_ASSERT(!windows.empty(), "set_theme needs the root window");
    DashboardWindow& root = windows.front();
    // The root viewer has the last word on the index, and the theme it returns goes to everything
    // else. Without a viewer the index wraps: 4 becomes 1.
    const std::uint64_t theme = root.viewer ? root.viewer->set_theme(index) : index % 3;
    if (theme_cell) *theme_cell = theme;  // the panes read it, with or without a root viewer
    for (DashboardWindow& window : windows) {
        // The root's viewer is left out because it already took the theme above.
        if (&window != &root && window.viewer) window.viewer->set_theme(theme);
        if (window.hosted) window.hosted->select_theme(theme);
        window.redraw.emplace_back(reason);
    }
    if (persist_host) persist_host->record_theme(kThemeNames[theme]);
    for (auto& satellite : satellites)
        if (satellite && satellite->shown) satellite->redraw.emplace_back(reason);
}

std::function<ui_paint::Theme()> palette_source(const App& app) {
    // Captures the cell's pointer, not the app, and reads it on each call, so a later theme change
    // shows without a new source. If the cell does not exist yet when the source is made, it stays
    // on palette 0.
    return [cell = app.theme_cell] { return dashboard_view::theme_palette(cell ? *cell : 0); };
}

// The app keeps ownership, so the pointer must not outlive it.
const LookCell* app_look(const App& app) { return app.look.get(); }

void set_app_theme(App& app, std::uint64_t index, std::string_view reason) { app.set_theme(index, reason); }

void apply_app_look(App& app, std::uint64_t ui_size, std::uint64_t font, bool reduced_motion, std::string_view reason) {
    app.apply_look(ui_size, font, reduced_motion, reason);
}

}  // namespace velmar::velmar_client
