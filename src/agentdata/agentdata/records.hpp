#pragma once
// The records both SQL-workspace backends (the live seam and the mock database) speak in: result
// pages, catalogues, schema listings, audit rows, row keys, failures and job outcomes. Every
// operation here is a pure function of its arguments.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "agentdata/agentdata/value.hpp"

namespace velmar::agentdata {

using ValueRow = std::vector<Value>;

// ---- result pages ----

struct ResultColumn {
    std::string name;
    ColumnType type;
    friend bool operator==(const ResultColumn&, const ResultColumn&) = default;
};

struct QueryPage {
    std::vector<ResultColumn> columns;
    std::vector<ValueRow> rows;
    std::string executed_as;
    std::uint64_t elapsed_ms = 0;
    bool more = false;
    friend bool operator==(const QueryPage&, const QueryPage&) = default;
};

struct PageColumn {
    std::string name;
    ColumnType type;
    DisplayClass display_class = DisplayClass::kPlain;
    friend bool operator==(const PageColumn&, const PageColumn&) = default;
};

// The page the pane keeps and grows page by page.
struct ResultPage {
    std::vector<PageColumn> columns;
    std::vector<ValueRow> rows;
    bool more = false;

    static ResultPage from_query_page(const QueryPage& page);
    // Grows the page with the next page of the same query; false (and unchanged) when the
    // columns differ.
    bool append(const QueryPage& page);
    // Row indices sorted stably by one column; NULL and short rows last in both directions.
    std::vector<std::size_t> sorted_order(std::size_t column, bool ascending) const;
    // Display texts of one row; empty when out of range.
    std::vector<std::string> row(std::size_t index) const;
    std::string to_csv() const;
};

// ---- catalogue ----

enum class SchemaAccess : std::uint8_t { kViewer = 0, kEditor = 1, kOwner = 2 };
enum class SqlRelationKind : std::uint8_t { kTable = 0, kView = 1, kSystem = 2 };

struct CatalogRelation {
    std::optional<std::uint64_t> rows;
    std::string name;
    SqlRelationKind kind = SqlRelationKind::kTable;
    friend bool operator==(const CatalogRelation&, const CatalogRelation&) = default;
};

struct CatalogSchema {
    std::optional<std::uint64_t> confirm_threshold;
    std::string name;
    std::string asset;
    std::string asset_id;
    std::vector<CatalogRelation> relations;
    std::uint32_t version = 0;
    bool may_approve = false;
    SchemaAccess my_level = SchemaAccess::kViewer;
    friend bool operator==(const CatalogSchema&, const CatalogSchema&) = default;
};

struct CatalogRow {
    std::optional<std::uint64_t> rows;
    std::string schema;
    std::optional<std::string> relation;  // absent on the schema's own line
    SqlRelationKind kind = SqlRelationKind::kTable;
    SchemaAccess level = SchemaAccess::kViewer;
    friend bool operator==(const CatalogRow&, const CatalogRow&) = default;
};

struct Catalog {
    std::vector<CatalogSchema> schemas;

    void sort();
    const CatalogSchema* find_schema(std::string_view name) const;
    // The user's level on the schema, Viewer (0) when it is not listed; a non-zero level may write.
    SchemaAccess may_write(std::string_view schema) const;
    const CatalogRelation* find_relation(std::string_view schema, std::string_view relation) const;
    std::optional<std::pair<std::string, std::string>> first_table() const;
    std::vector<CatalogRow> browse_rows(std::string_view filter) const;
    friend bool operator==(const Catalog&, const Catalog&) = default;
};

// ---- schema listing ----

struct ColumnDesc {
    std::string name;
    std::optional<std::string> default_expr;
    std::optional<std::string> comment;
    ColumnType type;
    bool nullable = true;
    friend bool operator==(const ColumnDesc&, const ColumnDesc&) = default;
};

struct ForeignKey {
    std::vector<std::string> columns;
    std::string ref_table;
    std::vector<std::string> ref_columns;
    friend bool operator==(const ForeignKey&, const ForeignKey&) = default;
};

struct IndexDesc {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
    friend bool operator==(const IndexDesc&, const IndexDesc&) = default;
};

struct TableDesc {
    std::string name;
    std::vector<ColumnDesc> columns;
    std::vector<std::string> primary_key;
    std::vector<ForeignKey> foreign_keys;
    std::vector<IndexDesc> indexes;
    std::optional<std::string> comment;
    friend bool operator==(const TableDesc&, const TableDesc&) = default;
};

struct ViewDesc {
    std::string name;
    std::vector<ColumnDesc> columns;
    std::string definition;
    std::optional<std::string> comment;
    friend bool operator==(const ViewDesc&, const ViewDesc&) = default;
};

struct VersionStatus {
    enum class Kind : std::uint8_t { kApplied, kRehearsedOk, kRehearsalFailed, kNotRehearsed };
    Kind kind = Kind::kNotRehearsed;
    std::string message;  // kRehearsalFailed only
    friend bool operator==(const VersionStatus&, const VersionStatus&) = default;
};

struct SchemaVersion {
    std::string note;
    std::string author;
    std::string script;
    VersionStatus status;
    std::int64_t at = 0;  // ms since 1970 UTC
    std::uint32_t n = 0;
    friend bool operator==(const SchemaVersion&, const SchemaVersion&) = default;
};

struct SchemaListing {
    std::string name;
    std::vector<TableDesc> tables;
    std::vector<ViewDesc> views;
    std::vector<SchemaVersion> versions;

    void sort_members();
    const TableDesc* find_table(std::string_view name) const;
    std::optional<std::vector<std::string>> primary_key_of(std::string_view table) const;
    friend bool operator==(const SchemaListing&, const SchemaListing&) = default;
};

// ---- audit rows and row keys ----

using ImagePairs = std::vector<std::pair<std::string, Value>>;
struct Row;
enum class AuditOp : std::uint8_t { kInsert = 0, kUpdate = 1, kDelete = 2 };

struct AuditRow {
    std::string author;
    std::optional<ImagePairs> before;
    std::optional<ImagePairs> after;
    std::int64_t at = 0;  // ms since 1970 UTC
    AuditOp op = AuditOp::kUpdate;
    // One row of the mock's audit table read by its cell names; `columns` are the audited
    // relation's, which order the images before any other key.
    static AuditRow from_audit_cells(const Row& cells, std::span<const std::string> columns);
    friend bool operator==(const AuditRow&, const AuditRow&) = default;
};

// One row's key-column values in key order.
struct RowKey {
    std::vector<Value> values;
    // One value: its display text; otherwise the compact JSON array of the values.
    std::string to_text() const;
};

// ---- failures and outcomes ----

enum class DataErrorKind : std::uint8_t {
    kRefused = 0, kSyntax = 1, kTimeout = 2, kNotFound = 3, kPermissionDenied = 4, kUnavailable = 5
};

struct DataError {
    std::string message;
    DataErrorKind kind = DataErrorKind::kRefused;
    friend bool operator==(const DataError&, const DataError&) = default;
};

using JobId = std::uint64_t;

namespace outcome {
struct Catalog { agentdata::Catalog catalog; JobId job = 0; };
struct Listing { SchemaListing listing; JobId job = 0; };
struct Page { QueryPage page; JobId job = 0; };
struct Plan { std::string text; JobId job = 0; };
struct Executed { std::uint64_t affected = 0; std::optional<std::string> audit_batch; JobId job = 0; };
struct NeedsConfirm { std::string token; std::uint64_t estimate = 0; JobId job = 0; };
struct History { std::vector<AuditRow> rows; JobId job = 0; };
struct Failed { DataError error; JobId job = 0; };
struct Changed { std::string schema; std::optional<std::string> relation; };
struct SchemaGone { std::string schema; };
struct Session { std::uint8_t state = 0; };  // 0 connecting, 1 connected, 2 disconnected
}  // namespace outcome

using JobOutcome = std::variant<outcome::Catalog, outcome::Listing, outcome::Page, outcome::Plan,
                                outcome::Executed, outcome::NeedsConfirm, outcome::History,
                                outcome::Failed, outcome::Changed, outcome::SchemaGone,
                                outcome::Session>;

// The job an outcome answers; none for the notices (Changed, SchemaGone, Session).
std::optional<JobId> job_of(const JobOutcome& outcome);

}  // namespace velmar::agentdata
