// Tabs, runs, the write gate, confirm-the-write and notices.
#include <algorithm>

#include "agentdata/agentdata/sql_edit.hpp"
#include "agentdata/agentdata/statement.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"

namespace velmar::sql_workspace {
namespace {

std::string select_all_from(const std::string& schema, const std::string& relation) {
    return "SELECT *\nFROM " + agentdata::sql_edit::qualified_name(schema, relation);
}

template <class Request>
bool queued_for(const DataRequest& queued, TabId tab) {
    const auto* request = std::get_if<Request>(&queued);
    return request && request->tab == tab;
}

}  // namespace

SqlWorkspace::SqlWorkspace() { refresh_catalogue(); }

// Raises the overall generation together with one part's counter, so a reader can compare a single
// number first and then look for the part that moved. A change touching two parts needs two calls.
void SqlWorkspace::bump(Part part) {
    ++gens_.generation;
    switch (part) {
    case Part::kCatalogue: ++gens_.catalogue; break;
    case Part::kTabs: ++gens_.tabs; break;
    case Part::kResults: ++gens_.results; break;
    case Part::kDock: ++gens_.dock; break;
    case Part::kConfirm: ++gens_.confirm; break;
    case Part::kNotices: ++gens_.notices; break;
    case Part::kLink: ++gens_.link; break;
    case Part::kStale: ++gens_.stale; break;
    }
}

const SqlTab* SqlWorkspace::find_tab(TabId tab) const {
    const auto found = std::ranges::find(tabs_, tab, &SqlTab::id);
    return found == tabs_.end() ? nullptr : &*found;
}

const TabRun* SqlWorkspace::tab_run(TabId tab) const {
    const auto found = runs_.find(tab);
    return found == runs_.end() ? nullptr : &found->second;
}

// The order of the tests decides the phase: work in progress hides an advisory, and an advisory
// hides the rows' freshness. With a page already held, a busy tab is kLoading, otherwise kRunning.
// Staleness is looked up by the run's target, so a result without a target counts as fresh.
TabPhase SqlWorkspace::tab_phase(TabId tab) const {
    const TabRun* run = tab_run(tab);
    if (!run) return TabPhase::kIdle;
    const bool shown = run->raw_page != nullptr;
    if (run->busy) return shown ? TabPhase::kLoading : TabPhase::kRunning;
    if (run->preparing) return shown ? TabPhase::kLoading : TabPhase::kRunning;
    if (run->advisory) return TabPhase::kAdvisory;
    if (!shown) return TabPhase::kIdle;
    return run->target && stale_.contains(*run->target) ? TabPhase::kStale : TabPhase::kFresh;
}

// Creates the run on first use, unlike tab_run, which gives null for an unknown tab. Check that
// the tab exists before calling, or a run is left behind for no tab.
TabRun& SqlWorkspace::run_of(TabId tab) {
    auto [found, inserted] = runs_.try_emplace(tab);
    if (inserted) found->second.tab = tab;
    return found->second;
}

std::optional<TabId> SqlWorkspace::tab_for_relation(const RelationRef& relation) const {
    for (const SqlTab& tab : tabs_)
        if (tab.link == relation) return tab.id;
    return std::nullopt;
}

const agentdata::SchemaListing* SqlWorkspace::described(const std::string& schema) const {
    const auto found = describe_index_.find(schema);
    return found == describe_index_.end() ? nullptr : &found->second;
}

// Adds the tab and its run together but neither makes it current nor bumps kTabs; open_tab and
// open_relation do both afterwards. The id comes from a counter, not a position, so moving or
// closing tabs renumbers nothing.
TabId SqlWorkspace::add_tab(std::optional<RelationRef> link, std::string title, std::string text, std::string schema) {
    const TabId id = ++last_tab_id_;
    tabs_.push_back(SqlTab{std::move(title), std::move(text), std::move(schema), std::move(link), id});
    TabRun fresh;
    fresh.tab = id;
    fresh.page_size = page_size();
    runs_.insert_or_assign(id, std::move(fresh));
    return id;
}

TabId SqlWorkspace::open_tab(const std::string& schema, std::string title, std::string text) {
    const TabId id = add_tab(std::nullopt, std::move(title), std::move(text), schema);
    make_current(id);
    bump(Part::kTabs);
    return id;
}

TabId SqlWorkspace::new_tab(const std::string& schema) {
    // A count, not a serial: titles may repeat after a close.
    const auto free_tabs = std::ranges::count_if(tabs_, [](const SqlTab& tab) { return !tab.link; });
    return open_tab(schema, "Query " + std::to_string(free_tabs + 1), "");
}

// Reuses the tab linked to the relation when there is one, leaving that tab's own text as it is.
// What runs is the given statement, or a plain select when none is given.
void SqlWorkspace::open_relation(const std::string& schema, const std::string& relation,
                                 std::optional<std::string> statement) {
    RelationRef link{schema, relation};
    selected_ = link;
    // Key columns come from the schema's listing, so it is requested before the run. If it is not
    // there yet, submit leaves the key columns unset.
    if (!describe_index_.contains(schema)) request_describe(schema);
    TabId tab = 0;
    if (const auto existing = tab_for_relation(link)) {
        tab = *existing;
    } else {
        tab = add_tab(link, relation, select_all_from(schema, relation), schema);
    }
    make_current(tab);
    bump(Part::kTabs);
    const std::string text = statement.value_or(select_all_from(schema, relation));
    // Opening a relation must not change data by itself, so a write is held back as an advisory
    // and a notice. The next run on the tab clears the advisory.
    if (agentdata::statement::classify(text) == agentdata::StatementKind::kWrite) {
        std::string advice = relation + "'s tab holds a write — Run it yourself, or edit it back to a read.";
        run_of(tab).advisory = advice;
        bump(Part::kResults);
        push_notice(std::move(advice));
        return;
    }
    run(tab, text);
}

void SqlWorkspace::focus_tab(TabId tab) {
    if (current_tab_ == tab || !find_tab(tab)) return;
    make_current(tab);
    bump(Part::kTabs);
}

// Leaves the kTabs bump to the caller. Returning early for the same tab keeps the dock open when a
// relation already in front is opened again.
void SqlWorkspace::make_current(std::optional<TabId> tab) {
    if (current_tab_ == tab) return;
    current_tab_ = tab;
    // The docked row was read from the tab left behind: its key means nothing to another result.
    if (dock_.is_open()) close_dock();
}

void SqlWorkspace::move_tab(TabId tab, std::size_t index) {
    const auto found = std::ranges::find(tabs_, tab, &SqlTab::id);
    if (found == tabs_.end()) return;
    const auto from = static_cast<std::size_t>(found - tabs_.begin());
    // The index is the tab's final position, counted after its removal. Moving A to 2 in A B C D
    // leaves B C D, then gives B C A D. Clamping to the last position keeps the insert within
    // range even after the erase.
    const std::size_t to = std::min(index, tabs_.size() - 1);
    if (from == to) return;
    SqlTab moved = std::move(*found);
    tabs_.erase(found);
    tabs_.insert(tabs_.begin() + static_cast<std::ptrdiff_t>(to), std::move(moved));
    bump(Part::kTabs);
}

void SqlWorkspace::close_tab(TabId tab) {
    const auto found = std::ranges::find(tabs_, tab, &SqlTab::id);
    if (found == tabs_.end()) return;
    const auto index = static_cast<std::size_t>(found - tabs_.begin());
    tabs_.erase(found);
    // The page and view are moved out to retire first, so erasing the run does not release them
    // itself.
    if (const auto run = runs_.find(tab); run != runs_.end()) {
        retire(std::move(run->second.raw_page));
        retire(std::move(run->second.view));
        runs_.erase(run);
    }
    // Forgetting the job as well as cancelling it matters: an answer already on its way then finds
    // no job to apply to.
    if (const auto read = read_jobs_.find(tab); read != read_jobs_.end()) {
        jobs_.erase(read->second);
        queue_.push_back(request::Cancel{read->second});
        read_jobs_.erase(read);
    }
    // A write already sent cannot be taken back; its outcome arrives for a forgotten job.
    if (const auto write = write_jobs_.find(tab); write != write_jobs_.end()) {
        jobs_.erase(write->second);
        write_jobs_.erase(write);
    }
    // A write still in the queue has not been sent, so removing it here means it does not run.
    std::erase_if(queue_, [tab](const DataRequest& queued) {
        return queued_for<request::Query>(queued, tab) || queued_for<request::Explain>(queued, tab) ||
               queued_for<request::Execute>(queued, tab);
    });
    drop_preparations(tab, true, true);
    if (pending_ && pending_->tab == tab) {
        pending_.reset();
        bump(Part::kConfirm);
    }
    // The tab that slid into the gap becomes current, or the new last one. Closing B in A B C
    // selects C; closing C has index 2, clamped to 1, and selects B.
    if (current_tab_ == tab) {
        if (tabs_.empty()) make_current(std::nullopt);
        else make_current(tabs_[std::min(index, tabs_.size() - 1)].id);
    }
    bump(Part::kTabs);
}

void SqlWorkspace::run(TabId tab_id, const std::string& text) {
    const SqlTab* tab = find_tab(tab_id);
    if (!tab) return;
    // A run is the answer to the tab's advice.
    if (const auto held = runs_.find(tab_id); held != runs_.end() && held->second.advisory) {
        held->second.advisory.reset();
        bump(Part::kResults);
    }
    // Sorts the text into its path: writes go through the gate in run_write, EXPLAIN goes to
    // explain, and other reads are queued by submit.
    switch (agentdata::statement::classify(text)) {
    case agentdata::StatementKind::kEmpty:
        push_notice("Nothing to run: the editor is empty.");
        return;
    case agentdata::StatementKind::kWrite:
        run_write(*tab, text);
        return;
    case agentdata::StatementKind::kRead: break;
    }
    const auto tokens = agentdata::statement::tokens(text);
    if (!tokens.empty() && agentdata::statement::equals_ignore_case(tokens.front().text, "explain")) {
        // Cuts the text just after the keyword, so "EXPLAIN SELECT 1" passes on " SELECT 1".
        explain(tab_id, text.substr(tokens.front().offset + tokens.front().text.size()));
        return;
    }
    // A new read replaces the rows the docked row was picked from; its key may name no row of them.
    if (current_tab_ == tab_id && dock_.is_open()) close_dock();
    TabRun& state = run_of(tab_id);
    state.affected.reset();
    state.applied.reset();
    request::Query query{tab_id, false, {tab->schema, text, {}, 0, page_size()}};
    submit(tab_id, std::move(query), text, false);
}

void SqlWorkspace::run_write(const SqlTab& tab, const std::string& text) {
    const TabId id = tab.id;
    // A write waits in queue_ before it appears in write_jobs_, so both are checked; either alone
    // would let a second write through during the other stage.
    const bool queued = std::ranges::any_of(queue_, [id](const DataRequest& request) {
        return queued_for<request::Execute>(request, id);
    });
    if (write_jobs_.contains(id) || queued) {
        push_notice("A write is already running on this tab — wait for it to finish.");
        return;
    }
    // No catalogue yet, or a schema it does not list, gives the lowest level: nothing is sent.
    if (!catalogue_ || catalogue_->may_write(tab.schema) == agentdata::SchemaAccess::kViewer) {
        push_notice("You are a Viewer on " + tab.schema + " — writes are not allowed.");
        return;
    }
    // The token goes out only when the pending confirmation is for this tab and exactly this text,
    // and using it clears the confirmation. A changed statement is sent without a token, so a
    // confirmation cannot carry over to different text.
    std::optional<std::string> token;
    if (!pending_) {
        bump(Part::kConfirm);
    } else if (pending_->tab == id && pending_->statement == text) {
        token = std::move(pending_->token);
        pending_.reset();
        bump(Part::kConfirm);
    }
    // The statement, target and page of the last read are left alone, so a tab that shows rows
    // keeps them and reports kLoading during the write.
    TabRun& state = run_of(id);
    state.busy = true;
    state.error.reset();
    state.affected.reset();
    queue_.push_back(request::Execute{id, {tab.schema, text, {}, std::move(token)}});
    bump(Part::kResults);
}

void SqlWorkspace::explain(TabId tab_id, const std::string& text) {
    const SqlTab* tab = find_tab(tab_id);
    if (!tab) return;
    if (agentdata::statement::classify(text) == agentdata::StatementKind::kEmpty) {
        push_notice("Nothing to explain: the editor is empty.");
        return;
    }
    TabRun& state = run_of(tab_id);
    state.affected.reset();
    state.applied.reset();
    submit(tab_id, request::Explain{tab_id, {tab->schema, text, {}, 0, page_size()}}, text, true);
}

// Queues a read as the tab's only one, replacing any read queued or sent before it. With keep set,
// as for EXPLAIN, the run's statement, target, keys and page position still describe the rows
// already held. Queued writes are not touched.
void SqlWorkspace::submit(TabId tab_id, DataRequest request, const std::string& text, bool keep) {
    std::erase_if(queue_, [tab_id](const DataRequest& queued) {
        return queued_for<request::Query>(queued, tab_id) || queued_for<request::Explain>(queued, tab_id);
    });
    if (const auto read = read_jobs_.find(tab_id); read != read_jobs_.end()) {
        jobs_.erase(read->second);
        // The cancel enters the queue ahead of the new request.
        queue_.push_back(request::Cancel{read->second});
        read_jobs_.erase(read);
    }
    drop_preparations(tab_id, true, false);

    const SqlTab* tab = find_tab(tab_id);
    std::optional<RelationRef> target;
    std::optional<std::vector<std::string>> key_columns;
    if (const auto from = agentdata::statement::from_relation(text)) {
        // An unqualified name takes the tab's schema: on a tab of schema s, FROM t targets s.t,
        // while FROM x.t targets x.t.
        target = RelationRef{from->schema.value_or(tab ? tab->schema : std::string()), from->relation};
        if (const auto* listing = described(target->schema)) key_columns = listing->primary_key_of(target->relation);
    }
    TabRun& state = run_of(tab_id);
    state.busy = true;
    state.error.reset();
    if (!keep) {
        state.statement = text;
        state.target = target;
        state.key_columns = std::move(key_columns);
        const auto* query = std::get_if<request::Query>(&request);
        // The next page advances by the size the run started with: offset 0 and size 100 give 100,
        // then 200. A fresh read restarts at 0 and picks up the current page size.
        if (query && query->next_page) {
            state.page_offset += state.page_size;
        } else {
            state.page_offset = 0;
            state.page_size = page_size();
        }
        state.plan.reset();
    }
    queue_.push_back(std::move(request));
    // The stale mark goes when the read is queued, not when its rows arrive; busy covers the time
    // between.
    if (!keep && target && stale_.erase(*target) > 0) bump(Part::kStale);
    bump(Part::kResults);
}

// A confirmation holds only for the text it was asked about, so any difference drops it; an edit
// that leaves the text equal keeps it.
void SqlWorkspace::text_edited(TabId tab, const std::string& text) {
    if (!pending_ || pending_->tab != tab || pending_->statement == text) return;
    pending_.reset();
    bump(Part::kConfirm);
}

void SqlWorkspace::confirm_write(TabId tab) {
    if (!pending_ || pending_->tab != tab) return;
    // A copy is needed: run_write resets pending_ before it last uses the text, and a reference
    // into it would dangle. The unchanged text is also what lets run_write match and attach the
    // token.
    const std::string statement = pending_->statement;
    run(tab, statement);
}

void SqlWorkspace::dismiss_confirm(TabId tab) {
    if (!pending_ || pending_->tab != tab) return;
    pending_.reset();
    bump(Part::kConfirm);
}

void SqlWorkspace::push_notice(std::string text) {
    notices_.push_back(std::move(text));
    // Drops the oldest from the front, so the newest kMaxNotices remain.
    if (notices_.size() > kMaxNotices)
        notices_.erase(notices_.begin(), notices_.end() - static_cast<std::ptrdiff_t>(kMaxNotices));
    bump(Part::kNotices);
}

void SqlWorkspace::replace_notices(std::vector<std::string> notices) {
    notices_ = std::move(notices);
    if (notices_.size() > kMaxNotices)
        notices_.erase(notices_.begin(), notices_.end() - static_cast<std::ptrdiff_t>(kMaxNotices));
    bump(Part::kNotices);
}

void SqlWorkspace::dismiss_notice(std::size_t index) {
    // An index past the end is ignored. Later notices shift down by one, so indices held from
    // before no longer fit.
    if (index >= notices_.size()) return;
    notices_.erase(notices_.begin() + static_cast<std::ptrdiff_t>(index));
    bump(Part::kNotices);
}

}  // namespace velmar::sql_workspace
