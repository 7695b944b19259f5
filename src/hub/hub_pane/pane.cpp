// The pane's state: folding the model in, the outputs, and the composer's keys.
#include "hub/hub_pane/pane.hpp"

#include <algorithm>

#include "base/unicode.hpp"

namespace velmar::hub_pane {
namespace {

Rgba from_word(std::uint32_t word) { return ui_paint::from_word(word); }
Rgba solid(const ui_paint::Linear& colour) { return ui_paint::from_linear(colour); }

// The last case is taken with std::get, which throws for any alternative not tested above it, so a
// new kind of rail action needs its own branch before that line.
hub::HubPaneOutput as_output(RailAction action) {
    using hub::HubPaneOutput;
    if (auto* select = std::get_if<rail_action::SelectChannel>(&action)) return {HubPaneOutput::Selected{select->channel}};
    if (auto* move = std::get_if<rail_action::MoveChannel>(&action)) {
        return {HubPaneOutput::Change{hub::change::SetChannelSection{std::move(move->path), move->channel}}};
    }
    if (auto* collapse = std::get_if<rail_action::SetCollapsed>(&action)) {
        return {HubPaneOutput::Change{hub::change::SetSectionCollapsed{std::move(collapse->path), collapse->collapsed}}};
    }
    auto& order = std::get<rail_action::SetOrder>(action);
    return {HubPaneOutput::Change{hub::change::SetSectionOrder{std::move(order.path), std::move(order.order)}}};
}

}  // namespace

// The values are matched by position alone: the flags, then entries 0 to 26 in the order of
// RailMetrics' fields. Reordering either side still compiles but gives the rail wrong sizes.
RailMetrics rail_metrics(const hub::HubTableSizes& sizes) {
    const auto& v = sizes.values;
    return RailMetrics{sizes.flags, v[0],  v[1],  v[2],  v[3],  v[4],  v[5],  v[6],  v[7],  v[8],
                       v[9],        v[10], v[11], v[12], v[13], v[14], v[15], v[16], v[17], v[18],
                       v[19],       v[20], v[21], v[22], v[23], v[24], v[25], v[26]};
}

HubPaneLook HubPaneLook::from_theme(const ui_paint::Theme& theme) {
    HubPaneLook look;
    look.canvas = solid(theme.background);
    look.rail_colour = solid(theme.panel);
    look.side = solid(theme.panel);
    look.text_colour = from_word(theme.text_word);
    look.label_colour = from_word(theme.muted_text_word);
    look.accent_colour = solid(theme.accent);
    look.divider_colour = solid(theme.divider);
    look.send_off_colour = solid(theme.divider);
    look.hover = solid(theme.hover);
    look.fill_colour = solid(theme.surface);
    look.border_colour = solid(theme.border);
    // This colour and the next are fixed and stay the same under every theme; the other colours of
    // the look are taken from the theme.
    look.on_accent_colour = Rgba{255, 255, 255, 1.0f};
    look.needs_you = Rgba{214, 92, 40, 1.0f};
    look.notice_text_colour = from_word(theme.text_word);
    look.notice_fill_colour = solid(theme.accent_soft);
    look.notice_border_colour = solid(theme.accent);
    return look;
}

// A config without item kinds gets an empty registry, so item_kinds_ can be dereferenced in update
// without a test. The constructor sets only view_.selected, the channel asked for; selected_, the
// channel actually shown, follows when update brings a model.
HubPane::HubPane(HubPaneConfig config, hub::HubMetrics metrics)
    : view_(config.view),
      pin_(config.pin),
      pin_channel_(config.pin_channel),
      has_rail_(config.has_rail),
      has_composer_(config.has_composer),
      has_side_panel_(config.has_side_panel),
      compact_(config.compact),
      metrics_(metrics),
      item_kinds_(config.item_kinds ? std::move(config.item_kinds) : std::make_shared<ItemRenderers>()),
      composer_(metrics.composer_font, metrics.composer_line, metrics.composer_pad) {
    for (ui_splits::Split* split : {&rail_split_, &side_split_}) {
        split->divider = 1.0f;
        split->grab_thickness = 9.0f;
        split->collapse_duration = kSplitSeconds;
        split->progress_duration = kSplitSeconds;
    }
    rail_split_.fraction = view_.rail_fraction;
    rail_split_.min_first = 170.0f;
    rail_split_.min_second = 280.0f;
    // The rail starts open only if the pane has one and the saved view had it open; the side panel
    // below follows the same rule.
    rail_split_.set_collapsed_now(!(has_rail_ && view_.rail_open));
    // The split measures its first part, the transcript column, while the view stores the side
    // panel's share. A side fraction of 0.25 therefore becomes 0.75 here.
    side_split_.fraction = 1.0f - view_.side_fraction;
    side_split_.min_first = 280.0f;
    side_split_.min_second = 140.0f;
    // Collapsed, the transcript column takes the whole width but the divider.
    side_split_.collapse_size_fn = [](float extent, float divider) { return std::max(extent - divider, 0.0f); };
    side_split_.set_collapsed_now(!(has_side_panel_ && view_.side_open));
    rail_.set_metrics(rail_metrics(metrics_.table_style), metrics_.small_font, metrics_.small_line);
    member_list_.set_metrics(metrics_.table_style, metrics_.small_font, metrics_.small_line);
    dialogs_.set_metrics(metrics_);
    if (pin_ == PinKind::kChannel) view_.selected = pin_channel_;
}

void HubPane::set_theme(const ui_paint::Theme& theme, markdown::StyleHandle style, std::optional<bool> dark,
                        std::optional<ui_paint::Linear> base) {
    look_ = HubPaneLook::from_theme(theme);
    theme_ = theme;
    glyphs_ = TranscriptTheme::from_palette(theme);
    // Callers may leave out the darkness and the base colour; the theme's own lightness and its
    // background then stand in for them.
    hub_theme_ = HubTheme::from_palette(theme, dark.value_or(!theme.is_light()), base.value_or(theme.background));
    // The colour is written through the shared cell, so message bodies that hold the cell can pick
    // it up without being rebuilt.
    inks_->on_accent = ui_paint::from_word(HubColours::of(theme).on_accent);
    // The style has to be stored before the loop below hands it to the views. Until a style is
    // set, update creates no transcript view at all.
    style_ = std::move(style);
    card_.drop_prepared();
    // Every transcript keeps its items, states and scroll; only the look of its bodies changes.
    for (auto& [channel, view] : views_) view.set_theme(style_);
}

void HubPane::set_metrics(const hub::HubMetrics& metrics) {
    if (metrics == metrics_) return;
    metrics_ = metrics;
    composer_.set_metrics(metrics.composer_font, metrics.composer_line, metrics.composer_pad);
    rail_.set_metrics(rail_metrics(metrics_.table_style), metrics_.small_font, metrics_.small_line);
    member_list_.set_metrics(metrics_.table_style, metrics_.small_font, metrics_.small_line);
    dialogs_.set_metrics(metrics_);
    drop_labels();
    card_.drop_prepared();
    // Without fonts there is nothing to lay out with yet, so the new sizes only wait in the parts
    // above. Otherwise the last rectangle and scale are used again.
    if (fonts_ != nullptr) layout(rect_, *fonts_, rail_split_.scale);
}

void HubPane::invalidate_layout(ui_paint::FontSystem& fonts) {
    composer_.reshape(fonts);
    drop_labels();
    card_.drop_prepared();
    header_.drop_labels();
    rail_.drop_labels();
    member_list_.drop_labels();
    dialogs_.reset();
    // Hidden channels are reset too, as their views are kept and would otherwise come back with
    // heights measured in the old fonts.
    for (auto& [channel, view] : views_) view.reset_measurements();
    if (fonts_ != nullptr) layout(rect_, *fonts_, rail_split_.scale);
}

// Null when no channel is selected, and also when the selected one has no view yet. Do not keep
// the pointer across select, which can erase the view it points to.
TranscriptView* HubPane::transcript_mut() {
    if (!selected_) return nullptr;
    const auto it = views_.find(*selected_);
    return it != views_.end() ? &it->second : nullptr;
}

// Finds the items whose open state in the transcript differs from expanded_ and reports each
// difference once. If item 7 was opened and is not in the set, it is inserted and
// SetItemExpanded{7, true} goes out; the next call finds both sides equal and stays silent. Each
// item must have an id, since it is read without a test.
void HubPane::emit_item_states() {
    const TranscriptView* view = transcript();
    if (view == nullptr) return;
    std::vector<std::pair<std::uint64_t, bool>> toggled;
    for (const markdown::MarkdownItem& item : view->items()) {
        const bool open = TranscriptView::expanded(item);
        if (open != expanded_.contains(*item.id)) toggled.emplace_back(*item.id, open);
    }
    for (const auto& [id, open] : toggled) {
        if (open) expanded_.insert(id);
        else expanded_.erase(id);
        push_change(hub::change::SetItemExpanded{id, open});
    }
}

const TranscriptView* HubPane::transcript() const {
    if (!selected_) return nullptr;
    const auto it = views_.find(*selected_);
    return it != views_.end() ? &it->second : nullptr;
}

void HubPane::push_change(hub::HubChange change) { push(hub::HubPaneOutput::Change{std::move(change)}); }

// Folds the host's model into the parts of the pane. The order counts: members_ is set before the
// mention list filters it, selected_ before the title search and the view lookup, and expanded_
// before the transcript is synced with it.
void HubPane::update(const hub::HubModel& model) {
    members_ = model.members;
    RailContent content;
    content.channels = model.rows;
    content.needs = model.attention;
    content.hide_muted = model.hide_muted;
    content.section_order = model.sections;
    if (model.explicit_sections != nullptr) content.declared = *model.explicit_sections;
    if (model.collapsed_sections != nullptr) content.collapsed = *model.collapsed_sections;
    rail_.set_content(std::move(content));

    const std::optional<std::uint64_t> selection =
        model.has_selection ? std::optional<std::uint64_t>(model.selected) : std::nullopt;
    // The composer follows the selection at the next tick, which saves the text left behind.
    draft_in_ = model.draft;
    selected_ = selection;
    rail_.select_channel(selected_);
    // Questions are answered and activity shown only where there is a composer.
    card_.set_request(model.has_selection && has_composer_ ? model.question : std::nullopt);
    agent_status_ = model.has_selection ? model.activity : 0;
    // Only an activity value of 1 shows the dots. The clock goes back to 0 while they are hidden,
    // so the next run starts from the beginning.
    dots_shown_ = agent_status_ == 1 && has_composer_;
    if (!dots_shown_) dots_clock_ = 0.0f;
    // New candidates for the same text: the caret has not moved, so the edit revision stays.
    mentions_.update(composer_.has_selection() ? std::string() : composer_.text_before_cursor(), members_);
    std::optional<std::pair<hub::ChannelKind, std::string>> title;
    // Cleared on every update, so that a channel in its kind's default section, or no channel at
    // all, leaves no path from the one shown before.
    section_path_.reset();
    for (const hub::HubChannel& row : model.rows) {
        // An empty selection matches no row, and neither does a channel missing from the model's
        // rows; in both cases the header gets no title.
        if (row.id != selected_) continue;
        title.emplace(row.kind, row.name);
        // A channel created while this one shows lands in the same custom section.
        if (row.section != hub::default_section(row.kind)) section_path_ = row.section;
    }
    header_.set_title(std::move(title));
    header_.set_members(members_);
    member_list_.set_rows(members_);
    header_.title_shown = has_rail_;
    header_.people_shown = has_side_panel_;
    if (!selected_ || !style_) return;
    static const std::unordered_set<std::uint64_t> kNoneExpanded;
    // try_emplace leaves an existing view as it is, so going back to a channel finds its
    // transcript again; a new view is made only on the first visit.
    TranscriptView& view = views_.try_emplace(*selected_, style_).first->second;
    // The model's set replaces the local one, including what emit_item_states put there. The host
    // therefore has to store those changes for an item to remain expanded.
    expanded_ = model.expanded_items ? *model.expanded_items : kNoneExpanded;
    view.sync(model.entries, *item_kinds_, style_, expanded_);
    if (!model.entries.empty()) {
        const hub::TranscriptEntry& last = *model.entries.back();
        // Sent on every update with entries, even when the last entry is the same as before.
        // take_read_marks lets the host collect these marks apart from the other outputs.
        push_change(hub::change::MarkRead{*selected_, last.time, last.id});
    }
}

// Pins the pane to another target. A change to kRail is ignored, as is a repeat of the present
// pin; for channel pins the channel must differ as well, so going from channel 3 to channel 5 goes
// through.
void HubPane::select(PinKind kind, std::uint64_t channel) {
    if (kind == PinKind::kRail || (kind == pin_ && (kind != PinKind::kChannel || channel == pin_channel_))) return;
    // The pinned channel's view goes with the pin.
    if (pin_ == PinKind::kChannel) views_.erase(pin_channel_);
    pin_ = kind;
    pin_channel_ = channel;
    view_.selected = kind == PinKind::kChannel ? std::optional<std::uint64_t>(channel) : std::nullopt;
    // A pin does not save the text of the channel it leaves.
    draft_owner_ = selected_ = view_.selected;
    draft_in_.reset();
    // With draft_owner_ already equal to selected_, follow_drafts would see no change and leave
    // the old text in the composer. This flag makes it reload. The incoming draft is cleared above
    // so that the former channel's draft is not loaded, unless update supplies a new one first.
    selection_changed_ = true;
    agent_status_ = 0;
    dots_clock_ = 0.0f;
    dots_shown_ = false;
    card_.set_request(std::nullopt);
    view_changed();
}

// Only an unpinned pane can change its channel this way. The choice is recorded in view_ and
// reported to the host, while selected_ waits for the next update. Clearing the selection sends no
// Selected output.
void HubPane::set_selected(std::optional<std::uint64_t> channel) {
    if (pin_ != PinKind::kRail || channel == view_.selected) return;
    view_.selected = channel;
    if (channel) outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Selected{*channel}});
    view_changed();
}

void HubPane::set_notice(std::optional<std::string> text) {
    if (text) {
        notice_text_ = std::move(*text);
        notice_target_ = 1.0f;
        if (fonts_ != nullptr) prepare_notice(*fonts_);
    } else {
        // The text is left in place when the notice is cleared; only its target value drops to 0.
        notice_target_ = 0.0f;
        notice_close_hover_ = false;
    }
}

// Moves the read marks out and keeps the remaining outputs in order: from SetDraft, MarkRead, Send
// it returns MarkRead and leaves SetDraft, Send. The predicate may empty an output because
// returning true removes that same element.
std::vector<hub::HubPaneOutput> HubPane::take_read_marks() {
    std::vector<hub::HubPaneOutput> marks;
    std::erase_if(outputs_, [&](hub::HubPaneOutput& output) {
        const auto* change = std::get_if<hub::HubPaneOutput::Change>(&output.value);
        if (!change || !std::holds_alternative<hub::change::MarkRead>(change->change)) return false;
        marks.push_back(std::move(output));
        return true;
    });
    return marks;
}

std::vector<hub::HubPaneOutput> HubPane::take_outputs() {
    // Rail actions are turned into outputs first, so that a click is part of the batch returned
    // now and not of the next one.
    take_rail_actions();
    return std::exchange(outputs_, {});
}

void HubPane::take_rail_actions() {
    for (RailAction& action : rail_.take_actions()) {
        if (const auto* select = std::get_if<rail_action::SelectChannel>(&action)) {
            // A channel choice goes through set_selected, which drops it when the pane is pinned
            // or the channel is already chosen. The other actions are passed on as they are.
            set_selected(select->channel);
            continue;
        }
        outputs_.push_back(as_output(std::move(action)));
    }
    rail_.retry_pending();
}

// --- Dialogs --------------------------------------------------------------------------------

void HubPane::set_menu_extras(std::uint64_t channel, std::vector<hub::MenuExtra> extras) {
    // An empty list removes the channel's entry, so the map holds no empty lists.
    if (extras.empty()) {
        menu_extras_.erase(channel);
    } else {
        menu_extras_[channel] = std::move(extras);
    }
}

std::vector<RemovableSection> HubPane::removable_sections() const {
    std::vector<RemovableSection> sections;
    for (const std::string& path : rail_.section_paths()) {
        // The built-in sections follow the channels' kinds; only the user's own can go.
        if (hub::section_rank(path) != hub::RailSection::kOther) continue;
        const std::size_t slash = path.rfind('/');
        // The label is the part after the last slash: "team/ops" is shown as "ops", and a path
        // without a slash is shown whole.
        sections.push_back({path, slash == std::string::npos ? path : path.substr(slash + 1)});
    }
    return sections;
}

// Turns a finished dialog action into an output for the host. Only hiding the rail is carried out
// here; sections and channels change when the host sends a new model.
void HubPane::apply(DialogAction action) {
    using hub::HubPaneOutput;
    ++edit_revision_;
    if (auto* add = std::get_if<dialog_action::AddSection>(&action)) {
        push_change(hub::change::AddSection{std::move(add->name)});
    } else if (auto* remove = std::get_if<dialog_action::RemoveSection>(&action)) {
        push_change(hub::change::RemoveSection{std::move(remove->path)});
    } else if (std::holds_alternative<dialog_action::HideChannels>(action)) {
        toggle_rail();
    } else if (auto* create = std::get_if<dialog_action::CreateChannel>(&action)) {
        // The new channel takes the section path found by the last update, which is empty when the
        // selected channel is in a default section.
        outputs_.push_back(HubPaneOutput{HubPaneOutput::CreateChannel{std::string(unicode::trim(create->name)), section_path_}});
    } else if (auto* remove_channel = std::get_if<dialog_action::DeleteChannel>(&action)) {
        outputs_.push_back(HubPaneOutput{HubPaneOutput::DeleteChannel{remove_channel->channel}});
    } else if (auto* access = std::get_if<dialog_action::ShowAccess>(&action)) {
        outputs_.push_back(HubPaneOutput{HubPaneOutput::ShowAccess{std::move(access->name), access->channel}});
    } else if (auto* command = std::get_if<dialog_action::MenuCommand>(&action)) {
        outputs_.push_back(HubPaneOutput{HubPaneOutput::MenuCommand{std::move(command->command), command->channel}});
    }
}

// --- Composer -------------------------------------------------------------------------------

void HubPane::refresh_mentions() {
    // caret_owner returns this number, so every edit or caret move gives its reader a new value.
    ++edit_revision_;
    // A selection in the composer closes the list.
    mentions_.update(composer_.has_selection() ? std::string() : composer_.text_before_cursor(), members_);
}

void HubPane::draft_changed() { refresh_mentions(); }

// Saves the text of the channel left behind and loads that of the new one. With owner 3 and
// selection 5, SetDraft goes out for 3, then 5 becomes the owner and its draft is loaded. With
// owner and selection equal it returns early, so a draft in the model never overwrites what is
// being typed. With no owner yet, the selected channel is adopted and nothing is saved.
void HubPane::follow_drafts() {
    if (std::exchange(selection_changed_, false)) {
        composer_.set_text(draft_in_ ? *draft_in_ : std::string_view());
        refresh_mentions();
    }
    if (draft_owner_ && draft_owner_ != selected_) {
        push_change(hub::change::SetDraft{composer_.text(), *draft_owner_});
    } else if (draft_owner_ || !selected_) {
        return;
    }
    draft_owner_ = selected_;
    composer_.set_text(draft_in_ ? *draft_in_ : std::string_view());
    refresh_mentions();
}

void HubPane::accept_mention(const std::string& handle) {
    // The query after the "@" gives way to the member's handle and a space; the "@" stays.
    const std::optional<std::string>& query = mentions_.query();
    if (!query || mentions_.selected() >= mentions_.rows().size()) return;
    std::size_t characters = 0;
    if (query) {
        // Counts characters, not bytes, by skipping UTF-8 continuation bytes: "é" is two bytes but
        // one backspace.
        for (const char c : *query) characters += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    }
    if (characters > 0) composer_.backspace(characters);
    // For "@an" and the handle "anna", two characters are deleted and "anna " is inserted, giving
    // "@anna ". The handle may refer into the mention rows, so it has to be used before
    // draft_changed refreshes them.
    composer_.insert(handle + " ");
    draft_changed();
}

void HubPane::set_focus(bool window_focused, bool composer_focused) {
    window_focused_ = window_focused;
    composer_focused_ = composer_focused;
}

// Empty means that no caret belongs to this pane. The value is the edit revision, not an id of the
// input that holds the caret.
std::optional<std::uint64_t> HubPane::caret_owner() const {
    if (!window_focused_) return std::nullopt;
    // An open dialog holds the caret in its own input when that input has focus.
    if (dialogs_.any_open()) return dialogs_.input_focused() ? std::optional<std::uint64_t>(edit_revision_) : std::nullopt;
    if (!has_composer_ || !composer_focused_) return std::nullopt;
    return edit_revision_;
}

void HubPane::insert_text(std::string_view text) {
    // An open dialog takes all typed text, even text it does not accept, so nothing reaches the
    // composer behind it. The other editing keys follow the same rule.
    if (dialogs_.any_open()) {
        if (fonts_ != nullptr && dialogs_.insert_text(text, *fonts_)) ++edit_revision_;
        return;
    }
    if (!has_composer_) return;
    // Tab is never inserted as text: it accepts the marked mention when the list is open and
    // otherwise does nothing.
    if (text == "\t") {
        if (mentions_.open()) accept_mention(mentions_.rows()[mentions_.selected()].handle);
        return;
    }
    composer_.insert(text);
    draft_changed();
}

void HubPane::backspace() {
    if (dialogs_.any_open()) {
        if (fonts_ != nullptr && dialogs_.backspace(*fonts_)) ++edit_revision_;
        return;
    }
    if (!has_composer_) return;
    composer_.backspace();
    draft_changed();
}

void HubPane::delete_forward() {
    if (dialogs_.any_open()) {
        if (fonts_ != nullptr && dialogs_.delete_forward(*fonts_)) ++edit_revision_;
        return;
    }
    if (!has_composer_) return;
    composer_.delete_forward();
    draft_changed();
}

void HubPane::select_all() {
    if (dialogs_.any_open()) {
        if (fonts_ != nullptr && dialogs_.select_all(*fonts_)) ++edit_revision_;
        return;
    }
    if (!has_composer_) return;
    composer_.select_all();
    refresh_mentions();
}

std::optional<std::string> HubPane::copy() const {
    if (dialogs_.any_open()) return dialogs_.copy();
    if (!has_composer_) return std::nullopt;
    return composer_.copy();
}

std::optional<std::string> HubPane::cut() {
    if (dialogs_.any_open()) {
        std::optional<std::string> taken = fonts_ != nullptr ? dialogs_.cut(*fonts_) : std::nullopt;
        // The revision moves only if something was cut; without a result the text is unchanged.
        if (taken) ++edit_revision_;
        return taken;
    }
    if (!has_composer_) return std::nullopt;
    std::optional<std::string> taken = composer_.cut();
    if (taken) draft_changed();
    return taken;
}

// The first taker wins: an open dialog, then the mention list, then the question card, and last
// the composer. With shift held, the list and the card are passed over so that the composer can
// extend its selection.
void HubPane::move_cursor(ui_edit::Motion motion, bool shift) {
    if (dialogs_.any_open()) {
        if (fonts_ != nullptr && dialogs_.move_cursor(motion, shift, *fonts_)) ++edit_revision_;
        return;
    }
    if (!has_composer_) return;
    const bool vertical = motion == ui_edit::Motion::Up || motion == ui_edit::Motion::Down;
    const int step = motion == ui_edit::Motion::Up ? -1 : 1;
    if (!shift && vertical && mentions_.open()) {
        const auto count = static_cast<int>(mentions_.rows().size());
        // Adding count before the remainder keeps the value from going negative, so the list wraps
        // both ways. With 5 rows, up from row 0 gives (0 - 1 + 5) % 5 = 4, and down from row 4
        // gives 0.
        mentions_.select(static_cast<std::size_t>((static_cast<int>(mentions_.selected()) + step + count) % count));
        return;
    }
    // The arrows move through the card's choices only while the composer is blank; once there is
    // text they belong to the caret.
    if (!shift && vertical && card_.showing() && composer_.blank() && !card_.request()->choices.empty()) {
        card_.move_highlight(step);
        return;
    }
    composer_.motion(motion, shift);
    refresh_mentions();
}

// Closes dialogs and the mention list in one call, whereas key_escape undoes one thing per press.
// True means that something was open.
bool HubPane::close_popups() {
    bool closed = false;
    if (dialogs_.any_open()) {
        dialogs_.close_all();
        ++edit_revision_;
        closed = true;
    }
    if (mentions_.open()) {
        (void)mentions_.pick(std::nullopt);
        closed = true;
    }
    return closed;
}

// Each press undoes one layer: the card's highlight, then the mention list, then whatever the
// dialogs close. The result tells the caller whether the key was used.
bool HubPane::key_escape() {
    if (card_.highlighted()) {
        card_.clear_highlight();
        return true;
    }
    if (mentions_.open()) {
        (void)mentions_.pick(std::nullopt);
        return true;
    }
    ++edit_revision_;
    return dialogs_.escape();
}

void HubPane::key_enter(bool shift) {
    if (fonts_ != nullptr) {
        DialogAction action = dialogs_.enter(*fonts_);
        // NotHandled means that no dialog wanted the key, which then goes on to the composer. An
        // open mention list takes Enter before the shift test, so Shift+Enter accepts a mention
        // too.
        if (!std::holds_alternative<dialog_action::NotHandled>(action)) {
            apply(std::move(action));
            return;
        }
    }
    if (!has_composer_) return;
    if (mentions_.open()) {
        accept_mention(mentions_.rows()[mentions_.selected()].handle);
        return;
    }
    if (shift) {
        composer_.insert("\n");
        draft_changed();
        return;
    }
    submit();
}

// Mirrors the cases in which submit sends something. With a question and a blank composer a valid
// highlighted choice is needed; with text the question must allow free text. Without a question
// any text that is not blank will do. Keep the two in step.
bool HubPane::can_send() const {
    if (!selected_) return false;
    const bool blank = composer_.blank();
    const hub::ChoiceRequest* question = card_.request();
    if (question != nullptr && blank) return card_.highlighted() && *card_.highlighted() < question->choices.size();
    if (blank) return false;
    return question == nullptr || question->free_text;
}

void HubPane::submit() {
    if (!selected_) return;
    const hub::ChoiceRequest* question = card_.request();
    // A trimmed copy is taken because the composer is cleared before the text is sent.
    const std::string text(unicode::trim(composer_.text()));
    if (question == nullptr) {
        composer_.set_text("");
        refresh_mentions();
        if (text.empty()) return;
        // The draft goes first, so that the host never keeps a draft of a message already sent.
        push_change(hub::change::SetDraft{"", *selected_});
        outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Send{text, *selected_}});
        return;
    }
    if (text.empty()) {
        // The highlight is checked against the present choices before it is used as an index.
        if (const auto choice = card_.highlighted(); choice && *choice < question->choices.size()) {
            answer(question->choices[*choice].id, std::nullopt);
        }
        return;
    }
    // A question that allows no free text sends nothing and leaves the typed text in the composer.
    if (!question->free_text) return;
    composer_.set_text("");
    push_change(hub::change::SetDraft{"", *selected_});
    answer(std::nullopt, text);
    refresh_mentions();
}

// submit passes either a choice or a text, never both. The correlation id tells the host which
// question is meant. The card keeps its question here; a later update replaces it from the model.
void HubPane::answer(std::optional<std::string> choice, std::optional<std::string> text) {
    const hub::ChoiceRequest* question = card_.request();
    if (question == nullptr) return;
    outputs_.push_back(hub::HubPaneOutput{hub::HubPaneOutput::Answer{question->correlation_id, std::move(choice), std::move(text)}});
}

}  // namespace velmar::hub_pane
