// The agents pane's context menu, confirmation prompt and tooltip, what it forgets when the
// pointer leaves or the fonts change, and the cursor it asks for.
#include <algorithm>

#include "agents/agents_pane/pane.hpp"
#include "base/ease.hpp"
#include "paint/ui_paint/text.hpp"
#include "paint/ui_paint/widgets.hpp"
#include "ui/ui_frames/frame_paint.hpp"

namespace velmar::agents_pane {
namespace {

// Indexed by the hovered selector segment in update_tooltip, so the order here must match the
// order of the segments.
constexpr std::string_view kSectionNames[] = {"Events", "Memory", "Properties"};

}  // namespace

// Builds the agent menu from the rights in the record. With a null record the four built-in
// commands still appear, all disabled, while the host's entries stay enabled. The ids are the
// strings that run_menu_command compares, so the two must change together.
std::vector<ui_core::MenuItem> agent_menu_items(const AgentRecord* record, const std::vector<HostEntry>& host) {
    std::vector<ui_core::MenuItem> items;
    if (record == nullptr) {
        items.push_back({"pause", "Pause", "pause", false});
        items.push_back({"restart", "Restart", "arrow-clockwise", false});
        items.push_back({"review", "Review with AI", "magnifying-glass", false});
        items.push_back({"delete", "Delete", "trash", false});
    } else {
        std::string label = record->paused ? "Resume" : "Pause";
        // A paused agent that the user may not operate reads "Resume (Operators only)", and the
        // item is disabled as well.
        if (!record->may_operate) label += " (Operators only)";
        items.push_back({record->paused ? "resume" : "pause", std::move(label), record->paused ? "play" : "pause",
                         record->may_operate});
        // Restart needs both a source and the right to delete. run_menu_command and
        // take_prompt_outcome test the same pair again.
        items.push_back({"restart", "Restart", "arrow-clockwise", record->has_source && record->may_delete});
        items.push_back({"review", "Review with AI", "magnifying-glass", true});
        items.push_back({"delete", "Delete", "trash", record->may_delete});
    }
    // The prefix keeps host keys apart from the built-in ids: a host key "delete" becomes
    // "host:delete" and cannot start the pane's own delete.
    for (const HostEntry& entry : host) items.push_back({"host:" + entry.key, entry.label, {}, true});
    return items;
}

ui_core::MenuMetrics AgentsPane::menu_metrics() const noexcept {
    return {metrics_[34], 8.0f, 6.0f, 200.0f};
}

// The result points into records_, so it must not be kept across a change to that list. It is null
// when nothing is selected and also when the selected id has no record.
const AgentRecord* AgentsPane::selected_record() const noexcept {
    if (!selected_) return nullptr;
    const auto found = std::ranges::find(records_, *selected_, &AgentRecord::session_id);
    return found == records_.end() ? nullptr : &*found;
}

void AgentsPane::set_host_entries(std::vector<HostEntry> entries) {
    // Setting an equal list again must not raise input_seen_. A menu that is already open keeps
    // the items it was opened with.
    if (entries == host_entries_) return;
    host_entries_ = std::move(entries);
    input_seen_ = true;
}

// Opens the menu that belongs to the area under the pointer. A Select action is returned only when
// the press moved the selection; opening the memory menu, or no menu, returns nothing.
std::optional<AgentsPaneAction> AgentsPane::secondary_press(Point at, ui_paint::FontSystem&) {
    input_seen_ = true;
    // Closing comes before the prompt and area checks, so a press that opens no new menu still
    // dismisses the old one.
    if (menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_.scroll = 0.0f;
        dirty_ = true;
    }
    if (prompt_.is_open()) return std::nullopt;
    std::optional<AgentsPaneAction> selected;
    if (ui_paint::contains(list_rect_, at)) {
        // The menu is for the agent under the pointer: select it in the same gesture.
        if (std::optional<std::string> id = agent_at(at); id && selected_ != id) {
            // The table identifies rows by folder and session id together, so the folder has to be
            // looked up in entries_ first.
            for (const agent::AgentListEntry& entry : entries_)
                if (entry.session_id == *id) agent_table_.state().set_selection(join_row_key(entry.folder, *id));
            // Must run before the next line, which moves the string out of id.
            selected_ = *id;
            selected = AgentsPaneAction{AgentsPaneAction::Select{std::move(*id)}};
        }
        menu_context_ = MenuContext::kAgent;
        // view_overlays reshapes labels only when their number differs from the number of items.
        // Without this clear, a second menu with as many items would show the first one's words.
        menu_labels_.clear();
        // When no agent lies under the pointer the selection is unchanged, so the menu acts on the
        // agent selected earlier, or is disabled if there is none.
        menu_.open_at(agent_menu_items(selected_record(), host_entries_), at);
        dirty_ = true;
        return selected;
    }
    if (section_ == PaneSection::kMemory && ui_paint::contains(splits_[3].first_rect(), at)) {
        menu_context_ = MenuContext::kMemory;
        menu_labels_.clear();
        menu_.open_at({{"refresh-memory", "Refresh", "arrow-clockwise", selected_.has_value()}}, at);
        dirty_ = true;
    }
    return std::nullopt;
}

// Pause, resume, review and host commands are queued at once. Delete and restart only fill
// pending_ and open the prompt; take_prompt_outcome queues them after a confirming answer. An
// unknown id does nothing.
void AgentsPane::run_menu_command(std::string_view id, std::vector<AgentsPaneAction>& actions,
                                  ui_paint::FontSystem& fonts) {
    // Five is the length of "host:", so "host:open" is passed on as "open". This branch comes
    // first because host commands need no agent record.
    if (id.size() >= 5 && id.starts_with("host:")) {
        actions.push_back({AgentsPaneAction::HostCommand{std::string(id.substr(5))}});
        return;
    }
    if (id == "refresh-memory") {
        if (menu_context_ == MenuContext::kMemory) actions.push_back({AgentsPaneAction::RefreshMemory{}});
        return;
    }
    // From the memory menu the record stays null, so no agent command can run there.
    const AgentRecord* record = menu_context_ == MenuContext::kAgent ? selected_record() : nullptr;
    // Rights are read again here: the list may have changed since the menu opened.
    if (record == nullptr) return;
    if (id == "pause" && record->may_operate) {
        actions.push_back({AgentsPaneAction::Pause{record->session_id}});
    } else if (id == "resume" && record->may_operate) {
        actions.push_back({AgentsPaneAction::Resume{record->session_id}});
    } else if (id == "review") {
        actions.push_back({AgentsPaneAction::Review{record->session_id}});
    } else if (id == "delete" && record->may_delete) {
        pending_ = PendingConfirm{PendingConfirm::Kind::kDelete, record->session_id, record->display_name};
        open_prompt(delete_prompt(record->display_name), fonts);
    } else if (id == "restart" && record->has_source && record->may_delete) {
        pending_ = PendingConfirm{PendingConfirm::Kind::kRestart, record->session_id, record->display_name};
        open_prompt(restart_prompt(record->display_name, record->source_agent_name.value_or("")), fonts);
    }
}

// Turns the prompt's answer into an action. With a null actions pointer the answer is still
// consumed and the question ended, but nothing is queued.
void AgentsPane::take_prompt_outcome(std::vector<AgentsPaneAction>* actions) {
    const std::optional<ui_frames::PromptOutcome> outcome = prompt_.take_outcome();
    if (!outcome) return;
    // pending_ is emptied before the answer is examined, so a declined question leaves nothing
    // behind that a later outcome could trigger.
    const std::optional<PendingConfirm> pending = std::exchange(pending_, std::nullopt);
    if (!pending) return;
    dirty_ = true;
    // Index 1 is the confirming button; an outcome with another index ends the question without an
    // action.
    if (outcome->index != 1 || actions == nullptr) return;
    // The agent may have gone, or lost the right, while the question was open.
    const auto found = std::ranges::find(records_, pending->session_id, &AgentRecord::session_id);
    if (found == records_.end() || !found->may_delete) return;
    if (pending->kind == PendingConfirm::Kind::kDelete)
        actions->push_back({AgentsPaneAction::Delete{pending->session_id}});
    else if (found->has_source)
        actions->push_back({AgentsPaneAction::Restart{pending->session_id}});
}

void AgentsPane::open_prompt(ui_frames::PromptSpec spec, ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    // The window's width depends on the pane alone, so the old spec's layout gives it.
    const float width = std::max(prompt_.layout(rect_).window.width - 2.0f * prompt_.metrics.inset, 40.0f);
    // The message is measured with the body font size and line height and wrapped to the window
    // less its inset on both sides: a window 420 wide with an inset of 20 leaves 380. The width
    // never falls below 40.
    spec.message = wrap_prompt_message(spec.message, width, [&](std::string_view text) {
        return ui_paint::text_width(text, m[8], m[9], fonts);
    });
    // view_overlays shapes prompt texts only when there are none, so those of an earlier question
    // have to go before the new one opens.
    prompt_texts_.reset();
    prompt_.open(std::move(spec), fonts);
    dirty_ = true;
}

// Toggles are tried before the selector and the first hovered one wins. With nothing hovered the
// tooltip is cleared.
void AgentsPane::update_tooltip() {
    for (const ChartToggle& toggle : toggles_)
        if (toggle.hovered) {
            tooltip_.set(toggle.tooltip, toggle.rect);
            return;
        }
    // The bound protects the index into kSectionNames, which has three entries.
    if (selector_.hovered && *selector_.hovered < 3) {
        tooltip_.set(kSectionNames[*selector_.hovered], selector_.segment_rect(*selector_.hovered));
        return;
    }
    tooltip_.clear();
}

// Drops whatever was shaped or measured with the old fonts and sizes; the next view builds it
// again. A new cache of shaped text in the pane needs its reset here too.
void AgentsPane::restyle(ui_paint::FontSystem& fonts) {
    if (prep_) prep_->reset_fonts();
    if (chart_fonts_ != nullptr || template_) {
        treechart::TextMeasure text(fonts);
        chart_fonts_ = &fonts;
        chart_.relayout(text);
    }
    ++layout_generation_;
    dirty_ = relayout_ = true;
    // A negative width tells view_overview and view_memory_text to measure the text anew. A merely
    // different width would only re-wrap text measured with the old fonts.
    overview_width_ = -1.0f;
    memory_text_width_ = -1.0f;
    preparing_label_.reset();
    prep_failed_label_.reset();
    parameter_rows_.clear();
    event_rows_.clear();
    event_rows_valid_ = false;
    event_row_width_ = -1.0f;
    if (filter_field_) filter_field_->restyle(fonts);
    labels_ = {};
    agent_table_.clear_text_cache();
    memory_table_.clear_text_cache();
    tooltip_label_.reset();
    // If a menu is open, the count no longer matches its items, which makes view_overlays shape
    // the labels again.
    menu_labels_.clear();
    prompt_texts_.reset();
    input_seen_ = true;
}

// Returns whether something visible changed, such as a hover or a tooltip. Presses and drags are
// dropped too but do not count towards the result.
bool AgentsPane::clear_pointer_state() {
    menu_.hovered.reset();
    menu_.closed_by_press = false;
    selector_.pressed.reset();
    for (ChartToggle& toggle : toggles_) toggle.pressed = false;
    notice_pressed_ = system_pressed_ = filter_selecting_ = false;
    for (ui_splits::Split& split : splits_) split.drag.reset();
    scroll_drag_.reset();
    // The chart tracks its own press, which is ended by a release far outside the view. An idle
    // chart gets no release.
    if (!std::holds_alternative<treechart::Idle>(chart_.press())) chart_.pointer_up(-10000.0, -10000.0);

    bool showed = selector_.hovered.has_value() || system_hovered_ || notice_hovered_;
    // The |= operator evaluates its right side even when showed is already true. With || the
    // trees, and further down the tooltip, could be left uncleared.
    showed |= clear_tree_pointers();
    selector_.hovered.reset();
    system_hovered_ = notice_hovered_ = false;
    showed |= event_hover_.has_value();
    event_hover_.reset();
    for (std::size_t area = 0; area < area_hovered_.size(); ++area) {
        // A hovered area whose scrollbar has faded to 0 showed nothing, so losing that hover is no
        // visible change.
        showed |= area_hovered_[area] && fades_[area] != 0.0f;
        area_hovered_[area] = false;
    }
    for (ChartToggle& toggle : toggles_) {
        showed |= toggle.hovered;
        toggle.hovered = false;
    }
    showed |= tooltip_.clear();
    if (showed) input_seen_ = true;
    return showed;
}

// Clears both trees whatever section is shown, and reports only whether one of them held a
// pointer.
bool AgentsPane::clear_tree_pointers() {
    bool showed = false;
    for (table::Table* tree : {&agent_table_, &memory_table_}) {
        showed |= tree->pointer.has_value();
        tree->pointer.reset();
        // A press far away drops a waiting toggle; the release ends a scrollbar drag.
        (void)tree->press(-10000.0, -10000.0, 0, false);
        (void)tree->release();
    }
    list_pressed_ = memory_pressed_ = false;
    return showed;
}

std::uint8_t AgentsPane::cursor_kind_at(Point at) const {
    // An open prompt or menu takes precedence, so dividers beneath it do not change the cursor.
    if (prompt_.is_open() || menu_.open) return 2;
    // A split being dragged keeps its cursor even when the pointer has run off the divider.
    const auto on = [&](const ui_splits::Split& split) { return split.drag.has_value() || split.hit_divider(at); };
    if (on(splits_[0]) || on(splits_[1])) return 0;
    if (on(splits_[2])) return 1;
    // The fourth split belongs to the memory section; in the others its rectangle must not affect
    // the cursor.
    if (section_ == PaneSection::kMemory && on(splits_[3])) return 0;
    return 2;
}

// Shapes the texts that paint_overlays draws. It runs at the end of each view, and an overlay
// without shaped text is not painted.
void AgentsPane::view_overlays(ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    const float unlimited = std::numeric_limits<float>::infinity();
    if (menu_.open && menu_labels_.size() != menu_.items.size()) {
        menu_labels_.clear();
        for (const ui_core::MenuItem& item : menu_.items) menu_labels_.push_back(fitted_label(item.label, {m[8], m[9]}, unlimited, fonts));
    }
    // A closing prompt is no longer open but its progress is still above 0, so its texts are kept
    // until it has faded out.
    const bool prompt_shows = (prompt_.is_open() || prompt_.window.progress > 0.0f) && prompt_.spec();
    if (!prompt_shows) {
        prompt_texts_.reset();
    } else if (!prompt_texts_) {
        prompt_texts_ = ui_frames::PromptTexts::shape(*prompt_.spec(), fonts);
    }
    // The text the label was shaped from is remembered, so moving between two controls reshapes it
    // only when the words differ.
    if (tooltip_.shown() && (!tooltip_label_ || tooltip_label_text_ != tooltip_.text)) {
        tooltip_label_ = fitted_label(tooltip_.text, {m[10], m[11]}, unlimited, fonts);
        tooltip_label_text_ = tooltip_.text;
    }
}

// Paints the menu, then the prompt with its shade, then the tooltip, so a later one covers an
// earlier one.
void AgentsPane::paint_overlays(ui_paint::PaintSink& sink, const ui_paint::Theme& theme, ui_paint::FontSystem& fonts) {
    const DensityMetrics& m = metrics_;
    if (menu_.open && menu_labels_.size() == menu_.items.size()) {
        std::vector<const ui_paint::TextBuffer*> texts;
        // These pointers refer into menu_labels_, which must stay unchanged until the menu is
        // painted.
        for (const ui_paint::Label& label : menu_labels_) texts.push_back(&label.buffer());
        ui_paint::paint_menu_plain(sink, theme, menu_.view(menu_metrics(), rect_), texts, m[23], m[14], 1.0f);
    }
    if (prompt_texts_ && prompt_.spec() && (prompt_.is_open() || prompt_.window.progress > 0.0f)) {
        const float t = std::clamp(prompt_.window.progress, 0.0f, 1.0f);
        const float eased = smoothstep(t);
        // The shade follows the eased progress: halfway, 0.5 eases to 0.5 and gives an alpha of
        // 0.19; at the end it reaches 0.38.
        sink.fill_rect(rect_, ui_paint::Rgba{0, 0, 0, 0.38f * eased});
        const ui_frames::PromptLayout placed = prompt_.layout(rect_);
        ui_frames::paint_prompt(sink, prompt_, placed, *prompt_texts_, theme, fonts);
    }
    if (tooltip_.shown() && tooltip_label_) {
        // The padding counted twice here is applied once as the text's offset below: a label 80
        // wide with 8 of padding gives a box 96 wide and text starting 8 in.
        const Rect box = ui_core::tooltip_box(tooltip_.anchor, tooltip_label_->shown_width() + 2 * m[14], m[11] + 2 * m[13], rect_);
        const float radius = theme.corner_radius;
        sink.fill_framed_rect(box, 1.0f, {radius, radius, radius, radius}, ui_paint::from_linear(theme.border),
                              ui_paint::from_linear(theme.surface));
        sink.text(tooltip_label_->buffer(), box.x + m[14], box.y + m[13], box, ui_paint::from_word(theme.text_word));
    }
}

}  // namespace velmar::agents_pane
