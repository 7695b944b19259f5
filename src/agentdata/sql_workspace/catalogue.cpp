// The catalogue and described schemas, change notices from other writers, and the row dock.
#include <algorithm>

#include "agentdata/agentdata/row_texts.hpp"
#include "agentdata/sql_workspace/sql_workspace.hpp"

namespace velmar::sql_workspace {
namespace {

// catalogue_failed recognises its own earlier notice by this prefix, so the text it builds there
// must keep starting with these words.
constexpr std::string_view kCatalogueFailed = "Catalogue failed";

}  // namespace

// Replaces whatever listing is sent or queued, so at most one catalogue request waits in the
// queue. A sent job leaves jobs_ at once; should its outcome still arrive, apply finds no entry
// and only counts it as stale.
void SqlWorkspace::refresh_catalogue() {
    if (catalogue_job_) {
        jobs_.erase(*catalogue_job_);
        queue_.push_back(request::Cancel{*catalogue_job_});
        catalogue_job_.reset();
    }
    std::erase_if(queue_, [](const DataRequest& queued) { return std::holds_alternative<request::Catalog>(queued); });
    queue_.push_back(request::Catalog{});
    catalogue_loading_ = true;
    bump(Part::kCatalogue);
}

// Asks for nothing while a describe of the same schema is among the jobs already sent, since that
// reply will fill the index anyway.
void SqlWorkspace::request_describe(const std::string& schema) {
    const bool in_flight = std::ranges::any_of(jobs_, [&](const auto& entry) {
        const auto* describe = std::get_if<job::Describe>(&entry.second);
        return describe && describe->schema == schema;
    });
    if (!in_flight) queue_.push_back(request::Describe{schema});
}

void SqlWorkspace::adopt_catalogue(agentdata::Catalog catalog) {
    catalog.sort();
    catalogue_job_.reset();
    catalogue_loading_ = false;
    catalogue_error_.reset();
    // Read before the catalogue is moved into the member further down.
    const auto first_table = catalog.first_table();
    std::vector<std::string> dropped;
    // The old list must be compared before it is replaced. With timelog and risk listed before and
    // only risk now, timelog alone gets a notice. The first listing has nothing to compare with
    // and reports no drops.
    if (catalogue_) {
        for (const agentdata::CatalogSchema& schema : catalogue_->schemas)
            if (!catalog.find_schema(schema.name)) dropped.push_back(schema.name);
    }
    catalogue_ = std::move(catalog);
    bump(Part::kCatalogue);
    for (const std::string& name : dropped) push_notice("schema " + name + " was dropped -- it is no longer listed");
    // Opening a table unasked is tried once. The flag is set even when the listing has no table,
    // so a later refresh does not move the user to one.
    if (!selected_ && !first_table_opened_) {
        first_table_opened_ = true;
        if (first_table) open_relation(first_table->first, first_table->second);
    }
    // A change arrived while this listing was under way, so the listing may predate it. The flag
    // is cleared first, otherwise the next listing would start yet another.
    if (catalogue_refresh_pending_) {
        catalogue_refresh_pending_ = false;
        refresh_catalogue();
    }
}

void SqlWorkspace::catalogue_failed(const agentdata::DataError& error) {
    catalogue_job_.reset();
    catalogue_loading_ = false;
    std::string text = "Catalogue failed: " + error.message;
    // Repeated failures share one notice as long as it is the latest: the same text changes
    // nothing, a different message replaces it. After any other notice a new one is pushed. The
    // catalogue adopted earlier stays in place throughout.
    if (!notices_.empty() && notices_.back().starts_with(kCatalogueFailed)) {
        if (notices_.back() != text) {
            notices_.back() = std::move(text);
            bump(Part::kNotices);
        }
    } else {
        push_notice(std::move(text));
    }
    catalogue_error_ = TabError{error.message, static_cast<std::uint8_t>(error.kind)};
    bump(Part::kCatalogue);
    if (catalogue_refresh_pending_) {
        catalogue_refresh_pending_ = false;
        refresh_catalogue();
    }
}

void SqlWorkspace::adopt_described(agentdata::SchemaListing listing) {
    listing.sort_members();
    for (auto& [tab, state] : runs_) {
        // A run may have started before its schema was described. Only a missing key is filled in;
        // one already known is left alone.
        if (state.target && state.target->schema == listing.name && !state.key_columns)
            state.key_columns = listing.primary_key_of(state.target->relation);
    }
    // Copied because the listing that owns the name is moved away in the next statement.
    const std::string name = listing.name;
    describe_index_.insert_or_assign(name, std::move(listing));
    bump(Part::kCatalogue);
}

// Drops the bookkeeping only and sends no cancel: a reply that still arrives has no entry in jobs_
// and is discarded as stale.
void SqlWorkspace::forget_describes(const std::string& schema) {
    std::erase_if(jobs_, [&](const auto& entry) {
        const auto* describe = std::get_if<job::Describe>(&entry.second);
        return describe && describe->schema == schema;
    });
}

// A notice that names a relation marks just that one stale. Without a relation, each relation the
// catalogue lists for the schema is marked and the schema is described again.
void SqlWorkspace::schema_changed(const std::string& schema, const std::optional<std::string>& relation) {
    if (relation) {
        stale_.insert(RelationRef{schema, *relation});
    } else {
        if (const auto* listed = catalogue_ ? catalogue_->find_schema(schema) : nullptr) {
            for (const agentdata::CatalogRelation& each : listed->relations) stale_.insert(RelationRef{schema, each.name});
        }
        // A describe sent before the change could return the old columns, so its reply is disowned
        // before the new request is queued.
        forget_describes(schema);
        queue_.push_back(request::Describe{schema});
    }
    bump(Part::kStale);
    refresh_after_change();
}

// Clears what is held or awaited for the schema. The user's notice comes later, when
// adopt_catalogue finds the name absent from the refreshed listing.
void SqlWorkspace::schema_dropped(const std::string& schema) {
    describe_index_.erase(schema);
    std::erase_if(stale_, [&](const RelationRef& relation) { return relation.schema == schema; });
    forget_describes(schema);
    std::erase_if(queue_, [&](const DataRequest& queued) {
        const auto* describe = std::get_if<request::Describe>(&queued);
        return describe && describe->schema == schema;
    });
    bump(Part::kCatalogue);
    bump(Part::kStale);
    refresh_after_change();
}

// A change notice never cancels a listing on its way: the refresh follows when it lands.
void SqlWorkspace::refresh_after_change() {
    if (catalogue_job_) catalogue_refresh_pending_ = true;
    else refresh_catalogue();
}

// The row is an index into the raw page, not a position in a sorted or filtered view. Passing no
// row closes the dock; an unknown tab, a missing page or an index past the end leaves it as it
// was.
void SqlWorkspace::open_row_dock(TabId tab_id, std::optional<std::size_t> row) {
    if (!row) {
        if (!dock_.is_open()) return;
        close_dock();
        return;
    }
    const SqlTab* tab = find_tab(tab_id);
    const TabRun* state = tab_run(tab_id);
    if (!tab || !state || !state->raw_page || *row >= state->raw_page->page.rows.size()) return;
    const ResultSnapshot& page = *state->raw_page;

    std::vector<agentdata::ResultColumn> columns;
    columns.reserve(page.page.columns.size());
    for (const agentdata::PageColumn& column : page.page.columns) columns.push_back({column.name, column.type});
    RowDock dock;
    dock.values = agentdata::row_dock_pairs(columns, page.page.rows[*row]);
    dock.relation = state->target ? state->target->relation : std::string();
    dock.schema = tab->schema;
    auto key = page.key_of_row(*row);
    dock.loading = key.has_value();
    // A row without a usable key gets its index as a stand-alone key: row 4 becomes the integer 4.
    // Loading stays false and no history is requested, because that number identifies nothing in
    // the relation.
    dock.key = key ? std::move(key->values) : std::vector{agentdata::Value::integer(static_cast<std::int64_t>(*row))};
    std::string key_text = agentdata::RowKey{dock.key}.to_text();
    dock_ = std::move(dock);
    // Must come before the new request is queued, since it removes every queued history request.
    cancel_dock_history();
    if (dock_.loading) queue_.push_back(request::History{tab->schema, dock_.relation, std::move(key_text)});
    bump(Part::kDock);
}

void SqlWorkspace::close_dock() {
    dock_ = RowDock{};
    cancel_dock_history();
    bump(Part::kDock);
}

// Covers both states a request can be in: already sent, which needs a cancel, and still queued,
// which is just removed.
void SqlWorkspace::cancel_dock_history() {
    if (dock_history_job_) {
        jobs_.erase(*dock_history_job_);
        queue_.push_back(request::Cancel{*dock_history_job_});
        dock_history_job_.reset();
    }
    std::erase_if(queue_, [](const DataRequest& queued) { return std::holds_alternative<request::History>(queued); });
}

}  // namespace velmar::sql_workspace
