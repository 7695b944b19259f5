/*
 * Implements the page handling, orderings and lookups of the workspace's records. A result page
 * starts from one query page and grows by later ones, while catalogues and listings are sorted in
 * place and searched by linear scan. Some lookups return pointers into the record, which must not
 * be used after it is sorted, changed or destroyed. No state is kept between calls.
 */
#include "agentdata/agentdata/records.hpp"

#include <algorithm>

#include "agentdata/agentdata/unicode_text.hpp"
#include "base/unicode.hpp"

namespace velmar::agentdata {

// ---- pages ----

ResultPage ResultPage::from_query_page(const QueryPage& page) {
    // The display class is derived from the type once, here; executed_as and elapsed_ms are not
    // carried over.
    ResultPage out;
    out.columns.reserve(page.columns.size());
    for (const ResultColumn& column : page.columns)
        out.columns.push_back({column.name, column.type, column.type.display_class()});
    out.rows = page.rows;
    out.more = page.more;
    return out;
}

bool ResultPage::append(const QueryPage& page) {
    if (page.columns.size() != columns.size()) return false;
    // All columns are compared, by position, before any row is added, which is what leaves the
    // page untouched on a mismatch.
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (columns[i].name != page.columns[i].name || columns[i].type != page.columns[i].type)
            return false;
    rows.insert(rows.end(), page.rows.begin(), page.rows.end());
    more = page.more;
    return true;
}

std::vector<std::size_t> ResultPage::sorted_order(std::size_t column, bool ascending) const {
    std::vector<std::size_t> order(rows.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    if (column >= columns.size()) return order;
    auto absent = [&](std::size_t row) {
        return column >= rows[row].size() || rows[row][column].is_null();
    };
    // For the values 3, NULL, 1, 3 the order is 2, 0, 3, 1 ascending and 0, 3, 2, 1 descending:
    // the equal 3s keep their order both ways.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const bool a_absent = absent(a), b_absent = absent(b);
        // Absence is settled first because a short row has no value at this column to compare.
        if (a_absent || b_absent) return !a_absent && b_absent;
        const auto ordering = Value::compare(rows[a][column], rows[b][column]);
        // Descending tests for greater instead of negating less, so equal values still rank
        // neither before the other, as stable_sort requires.
        return ascending ? ordering < 0 : ordering > 0;
    });
    return order;
}

std::vector<std::string> ResultPage::row(std::size_t index) const {
    std::vector<std::string> texts;
    if (index >= rows.size()) return texts;
    for (const Value& value : rows[index]) texts.push_back(value.to_display_text());
    return texts;
}

// ---- catalogue ----

namespace {
template <class T>
void sort_by_name(std::vector<T>& items) {
    std::stable_sort(items.begin(), items.end(),
                     [](const T& a, const T& b) { return a.name < b.name; });
}
}  // namespace

void Catalog::sort() {
    sort_by_name(schemas);
    for (CatalogSchema& schema : schemas) sort_by_name(schema.relations);
}

const CatalogSchema* Catalog::find_schema(std::string_view name) const {
    for (const CatalogSchema& schema : schemas)
        if (schema.name == name) return &schema;
    return nullptr;
}

SchemaAccess Catalog::may_write(std::string_view schema) const {
    const CatalogSchema* found = find_schema(schema);
    return found ? found->my_level : SchemaAccess::kViewer;
}

const CatalogRelation* Catalog::find_relation(std::string_view schema,
                                              std::string_view relation) const {
    const CatalogSchema* found = find_schema(schema);
    if (!found) return nullptr;
    for (const CatalogRelation& item : found->relations)
        if (item.name == relation) return &item;
    return nullptr;
}

// Goes by stored order, so the result is first by name only after sort().
std::optional<std::pair<std::string, std::string>> Catalog::first_table() const {
    for (const CatalogSchema& schema : schemas)
        for (const CatalogRelation& relation : schema.relations)
            if (relation.kind == SqlRelationKind::kTable) return std::pair{schema.name, relation.name};
    return std::nullopt;
}

// The filter is tested against relation names only, ignoring case and outer spaces: " Ent " finds
// entry. A schema with nothing to show is left out, even when the filter is empty.
std::vector<CatalogRow> Catalog::browse_rows(std::string_view filter) const {
    const std::string needle = unicode::to_lower_simple(unicode::trim(filter));

    std::vector<CatalogRow> lines;
    for (const CatalogSchema& schema : schemas) {
        std::vector<const CatalogRelation*> taken, system;
        for (const CatalogRelation& relation : schema.relations) {
            if (!needle.empty() && unicode::to_lower_simple(relation.name).find(needle) == std::string::npos)
                continue;
            (relation.kind == SqlRelationKind::kSystem ? system : taken).push_back(&relation);
        }
        // System relations go last within their schema; by name alone, one such as _audit would
        // lead the list.
        taken.insert(taken.end(), system.begin(), system.end());
        if (taken.empty()) continue;
        // kTable is only a filler on this line; the absent relation is what marks it as the
        // schema's own.
        lines.push_back({std::nullopt, schema.name, std::nullopt, SqlRelationKind::kTable,
                         schema.my_level});
        for (const CatalogRelation* relation : taken)
            lines.push_back({relation->rows, schema.name, relation->name, relation->kind,
                             schema.my_level});
    }
    return lines;
}

// ---- listing ----

void SchemaListing::sort_members() {
    sort_by_name(tables);
    sort_by_name(views);
    // Applied versions come first whatever their number: applied 2 and 4 precede a rehearsed 3.
    std::stable_sort(versions.begin(), versions.end(),
                     [](const SchemaVersion& a, const SchemaVersion& b) {
                         const bool a_applied = a.status.kind == VersionStatus::Kind::kApplied;
                         const bool b_applied = b.status.kind == VersionStatus::Kind::kApplied;
                         if (a_applied != b_applied) return a_applied;
                         return a.n < b.n;
                     });
}

const TableDesc* SchemaListing::find_table(std::string_view name) const {
    for (const TableDesc& table : tables)
        if (table.name == name) return &table;
    return nullptr;
}

// An unknown name, a view and a table without a key all give nullopt, so a returned key has at
// least one column.
std::optional<std::vector<std::string>> SchemaListing::primary_key_of(std::string_view table) const {
    const TableDesc* found = find_table(table);
    if (!found || found->primary_key.empty()) return std::nullopt;
    return found->primary_key;
}

// ---- outcomes ----

std::optional<JobId> job_of(const JobOutcome& outcome) {
    return std::visit(
        [](const auto& item) -> std::optional<JobId> {
            // Decided at compile time for each alternative, so a new outcome type with a member
            // named job is covered without a change here.
            if constexpr (requires { item.job; }) return item.job;
            else return std::nullopt;
        },
        outcome);
}

}  // namespace velmar::agentdata
