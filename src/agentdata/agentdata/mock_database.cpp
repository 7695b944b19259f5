/*
 * Answers database requests from an in-memory seed, working out each outcome during the call and
 * holding it in a queue until pump lets it out. A request takes a job id from a shared counter,
 * builds a success or a failure, and hands it to submit; pump counts down the delay and moves the
 * outcome to the list that take_outcomes empties. A write has therefore changed the seed before
 * its outcome is seen, and cancelling a job suppresses the answer without undoing the write.
 * Writes also add audit rows to the seed's row map, which history reads back.
 */
#include "agentdata/agentdata/mock_database.hpp"

#include <algorithm>
#include <cmath>
#include <map>

#include <fmt/format.h>

#include "agentdata/agentdata/audit.hpp"
#include "agentdata/agentdata/page.hpp"
#include "agentdata/agentdata/sqlish.hpp"
#include "agentdata/agentdata/statement.hpp"
#include "base/clock.hpp"

namespace velmar::agentdata {

MockDatabase::MockDatabase(MockSeed seed, const Clock& clock) : seed_(std::move(seed)), clock_(clock) {}

// The delay is fixed here, so a later change of delay_pumps_ leaves queued jobs alone. The id is
// read back out of the outcome, so the caller must have put it there; an outcome type without a
// job gives 0.
JobId MockDatabase::submit(JobOutcome outcome) {
    jobs_.push_back({delay_pumps_, std::move(outcome)});
    return std::visit([](const auto& item) -> JobId {
        if constexpr (requires { item.job; }) return item.job;
        else return 0;
    }, jobs_.back().outcome);
}

std::optional<DataError> MockDatabase::schema_check(std::string_view schema) const {
    if (schema == seed_.listing.name && !schema_dropped_) return std::nullopt;
    return DataError{fmt::format("schema \"{}\" does not exist", schema), DataErrorKind::kNotFound};
}

JobId MockDatabase::catalog() {
    const JobId job = next_job_++;
    Catalog catalog;
    if (!schema_dropped_) {
        CatalogSchema schema;
        schema.name = seed_.listing.name;
        schema.asset = seed_.asset;
        schema.asset_id = seed_.asset_id;
        schema.confirm_threshold = kConfirmThreshold;
        schema.my_level = seed_.level;
        schema.may_approve = seed_.level == SchemaAccess::kOwner;
        // The highest applied version counts: with 1 and 2 applied and 3 not, this gives 2.
        for (const SchemaVersion& version : seed_.listing.versions)
            if (version.status.kind == VersionStatus::Kind::kApplied)
                schema.version = std::max(schema.version, version.n);
        for (const TableDesc& table : seed_.listing.tables) {
            const auto rows = seed_.rows.find(table.name);
            schema.relations.push_back(
                {rows == seed_.rows.end() ? 0 : rows->second.size(), table.name,
                 table.name.starts_with('_') ? SqlRelationKind::kSystem : SqlRelationKind::kTable});
        }
        for (const ViewDesc& view : seed_.listing.views)
            schema.relations.push_back({std::nullopt, view.name, SqlRelationKind::kView});
        catalog.schemas.push_back(std::move(schema));
        catalog.sort();
    }
    return submit(outcome::Catalog{std::move(catalog), job});
}

JobId MockDatabase::describe(std::string_view schema) {
    const JobId job = next_job_++;
    if (auto error = schema_check(schema)) return submit(outcome::Failed{std::move(*error), job});
    SchemaListing listing = seed_.listing;
    listing.sort_members();
    return submit(outcome::Listing{std::move(listing), job});
}

JobId MockDatabase::query(std::string_view schema, std::string_view sql, std::uint64_t offset,
                          std::uint64_t limit) {
    const JobId job = next_job_++;
    if (auto error = schema_check(schema)) return submit(outcome::Failed{std::move(*error), job});
    auto page = sqlish::query(seed_, page::wrap(sql, offset, limit));
    if (!page) return submit(outcome::Failed{std::move(page.error()), job});
    // A row beyond the limit shows that more exist: 51 rows for a limit of 50 are cut to 50 with
    // more set. This works only if page::wrap lets at least one extra row through.
    if (page->rows.size() > limit) {
        page->rows.resize(static_cast<std::size_t>(limit));
        page->more = true;
    } else {
        page->more = false;
    }
    page->executed_as = executed_as_;
    // A made-up duration that depends on the kept row count alone, so it repeats exactly: 250 rows
    // give 3 ms.
    page->elapsed_ms = page->rows.size() / 100 + 1;
    return submit(outcome::Page{std::move(*page), job});
}

JobId MockDatabase::explain(std::string_view, std::string_view sql) {
    const JobId job = next_job_++;
    auto plan = sqlish::explain(seed_, sql);
    if (!plan) return submit(outcome::Failed{std::move(plan.error()), job});
    return submit(outcome::Plan{std::move(*plan), job});
}

JobId MockDatabase::execute(std::string_view schema, std::string_view sql,
                            const std::optional<std::string>& confirm_token) {
    const JobId job = next_job_++;
    return submit(answer_execute(job, schema, sql, confirm_token));
}

// The schema, access, plan and token checks all come before the first change made here to the
// stored rows, so a refused statement is not half applied.
JobOutcome MockDatabase::answer_execute(JobId job, std::string_view schema, std::string_view sql,
                                        const std::optional<std::string>& confirm_token) {
    if (auto error = schema_check(schema)) return outcome::Failed{std::move(*error), job};
    if (seed_.level == SchemaAccess::kViewer) {
        const auto target = statement::target_relation(sql);
        return outcome::Failed{
            {fmt::format("permission denied for table {}", target ? target->relation : "relation"),
             DataErrorKind::kPermissionDenied},
            job};
    }
    // Planned afresh on each call, the confirming one included, so the matched positions belong to
    // the rows as they stand now.
    auto plan = sqlish::plan_write(seed_, sql);
    if (!plan) return outcome::Failed{std::move(plan.error()), job};
    const std::uint64_t estimate = plan->estimate();

    if (!confirm_token) {
        // The limit is inclusive: an estimate equal to kConfirmThreshold runs without a token.
        if (estimate > kConfirmThreshold) {
            std::string token = fmt::format("confirm-{}", next_confirm_++);
            // The token is tied to this exact text; the caller must send the same statement again
            // together with it.
            confirm_tokens_[token] = std::string(sql);
            return outcome::NeedsConfirm{std::move(token), estimate, job};
        }
    } else {
        // A token sent with different text is refused but not used up, so it still works for its
        // own statement.
        const auto found = confirm_tokens_.find(*confirm_token);
        if (found == confirm_tokens_.end() || found->second != sql)
            return outcome::Failed{
                {"confirm token is not valid for this statement", DataErrorKind::kRefused}, job};
        confirm_tokens_.erase(found);
    }

    // Commit. Audit rows carry the time of the request.
    const std::string batch = fmt::format("batch-{}", next_batch_++);
    const std::int64_t at = static_cast<std::int64_t>(epoch_millis(clock_.wall_now()));
    // Creates an empty entry for a table without rows. append_audit_row may add the audit table to
    // the same map while this reference is in use, so RowMap must keep references valid across
    // insertion.
    std::vector<Row>& rows = seed_.rows[plan->relation];
    const TableDesc* table = seed_.listing.find_table(plan->relation);
    const std::vector<std::string> primary_key =
        seed_.listing.primary_key_of(plan->relation).value_or(std::vector<std::string>{});
    // Stays empty for a relation the listing doesn't describe; coerce then leaves its values
    // alone.
    std::map<std::string, ColumnType, std::less<>> types;
    if (table)
        for (const ColumnDesc& column : table->columns) types[column.name] = column.type;
    auto coerce = [&](Cell& cell) {
        if (auto type = types.find(cell.column); type != types.end())
            cell.value = sqlish::coerce_for_column(cell.value, type->second);
    };

    switch (plan->kind) {
        case sqlish::WritePlan::Kind::kInsert: {
            const std::size_t first_new = rows.size();
            for (Row& row : plan->rows) {
                // Only a single-column key that is present and null is numbered; a composite key
                // or a row without the key cell is stored as given.
                if (primary_key.size() == 1) {
                    Cell* key = row.find(primary_key[0]);
                    if (key && key->value.is_null()) {
                        // Searched again for each row, and earlier rows of this statement are
                        // already stored, so two null integer keys after a largest key of 7 become
                        // 8 and 9.
                        double largest = 0;
                        for (const Row& stored : rows) {
                            const Value value = stored.get(primary_key[0]);
                            std::optional<double> number;
                            if (auto i = value.as_int()) number = static_cast<double>(*i);
                            else if (auto f = value.as_float()) number = *f;
                            else if (const std::string* text = value.as_numeric())
                                number = sqlish::coerce_for_column(Value::text(*text),
                                                                   ColumnType::of(ColumnType::Kind::kFloat))
                                             .as_float();
                            if (number && *number > largest) largest = *number;
                        }
                        const std::int64_t base =
                            std::isnan(largest) ? 0
                            : largest >= 9223372036854775807.0 ? INT64_MAX - 1
                                                               : static_cast<std::int64_t>(largest);
                        key->value = Value::integer(base + 1);
                    }
                }
                // Runs after numbering, so a generated key also goes through the conversion for
                // its column.
                for (Cell& cell : row.cells) coerce(cell);
                rows.push_back(std::move(row));
            }
            // Audited from the stored rows, so images and keys show generated and coerced values
            // rather than the ones submitted.
            for (std::size_t i = first_new; i < rows.size(); ++i) {
                const Row inserted = rows[i];
                mock::append_audit_row(seed_.rows, at, author_, AuditOp::kInsert, plan->relation,
                                       mock::key_text(inserted, primary_key), nullptr, &inserted);
            }
            break;
        }
        case sqlish::WritePlan::Kind::kUpdate: {
            std::vector<std::pair<Row, Row>> images;
            for (std::size_t position : plan->matched) {
                Row& row = rows[position];
                Row before = row;
                for (const auto& [column, value] : plan->assignments) {
                    Cell* cell = row.find(column);
                    if (!cell) continue;
                    cell->value = value;
                    coerce(*cell);
                }
                // Recorded even when no value changed, so each matched row gets an audit row.
                images.emplace_back(std::move(before), row);
            }
            // The key text comes from the changed row: one whose key goes from 4 to 9 is filed
            // under 9.
            for (const auto& [before, after] : images)
                mock::append_audit_row(seed_.rows, at, author_, AuditOp::kUpdate, plan->relation,
                                       mock::key_text(after, primary_key), &before, &after);
            break;
        }
        case sqlish::WritePlan::Kind::kDelete: {
            std::vector<Row> removed;
            removed.reserve(plan->matched.size());
            // Copied before the erasing shifts positions. The erasing loop needs matched in
            // ascending order without duplicates: for 1 and 3 it erases 3, then 1.
            for (std::size_t position : plan->matched) removed.push_back(rows[position]);
            // Highest first so that the lower positions stay valid.
            for (auto position = plan->matched.rbegin(); position != plan->matched.rend(); ++position)
                rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(*position));
            for (const Row& row : removed)
                mock::append_audit_row(seed_.rows, at, author_, AuditOp::kDelete, plan->relation,
                                       mock::key_text(row, primary_key), &row, nullptr);
            break;
        }
    }
    return outcome::Executed{estimate, batch, job};
}

// The row_id must be in the form key_text gives, as it is compared with the text stored in the
// audit rows.
JobId MockDatabase::history(std::string_view schema, std::string_view table, std::string_view row_id) {
    const JobId job = next_job_++;
    if (auto error = schema_check(schema)) return submit(outcome::Failed{std::move(*error), job});
    std::vector<std::string> columns;
    if (const TableDesc* desc = seed_.listing.find_table(table))
        for (const ColumnDesc& column : desc->columns) columns.push_back(column.name);
    return submit(outcome::History{mock::read_audit_history(seed_.rows, table, row_id, columns), job});
}

void MockDatabase::cancel(JobId job) {
    // The job may still be queued, or released but not yet taken, so both lists are cleared of it.
    cancelled_.insert(job);
    std::erase_if(jobs_, [&](const MockJob& item) { return job_of(item.outcome) == job; });
    std::erase_if(outcomes_, [&](const JobOutcome& item) { return job_of(item) == job; });
}

void MockDatabase::pump(std::uint64_t now_ms) {
    now_ms_ = now_ms;
    // The session outcome is sent once, ahead of the job outcomes that the first pump releases.
    if (!session_sent_) {
        session_sent_ = true;
        outcomes_.push_back(outcome::Session{session_state_});
    }
    std::vector<MockJob> waiting;
    for (MockJob& item : jobs_) {
        // A countdown of 0 or 1 is released by this pump; 3 is lowered to 2, then to 1, and
        // released by the third pump.
        if (item.countdown >= 2) {
            --item.countdown;
            waiting.push_back(std::move(item));
            continue;
        }
        const auto job = job_of(item.outcome);
        if (job && cancelled_.contains(*job)) continue;
        outcomes_.push_back(std::move(item.outcome));
    }
    jobs_ = std::move(waiting);
}

std::vector<JobOutcome> MockDatabase::take_outcomes() {
    std::vector<JobOutcome> taken;
    taken.swap(outcomes_);
    return taken;
}

std::expected<void, DataError> MockDatabase::drop_schema(std::string_view name) {
    if (schema_dropped_ || name != seed_.listing.name)
        return std::unexpected(DataError{fmt::format("schema \"{}\" does not exist", name),
                                         DataErrorKind::kNotFound});
    if (seed_.level != SchemaAccess::kOwner)
        return std::unexpected(DataError{fmt::format("only an Owner may drop schema \"{}\"", name),
                                         DataErrorKind::kPermissionDenied});
    // Only the flag changes: the seeded rows stay, and later calls that use schema_check fail.
    // Outcomes already queued are still delivered.
    schema_dropped_ = true;
    outcomes_.push_back(outcome::SchemaGone{std::string(name)});
    return {};
}

}  // namespace velmar::agentdata
