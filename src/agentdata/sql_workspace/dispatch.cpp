// Dispatch to the data backend, outcome application, result preparation, paging and projection.
#include <exception>

#include "agentdata/agentdata/statement.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"
#include "base/overloaded.hpp"

namespace velmar::sql_workspace {
namespace {

// Both values go into the TabError field that otherwise takes a cast DataError kind.
constexpr std::uint8_t kMismatchKind = 0;
constexpr std::uint8_t kPrepareFailedKind = 5;
constexpr const char* kWrongKind = "The service answered a request with the wrong reply kind.";

}  // namespace

// One round: send the queued requests, let the backend work, apply what it finished. The result
// tells whether gens_.generation moved meanwhile, that is, whether something visible changed.
bool SqlWorkspace::pump(data_seam::DataBackend& backend, std::uint64_t now_ms) {
    const std::uint64_t before = gens_.generation;
    // The queue is swapped for an empty one first. Requests that handlers add while outcomes are
    // applied therefore wait for the next pump, and the order of sending stays that of queueing,
    // so a cancel goes out before the request that replaces it.
    for (DataRequest& request : std::exchange(queue_, {})) {
        std::visit(Overloaded{
                       [&](request::Catalog&) {
                           const JobId job = backend.catalog();
                           catalogue_job_ = job;
                           jobs_.insert_or_assign(job, job::Catalog{});
                       },
                       [&](request::Describe& r) {
                           jobs_.insert_or_assign(backend.describe(r.schema), job::Describe{r.schema});
                       },
                       [&](request::Query& r) {
                           const JobId job = backend.query(r.body);
                           // Queries and explains share one read slot per tab, so the latest read
                           // wins. An earlier job keeps its entry in jobs_ but no longer matches
                           // the slot, and still_read_job rejects its outcome.
                           read_jobs_[r.tab] = job;
                           jobs_.insert_or_assign(job, job::Query{r.tab, r.next_page});
                       },
                       [&](request::Explain& r) {
                           const JobId job = backend.explain(r.body);
                           read_jobs_[r.tab] = job;
                           jobs_.insert_or_assign(job, job::Explain{r.tab});
                       },
                       [&](request::Execute& r) {
                           const JobId job = backend.execute(r.body);
                           write_jobs_[r.tab] = job;
                           // The statement travels with the job because both the confirmation and
                           // the applied result need the text that was sent, whatever the tab
                           // holds by then.
                           jobs_.insert_or_assign(job, job::Execute{r.body.sql, r.tab});
                       },
                       [&](request::History& r) {
                           const JobId job = backend.history(r.schema, r.relation, r.key);
                           dock_history_job_ = job;
                           jobs_.insert_or_assign(job, job::History{});
                       },
                       [&](request::Cancel& r) { backend.cancel(r.job); },
                   },
                   request);
    }
    backend.pump(now_ms);
    // Job numbers are recorded before this point, so an outcome that is ready in the same round
    // already finds its entry.
    for (agentdata::JobOutcome& outcome : backend.take_outcomes()) apply(std::move(outcome));
    return gens_.generation != before;
}

// Accepts an outcome only from the tab's current read and frees the slot when it does. If job 4
// was followed by job 7 on the same tab, the outcome of 4 is counted as stale and the slot stays
// with 7.
bool SqlWorkspace::still_read_job(TabId tab, JobId job) {
    const auto read = read_jobs_.find(tab);
    if (read == read_jobs_.end() || read->second != job) {
        ++stale_results_;
        return false;
    }
    read_jobs_.erase(read);
    return true;
}

void SqlWorkspace::apply(agentdata::JobOutcome outcome) {
    namespace out = agentdata::outcome;
    // Session, change and drop outcomes are handled before job_of, whose result is dereferenced
    // unchecked: they are announcements and do not answer a job.
    if (const auto* link = std::get_if<out::Session>(&outcome)) {
        if (link->state != link_state_) {
            link_state_ = link->state;
            bump(Part::kLink);
        }
        return;
    }
    if (const auto* changed = std::get_if<out::Changed>(&outcome)) return schema_changed(changed->schema, changed->relation);
    if (const auto* gone = std::get_if<out::SchemaGone>(&outcome)) return schema_dropped(gone->schema);

    const JobId job = *agentdata::job_of(outcome);
    const auto found = jobs_.find(job);
    // The job was cancelled or forgotten after it was sent.
    if (found == jobs_.end()) {
        ++stale_results_;
        return;
    }
    // The entry is taken out before any handler runs. Handlers can then change jobs_ freely, and a
    // second outcome for the same job counts as stale.
    const JobInfo info = std::move(found->second);
    jobs_.erase(found);
    auto* failed = std::get_if<out::Failed>(&outcome);

    std::visit(Overloaded{
                   [&](const job::Catalog&) {
                       if (auto* listing = std::get_if<out::Catalog>(&outcome)) adopt_catalogue(std::move(listing->catalog));
                       else if (failed) catalogue_failed(failed->error);
                       else wrong_kind(info);
                   },
                   [&](const job::Describe&) {
                       if (auto* listing = std::get_if<out::Listing>(&outcome)) adopt_described(std::move(listing->listing));
                       else if (failed) push_notice("Describe failed: " + failed->error.message);
                       else wrong_kind(info);
                   },
                   [&](const job::Query& query) {
                       if (auto* page = std::get_if<out::Page>(&outcome)) {
                           if (still_read_job(query.tab, job)) apply_rows(job, query, std::move(page->page));
                       } else if (failed) {
                           // A failed read sets the error but leaves raw_page alone, so rows
                           // loaded earlier are still there, for instance after a failed next
                           // page.
                           if (!still_read_job(query.tab, job)) return;
                           TabRun& state = run_of(query.tab);
                           state.busy = false;
                           state.error = TabError{failed->error.message, static_cast<std::uint8_t>(failed->error.kind)};
                           bump(Part::kResults);
                       } else {
                           wrong_kind(info);
                       }
                   },
                   [&](const job::Explain& explain) {
                       if (auto* plan = std::get_if<out::Plan>(&outcome)) {
                           if (!still_read_job(explain.tab, job)) return;
                           TabRun& state = run_of(explain.tab);
                           state.busy = false;
                           state.plan = std::move(plan->text);
                       } else if (failed) {
                           if (!still_read_job(explain.tab, job)) return;
                           TabRun& state = run_of(explain.tab);
                           state.busy = false;
                           state.error = TabError{failed->error.message, static_cast<std::uint8_t>(failed->error.kind)};
                       } else {
                           // Returns early because wrong_kind does its own bumps and the one below
                           // would be a repeat.
                           return wrong_kind(info);
                       }
                       bump(Part::kResults);
                   },
                   [&](const job::Execute& execute) {
                       // Writes do not go through still_read_job: an entry in jobs_ is enough for
                       // the outcome to be applied.
                       if (auto* applied = std::get_if<out::Executed>(&outcome)) return apply_applied(execute, applied->affected);
                       if (auto* confirm = std::get_if<out::NeedsConfirm>(&outcome)) {
                           // Nothing is applied yet. The tab is released, and the token, the
                           // estimate and the exact statement are kept in pending_ for the user's
                           // decision.
                           write_jobs_.erase(execute.tab);
                           run_of(execute.tab).busy = false;
                           pending_ = PendingConfirm{std::move(confirm->token), confirm->estimate, execute.statement, execute.tab};
                           bump(Part::kResults);
                           bump(Part::kConfirm);
                       } else if (failed) {
                           write_jobs_.erase(execute.tab);
                           TabRun& state = run_of(execute.tab);
                           state.busy = false;
                           state.error = TabError{failed->error.message, static_cast<std::uint8_t>(failed->error.kind)};
                           bump(Part::kResults);
                       } else {
                           wrong_kind(info);
                       }
                   },
                   [&](const job::History&) {
                       // An empty dock_history_job_ compares unequal to any job, so a history that
                       // arrives after the dock was closed or moved to another row cannot fill it.
                       if (dock_history_job_ != job) {
                           ++stale_results_;
                           return;
                       }
                       if (auto* history = std::get_if<out::History>(&outcome)) {
                           dock_history_job_.reset();
                           dock_.history = std::move(history->rows);
                           dock_.loading = false;
                           bump(Part::kDock);
                       } else if (failed) {
                           dock_history_job_.reset();
                           dock_.loading = false;
                           dock_.history_error = TabError{failed->error.message, static_cast<std::uint8_t>(failed->error.kind)};
                           bump(Part::kDock);
                       } else {
                           wrong_kind(info);
                       }
                   },
               },
               info);
}

// The job is already forgotten; a tab it belonged to is released too, so that it does not stay
// busy until the user runs something else, and shows why.
void SqlWorkspace::wrong_kind(const JobInfo& info) {
    push_notice(kWrongKind);
    const auto release = [&](TabId tab, std::unordered_map<TabId, JobId>& jobs) {
        jobs.erase(tab);
        // A tab without a run has nothing to release, and run_of is not called for it.
        if (!runs_.contains(tab)) return;
        TabRun& state = run_of(tab);
        state.busy = false;
        state.error = TabError{kWrongKind, kMismatchKind};
        bump(Part::kResults);
    };
    std::visit(Overloaded{
                   [&](const job::Query& query) { release(query.tab, read_jobs_); },
                   [&](const job::Explain& explain) { release(explain.tab, read_jobs_); },
                   [&](const job::Execute& execute) { release(execute.tab, write_jobs_); },
                   [&](const job::Catalog&) {
                       // Without this reset refresh_after_change would go on waiting for a job
                       // that is over.
                       catalogue_job_.reset();
                       catalogue_loading_ = false;
                       bump(Part::kCatalogue);
                   },
                   [&](const job::History&) {
                       dock_history_job_.reset();
                       dock_.loading = false;
                       bump(Part::kDock);
                   },
                   [](const job::Describe&) {},
               },
               info);
}

// The reply is not shown yet: it becomes a RowsJob, and the tab goes from busy to preparing until
// adopt_prepared takes the finished page.
void SqlWorkspace::apply_rows(JobId job, const job::Query& query, agentdata::QueryPage page) {
    TabRun& state = run_of(query.tab);
    // Only a next-page reply extends the rows at hand; any other reply starts a fresh page. The
    // shared pointer keeps the earlier page alive for the job even if the tab drops it.
    SharedPage previous = query.next_page ? state.raw_page : nullptr;
    state.busy = false;
    state.preparing = true;
    state.elapsed_ms = page.elapsed_ms;
    state.executed_as = page.executed_as;
    // The job number doubles as the preparation's number. A later reply for the tab overwrites it,
    // and the older page then fails its claim.
    rows_preparations_[query.tab] = job;
    prepare_jobs_.push_back(RowsJob{std::move(page), std::move(previous), state.key_columns, job, query.tab});
    bump(Part::kResults);
}

// Besides recording the result, a write makes other data out of date: a tab that reads the written
// relation is run again, the dock is closed and the catalogue is listed again.
void SqlWorkspace::apply_applied(const job::Execute& execute, std::uint64_t affected) {
    write_jobs_.erase(execute.tab);
    TabRun& state = run_of(execute.tab);
    state.busy = false;
    state.affected = affected;
    state.applied = execute.statement;
    bump(Part::kResults);
    const SqlTab* tab = find_tab(execute.tab);
    if (tab) {
        if (const auto written = agentdata::statement::target_relation(execute.statement)) {
            // A target without a schema belongs to the writing tab's schema: relation entry
            // written from a tab on timelog gives timelog and entry.
            const RelationRef target{written->schema.value_or(tab->schema), written->relation};
            if (const auto reader = tab_for_relation(target)) {
                const TabRun* reading = tab_run(*reader);
                // A reader that has not run a statement yet has no rows to renew. Otherwise its
                // own statement is repeated from offset 0, so pages loaded further down are not
                // fetched again.
                if (reading && !reading->statement.empty()) {
                    const std::string statement = reading->statement;
                    submit(*reader, request::Query{*reader, false, {target.schema, statement, {}, 0, page_size()}},
                           statement, false);
                }
            }
            // The dock may show a row the statement has just altered. This happens only when a
            // target relation was recognised.
            close_dock();
        }
    }
    // Runs for every applied statement, even if its tab is gone. It replaces a listing already on
    // its way, which might predate the write.
    refresh_catalogue();
}

// Works from the job's own data alone and touches no workspace state; adopt_prepared applies the
// result. An exception becomes a Failed result, whose last field tells a projection from a rows
// preparation.
PreparedResult SqlWorkspace::run_prepare_job(const PrepareJob& job) {
    return std::visit(Overloaded{
                          [](const RowsJob& rows) -> PreparedResult {
                              try {
                                  // Appending gives a null page when the columns do not match.
                                  // That is passed on as a normal Rows result, and adopt_prepared
                                  // turns it into the error text.
                                  SharedPage page = rows.previous ? ResultSnapshot::append(*rows.previous, rows.reply)
                                                                  : ResultSnapshot::build(rows.reply, rows.key_columns);
                                  return prepared::Rows{rows.tab, rows.number, std::move(page)};
                              } catch (const std::exception& error) {
                                  return prepared::Failed{rows.tab, rows.number, error.what(), false};
                              }
                          },
                          [](const ProjectionJob& projection) -> PreparedResult {
                              try {
                                  return prepared::Projected{ResultSnapshot::view(projection.page, projection.sort, projection.filter),
                                                             projection.number, projection.tab};
                              } catch (const std::exception& error) {
                                  return prepared::Failed{projection.tab, projection.number, error.what(), true};
                              }
                          },
                      },
                      job);
}

// A preparation counts only while it is still the tab's wanted one; a claimed number is spent.
bool SqlWorkspace::claim(std::unordered_map<TabId, std::uint64_t>& wanted, TabId tab, std::uint64_t number) {
    const auto found = wanted.find(tab);
    if (found == wanted.end() || found->second != number) {
        ++stale_results_;
        return false;
    }
    wanted.erase(found);
    return true;
}

// Returns true when the result was still wanted, failures included, and false when it was stale.
bool SqlWorkspace::adopt_prepared(PreparedResult result) {
    return std::visit(Overloaded{
                          [&](prepared::Rows& rows) {
                              if (!claim(rows_preparations_, rows.tab, rows.number)) {
                                  retire(std::move(rows.page));
                                  return false;
                              }
                              TabRun& state = run_of(rows.tab);
                              state.preparing = false;
                              // A null page leaves the present rows in place and only reports the
                              // error.
                              if (rows.page) {
                                  retire(std::exchange(state.raw_page, std::move(rows.page)));
                              } else {
                                  state.error = TabError{"the next page's columns differ from the first — re-run the query",
                                                         kMismatchKind};
                              }
                              bump(Part::kResults);
                              // The view was built from the page just replaced, so sort and filter
                              // must be applied again to the new rows. With neither set, this
                              // drops the old view instead.
                              reproject(rows.tab);
                              return true;
                          },
                          [&](prepared::Projected& projected) {
                              if (!claim(projections_, projected.tab, projected.number)) {
                                  retire(std::move(projected.view));
                                  return false;
                              }
                              retire(std::exchange(run_of(projected.tab).view, std::move(projected.view)));
                              bump(Part::kResults);
                              return true;
                          },
                          [&](prepared::Failed& failed) {
                              // The flag selects the map the number was issued in; a failed
                              // projection leaves both the raw page and the previous view
                              // standing.
                              if (!claim(failed.projection ? projections_ : rows_preparations_, failed.tab, failed.number))
                                  return false;
                              TabRun& state = run_of(failed.tab);
                              if (!failed.projection) state.preparing = false;
                              state.error = TabError{"the result could not be prepared: " + failed.message, kPrepareFailedKind};
                              bump(Part::kResults);
                              return true;
                          },
                      },
                      result);
}

bool SqlWorkspace::prepare_pending() {
    bool adopted = false;
    // Adopting a page can queue its projection, which this loop then runs too.
    while (!prepare_jobs_.empty()) {
        // The adoption is the left operand on purpose: with the flag first, short-circuiting would
        // skip all jobs after the first success.
        for (const PrepareJob& job : take_prepare_jobs()) adopted = adopt_prepared(run_prepare_job(job)) || adopted;
    }
    return adopted;
}

// Does nothing unless a page is present, the server reported more rows and no request is running,
// so repeated calls while scrolling do not pile up.
void SqlWorkspace::load_more(TabId tab_id) {
    const SqlTab* tab = find_tab(tab_id);
    const TabRun* state = tab_run(tab_id);
    if (!tab || !state || !state->raw_page || !state->raw_page->page.more || state->busy) return;
    const std::string statement = state->statement;
    // The next page starts one page size after the current offset: with offset 200 and size 100 it
    // asks from 300. The true marks it as a continuation, which apply_rows appends.
    request::Query query{tab_id, true, {tab->schema, statement, {}, state->page_offset + state->page_size, state->page_size}};
    submit(tab_id, std::move(query), statement, false);
}

// Sort and filter are stored even when no page has arrived; the adoption of the next page calls
// reproject and uses them.
void SqlWorkspace::set_projection(TabId tab, table::FilterSpec filter, std::optional<ResultSort> sort) {
    const auto found = runs_.find(tab);
    if (found == runs_.end()) return;
    found->second.sort = std::move(sort);
    found->second.filter = std::move(filter);
    reproject(tab);
}

void SqlWorkspace::reproject(TabId tab) {
    // Whatever was being projected used the old sort, filter or page. Queued jobs are removed and
    // the wanted number is erased, so one already running fails its claim.
    drop_preparations(tab, false, true);
    const auto found = runs_.find(tab);
    if (found == runs_.end()) return;
    TabRun& state = found->second;
    // With no sort and no filter the raw page serves as the display, so the view is retired and no
    // job is needed.
    if (!state.sort && state.filter.is_empty()) {
        projections_.erase(tab);
        if (state.view) {
            retire(std::move(state.view));
            state.view.reset();
            bump(Part::kResults);
        }
        return;
    }
    if (!state.raw_page) return;
    // The counter is shared by all tabs and only grows, so a number is not issued twice.
    const std::uint64_t number = ++last_projection_;
    projections_[tab] = number;
    prepare_jobs_.push_back(ProjectionJob{state.raw_page, state.sort, state.filter, number, tab});
}

// The two flags choose which kind of preparation goes. Erasing the wanted number matters as much
// as emptying the queue, because a job already taken from it can still deliver a result.
void SqlWorkspace::drop_preparations(TabId tab, bool rows, bool projections) {
    std::erase_if(prepare_jobs_, [&](const PrepareJob& job) {
        if (const auto* r = std::get_if<RowsJob>(&job)) return rows && r->tab == tab;
        return projections && std::get<ProjectionJob>(job).tab == tab;
    });
    if (rows) rows_preparations_.erase(tab);
    if (projections) projections_.erase(tab);
}

// Hands the reference over to retired_ instead of releasing it on the spot, so a replaced page
// lives on while that list holds it. Null is ignored, which lets callers pass whatever they
// swapped out.
void SqlWorkspace::retire(SharedPage page) {
    if (page) retired_.emplace_back(std::move(page));
}

void SqlWorkspace::retire(SharedView view) {
    if (view) retired_.emplace_back(std::move(view));
}

}  // namespace velmar::sql_workspace
