#pragma once
// One hosting of the hub pane over the shared hub slot: the pane, this hosting's offline model
// (the seed corpus, changed only by the user's actions here) and what ties it to the shell. The
// host forwards input to the pane, then runs the pane's actions; once a frame it refreshes, which
// rebuilds the pane only when the shell, the directory or the look moved, and shows the shell's
// latest note once.
//
//   HubCore core(slot, {.chat_style = false});
//   pane_input(core.pane());
//   core.run_actions();
//   if (core.refresh()) redraw();
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "access/principals/directory.hpp"
#include "hub/hub/model.hpp"
#include "hub/hub/state.hpp"
#include "hub/hub/transcript.hpp"
#include "hub/hub_pane/pane.hpp"
#include "hub/hub_slot/shell.hpp"

namespace velmar::hub_slot {

// One user action the pane queued (a send, an inspection, a change of hub state, ...); the hosting
// carries it out against the slot's arm.
using HubAction = hub::HubPaneOutput;

struct CoreOptions {
    hub_pane::HubPaneConfig pane;
    bool chat_style = false;  // the Platform AI panel's message rows
    bool tab = false;         // hosted as a "hub.v1" tab: the pane's base colour stands out of the ground
};

// A key event as the hosts hand it to the core, by kind: text (a single tab accepts the
// highlighted mention), enter with its shift flag, escape, backspace, delete, a caret motion with
// its shift flag, select all, copy, cut, and a plain enter.
struct HubKey {
    enum class Kind : std::uint8_t {
        kText = 0, kEnter, kEscape, kBackspace, kDelete, kMotion, kSelectAll, kCopy, kCut, kEnterPlain
    };
    Kind kind = Kind::kText;
    std::string text;                                // kText
    ui_edit::Motion motion = ui_edit::Motion::Left;  // kMotion
    bool shift = false;                              // kEnter, kMotion
};

// The text size a hosting follows: the index (0 small, 1 medium, 2 large), the font family and a
// generation that moves with every change of either.
struct TextSizeIndex {
    std::uint8_t index = 1;
    std::uint32_t family = 0;
    std::uint64_t generation = 0;
};

// Dark when the Rec. 601 luma of the background's sRGB bytes is below half: (0.299 R + 0.587 G +
// 0.114 B) / 255 < 0.5.
bool look_is_dark(const ui_paint::Theme& theme);
// The pane's base colour: the background; for a tab the surface, unless its Rec. 709 luma is
// not above the background's, then the panel colour.
ui_paint::Linear pane_base_colour(const ui_paint::Theme& theme, bool tab);

class HubCore {
public:
    static constexpr std::uint64_t kFirstMessageId = 10000;
    static constexpr std::int64_t kMockClockStart = 1'700'000'000'000;
    static constexpr std::int64_t kMockClockStep = 60'000;

    HubCore(HubSlot slot, CoreOptions options = {});

    // The look of the pane and of its markdown at a text size (0 small, 1 medium, 2 large) in a
    // font choice (a row of the font choices, platform::FontChoice order); a new look rebuilds the pane.
    // The metric set is installed again only when the text size's generation moved.
    void apply_look(const ui_paint::Theme& theme, std::uint8_t text_size = 1, std::uint8_t font = 0);
    // After a change of fonts: the pane shapes and measures its texts again.
    void invalidate_layout(ui_paint::FontSystem& fonts);
    // The user directory decides whose avatar is ready; a new revision re-issues the headers
    // whose avatar state changed.
    // Replaces the hub's copy of the user directory that every hosting reads people from (authors,
    // members, whose photo is ready) and moves its generation; each takes it at its next refresh.
    static void publish_directory(HubShell& shell, const principals::Directory& directory);
    void set_directory(const principals::Directory* directory, std::uint64_t revision);
    // Takes the shell's directory when it moved; rebuilds when the shell or the directory moved; shows a new note once. True when the pane
    // changed.
    bool refresh();
    void rebuild();
    // Drains the pane's actions, after `queued` ones (the host's own), against the slot's arm: at
    // most six passes, since a rebuild can queue more.
    void run_actions(std::vector<HubAction> queued = {});
    // Hands a key to the pane (its composer, or the inline field that has the focus), runs the
    // actions and marks the view dirty. Consumed always, except an escape while the pane was not
    // busy. A non-empty copy or cut goes to `write_clipboard`.
    bool on_key(const HubKey& key, const std::function<void(const std::string&)>& write_clipboard);
    // The pane's tick; a draft it saved for the channel left is carried out at once. True while
    // the pane moves.
    bool tick(float dt);

    hub_pane::HubPane& pane() { return pane_; }
    const hub_pane::HubPane& pane() const { return pane_; }
    HubSlot& slot() { return slot_; }
    const HubSlot& slot() const { return slot_; }
    // The shell moved since the last rebuild.
    bool stale() const { return slot_.shell().revision != seen_revision_; }
    // The directory moved since the last sync.
    bool directory_moved() const {
        return directory_revision_ != seen_directory_revision_ || slot_.shell().directory_generation != shell_directory_seen_;
    }
    const hub::Transcript& transcript() const { return transcript_; }
    const std::vector<hub::HubChannelEntry>& channels() const { return channels_; }
    const hub::HubState& state() const { return state_; }
    std::uint64_t seen_revision() const { return seen_revision_; }
    bool dirty() const { return dirty_; }
    bool dark() const { return dark_; }
    bool tab() const { return tab_; }
    const TextSizeIndex& text_size() const { return text_size_; }
    std::uint64_t seen_text_size_generation() const { return seen_text_size_generation_; }
    void clear_dirty() { dirty_ = false; }
    void mark_dirty() { dirty_ = true; }

private:
    bool sync_directory(bool force);
    void rebuild_mock(std::optional<std::uint64_t> selection);
    void rebuild_live(std::optional<std::uint64_t> selection);
    // Executes what the shell's part of a pass left over; true when the offline model changed.
    bool run_offline(std::vector<HubAction> actions);

    HubSlot slot_;
    hub_pane::HubPane pane_;
    hub::Transcript transcript_;
    std::vector<hub::HubChannelEntry> channels_;
    std::vector<hub::HubMember> members_;
    hub::HubState state_;
    hub::HubMember local_user_;
    hub::KindTable kinds_;
    const principals::Directory* directory_ = nullptr;
    std::uint64_t directory_revision_ = 0, seen_directory_revision_ = 0;
    std::uint64_t shell_directory_seen_ = 0;  // the shell's directory revision last taken
    std::int64_t mock_clock_ = kMockClockStart;
    std::uint64_t seen_revision_ = 0;
    std::uint64_t seen_note_ = 0;
    TextSizeIndex text_size_;
    std::uint64_t seen_text_size_generation_ = 0;
    bool dark_ = false;
    bool tab_ = false;
    std::string shown_line_;  // the last "[hub] shown" debug line of this hosting
    std::string transcript_line_;  // the last "[hub] transcript" debug line of this hosting
    bool dirty_ = true;
    bool acting_ = false;  // run_actions is on the stack
};

// "None", or "Some(\"text\")" with the text's quotes, backslashes and control characters escaped.
std::string describe_optional(const std::optional<std::string>& text);

}  // namespace velmar::hub_slot
