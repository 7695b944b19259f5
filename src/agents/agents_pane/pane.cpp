/*
 * Keeps a pane's own copy of an agent workspace and turns pointer, wheel and key input into
 * changes of that copy or into actions returned to the caller. The sync methods compare counters
 * first and then values, so equal data keeps its scroll positions and selections. A gesture is
 * recorded by pointer_press, followed by pointer_move and settled by pointer_release. Changes
 * raise flags such as dirty_ and input_seen_, which advance folds into its answer about further
 * frames. Once text preparation is attached, replaced texts and layouts are handed to prep_ to be
 * dropped.
 */
#include "agents/agents_pane/pane.hpp"

#include <algorithm>
#include <cmath>

#include "agents/agent/node_path.hpp"
#include "fmt/format.h"

namespace velmar::agents_pane {
namespace {

constexpr std::string_view kConnecting = "Connecting…";
constexpr std::string_view kConnectionLost = "Connection lost — showing the last known agents";

// The names along a reported path from the root, and the chart ids of the same nodes; a position
// past its node's children gives nothing.
std::pair<std::vector<std::string>, std::vector<std::string>> node_path_names(const treechart::TemplateNode& root,
                                                                         const std::vector<std::uint64_t>& positions) {
    std::vector<std::string> names, ids;
    const treechart::TemplateNode* node = &root;
    // The root is not part of `positions`, so it is added up front: positions {1, 0} give three
    // names, those of the root, its second child and that child's first child. A node without a
    // name lends its type instead.
    names.push_back(node->name.value_or(node->type));
    ids.push_back(node->id);
    for (const std::uint64_t position : positions) {
        // Both lists come back empty, not cut short, so a path that does not fit this template
        // highlights nothing instead of a wrong ancestor.
        if (position >= node->children.size()) return {};
        node = &node->children[position];
        names.push_back(node->name.value_or(node->type));
        ids.push_back(node->id);
    }
    return {std::move(names), std::move(ids)};
}

}  // namespace

// ChartLook is filled by position from entries 24 to 30, so a number inserted earlier in the
// density tables would shift what the chart gets.
treechart::ChartLook chart_look(const DensityMetrics& m) {
    return {m[24], m[25], m[26], m[27], m[28], m[29], m[30]};
}

// The time is counted from midnight with no time zone applied. 90,061,000 ms is 90,061 s, which
// wraps to 3,661 s and reads 01:01:01.
std::string time_of_day(std::uint64_t millis) {
    const std::uint64_t seconds = (millis / 1000) % 86'400;
    return fmt::format("{:02}:{:02}:{:02}", seconds / 3600, seconds / 60 % 60, seconds % 60);
}

DensityMetrics DensityMetrics::middle() { return for_size(1); }

DensityMetrics DensityMetrics::for_size(std::uint64_t size) {
    // Sizes above 2 get the largest set. The tables are read by index throughout the pane, so the
    // three must keep the same order and length.
    switch (std::min<std::uint64_t>(size, 2)) {
        case 0:
            return {{24, 11, 14, 8, 11, 18, 4, 600, 12, 16, 10, 13, 2, 3, 5, 7, 11, 14, 18, 22, 22, 16,
                     30, 12, 11, 15, 10, 14, 6, 12, 1.0f, 9, 3, 2, 24}};
        case 1:
            return {{28, 12, 16, 10, 12, 20, 5, 600, 13, 18, 11, 14, 2, 4, 6, 8, 12, 16, 20, 24, 24, 18,
                     34, 14, 13, 18, 11, 15, 8, 14, 1.2f, 10, 4, 2, 26}};
        default:
            return {{32, 13, 18, 12, 13, 22, 6, 600, 14, 20, 12, 16, 2, 5, 7, 9, 14, 18, 22, 26, 27, 20,
                     38, 16, 15, 20, 12, 16, 10, 16, 1.4f, 12, 5, 2, 28}};
    }
}

AgentsPane::AgentsPane(std::vector<treechart::NodeStyle> styles) : chart_(std::move(styles)) {
    // Divider 1 wide, grabbed 11 wide, folding in 0.28 s; the first side starts at half the room.
    constexpr std::array<std::pair<float, float>, 4> kMinimums{{{160, 320}, {180, 260}, {120, 120}, {100, 120}}};
    for (std::size_t split = 0; split < splits_.size(); ++split) {
        splits_[split].divider = 1.0f;
        splits_[split].grab_thickness = 11.0f;
        splits_[split].collapse_duration = 0.28f;
        splits_[split].min_first = kMinimums[split].first;
        splits_[split].min_second = kMinimums[split].second;
    }
    splits_[2].vertical = true;
    for (table::Table* tree : {&agent_table_, &memory_table_}) {
        tree->settings.header_row_height = 0.0f;
        tree->settings.header_rule = false;
        // The view is set again after agent_rows_ or memory_rows_ is rebuilt; the two steps belong
        // together.
        tree->set_view(table::TableView{tree == &agent_table_ ? agent_rows_ : memory_rows_, {}});
    }
    // The section's enum value doubles as its segment index, and pointer_release casts the other
    // way. Reordering the sections means reordering the segments too.
    selector_.set_selected(static_cast<std::size_t>(section_));
    const float segment = metrics_[19];
    const std::array<float, 3> widths{segment, segment, segment};
    selector_.set_widths(widths);
}

void AgentsPane::set_density(const DensityMetrics& metrics) {
    // Equal metrics leave early, because everything below throws away cached layouts and labels.
    if (metrics == metrics_) return;
    metrics_ = metrics;
    const std::array<float, 3> widths{metrics_[19], metrics_[19], metrics_[19]};
    selector_.set_widths(widths);
    // A width of -1 matches no real wrap width, which text_prep_key holds at 40 or more, so the
    // stored layouts no longer count as current.
    overview_width_ = -1.0f;
    memory_text_width_ = -1.0f;
    // This number is part of the text key, so text prepared for the old density stops matching.
    ++layout_generation_;
    parameter_rows_.clear();
    tree_look_.reset();
    // Left as a flag because setting the chart's look takes a text measure, and no font system is
    // passed here. sync_template acts on the flag when it runs.
    chart_needs_layout_ = true;
    labels_ = {};
    dirty_ = relayout_ = input_seen_ = true;
}

void AgentsPane::set_memory_palette(const MemoryPalette& palette) {
    // The palette's hash goes into text_prep_key while the memory section shows, so a real change
    // there gives a new key by itself.
    if (palette == memory_palette_) return;
    memory_palette_ = palette;
    dirty_ = input_seen_ = true;
}

void AgentsPane::attach_text_prep(std::shared_ptr<ui_shell::WorkerPool> pool, FontFactory make_fonts) {
    // Has to come first, since the old layouts are retired through the new prep_. Exchanging them
    // for null leaves nothing here that could still read them.
    prep_.emplace(std::move(pool), std::move(make_fonts));
    // The inline layouts are dropped off the frame thread; prepared ones replace them.
    prep_->retire(std::exchange(overview_, nullptr));
    prep_->retire(std::exchange(memory_text_, nullptr));
    overview_width_ = memory_text_width_ = -1.0f;
    memory_text_for_.reset();
    dirty_ = input_seen_ = true;
}

TextPrepKey AgentsPane::text_prep_key() const noexcept {
    const DensityMetrics& m = metrics_;
    TextPrepKey key;
    // Outside the memory section these fields keep their defaults, so changes to the memory or its
    // scroll do not alter the key while that text is hidden.
    if (section_ == PaneSection::kMemory) {
        if (memory_pick_) key.memory_pick = *memory_pick_;
        key.memory_generation = memory_generation_;
        key.layout_generation = layout_generation_;
        key.palette_hash = palette_hash(memory_palette_);
        // The scrollbar lane is taken off the wrap width. In the middle density a 300 wide area
        // gives 300 - 10 = 290, and a 30 wide one is raised to 40.
        key.memory_width = std::max(memory_text_rect_.width - m[31], 40.0f);
        key.memory_viewport = std::max(memory_text_rect_.height, 1.0f);
        key.memory_scroll = memory_scroll_;
        key.memory_wanted = true;
    }
    key.overview_generation = overview_generation_;
    key.overview_layout_generation = layout_generation_;
    key.overview_width = std::max(overview_content_rect_.width - m[31], 40.0f);
    return key;
}

std::optional<std::string_view> AgentsPane::text_placeholder() const noexcept {
    // Without a worker the text is laid out inline, so there is nothing to wait for.
    if (!prep_) return std::nullopt;
    const TextPrepKey key = text_prep_key();
    // Asked before the failure test: text already shown for this exact key needs no placeholder. A
    // key that is neither shown nor failed counts as still in preparation.
    if (prep_->shown_for(key)) return std::nullopt;
    if (prep_->failed_for(key)) return "Text preparation failed.";
    return "Preparing text…";
}

void AgentsPane::sync(const agent::AgentWorkspace& workspace, ui_paint::FontSystem& fonts) {
    const agent::WorkspaceCounters& now = workspace.counters();
    // The cheap way out for an unchanged workspace. It relies on the workspace's generation moving
    // whenever one of the other counters does.
    if (synced_ && now.generation == seen_.generation) return;
    const bool first = !synced_;
    // Copied before seen_ is overwritten, as the tests below need the old and the new counters
    // side by side.
    const agent::WorkspaceCounters before = seen_;
    synced_ = true;
    seen_ = now;

    const bool list_changed = first || now.list != before.list;
    if (list_changed) {
        std::vector<agent::AgentListEntry> entries = agent::agent_list_entries(workspace.rows());
        // Overrides are laid over the fresh entries before the comparison with entries_, so a
        // pause that is only overridden still counts as a change of the tree. With two overrides
        // for one session the later one wins.
        for (const agent::PauseOverride& override : workspace.pause_overrides())
            for (agent::AgentListEntry& entry : entries)
                if (entry.session_id == override.session_id) {
                    entry.paused = override.paused;
                    entry.run_state = override.paused ? agent::kRunStatePaused : agent::kRunStateRunning;
                }
        // Equal entries keep the tree, so the open folders and the scroll stay as they are.
        if (first || entries != entries_) {
            entries_ = std::move(entries);
            agent_rows_ = agent_tree(entries_);
            agent_table_.set_view(table::TableView{agent_rows_, {}});
        }
        // Rebuilt on a list change even when the entries compare equal, since the records take
        // fields such as deletable and operable straight from the session.
        records_.clear();
        for (const agent::AgentSession& session : workspace.rows())
            records_.push_back({session.session_id, session.display_name, session.source_agent_name,
                                workspace.shown_paused(session), session.source_agent_name.has_value(),
                                session.deletable, session.operable});
        ++list_generation_;
    }
    // A list change runs this too: the selected id may be the same while its session's title,
    // description or parameters have changed.
    if (list_changed || now.selection != before.selection) sync_selection(workspace);
    if (first || now.template_ != before.template_) sync_template(workspace, fonts);
    // Must follow sync_template, because the path is resolved against template_. A new template
    // resolves an unchanged path again.
    if (first || now.template_ != before.template_ || now.node_path != before.node_path) sync_node_path(workspace);
    if (first || now.memory != before.memory) sync_memory(workspace);
    // The counter is the cheap test and the comparison the real one; equal events keep the
    // generation and the filtered rows as they are.
    if ((first || now.events != before.events) && workspace.events() != events_) {
        events_ = workspace.events();
        ++events_generation_;
        apply_event_filter();
    }
    if ((first || now.notices != before.notices) && workspace.notices() != notices_) {
        notices_ = workspace.notices();
        labels_.notice.reset();
        dirty_ = relayout_ = true;
    }
    if (first || now.connection != before.connection) {
        const agent::ConnectionState state = workspace.connection();
        // Any state other than connecting or ready shows the lost-connection text; ready shows no
        // subtitle.
        std::string subtitle = state == agent::ConnectionState::kConnecting ? std::string(kConnecting)
                               : state == agent::ConnectionState::kReady   ? std::string()
                                                                           : std::string(kConnectionLost);
        if (subtitle != subtitle_) {
            subtitle_ = std::move(subtitle);
            labels_.subtitle.reset();
            dirty_ = relayout_ = true;
        }
    }
    // Set even if no comparison above found a difference, so a new generation gets one frame from
    // advance.
    input_seen_ = true;
}

void AgentsPane::sync_selection(const agent::AgentWorkspace& workspace) {
    // The table is touched only when the workspace's selection differs from the last one seen, so
    // a list refresh does not scroll the tree back to the selected row.
    if (workspace.selection() != selected_) {
        selected_ = workspace.selection();
        if (!selected_) {
            agent_table_.state().set_selection(std::nullopt);
        } else {
            for (const agent::AgentListEntry& entry : entries_)
                if (entry.session_id == *selected_) {
                    // The key joins the entry's folder and its session id. press_agent_list and
                    // agent_at read the id back from the key's tail, so both ends must agree on
                    // the form.
                    std::string key = join_row_key(entry.folder, entry.session_id);
                    agent_table_.state().set_selection(key);
                    agent_reveal_ = std::move(key);
                }
        }
    }
    // Stays null when nothing is selected or the selected id is no longer among the rows. Title,
    // description, sections and parameters then all become empty.
    const agent::AgentSession* session = nullptr;
    if (selected_)
        for (const agent::AgentSession& row : workspace.rows())
            if (row.session_id == *selected_) session = &row;
    std::string title = session ? session->display_name : std::string();
    std::string description = session ? session->description : std::string();
    std::vector<agent::SectionSource> sources = session ? agent::overview_sections(*session)
                                                        : std::vector<agent::SectionSource>{};
    if (title != *title_ || description != *description_ || sources != *sources_) {
        // The shared objects are const, so a change swaps in a new one instead of editing the old.
        // A holder of the old pointer keeps reading text that does not change under it.
        auto old_title = std::exchange(title_, std::make_shared<const std::string>(std::move(title)));
        auto old_description = std::exchange(description_, std::make_shared<const std::string>(std::move(description)));
        auto old_sources = std::exchange(sources_, std::make_shared<const std::vector<agent::SectionSource>>(std::move(sources)));
        if (prep_) {
            prep_->retire(std::move(old_title));
            prep_->retire(std::move(old_description));
            prep_->retire(std::move(old_sources));
        }
        if (prep_) {
            prep_->retire(std::exchange(overview_, nullptr));
        } else {
            overview_.reset();
        }
        // New content drops the known width and starts at the top; the generation tells
        // text_prep_key that older prepared text is out of date.
        overview_width_ = -1.0f;
        overview_scroll_ = 0.0f;
        ++overview_generation_;
    }
    std::vector<std::pair<std::string, std::string>> parameters =
        session ? session->parameters : std::vector<std::pair<std::string, std::string>>{};
    // Compared apart from the texts, so new parameters reset the properties scroll without moving
    // the overview.
    if (parameters != parameters_) {
        parameters_ = std::move(parameters);
        parameter_rows_.clear();
        properties_scroll_ = 0.0f;
    }
    dirty_ = true;
}

void AgentsPane::sync_template(const agent::AgentWorkspace& workspace, ui_paint::FontSystem& fonts) {
    const agent::TemplateState& state = workspace.template_state();
    // Stays absent for a ready template, which clears a placeholder left by an earlier state.
    std::optional<std::string> placeholder;
    if (std::holds_alternative<agent::TemplateState::NotRecorded>(state.value))
        placeholder = selected_ ? "This agent records no behaviour-tree template." : "No agent selected.";
    else if (std::holds_alternative<agent::TemplateState::Loading>(state.value))
        placeholder = "Loading the behaviour tree…";
    else if (const auto* failed = std::get_if<agent::TemplateState::Failed>(&state.value))
        placeholder = failed->text;
    if (placeholder != placeholder_) {
        placeholder_ = std::move(placeholder);
        labels_.chart_placeholder.reset();
        dirty_ = relayout_ = true;
    }
    // Kept for the chart toggles, which lay the chart out again in pointer_release. The font
    // system must therefore outlive this pane's use of it.
    chart_fonts_ = &fonts;
    treechart::TextMeasure text(fonts);
    // The look goes in before the spec below, so a new tree is measured with the current sizes.
    // Generation 0 means no template has been given to the chart yet.
    if (chart_needs_layout_ || chart_generation_ == 0) {
        chart_.set_look(chart_look(metrics_), text);
        chart_needs_layout_ = false;
    }
    if (const auto* ready = std::get_if<agent::TemplateState::Ready>(&state.value)) {
        // A ready state with an equal template leaves the chart alone, and with it the user's pan
        // and zoom.
        if (template_ != ready->parsed) {
            template_ = ready->parsed;
            ++chart_generation_;
            chart_.set_spec(template_ ? std::optional<treechart::TreeChartTemplate>(*template_) : std::nullopt, text);
            chart_.fit_view();
            // Fitting needs a view size. A template that arrives while the view has no width
            // leaves the fit pending.
            chart_fit_pending_ = chart_.view_size().width <= 0.0f;
        }
    } else if (template_) {
        // Leaving the ready state removes the tree as well; sync_node_path, which runs next, then
        // finds no names to highlight.
        template_.reset();
        ++chart_generation_;
        chart_.set_spec(std::nullopt, text);
    }
}

void AgentsPane::sync_node_path(const agent::AgentWorkspace& workspace) {
    std::vector<std::string> names, ids;
    // Both lists stay empty without a template, without a reported path, or with a path that
    // yields no positions.
    if (template_ && workspace.node_path())
        if (const auto positions = agent::node_child_positions(*workspace.node_path()))
            std::tie(names, ids) = node_path_names(template_->tree, *positions);
    if (names == highlighted_) return;
    highlighted_ = std::move(names);
    ++highlight_generation_;
    // An agent that left the tree (or a chart without one) lets every halo fade.
    if (ids.empty()) chart_.clear_active_nodes();
    else chart_.set_active_nodes(std::move(ids));
}

void AgentsPane::sync_memory(const agent::AgentWorkspace& workspace) {
    const auto* ready = std::get_if<agent::MemoryState::Ready>(&workspace.memory_state().value);
    if (!ready) {
        // Clears only what is there, so repeated syncs without ready memory do not raise the
        // generation or reset the tree again.
        if (!memory_->empty()) {
            auto old = std::exchange(memory_, std::make_shared<const std::vector<agent::MemoryEntry>>());
            if (prep_) prep_->retire(std::move(old));
            ++memory_generation_;
            memory_rows_ = memory_tree_model({});
            memory_table_.set_view(table::TableView{memory_rows_, {}});
            memory_pick_.reset();
            memory_text_.reset();
            memory_text_for_.reset();
        }
        if (!memory_caption_.empty()) {
            memory_caption_.clear();
            labels_.memory_caption.reset();
            dirty_ = relayout_ = true;
        }
        return;
    }
    // Equal entries keep the user's pick, scroll and open folders. Different ones discard the pick
    // and move it to the entry current_prompt_index chooses, if there is one.
    if (ready->entries != *memory_) {
        auto old = std::exchange(memory_, std::make_shared<const std::vector<agent::MemoryEntry>>(ready->entries));
        if (prep_) prep_->retire(std::move(old));
        ++memory_generation_;
        memory_rows_ = memory_tree_model(*memory_);
        memory_table_.set_view(table::TableView{memory_rows_, {}});
        memory_pick_ = agent::current_prompt_index(*memory_);
        memory_text_.reset();
        memory_text_for_.reset();
        memory_scroll_ = 0.0f;
        if (memory_pick_) {
            const std::vector<std::string>& path = (*memory_)[*memory_pick_].key_path;
            // The folders are the parts of the path but the last, so the path needs at least one
            // part. For {a, b, c} they are a and b, while the row's own tail is the whole joined
            // path.
            const std::span<const std::string> folders(path.data(), path.size() - 1);
            std::string key = join_row_key(folders, agent::join_key_path(path));
            memory_table_.state().set_selection(key);
            // Selecting marks the row, and the key is kept apart as well so that the row can be
            // brought into view.
            memory_reveal_ = std::move(key);
        } else {
            memory_table_.state().set_selection(std::nullopt);
        }
    }
    // Read only when the memory changed, so the caption tells when the memory shown arrived.
    std::string caption = time_of_day(workspace.last_sync());
    if (caption != memory_caption_) {
        memory_caption_ = std::move(caption);
        labels_.memory_caption.reset();
        dirty_ = relayout_ = true;
    }
}

// ---- input ------------------------------------------------------------------------------------

std::optional<AgentsPane::ScrollView> AgentsPane::scroll_view(ScrollArea which) {
    // Hands out a pointer to the live offset, so a scrollbar drag writes the scroll through it.
    // Areas of a section that is not showing give nothing; the overview is there in all sections.
    switch (which) {
    case kOverviewArea: return ScrollView{overview_content_rect_, &overview_scroll_, overview_content_};
    case kMemoryArea:
        if (section_ != PaneSection::kMemory) return std::nullopt;
        // Without a layout the content counts as 0 high, which leaves no thumb to draw or grab.
        return ScrollView{memory_text_rect_, &memory_scroll_, memory_text_ ? memory_text_->height() : 0.0f};
    case kPropertiesArea:
        if (section_ != PaneSection::kProperties) return std::nullopt;
        // In the middle density a row takes 18 + 4 = 22, so ten parameters make 220. The wheel
        // code in scroll uses the same pitch and has to stay in step with it.
        return ScrollView{content_, &properties_scroll_,
                          (metrics_[9] + metrics_[13]) * static_cast<float>(parameters_.size())};
    case kEventArea:
        if (section_ != PaneSection::kEvents) return std::nullopt;
        return ScrollView{event_list_, &events_scroll_, metrics_[22] * static_cast<float>(visible_events_.size())};
    }
    return std::nullopt;
}

Rect AgentsPane::scroll_track(const Rect& area) const noexcept {
    // The lane lies along the right edge and is no wider than the area: an area at x 50, 200 wide,
    // with a lane of 10 gets its track from 240 to 250.
    const float lane = std::min(metrics_[31], area.width);
    return {area.x + area.width - lane, area.y, lane, area.height};
}

bool AgentsPane::press_scrollbar(Point at) {
    for (const ScrollArea which : {kEventArea, kMemoryArea, kPropertiesArea, kOverviewArea}) {
        const std::optional<ScrollView> view = scroll_view(which);
        if (!view) continue;
        const Rect track = scroll_track(view->area);
        const auto thumb = scrollbar_thumb_rect({*view->offset, view->area.height, view->content}, true, track);
        // No thumb means the content fits, so the press goes on to whatever lies under the track.
        if (!thumb || !ui_paint::contains(track, at)) continue;
        // A press on the track beside the thumb brings the thumb's middle under the pointer.
        const bool on_thumb = at.y >= thumb->y && at.y <= thumb->y + thumb->height;
        // The grab is the distance from the thumb's top to the pointer. Half the thumb's length
        // stands in for it on a track press, and the drag call that follows makes the jump at
        // once.
        scroll_drag_ = ScrollDrag{which, on_thumb ? at.y - thumb->y : thumb->height / 2.0f};
        drag_scrollbar(at);
        return true;
    }
    return false;
}

bool AgentsPane::drag_scrollbar(Point at) {
    // Needs scroll_drag_ to be set; press_scrollbar sets it first and pointer_move tests it. The
    // area can still have gone if its section is no longer showing.
    const std::optional<ScrollView> view = scroll_view(scroll_drag_->area);
    if (!view) return false;
    const Rect track = scroll_track(view->area);
    const auto thumb = scrollbar_thumb_rect({*view->offset, view->area.height, view->content}, true, track);
    if (!thumb) return false;
    // Reverses scrollbar_thumb_rect. With a track of 100 from y 0, a thumb of 25 and a range of
    // 300, the travel is 75; a pointer at 42.5 grabbed 5 below the thumb's top gives 37.5 / 75 =
    // 0.5, so offset 150.
    const float travel = track.height - thumb->height, range = view->content - view->area.height;
    const float before = *view->offset;
    *view->offset = travel > 0.0f ? std::clamp((at.y - scroll_drag_->grab - track.y) / travel, 0.0f, 1.0f) * range : 0.0f;
    if (*view->offset == before) return false;
    if (scroll_drag_->area == kEventArea) {
        // As with the wheel: dragged back to the end, the list follows new events again.
        follow_tail_ = range - *view->offset <= 0.5f;
        event_rows_valid_ = false;
    }
    dirty_ = true;
    return true;
}

std::optional<std::string> AgentsPane::agent_at(Point at) {
    const auto row = agent_table_.row_at(at.x, at.y);
    if (!row || !row->second) return std::nullopt;
    const std::string_view id = row_key_tail(row->first);
    // Rows whose key tail is no listed session id, as a folder's may be, give no agent.
    if (!is_listed_agent(entries_, id)) return std::nullopt;
    return std::string(id);
}

std::optional<AgentsPaneAction> AgentsPane::press_agent_list(Point at) {
    // Remembered so that moves go to the table during the press and the release reaches it, even
    // when the pointer has left the list by then.
    list_pressed_ = true;
    dirty_ = true;
    const std::optional<table::TableEvent> event = agent_table_.press(at.x, at.y, 0, false);
    if (const auto* picked = event ? std::get_if<table::RowSelected>(&*event) : nullptr) {
        const std::string_view id = row_key_tail(picked->row);
        // The choice is returned as an action and selected_ is left alone; it follows when sync
        // reads the workspace's selection.
        if (is_listed_agent(entries_, id)) return AgentsPaneAction{AgentsPaneAction::Select{std::string(id)}};
        return std::nullopt;
    }
    // A folder took the press, or the scrollbar did: the selection stays.
    if (event || agent_table_.row_at(at.x, at.y)) return std::nullopt;
    const table::Table& list = agent_table_;
    // The strip at the right edge belongs to the scrollbar only while there is something to
    // scroll. Without this test a press there would count as empty space and clear the selection.
    const bool scrollbar = list.vertical.max_offset() > 0.0f &&
                           at.x >= list.rect.x + list.rect.width - list.settings.scrollbar_width;
    if (scrollbar) return std::nullopt;
    agent_table_.state().set_selection(std::nullopt);
    // A Select without an id means no agent. The table's mark is removed right away, ahead of the
    // next sync.
    return AgentsPaneAction{AgentsPaneAction::Select{}};
}

void AgentsPane::press_memory_tree(Point at) {
    memory_pressed_ = true;
    dirty_ = true;
    const std::optional<table::TableEvent> event = memory_table_.press(at.x, at.y, 0, false);
    const auto* picked = event ? std::get_if<table::RowSelected>(&*event) : nullptr;
    if (picked == nullptr) return;
    // Unlike an agent, the picked memory entry is the pane's own state, so no action is returned.
    // A row that matches no entry, such as a folder, leaves the pick and the scroll alone.
    if (const auto entry = memory_entry_index(*memory_, row_key_tail(picked->row))) {
        memory_pick_ = entry;
        memory_scroll_ = 0.0f;
    }
}

std::optional<AgentsPaneAction> AgentsPane::pointer_press(Point at, ui_paint::FontSystem& fonts) {
    input_seen_ = true;
    // Leftovers of an earlier gesture are cleared first, so a press whose release did not arrive
    // cannot go on acting. What follows is an ordered list of targets in which the first hit
    // usually ends the search.
    for (ui_splits::Split& split : splits_) split.drag.reset();
    scroll_drag_.reset();
    selector_.pressed.reset();
    notice_pressed_ = system_pressed_ = filter_selecting_ = false;
    for (ChartToggle& toggle : toggles_) toggle.pressed = false;
    list_pressed_ = memory_pressed_ = false;
    event_hover_.reset();
    if (prompt_.is_open()) {
        prompt_.press(rect_, at, fonts);
        return std::nullopt;
    }
    // A press outside the menu closes it, and its release then does nothing.
    if (menu_.open) {
        menu_.press(at, menu_metrics(), rect_);
        dirty_ = true;
        return std::nullopt;
    }
    // The notice swallows presses on its whole area, so nothing beneath reacts; only its button is
    // remembered for the release.
    if (notice_.height > 0.0f && ui_paint::contains(notice_, at)) {
        notice_pressed_ = ui_paint::contains(notice_button_, at);
        return std::nullopt;
    }
    // Dividers are tried before their neighbours because they are grabbed 11 wide while drawn 1
    // wide, which reaches into the areas beside them. The last split exists for the memory section
    // alone.
    for (std::size_t split = 0; split < splits_.size(); ++split) {
        if (split == 3 && section_ != PaneSection::kMemory) continue;
        if (splits_[split].press(at)) return std::nullopt;
    }
    // Tried before the contents, since the scroll lanes lie inside the areas they scroll.
    if (press_scrollbar(at)) return std::nullopt;
    if (ui_paint::contains(list_rect_, at)) return press_agent_list(at);
    // Comes before the chart, so a toggle lying over it takes the press instead of starting a pan.
    for (ChartToggle& toggle : toggles_)
        if (toggle.shown && ui_paint::contains(toggle.rect, at)) {
            toggle.pressed = true;
            return std::nullopt;
        }
    if (ui_paint::contains(chart_rect_, at)) {
        // The chart works in its own coordinates, so pane positions pass through chart_point on
        // press, move, release and wheel alike.
        const Point local = chart_point(at);
        chart_.pointer_down(local.x, local.y);
        return std::nullopt;
    }
    if (selector_.press(at)) return std::nullopt;
    if (section_ == PaneSection::kMemory && ui_paint::contains(splits_[3].first_rect(), at)) press_memory_tree(at);
    if (section_ == PaneSection::kEvents && ui_paint::contains(filter_rect_, at)) {
        ui_edit::TextField& field = filter_field(fonts);
        // The field gets its current rectangle before the click, as the pointer's x is given in
        // pane coordinates.
        field.rect = filter_rect_;
        field.click_at_x(at.x, fonts);
        filter_selecting_ = true;
        dirty_ = true;
        return std::nullopt;
    }
    if (section_ == PaneSection::kEvents && ui_paint::contains(system_block_, at)) system_pressed_ = true;
    return std::nullopt;
}

std::vector<AgentsPaneAction> AgentsPane::pointer_release(Point at, ui_paint::FontSystem& fonts) {
    input_seen_ = true;
    filter_selecting_ = false;
    std::vector<AgentsPaneAction> actions;
    if (prompt_.is_open()) {
        prompt_.release(rect_, at);
        // Actions that come out of the prompt are appended here, and nothing under the open prompt
        // sees the release.
        take_prompt_outcome(&actions);
        return actions;
    }
    if (menu_.open) {
        // A release that picks no entry returns as well, so the pane below does not react through
        // an open menu.
        if (const std::optional<std::string> id = menu_.click(at, menu_metrics(), rect_)) {
            dirty_ = true;
            run_menu_command(*id, actions, fonts);
        }
        return actions;
    }
    // The press that closed the menu left this mark. Using it up here makes just that one release
    // do nothing.
    if (menu_.closed_by_press) {
        menu_.closed_by_press = false;
        return actions;
    }
    // The exchange stands first so the mark is cleared whatever the other tests say. The button
    // dismisses the last notice: with three of them that is index 2.
    if (std::exchange(notice_pressed_, false) && !notices_.empty() && ui_paint::contains(notice_button_, at))
        actions.push_back({AgentsPaneAction::DismissNotice{notices_.size() - 1}});
    for (ui_splits::Split& split : splits_) split.drag.reset();
    scroll_drag_.reset();
    // A folder opens or closes on the release of its press, with the rows sliding.
    if (std::exchange(list_pressed_, false) && agent_table_.release()) dirty_ = true;
    if (std::exchange(memory_pressed_, false) && memory_table_.release()) dirty_ = true;
    // The chart hears of the release only if it took the press, wherever the pointer is now.
    if (!std::holds_alternative<treechart::Idle>(chart_.press())) {
        const Point local = chart_point(at);
        chart_.pointer_up(local.x, local.y);
    }
    for (std::size_t index = 0; index < toggles_.size(); ++index) {
        ChartToggle& toggle = toggles_[index];
        const bool acts = toggle.pressed && toggle.enabled && ui_paint::contains(toggle.rect, at);
        // Cleared before the early continue, so a toggle released elsewhere does not stay pressed.
        toggle.pressed = false;
        // The fonts are null until sync_template has run once, and the chart cannot be measured
        // without them.
        if (!acts || chart_fonts_ == nullptr) continue;
        treechart::TextMeasure text(*chart_fonts_);
        if (index == 2) {
            // The third toggle stands alone and flips on each use, unlike the pair below.
            toggle.active = !toggle.active;
            chart_.set_show_properties(toggle.active, text);
        } else {
            // The two layout toggles are one choice.
            toggles_[0].active = index == 0;
            toggles_[1].active = index == 1;
            chart_.set_horizontal(index == 1, text);
        }
        // A new direction or added properties change the tree's extent, so the view is fitted
        // again.
        chart_.fit_view();
        dirty_ = true;
    }
    if (std::exchange(system_pressed_, false) && section_ == PaneSection::kEvents && ui_paint::contains(system_block_, at)) {
        filter_.system_events = !filter_.system_events;
        apply_event_filter();
    }
    if (section_ == PaneSection::kEvents) hover_event_row(at);  // the press took the row's light
    // The section changes only on a release over the segment that was pressed.
    if (const auto [released, segment] = selector_.release(at); released && segment < 3) {
        section_ = static_cast<PaneSection>(segment);
        selector_.set_selected(segment);
        labels_.section_title.reset();
        dirty_ = relayout_ = true;
    }
    return actions;
}

bool AgentsPane::hover_event_row(Point at) {
    std::optional<std::size_t> hovered;
    if (section_ == PaneSection::kEvents && ui_paint::contains(event_list_, at) && metrics_[22] > 0.0f) {
        // Rows are found by arithmetic: with rows 34 high, a scroll of 50 and the pointer 20 below
        // the list's top, floor(70 / 34) = 2 is the third row. Space below the last row hovers
        // nothing.
        const float row = std::floor((at.y - event_list_.y + events_scroll_) / metrics_[22]);
        if (row >= 0.0f && row < static_cast<float>(visible_events_.size())) hovered = static_cast<std::size_t>(row);
    }
    // Stores the new row and compares it with the old one, so the result tells whether the
    // highlight moved.
    return std::exchange(event_hover_, hovered) != hovered;
}

bool AgentsPane::pointer_move(Point at, ui_paint::FontSystem& fonts) {
    if (prompt_.is_open()) {
        // The window may follow the pointer; a repaint is cheap next to tracking that here.
        prompt_.drag(rect_, at, fonts);
        prompt_.hover(rect_, at);
        return true;
    }
    if (menu_.open) return menu_.hover(at, menu_metrics(), rect_);
    // A drag under way takes the move before any hover handling. A divider lays the pane out at
    // once, since the areas on both sides follow it.
    for (ui_splits::Split& split : splits_)
        if (split.drag) {
            split.drag_to(at);
            layout(rect_);
            return true;
        }
    if (scroll_drag_) return drag_scrollbar(at);
    if (list_pressed_) return agent_table_.pointer_move(at.x, at.y);
    if (memory_pressed_) return memory_table_.pointer_move(at.x, at.y);
    if (const auto* panning = std::get_if<treechart::Panning>(&chart_.press())) {
        const Point local = chart_point(at);
        // The pan is worked out from where the press began, not step by step, so rounding does not
        // add up: pan 40 with the pointer going from 100 to 130 gives 70.
        chart_.set_pan({panning->pan_x + static_cast<float>(local.x - panning->pointer_x),
                        panning->pan_y + static_cast<float>(local.y - panning->pointer_y)});
        return true;
    }
    if (filter_selecting_ && filter_field_) {
        filter_field_->drag_to_x(at.x, fonts);
        dirty_ = true;
        return true;
    }
    bool changed = selector_.hover(at);
    // An empty rectangle stands in for a hidden section, so its tree loses the pointer once the
    // section changes.
    const Rect memory_tree = section_ == PaneSection::kMemory ? splits_[3].first_rect() : Rect{};
    for (auto [tree, area] : {std::pair{&agent_table_, list_rect_}, std::pair{&memory_table_, memory_tree}}) {
        const bool inside = ui_paint::contains(area, at);
        // Compared before the pointer is overwritten below; the other order would miss the pointer
        // entering or leaving.
        changed |= inside != tree->pointer.has_value();
        tree->pointer = inside ? std::optional(at) : std::nullopt;
        changed |= tree->pointer_move(at.x, at.y);
    }
    const std::array<Rect, 4> areas{overview_content_rect_,
                                    section_ == PaneSection::kMemory ? memory_text_rect_ : Rect{},
                                    section_ == PaneSection::kProperties ? content_ : Rect{},
                                    section_ == PaneSection::kEvents ? event_list_ : Rect{}};
    // The order of these areas is the order of fades_, which advance reads by the same index.
    for (std::size_t area = 0; area < areas.size(); ++area) area_hovered_[area] = ui_paint::contains(areas[area], at);
    changed |= hover_event_row(at);
    const bool system_hovered = section_ == PaneSection::kEvents && ui_paint::contains(system_block_, at);
    changed |= system_hovered != system_hovered_;
    system_hovered_ = system_hovered;
    for (ChartToggle& toggle : toggles_) {
        const bool hovered = toggle.shown && ui_paint::contains(toggle.rect, at);
        changed |= hovered != toggle.hovered;
        toggle.hovered = hovered;
    }
    const bool notice_hovered = notice_.height > 0.0f && ui_paint::contains(notice_button_, at);
    changed |= notice_hovered != notice_hovered_;
    notice_hovered_ = notice_hovered;
    update_tooltip();
    return changed;
}

bool AgentsPane::scroll(Point at, float delta) {
    // Returns before input_seen_ is set, so wheel turns under an open prompt do not ask for a
    // frame.
    if (prompt_.is_open()) return false;
    input_seen_ = true;
    if (menu_.open) return menu_.scroll_by(-delta * menu_metrics().row_height, menu_metrics(), rect_);
    // Clamps to the scrollable range and reports whether the offset really moved. With content 500
    // and view 200, offset 280 plus 40 stops at 300; at either end a further turn reports no
    // change.
    const auto move = [](float& offset, float step, float content, float view) {
        const float before = offset;
        offset = std::clamp(offset + step, 0.0f, std::max(content - view, 0.0f));
        return std::abs(offset - before) > 0.01f;
    };
    if (ui_paint::contains(chart_rect_, at)) {
        const Point local = chart_point(at);
        chart_.zoom_at(local.x, local.y, -delta);
        return true;
    }
    if (ui_paint::contains(list_rect_, at)) {
        agent_table_.scroll_by(-3.0f * delta * metrics_[20]);
        dirty_ = true;
        return true;
    }
    if (ui_paint::contains(overview_content_rect_, at))
        return move(overview_scroll_, -40.0f * delta, overview_content_, overview_content_rect_.height);
    if (section_ == PaneSection::kMemory) {
        const Rect tree = splits_[3].first_rect();
        if (ui_paint::contains(tree, at)) {
            memory_table_.scroll_by(-3.0f * delta * metrics_[20]);
            dirty_ = true;
            return true;
        }
        if (ui_paint::contains(memory_text_rect_, at))
            return move(memory_scroll_, -40.0f * delta, memory_text_ ? memory_text_->height() : 0.0f,
                        memory_text_rect_.height);
    }
    if (section_ == PaneSection::kEvents && ui_paint::contains(event_list_, at)) {
        const float max = events_max_scroll();
        // One unit of wheel moves three rows, 3 * 34 = 102 in the middle density. A positive delta
        // goes back towards the start.
        events_scroll_ = std::clamp(events_scroll_ - 3.0f * delta * metrics_[22], 0.0f, max);
        // Within half a unit of the end counts as being at the end, which absorbs rounding;
        // scrolling further up stops the list from following new events.
        follow_tail_ = max - events_scroll_ <= 0.5f;
        event_rows_valid_ = false;
        dirty_ = true;
        return true;
    }
    if (section_ == PaneSection::kProperties && ui_paint::contains(content_, at)) {
        const float pitch = metrics_[9] + metrics_[13];
        return move(properties_scroll_, -40.0f * delta, pitch * static_cast<float>(parameters_.size()), content_.height);
    }
    return false;
}

// The event section takes text without a click first, because handle_key sends typing there
// straight to the filter.
bool AgentsPane::takes_text() const { return prompt_.is_open() || section_ == PaneSection::kEvents; }

// The result tells the host whether the key was used up. An open prompt uses up all keys, known or
// not, so none reach the pane below.
bool AgentsPane::handle_key(std::string_view key_or_text, bool is_text, ui_paint::FontSystem& fonts) {
    input_seen_ = true;
    if (prompt_.is_open()) {
        // Enter only records the default button; the next release takes it.
        if (is_text) {
            prompt_.paste(key_or_text, fonts);
        } else if (key_or_text == "Enter") {
            prompt_.confirm();
        } else if (key_or_text == "Escape") {
            prompt_.cancel();
            // Escape settles the prompt at once rather than on a release. Null is passed because
            // this method has no actions to return.
            take_prompt_outcome(nullptr);
        } else if (key_or_text == "Backspace" && prompt_.input()) {
            prompt_.input()->backspace(fonts);
        }
        return true;
    }
    if (!is_text && key_or_text == "Escape" && menu_.open) {
        menu_.open = false;
        menu_.hovered.reset();
        menu_.scroll = 0.0f;
        dirty_ = true;
        return true;
    }
    if (!is_text && key_or_text == "Escape") {
        // Outside the prompt and menu Escape clears the filter in whichever section shows, and is
        // passed on once the filter is empty.
        if (filter_.text.empty()) return false;  // left to the host
        ui_edit::TextField& field = filter_field(fonts);
        // Selecting all and deleting goes through the field's own editing, and filter_edited then
        // handles it like typed input.
        field.edit.select_all(fonts);
        field.edit.backspace(fonts);
        filter_edited();
        return true;
    }
    if (section_ != PaneSection::kEvents) return false;
    if (is_text) {
        filter_field(fonts).insert_text(key_or_text, fonts);
    } else if (key_or_text == "Backspace") {
        filter_field(fonts).edit.backspace(fonts);
    } else {
        return false;
    }
    filter_edited();
    return true;
}

std::pair<bool, bool> AgentsPane::advance(float dt) {
    bool moving = chart_.animate(dt);
    moving |= agent_table_.animate(dt);
    // The memory tree advances only while its section shows, so a hidden animation does not keep
    // frames coming.
    moving |= section_ == PaneSection::kMemory && memory_table_.animate(dt);
    moving |= std::exchange(tree_theme_changed_, false);
    for (table::Table* tree : {&agent_table_, &memory_table_}) {
        const float before = tree->pointer_inside_fade;
        // With dt 0.06 the fade rises by 0.06 / 0.24 = 0.25 or falls by 0.06 / 0.6 = 0.1, held
        // between 0 and 1. At either limit nothing changes and the fade stops asking for frames.
        tree->pointer_inside_fade = tree->pointer ? std::min(before + dt / 0.24f, 1.0f) : std::max(before - dt / 0.6f, 0.0f);
        moving |= tree->pointer_inside_fade != before;
    }
    moving |= prompt_.tick(dt);
    // Read before the tick, which may end the waiting; it is read again below for the state after
    // it.
    const bool waiting = tooltip_.state == ui_core::Tooltip::State::kWaiting;
    if (waiting && !tooltip_.tick(dt)) moving = true;  // it shows from this frame
    for (std::size_t area = 0; area < fades_.size(); ++area) {
        const float before = fades_[area];
        // In over 0.24 s, out over 0.6 s.
        fades_[area] = area_hovered_[area] ? std::min(before + dt / 0.24f, 1.0f) : std::max(before - dt / 0.6f, 0.0f);
        moving |= fades_[area] != before;
    }
    // Taken and cleared together, so one input asks for one frame and does not repeat.
    const bool seen = std::exchange(input_seen_, false);
    const bool still_waiting = tooltip_.state == ui_core::Tooltip::State::kWaiting;
    // Also covers dirty_ and a waiting tooltip, which the first returned value leaves out; the
    // waiting is reported as the second.
    repaint_ = moving || seen || still_waiting || dirty_;
    return {seen || moving, still_waiting};
}

bool AgentsPane::needs_repaint() const {
    if (repaint_ || tree_theme_changed_) return true;
    // A finished result on the worker asks for a repaint even without input or movement.
    return prep_ && prep_->result_waiting();
}

// Runs before the members are destroyed, while prep_ can still take the shared data.
AgentsPane::~AgentsPane() { retire_shared_inputs(); }

void AgentsPane::retire_shared_inputs() {
    // Without a worker the members are simply freed with the pane.
    if (!prep_) return;
    // Bundles the four pointers so they are handed over in a single retire call.
    struct Inputs {
        std::shared_ptr<const std::string> title, description;
        std::shared_ptr<const std::vector<agent::SectionSource>> sources;
        std::shared_ptr<const std::vector<agent::MemoryEntry>> memory;
    };
    // The members are left pointing at fresh empty objects, not null, because the sync methods
    // dereference them without a test.
    auto inputs = std::make_shared<Inputs>(
        Inputs{std::exchange(title_, std::make_shared<const std::string>()),
               std::exchange(description_, std::make_shared<const std::string>()),
               std::exchange(sources_, std::make_shared<const std::vector<agent::SectionSource>>()),
               std::exchange(memory_, std::make_shared<const std::vector<agent::MemoryEntry>>())});
    prep_->retire(std::move(inputs));
}

}  // namespace velmar::agents_pane
