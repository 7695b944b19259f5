// The reconcile walk: brings every panel's record up to date with what the panel shows, folds
// the user's personal values into the workspace record, rebuilds its lists and hands it to the
// record writer.
#include <algorithm>
#include <bit>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include <fmt/format.h>

#include "app/velmar_client/persist/persist_host.hpp"
#include "app/velmar_client/shared/perf_timed.hpp"
#include "shell/ui_shell/perf.hpp"

namespace velmar::velmar_client {

namespace dp = dashboard_persist;

namespace {

constexpr auto kWalkPeriod = std::chrono::milliseconds(250);
constexpr auto kHandoffPeriod = std::chrono::milliseconds(1000);
// The panels nobody looks at that an unforced walk reads in turn: a desk of thousands of
// dashboards reads each again within a few seconds, and a walk costs the panels in view.
constexpr std::size_t kWalkShare = 256;

template <class F>
void for_each_panel(const Stage& stage, F&& visit) {
    for (StagePanel* panel : stage.main.panels) visit(*panel);
    for (const StageWindow& satellite : stage.satellites)
        for (StagePanel* panel : satellite.panels) visit(*panel);
}

// A 64-bit mix of the walk's tail inputs (a change check, not a checksum anyone keeps).
struct TailHash {
    std::uint64_t value = 0x9e3779b97f4a7c15ull;
    void add(std::uint64_t word) {
        word += 0x9e3779b97f4a7c15ull;
        word = (word ^ (word >> 30)) * 0xbf58476d1ce4e5b9ull;
        word = (word ^ (word >> 27)) * 0x94d049bb133111ebull;
        value = std::rotl(value, 5) ^ (word ^ (word >> 31));
    }
    void add(std::string_view text) { add(std::hash<std::string_view>{}(text)); }
    void add(const WindowFrame& frame) {
        for (const float part : {frame.x, frame.y, frame.w, frame.h}) add(std::bit_cast<std::uint32_t>(part));
    }
    void add(const dp::VersionRef& pin) { add(pin.pinned ? std::uint64_t{*pin.pinned} + 1 : 0); }
};

}  // namespace

std::uint64_t PersistHost::tail_key(const Stage& stage) const {
    TailHash key;
    key.add(generation_);
    key.add(records_.size());
    key.add(scratch_records_.size());
    key.add(placeholders_.size());
    key.add(stage.main.grid ? 1 : 0);
    key.add(stage.main.docked ? *stage.main.docked + 1 : 0);
    key.add(pending_selection_ ? *pending_selection_ : std::string_view("-"));
    const auto add_window = [&](const StageWindow& window) {
        key.add(window.panels.size());
        key.add(window.frame);
        for (const StagePanel* panel : window.panels) {
            key.add(panel->id());
            key.add(panel->caption());
            const auto record = records_.find(panel->id());
            key.add(record == records_.end() ? std::string_view("-") : record->second.doc_id ? *record->second.doc_id : std::string_view("+"));
        }
    };
    add_window(stage.main);
    for (const StageWindow& satellite : stage.satellites) add_window(satellite);
    for (const auto& [panel, frame] : placed_away_) {
        key.add(panel);
        key.add(frame);
    }
    for (const PendingOpen& pending : pending_opens_) {
        key.add(pending.id);
        key.add(pending.pin);
        key.add(pending.satellite ? 1 : 0);
        if (pending.satellite) key.add(*pending.satellite);
    }
    key.add(workspace_.open.size());
    for (const dp::OpenRef& ref : workspace_.open) key.add(ref.id);
    key.add(workspace_.satellites.size());
    for (const dp::SatelliteRef& ref : workspace_.satellites) key.add(ref.open.id);
    key.add(workspace_.selected ? *workspace_.selected : std::string_view("-"));
    key.add(workspace_.grid ? 1 : 0);
    return key.value;
}

void PersistHost::reconcile_all(const Stage& stage, bool force) {
    if (!booted_) return;
    const auto instant = now();
    // What an unforced walk reads: the panels shown, those never walked and those noted active.
    std::unordered_set<PanelId> shown;
    std::size_t total = stage.main.panels.size();
    if (stage.main.docked && *stage.main.docked < stage.main.panels.size())
        shown.insert(stage.main.panels[*stage.main.docked]->id());
    for (const StageWindow& satellite : stage.satellites) {
        total += satellite.panels.size();
        for (const StagePanel* panel : satellite.panels) shown.insert(panel->id());
    }
    // The others are read in turn, a share a walk; a probe between walks reads what the next
    // walk will.
    const std::size_t share_begin = total == 0 ? 0 : walk_cursor_ % total;
    const std::size_t share = std::min(kWalkShare, total);
    std::size_t ordinal = 0;
    const auto due = [&](const StagePanel& panel) {
        const std::size_t at = ordinal++;
        const PanelId id = panel.id();
        return force || shown.contains(id) || active_panels_.contains(id) || !walked_revisions_.contains(id) ||
               (at + total - share_begin) % total < share;
    };
    if (!force && last_walk_ && instant - *last_walk_ < kWalkPeriod) {
        // Throttled: one revision probe per panel the next walk reads at most, and a deadline
        // when one moved.
        if (walk_due_) return;
        bool moved = false;
        for_each_panel(stage, [&](StagePanel& panel) {
            if (!due(panel) || moved || placeholders_.contains(panel.id())) return;
            const auto revision = panel.revision();
            if (!revision) return;
            const auto walked = walked_revisions_.find(panel.id());
            moved = walked == walked_revisions_.end() || walked->second != *revision;
        });
        if (moved) walk_due_ = *last_walk_ + kWalkPeriod;
        return;
    }
    walk_due_.reset();
    last_walk_ = instant;

    walk_cursor_ = total == 0 ? 0 : (share_begin + share) % total;

    std::set<PanelId> walked;
    bool changed = reconcile_panels(stage.main, force, walked, due);
    for (const StageWindow& satellite : stage.satellites) changed |= reconcile_panels(satellite, force, walked, due);
    active_panels_.clear();
    const auto tail_start = std::chrono::steady_clock::now();
    ui_shell::perf_mark_count("reconcile.walked", walked.size());
    ui_shell::perf_mark_count("reconcile.skipped", total > walked.size() ? total - walked.size() : 0);

    // The lists follow the panels: while neither they nor what the lists are made of moved, the
    // lists made last stand. The key is read before the tail, so the walk after a change makes
    // them once more and finds nothing to change.
    const std::uint64_t key = tail_key(stage);
    if (!changed && walked_tail_ == key) {
        ui_shell::perf_span_accumulate("reconcile.tail", std::chrono::steady_clock::now() - tail_start);
        perf_timed("reconcile.record_write", [&] { hand_off_record(false); });
        return;
    }

    std::set<PanelId> live;
    for_each_panel(stage, [&](StagePanel& panel) { live.insert(panel.id()); });
    // A panel on its way to a window of its own is not closed; once seen anywhere it has arrived.
    std::erase_if(placed_away_, [&](const auto& entry) { return live.contains(entry.first); });
    const auto kept = [&](PanelId panel) { return live.contains(panel) || placed_away_.contains(panel); };
    for (auto at = placeholders_.begin(); at != placeholders_.end();) {
        if (kept(at->first)) {
            ++at;
            continue;
        }
        say(fmt::format("[persist] the placeholder for {} was closed -- the reference leaves the workspace", at->second));
        drop_pending_opens(at->second);
        record_dirty_ = true;
        at = placeholders_.erase(at);
    }

    const std::size_t before = records_.size() + scratch_records_.size();
    std::erase_if(records_, [&](const auto& entry) { return !kept(entry.first); });
    std::erase_if(scratch_records_, [&](const auto& entry) { return !live.contains(entry.first); });
    std::erase_if(walked_revisions_, [&](const auto& entry) { return !live.contains(entry.first); });
    std::erase_if(revision_warned_, [&](PanelId panel) { return !live.contains(panel); });
    std::erase_if(document_stamps_, [&](const auto& entry) { return !kept(entry.first); });
    std::erase_if(dirty_by_stamp_, [&](const auto& entry) { return !kept(entry.first); });
    if (changed || records_.size() + scratch_records_.size() != before) ++generation_;

    // The windows' panels as the titles name them.
    window_panels_.clear();
    const auto note_window = [&](const StageWindow& window) {
        auto& panels = window_panels_.emplace_back();
        for (StagePanel* panel : window.panels) panels.emplace_back(panel->id(), panel->caption());
    };
    note_window(stage.main);
    for (const StageWindow& satellite : stage.satellites) note_window(satellite);
    // A panel whose title moved, that came into a window or left every one is touched, so that
    // readers of the touched panels see it.
    ++titles_seen_;
    for (const auto& panels : window_panels_)
        for (const auto& [panel, caption] : panels) {
            const auto [at, fresh] = shown_titles_.try_emplace(panel);
            at->second.seen = titles_seen_;
            if (!fresh && at->second.title == caption) continue;
            at->second.title = caption;
            touch_panel(panel);
        }
    for (auto at = shown_titles_.begin(); at != shown_titles_.end();) {
        if (at->second.seen == titles_seen_) {
            ++at;
            continue;
        }
        touch_panel(at->first);
        at = shown_titles_.erase(at);
    }
    satellite_frames_.clear();
    for (const StageWindow& satellite : stage.satellites)
        for (StagePanel* panel : satellite.panels) satellite_frames_[panel->id()] = satellite.frame;
    satellite_frames_.insert(placed_away_.begin(), placed_away_.end());
    rebuild_lists(stage);
    walked_tail_ = key;
    ui_shell::perf_span_accumulate("reconcile.tail", std::chrono::steady_clock::now() - tail_start);
    perf_timed("reconcile.record_write", [&] { hand_off_record(false); });
}

bool PersistHost::reconcile_panels(const StageWindow& window, bool force, std::set<PanelId>& walked,
                                   const std::function<bool(const StagePanel&)>& due) {
    bool changed = false;
    for (StagePanel* panel : window.panels) {
        const PanelId id = panel->id();
        if (!due(*panel)) continue;
        // A panel whose reload retired it waits for the viewer to close it: no scratch record.
        if (placeholders_.contains(id) || reloading_.contains(id)) continue;
        if (panel->in_gesture()) {
            if (!force) continue;
            panel->end_gesture();  // a forced walk must see a settled layout
        }
        // The personal text is brought up to date before the revision is read, so a change
        // reached in this frame moves it.
        if (force) panel->refresh_personal();
        const auto revision = panel->revision();
        if (!revision) {
            if (revision_warned_.insert(id).second)
                say(fmt::format("[persist] '{}' holds a content that cannot say whether it moved (revision None) -- "
                                "reconciled every pass; give it `TabContent::revision`",
                                panel->caption()));
        } else if (!force) {
            const auto at = walked_revisions_.find(id);
            if (at != walked_revisions_.end() && at->second == *revision) continue;
        }
        walked.insert(id);
        // A stored dashboard's tabs go through the cache under its id; a create in flight records
        // into a scratch view, so nothing of its tabs may count as passed on yet.
        const auto known = records_.find(id);
        const bool stored = known != records_.end() && known->second.doc_id;
        const std::uint64_t owner = stored ? live_owner_key(*known->second.doc_id) : 0;
        const std::optional<dp::LiveView> live = perf_timed(
            "reconcile.live_view", [&] { return panel->live_view(owner, stored ? &live_cache_ : nullptr); });
        const dp::LiveView* view = live ? &*live : nullptr;
        if (auto record_at = records_.find(id); record_at != records_.end()) {
            PanelRecord& record = record_at->second;
            dp::ReconcileResult result;
            if (record.doc_id) {
                result = perf_timed("reconcile.reconcile", [&] {
                    return dp::reconcile_dashboard(view, record.current, workspace_.overlays[*record.doc_id]);
                });
                if (result.personal_changed) record_dirty_ = true;
            } else {
                // A create in flight: the personal half has no dashboard id to live under yet.
                dp::DashboardViewState scratch_view;
                result = dp::reconcile_dashboard(view, record.current, scratch_view);
            }
            if (!force && record.doc_id && record.owner != current_user() && record.dirty() &&
                held_panels_.insert(id).second)
                dialogs_.push_back(ForkGate{record.name, record.owner_name, id});
            changed |= result.shared_changed;
            if (result.shared_changed || result.personal_changed) stamp_document(id);
        } else {
            ScratchRecord& scratch = scratch_records_[id];
            const dp::ReconcileResult result = dp::reconcile_dashboard(view, scratch.current, scratch.view);
            changed |= result.shared_changed;
            if (result.shared_changed || result.personal_changed) stamp_document(id);
        }
        if (const auto after = panel->revision()) walked_revisions_[id] = *after;
        else walked_revisions_.erase(id);
    }
    return changed;
}

void PersistHost::rebuild_lists(const Stage& stage) {
    // The pins by doc id, the first entry of an id winning as a scan would: a lookup a panel keeps
    // the rebuild linear in the dashboards.
    const auto pins_of = [](const auto& list, auto project) {
        std::unordered_map<std::string_view, dp::VersionRef> pins;
        pins.reserve(list.size());
        for (const auto& entry : list) pins.try_emplace(project(entry).id, project(entry).pin);
        return pins;
    };
    const auto pin_of = [](const auto& pins, const StoredDocId& id) {
        const auto at = pins.find(id);
        return at == pins.end() ? dp::VersionRef::latest() : at->second;
    };
    const auto open_pins = pins_of(workspace_.open, [](const dp::OpenRef& ref) -> const dp::OpenRef& { return ref; });
    const auto satellite_pins =
        pins_of(workspace_.satellites, [](const dp::SatelliteRef& ref) -> const dp::OpenRef& { return ref.open; });

    std::vector<dp::OpenRef> open;
    for (StagePanel* panel : stage.main.panels) {
        const auto at = records_.find(panel->id());
        if (at != records_.end() && at->second.doc_id)
            open.push_back({*at->second.doc_id, pin_of(open_pins, *at->second.doc_id)});
    }
    std::vector<dp::SatelliteRef> satellites;
    for (const StageWindow& window : stage.satellites)
        for (StagePanel* panel : window.panels) {
            const auto at = records_.find(panel->id());
            if (at == records_.end() || !at->second.doc_id) continue;
            const StoredDocId& id = *at->second.doc_id;
            satellites.push_back({{id, pin_of(satellite_pins, id)}, window.frame.x, window.frame.y,
                                  window.frame.w, window.frame.h});
        }
    for (const auto& [panel, frame] : placed_away_) {
        const auto at = records_.find(panel);
        if (at == records_.end() || !at->second.doc_id) continue;
        const StoredDocId& id = *at->second.doc_id;
        satellites.push_back({{id, pin_of(satellite_pins, id)}, frame.x, frame.y, frame.w, frame.h});
    }
    // A dashboard still loading, or standing as a placeholder, keeps its place in the record.
    if (!pending_opens_.empty()) {
        std::unordered_set<std::string> listed_open, listed_satellites;
        for (const dp::OpenRef& ref : open) listed_open.insert(ref.id);
        for (const dp::SatelliteRef& ref : satellites) listed_satellites.insert(ref.open.id);
        for (const PendingOpen& pending : pending_opens_) {
            if (pending.satellite) {
                if (listed_satellites.insert(pending.id).second)
                    satellites.push_back({{pending.id, pending.pin}, pending.satellite->x, pending.satellite->y,
                                          pending.satellite->w, pending.satellite->h});
            } else if (listed_open.insert(pending.id).second) {
                open.push_back({pending.id, pending.pin});
            }
        }
    }
    std::optional<StoredDocId> docked_id;
    const bool docked = stage.main.docked && *stage.main.docked < stage.main.panels.size();
    if (docked) {
        const auto at = records_.find(stage.main.panels[*stage.main.docked]->id());
        if (at != records_.end()) docked_id = at->second.doc_id;
    }
    std::optional<StoredDocId> selected;
    if (pending_selection_) {
        if (docked && docked_id) {
            selected = docked_id;
            pending_selection_.reset();
        } else {
            selected = workspace_.selected;
        }
    } else {
        selected = docked_id;
    }
    const bool grid = stage.main.grid;
    if (open == workspace_.open && satellites == workspace_.satellites && selected == workspace_.selected &&
        grid == workspace_.grid)
        return;
    workspace_.open = std::move(open);
    workspace_.satellites = std::move(satellites);
    workspace_.selected = std::move(selected);
    workspace_.grid = grid;
    record_dirty_ = true;
}

void PersistHost::hand_off_record(bool wake) {
    if (writer_.take_failed()) record_dirty_ = true;  // the writer logged it; write again
    if (visit_) {
        // The visited user's stage never reaches the own record.
        record_dirty_ = false;
        return;
    }
    // Before the sign-in names the user there is no record file yet: nothing to write, and a
    // quit must not fail on it.
    if (!record_dirty_ || workspace_path_.empty()) return;
    const auto instant = now();
    if (!wake && last_handoff_ && instant - *last_handoff_ < kHandoffPeriod) return;
    const auto start = std::chrono::steady_clock::now();
    writer_.submit(workspace_path_, workspace_);
    record_dirty_ = false;
    last_handoff_ = instant;
    ui_shell::perf_span_accumulate("record.handoff", std::chrono::steady_clock::now() - start);
}

}  // namespace velmar::velmar_client
