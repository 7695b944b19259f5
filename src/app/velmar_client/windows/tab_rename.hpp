#pragma once
// Renaming a dashboard's tab: a double click on a tab asks for it, the window's prompt asks for
// the new title ("Rename tab"), and "Rename" with a title renames the tab and marks its panel
// dirty (the title is part of the dashboard's definition). One rename is open at a time; another
// tab's ask waits until it is answered. Frame thread only.
//
//   renames.serve(window_id, viewer.stage(), input.prompt(), fonts);  // each window request pump
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "ui/ui_frames/prompt.hpp"

namespace velmar::dashboard_view {
class Stage;
}
namespace velmar::platform {
class FontSystem;
}

namespace velmar::velmar_client {

class RootPrompt;

// The prompt, its input holding the tab's title as it is now.
ui_frames::PromptSpec rename_prompt_spec(std::string_view title);

// The open rename: the window whose prompt asks, the panel and the tab's instance id.
struct TitleAsk {
    std::uint64_t window = 0, panel = 0;
    std::string tab;
    friend bool operator==(const TitleAsk&, const TitleAsk&) = default;
};

class TabRenames {
public:
    // Takes the prompt's answer when window `window` holds the open rename, then (no rename open,
    // the prompt free) the first tab of the stage's panels that asks for one, and opens the
    // prompt for it. True when the window shows something new.
    // Only a press asks, so a serve that follows no input (`after_input` false, a frame's tail)
    // looks through the panes only while an input since the last such look may have asked: a
    // ring of thousands of dashboards is not walked every frame for a double click.
    bool serve(std::uint64_t window, dashboard_view::Stage& stage, RootPrompt& prompt, platform::FontSystem& fonts,
               bool after_input = true);
    const std::optional<TitleAsk>& open() const { return ask_; }
    // A rename landed since the last call: the dashboard changed by a key alone, so the caller
    // wakes the pump, whose walk carries the change to the dashboard's record.
    bool take_renamed() { return std::exchange(renamed_, false); }

private:
    std::optional<TitleAsk> ask_;
    bool renamed_ = false;
    // An input came since the last look that found no ask at a frame's tail: the one after the
    // input's own frame, so that a press the frame handled is seen too.
    bool may_ask_ = true;
};

}  // namespace velmar::velmar_client
