/*
 * Runs the rename of a dashboard tab as a small state machine driven by repeated calls to serve.
 * One call finds a double-clicked tab, opens the prompt and remembers the tab in ask_; a later
 * call for the same window takes the answer and applies it through rename_tab. Panel and tab are
 * kept by id and looked up again, so either may vanish while the prompt is open.
 */
#include "app/velmar_client/windows/tab_rename.hpp"

#include "app/velmar_client/viewer/root_stage.hpp"
#include "dashboard/dashboard_view/viewer/stage.hpp"

namespace velmar::velmar_client {

namespace {

// Tries each pane of the panel until one accepts the title for this tab. False when the panel is
// gone or no pane accepts it, and then nothing is marked dirty.
bool rename_tab(dashboard_view::Stage& stage, const TitleAsk& ask, std::string_view title, platform::FontSystem& fonts) {
    for (dashboard_view::Panel& panel : stage.panels()) {
        if (panel.id != ask.panel) continue;
        for (const docking::PanelId pane : panel.surface->pane_ids()) {
            docking::DockPanel* content = panel.surface->content_of(pane);
            if (!content || !content->set_title(ask.tab, title, fonts)) continue;
            panel.dirty = true;
            return true;
        }
        return false;
    }
    return false;
}

std::string current_title(const docking::DockPanel& pane, std::string_view tab) {
    for (const docking::TabRecord& record : pane.tabs_info().tabs)
        if (record.instance_id == tab) return record.title;
    return {};
}

}  // namespace

ui_frames::PromptSpec rename_prompt_spec(std::string_view title) {
    ui_frames::PromptSpec spec;
    spec.title = "Rename tab";
    spec.message = "The tab title is part of the dashboard's definition:\nrenaming dirties it (save to publish).";
    spec.buttons = {ui_frames::DialogButton::primary("Rename"), ui_frames::DialogButton::plain("Cancel")};
    spec.input = std::string(title);
    // Indexes into the buttons above; serve also relies on 0 being Rename.
    spec.default_index = 0;
    spec.cancel_index = 1;
    return spec;
}

bool TabRenames::serve(std::uint64_t window, dashboard_view::Stage& stage, RootPrompt& prompt,
                       platform::FontSystem& fonts, bool after_input) {
    bool changed = false;
    if (after_input) may_ask_ = true;
    if (ask_ && ask_->window == window) {
        const std::optional<ui_frames::PromptOutcome> outcome = prompt.take_outcome();
        if (!outcome) return false;  // still asking
        // Clears ask_ whatever the answer, so a cancel or an empty title ends the rename too.
        const TitleAsk ask = *std::exchange(ask_, std::nullopt);
        if (outcome->index == 0 && outcome->text && !outcome->text->empty() && rename_tab(stage, ask, *outcome->text, fonts))
            renamed_ = true;
        changed = true;
    }
    // Another window's open rename stops here as well, leaving its double click untaken for a
    // later call.
    if (ask_ || prompt.open() || !may_ask_) return changed;
    for (dashboard_view::Panel& panel : stage.panels())
        for (const docking::PanelId pane : panel.surface->pane_ids()) {
            docking::DockPanel* content = panel.surface->content_of(pane);
            if (!content) continue;
            std::optional<std::string> tab = content->take_double_click();
            if (!tab) continue;
            // The prompt takes the input from here on, the second press's release included: the
            // press the tab captured ends now, or the dashboard would stay in a gesture that
            // never finishes (and the persistence walk would pass over it).
            panel.surface->cancel_gesture(fonts);
            prompt.open_dialog(rename_prompt_spec(current_title(*content, *tab)));
            ask_ = TitleAsk{window, panel.id, std::move(*tab)};
            return true;
        }
    // Cleared only by a look that follows no input and found nothing; a look made for an input
    // leaves it set, so the next frame's tail looks once more.
    if (!after_input) may_ask_ = false;
    return changed;
}

}  // namespace velmar::velmar_client
