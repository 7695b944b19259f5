#pragma once
// The model behind the SQL workspace pane: query tabs and what each last ran and received, the
// requests waiting for the data backend and the jobs in flight, the one write that waits for the
// user's confirmation, notices, the row dock and the catalogue. It never calls the backend on its
// own: operations edit the model and queue requests, and the data slot's `pump` sends them and
// applies what comes back. Result preparation (page build, next-page merge, sort and filter) is
// handed out as self-contained jobs that may run on a worker. Frame thread only.
//
//   SqlWorkspace workspace;                     // queues the first catalogue request
//   workspace.run(tab, "SELECT * FROM t");
//   workspace.pump(backend, now_ms);            // every pump of the data slot
//   workspace.prepare_pending();                // or run take_prepare_jobs() on a pool
//   if (workspace.generations().results != seen) ...
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "agentdata/data_seam/data_backend.hpp"
#include "agentdata/sql_workspace/result_page.hpp"
#include "ui/table_model/column_filter.hpp"

namespace velmar::sql_workspace {

using agentdata::JobId;
using TabId = std::uint64_t;

struct RelationRef {
    std::string schema;
    std::string relation;
    friend bool operator==(const RelationRef&, const RelationRef&) = default;
    friend auto operator<=>(const RelationRef&, const RelationRef&) = default;
};

struct SqlTab {
    std::string title;
    std::string initial_text;  // what a new editor starts with
    std::string schema;        // the schema the tab's statements run in
    std::optional<RelationRef> link;  // set for a tab opened on a relation
    TabId id = 0;
};

// A failure shown on a tab: the backend's message and kind code, or the workspace's own (0, 5).
struct TabError {
    std::string message;
    std::uint8_t kind = 0;
    friend bool operator==(const TabError&, const TabError&) = default;
};

struct TabRun {
    TabId tab = 0;
    std::optional<std::uint64_t> affected;  // rows of the last applied write
    table::FilterSpec filter;
    std::string statement;    // the last read sent (paging and refresh read it again)
    std::string executed_as;
    std::optional<ResultSort> sort;
    std::optional<TabError> error;
    std::optional<std::string> plan;
    std::optional<RelationRef> target;  // what the last read selects FROM
    std::optional<std::vector<std::string>> key_columns;
    std::optional<std::string> applied;  // the statement of the last applied write
    // Advice on what the tab holds (a browsed relation's tab holding a write, say), shown in its
    // status line until the tab runs again.
    std::optional<std::string> advisory;
    SharedPage raw_page;
    SharedView view;  // the raw page sorted and filtered; none shows the raw page
    std::uint64_t elapsed_ms = 0;
    std::uint64_t page_offset = 0;
    std::uint64_t page_size = 500;
    bool busy = false;       // a request of the tab is queued or in flight
    bool preparing = false;  // a reply is being turned into a page
};

// What a tab's result is doing, as the pane's status line, result message and card outline show it.
enum class TabPhase : std::uint8_t {
    kIdle = 0,      // nothing shown, nothing on its way
    kRunning = 1,   // a job or a preparation is on its way and no page is shown yet
    kLoading = 2,   // the same while a page is shown
    kAdvisory = 3,  // the tab holds an advisory text
    kStale = 4,     // the shown page's relation was moved by another writer
    kFresh = 5,     // a page is shown and nothing moved it
};
inline constexpr std::uint8_t kNoTabPhase = 255;  // no current tab

struct PendingConfirm {
    std::string token;
    std::uint64_t estimate = 0;
    std::string statement;
    TabId tab = 0;
};

struct RowDock {
    std::vector<agentdata::AuditRow> history;
    std::optional<std::string> schema;  // none: closed
    std::string relation;
    std::vector<agentdata::Value> key;  // the row index alone when the result has no key
    agentdata::ImagePairs values;
    std::optional<TabError> history_error;
    bool loading = false;

    bool is_open() const { return loading || schema || !history.empty() || history_error; }
};

namespace request {
struct Catalog {};
struct Describe { std::string schema; };
struct Query { TabId tab = 0; bool next_page = false; data_seam::StatementRequest body; };
struct Explain { TabId tab = 0; data_seam::StatementRequest body; };
struct Execute { TabId tab = 0; data_seam::ExecuteRequest body; };
struct History { std::string schema; std::string relation; std::string key; };
struct Cancel { JobId job = 0; };
}  // namespace request
using DataRequest = std::variant<request::Catalog, request::Describe, request::Query, request::Explain,
                                 request::Execute, request::History, request::Cancel>;

namespace job {
struct Catalog {};
struct Describe { std::string schema; };
struct Query { TabId tab = 0; bool next_page = false; };
struct Explain { TabId tab = 0; };
struct Execute { std::string statement; TabId tab = 0; };
struct History {};
}  // namespace job
using JobInfo = std::variant<job::Catalog, job::Describe, job::Query, job::Explain, job::Execute, job::History>;

struct RowsJob {
    agentdata::QueryPage reply;
    SharedPage previous;  // set for a next page
    std::optional<std::vector<std::string>> key_columns;
    std::uint64_t number = 0;
    TabId tab = 0;
};
struct ProjectionJob {
    SharedPage page;
    std::optional<ResultSort> sort;
    table::FilterSpec filter;
    std::uint64_t number = 0;
    TabId tab = 0;
};
using PrepareJob = std::variant<RowsJob, ProjectionJob>;

namespace prepared {
struct Rows { TabId tab = 0; std::uint64_t number = 0; SharedPage page; };  // no page: columns differ
struct Projected { SharedView view; std::uint64_t number = 0; TabId tab = 0; };
struct Failed { TabId tab = 0; std::uint64_t number = 0; std::string message; bool projection = false; };
}  // namespace prepared
using PreparedResult = std::variant<prepared::Rows, prepared::Projected, prepared::Failed>;

// Pages and views the workspace let go of; the slot drops them off the frame thread.
using Retired = std::variant<SharedPage, SharedView>;

// Counters that only grow; each change raises `generation` and its part's counter together.
struct Generations {
    std::uint64_t generation = 0;
    std::uint64_t catalogue = 0;  // catalogue, catalogue error, described schemas
    std::uint64_t tabs = 0;       // tabs and the current tab
    std::uint64_t results = 0;    // tab runs
    std::uint64_t dock = 0;
    std::uint64_t confirm = 0;
    std::uint64_t notices = 0;
    std::uint64_t link = 0;
    std::uint64_t stale = 0;
};

// The model's change areas in the order a mirror reads them: each change advances the overall
// generation and the counter of the area it touches. The jobs area carries the set of relations
// another writer changed, which decides whether a shown result is stale; a job's start and end
// advance the results area with the tab's run.
enum class Area : std::uint8_t {
    kCatalogue = 0, kTabs = 1, kResults = 2, kDock = 3, kStatement = 4, kNotices = 5, kConnection = 6, kJobs = 7
};
inline constexpr std::size_t kAreaCount = 8;
using AreaGenerations = std::array<std::uint64_t, kAreaCount>;

class SqlWorkspace {
public:
    static constexpr std::uint64_t kPageSize = 500;
    static constexpr std::size_t kMaxNotices = 4;  // the oldest goes first
    static constexpr std::uint8_t kLinkUnknown = 255;

    SqlWorkspace();

    // --- Tabs and runs (a tab id that names no open tab is ignored) ------------------------
    TabId new_tab(const std::string& schema);
    TabId open_tab(const std::string& schema, std::string title, std::string text);
    void open_relation(const std::string& schema, const std::string& relation,
                       std::optional<std::string> statement = std::nullopt);
    void focus_tab(TabId tab);
    void close_tab(TabId tab);
    // Moves the tab to `index` among the tabs (clamped to the last place).
    void move_tab(TabId tab, std::size_t index);
    void run(TabId tab, const std::string& text);
    void explain(TabId tab, const std::string& text);
    void text_edited(TabId tab, const std::string& text);
    void confirm_write(TabId tab);
    void dismiss_confirm(TabId tab);
    void dismiss_notice(std::size_t index);
    // The host's edit of the whole list (its own notice such as a failed clipboard copy, or a
    // refusal replacing the newest); capped like the workspace's.
    void replace_notices(std::vector<std::string> notices);

    // --- Dispatch and results --------------------------------------------------------------
    // Sends the queue, pumps the backend and applies its outcomes; true when anything changed.
    bool pump(data_seam::DataBackend& backend, std::uint64_t now_ms);
    // Runs every queued preparation inline and adopts it; true when any was adopted.
    bool prepare_pending();
    std::vector<PrepareJob> take_prepare_jobs() { return std::exchange(prepare_jobs_, {}); }
    // Pure work on the job's own data: safe on a worker thread.
    static PreparedResult run_prepare_job(const PrepareJob& job);
    bool adopt_prepared(PreparedResult result);
    void load_more(TabId tab);
    void set_projection(TabId tab, table::FilterSpec filter, std::optional<ResultSort> sort);
    std::vector<Retired> take_retired() { return std::exchange(retired_, {}); }

    // --- Row dock and catalogue ------------------------------------------------------------
    // With a row of the tab's raw page: docks it and asks for its history; without: closes.
    void open_row_dock(TabId tab, std::optional<std::size_t> row);
    void refresh_catalogue();
    // Rows a page for reads sent from now on; none restores kPageSize. The workspace never sets it.
    void set_page_size_override(std::optional<std::uint64_t> rows) { page_size_override_ = rows; }

    // --- What the pane reads ---------------------------------------------------------------
    const std::optional<TabId>& current_tab() const { return current_tab_; }
    const std::vector<SqlTab>& tabs() const { return tabs_; }
    const SqlTab* find_tab(TabId tab) const;
    const TabRun* tab_run(TabId tab) const;
    TabPhase tab_phase(TabId tab) const;
    std::optional<TabId> tab_for_relation(const RelationRef& relation) const;
    const RowDock& row_dock() const { return dock_; }
    const std::vector<std::string>& notices() const { return notices_; }
    const std::optional<agentdata::Catalog>& catalogue() const { return catalogue_; }
    const std::optional<TabError>& catalogue_error() const { return catalogue_error_; }
    bool catalogue_loading() const { return catalogue_loading_; }
    const std::optional<RelationRef>& selected_relation() const { return selected_; }
    const std::optional<PendingConfirm>& pending_confirm() const { return pending_; }
    const agentdata::SchemaListing* described(const std::string& schema) const;
    const std::set<RelationRef>& stale_relations() const { return stale_; }
    const Generations& generations() const { return gens_; }
    std::uint8_t link_state() const { return link_state_; }
    std::uint64_t stale_results() const { return stale_results_; }
    const std::vector<DataRequest>& queued_requests() const { return queue_; }
    // The area counters by Area.
    AreaGenerations area_generations() const noexcept {
        return {gens_.catalogue, gens_.tabs, gens_.results, gens_.dock, gens_.confirm, gens_.notices, gens_.link, gens_.stale};
    }
    bool has_write_job(TabId tab) const { return write_jobs_.contains(tab); }
    bool has_prepare_jobs() const { return !prepare_jobs_.empty(); }
    bool has_jobs_in_flight() const { return !jobs_.empty(); }

private:
    enum class Part : std::uint8_t { kCatalogue, kTabs, kResults, kDock, kConfirm, kNotices, kLink, kStale };

    TabId add_tab(std::optional<RelationRef> link, std::string title, std::string text, std::string schema);
    void submit(TabId tab, DataRequest request, const std::string& text, bool keep);
    void run_write(const SqlTab& tab, const std::string& text);
    void push_notice(std::string text);
    void request_describe(const std::string& schema);
    TabRun& run_of(TabId tab);
    std::uint64_t page_size() const { return page_size_override_.value_or(kPageSize); }
    void bump(Part part);
    void retire(SharedPage page);
    void retire(SharedView view);
    void reproject(TabId tab);
    void drop_preparations(TabId tab, bool rows, bool projections);
    bool still_read_job(TabId tab, JobId job);
    bool claim(std::unordered_map<TabId, std::uint64_t>& wanted, TabId tab, std::uint64_t number);

    void apply(agentdata::JobOutcome outcome);
    void apply_rows(JobId job, const job::Query& info, agentdata::QueryPage page);
    void apply_applied(const job::Execute& info, std::uint64_t affected);
    void wrong_kind(const JobInfo& info);
    void adopt_catalogue(agentdata::Catalog catalog);
    void catalogue_failed(const agentdata::DataError& error);
    void adopt_described(agentdata::SchemaListing listing);
    void schema_changed(const std::string& schema, const std::optional<std::string>& relation);
    void schema_dropped(const std::string& schema);
    void refresh_after_change();
    void close_dock();
    // Every change of the current tab goes here: the row dock follows the current tab.
    void make_current(std::optional<TabId> tab);
    void cancel_dock_history();
    void forget_describes(const std::string& schema);

    std::optional<TabId> current_tab_;
    std::vector<SqlTab> tabs_;
    RowDock dock_;
    std::vector<std::string> notices_;
    std::optional<agentdata::Catalog> catalogue_;
    std::optional<TabError> catalogue_error_;
    std::optional<RelationRef> selected_;
    std::optional<PendingConfirm> pending_;
    std::unordered_map<std::string, agentdata::SchemaListing> describe_index_;
    std::unordered_map<TabId, TabRun> runs_;
    std::set<RelationRef> stale_;
    Generations gens_;
    bool catalogue_loading_ = false;
    std::uint8_t link_state_ = kLinkUnknown;
    std::optional<JobId> dock_history_job_;
    std::optional<JobId> catalogue_job_;
    std::optional<std::uint64_t> page_size_override_;
    std::vector<DataRequest> queue_;
    std::vector<PrepareJob> prepare_jobs_;
    std::vector<Retired> retired_;
    std::unordered_map<JobId, JobInfo> jobs_;
    std::unordered_map<TabId, JobId> read_jobs_;
    std::unordered_map<TabId, JobId> write_jobs_;
    std::unordered_map<TabId, std::uint64_t> rows_preparations_;
    std::unordered_map<TabId, std::uint64_t> projections_;
    TabId last_tab_id_ = 0;
    std::uint64_t last_projection_ = 0;
    std::uint64_t stale_results_ = 0;
    bool catalogue_refresh_pending_ = false;
    bool first_table_opened_ = false;
};

}  // namespace velmar::sql_workspace
