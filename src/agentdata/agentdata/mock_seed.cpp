/*
 * Builds the seeded schema in two halves that have to match: a listing with columns, keys, indexes
 * and versions, and a map of generated rows keyed by table name. seed() joins them, and
 * view_rows() later computes the one view from the rows it is given, so the view follows any
 * change to them. The halves are tied only by plain strings: table and column names must agree
 * between listing(), the scripts, seed_rows() and the lookups in view_rows(). Neither a clock nor
 * a random source is read, so each call to seed() gives the same data.
 */
#include "agentdata/agentdata/mock_seed.hpp"

#include <array>
#include <charconv>
#include <map>
#include <tuple>

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::agentdata::mock {
namespace {

using K = ColumnType::Kind;

// Nullability defaults to false here, the reverse of ColumnDesc's own default, so a column that
// may hold NULL has to pass true.
ColumnDesc column(std::string name, K kind, bool nullable = false) {
    ColumnDesc desc;
    desc.name = std::move(name);
    desc.type = ColumnType::of(kind);
    desc.nullable = nullable;
    // The test reads desc.name because name has been moved from by now.
    if (desc.name == "id") desc.default_expr = "nextval";
    return desc;
}

// Serves as the definition in the listing and as the tail of the creation script, but is not
// executed here. view_rows() works out the same columns by hand, so a change to the grouping or
// the column names has to be made in both.
constexpr std::string_view kViewDefinition =
    "SELECT p.name AS person, pr.code AS project, substr(e.day, 1, 7) AS month, sum(e.hours) AS hours\n"
    "FROM entry e\n"
    "JOIN person p ON p.id = e.person_id\n"
    "JOIN task t ON t.id = e.task_id\n"
    "JOIN project pr ON pr.id = t.project_id\n"
    "GROUP BY 1, 2, 3";

// Gives the schema as of version 1, so task has no default_unit here; the version 2 script in
// listing() adds it. The ten placeholders take ten statements. Adjacent literals without a comma
// between them join into one statement, so a comma added or lost changes the argument count.
std::string creation_script() {
    std::string view = "CREATE VIEW report_month AS ";
    // Line breaks turn into spaces rather than vanish, which keeps the view on one line of the
    // script without running words together.
    for (char c : kViewDefinition) view.push_back(c == '\n' ? ' ' : c);
    view += ";";
    return fmt::format(
        "{}\n{}\n{}\n{}\n{}\n{}\n{}\n{}\n{}\n{}",
        "CREATE TABLE person (id serial PRIMARY KEY, name text NOT NULL, email text NOT NULL, "
        "team text, active boolean NOT NULL DEFAULT true);",
        "CREATE UNIQUE INDEX person_email ON person (email);",
        "CREATE TABLE project (id serial PRIMARY KEY, code text NOT NULL, name text NOT NULL, "
        "client text, active boolean NOT NULL DEFAULT true);",
        "CREATE UNIQUE INDEX project_code ON project (code);",
        "CREATE TABLE task (id serial PRIMARY KEY, project_id integer NOT NULL REFERENCES project "
        "(id), title text NOT NULL, created_at timestamp NOT NULL DEFAULT now());",
        "CREATE INDEX task_project ON task (project_id);",
        "CREATE TABLE entry (id serial PRIMARY KEY, person_id integer NOT NULL REFERENCES person "
        "(id), task_id integer NOT NULL REFERENCES task (id), day date NOT NULL, hours numeric NOT "
        "NULL, note text);",
        "CREATE INDEX entry_person_day ON entry (person_id, day);",
        "CREATE INDEX entry_task ON entry (task_id);", view);
}

// Describes the state after version 2: task has default_unit, while entry has no entry_day index
// because version 3 is only rehearsed. The brace lists fill the structs by position, so they
// depend on the order of the fields in records.hpp.
SchemaListing listing() {
    SchemaListing out;
    out.name = "timelog";

    TableDesc person{"person",
                     {column("id", K::kInt), column("name", K::kText), column("email", K::kText),
                      column("team", K::kText, true), column("active", K::kBool)},
                     {"id"}, {}, {{"person_email", {"email"}, true}}, "People who log time."};
    TableDesc project{"project",
                      {column("id", K::kInt), column("code", K::kText), column("name", K::kText),
                       column("client", K::kText, true), column("active", K::kBool)},
                      {"id"}, {}, {{"project_code", {"code"}, true}},
                      "Billable and internal projects."};
    // Built ahead of the brace list because column() has no parameter for a comment.
    ColumnDesc unit = column("default_unit", K::kText, true);
    // The same text stands in the COMMENT ON COLUMN statement of version 2 below; the two have to
    // change together.
    unit.comment = "hours | days \u2014 the unit a bare number means (v2)";
    TableDesc task{"task",
                   {column("id", K::kInt), column("project_id", K::kInt), column("title", K::kText),
                    unit, column("created_at", K::kTimestamp)},
                   {"id"}, {{{"project_id"}, "project", {"id"}}},
                   {{"task_project", {"project_id"}, false}}, std::nullopt};
    TableDesc entry{"entry",
                    {column("id", K::kInt), column("person_id", K::kInt), column("task_id", K::kInt),
                     column("day", K::kDate), column("hours", K::kNumeric),
                     column("note", K::kText, true)},
                    {"id"},
                    {{{"person_id"}, "person", {"id"}}, {{"task_id"}, "task", {"id"}}},
                    {{"entry_person_day", {"person_id", "day"}, false},
                     {"entry_task", {"task_id"}, false}},
                    "One line of logged time."};
    // row_id is text without a foreign key, since one column has to point at rows of whichever
    // table table_name names.
    TableDesc audit{"_audit",
                    {column("id", K::kBigInt), column("at", K::kTimestamp),
                     column("author", K::kText), column("op", K::kText),
                     column("table_name", K::kText), column("row_id", K::kText),
                     column("before", K::kJson, true), column("after", K::kJson, true)},
                    {"id"}, {}, {{"_audit_row", {"table_name", "row_id"}, false}},
                    "Platform-made by trigger; one row per audited write."};
    out.tables = {person, project, task, entry, audit};

    ViewDesc view{"report_month",
                  {column("person", K::kText), column("project", K::kText),
                   column("month", K::kText), column("hours", K::kNumeric)},
                  std::string(kViewDefinition), "Hours per person, project and month."};
    out.views = {view};

    const VersionStatus applied{VersionStatus::Kind::kApplied, {}};
    out.versions = {
        {"Initial schema: person, project, task, entry, report_month.", "timelog-agent",
         creation_script(), applied, 1756684800000, 1},
        {"defaultPath \u2192 default_unit: the unit a bare number means.", "mhal",
         "ALTER TABLE task ADD COLUMN default_unit text;\nCOMMENT ON COLUMN task.default_unit IS "
         "'hours | days \u2014 the unit a bare number means (v2)';",
         applied, 1756857600000, 2},
        {"Index entry.day for the monthly report.", "timelog-agent",
         "CREATE INDEX entry_day ON entry (day);", {VersionStatus::Kind::kRehearsedOk, {}},
         1757203200000, 3},
    };
    // Has to come after the three lists are filled. Names sort by byte value, which puts _audit
    // ahead of entry.
    out.sort_members();
    return out;
}

// Cells keep the order of the list. Names are not checked against the listing, so a misspelt one
// only shows up later as a failed lookup.
Row make_row(std::initializer_list<std::pair<const char*, Value>> cells) {
    Row row;
    for (const auto& [name, value] : cells) row.cells.push_back({name, value});
    return row;
}

// A null pointer in the seed arrays stands for SQL NULL, which is not the same as an empty text.
Value text_or_null(const char* text) { return text ? Value::text(text) : Value(); }

// Ids run from 1 without gaps, so foreign keys can be computed by modulo instead of looked up. The
// divisors 12, 30, 8 and 6 are the sizes of the arrays and of the task table written as literals:
// shrinking one of those without its divisor would read past an array or leave a key with no row.
void seed_rows(RowMap& rows) {
    static constexpr std::array<std::pair<const char*, const char*>, 12> kPeople = {{
        {"Ada", "Lindqvist"}, {"Bruno", "Castell"}, {"Chiara", "Okafor"}, {"Dmitri", "Vance"},
        {"Elena", "Marsh"}, {"Farid", "Nakamura"}, {"Greta", "Holm"}, {"Hugo", "Petrov"},
        {"Ines", "Duarte"}, {"Jonas", "Berg"}, {"Kira", "Sato"}, {"Liam", "Ferreira"},
    }};
    // Parallel to kPeople: the same index gives a person and their team.
    static constexpr std::array<const char*, 12> kTeams = {
        "Quant", "Platform", "Quant", "Risk", "Platform", "Platform",
        "Research", "Risk", "Research", "Quant", "Platform", "Research"};
    // Only the last of the twelve people is inactive, and likewise the last of the eight projects,
    // so both values of active occur.
    auto& people = rows["person"];
    for (std::size_t i = 0; i < kPeople.size(); ++i) {
        std::string first = kPeople[i].first;
        // The address is made from the first name alone, so first names must stay distinct for the
        // unique index person_email to hold.
        const std::string email = unicode::ascii_lower(first);
        people.push_back(make_row({{"id", Value::integer(static_cast<std::int64_t>(i) + 1)},
                                   {"name", Value::text(first + " " + kPeople[i].second)},
                                   {"email", Value::text(email + "@example.com")},
                                   {"team", Value::text(kTeams[i])},
                                   {"active", Value::boolean(i < 11)}}));
    }

    // client may be null, as for DELTA and ZETA.
    struct Project { const char* code; const char* name; const char* client; };
    static constexpr std::array<Project, 8> kProjects = {{
        {"ALPHA", "Alpha rebuild", "ACME"}, {"BETA", "Beta pipeline", "Globex"},
        {"GAMMA", "Gamma risk model", "Initech"}, {"DELTA", "Delta dashboards", nullptr},
        {"EPS", "Epsilon migration", "Umbrella"}, {"ZETA", "Zeta research", nullptr},
        {"ETA", "Eta onboarding", "Hooli"}, {"THETA", "Theta archive", "Vandelay"},
    }};
    auto& projects = rows["project"];
    for (std::size_t i = 0; i < kProjects.size(); ++i)
        projects.push_back(make_row({{"id", Value::integer(static_cast<std::int64_t>(i) + 1)},
                                     {"code", Value::text(kProjects[i].code)},
                                     {"name", Value::text(kProjects[i].name)},
                                     {"client", text_or_null(kProjects[i].client)},
                                     {"active", Value::boolean(i < 7)}}));

    static constexpr std::array<const char*, 6> kVerbs = {"Design", "Build",    "Review",
                                                          "Test",   "Document", "Deploy"};
    auto& tasks = rows["task"];
    // project_id and the code in the title both use a % 8, so they name the same project. Titles
    // repeat after 24 tasks: a = 24 gives verb 0 and project 0 again, making task 25 a second
    // "Design ALPHA". The day of created_at is 1, 8, 15 or 22 and never 0, because 7 * a modulo 28
    // is 0, 7, 14 or 21.
    for (int a = 0; a < 30; ++a)
        tasks.push_back(make_row(
            {{"id", Value::integer(a + 1)},
             {"project_id", Value::integer(a % 8 + 1)},
             {"title", Value::text(fmt::format("{} {}", kVerbs[a % 6], kProjects[a % 8].code))},
             {"default_unit", Value::text(a % 3 == 0 ? "days" : "hours")},
             {"created_at", Value::text(fmt::format("2026-06-{:02} 09:00:00", (7 * a + 1) % 28))}}));

    static constexpr std::array<double, 8> kHours = {0.5, 1.0, 1.5, 2.0, 3.0, 4.0, 6.0, 7.5};
    // Indexed by the same expression as kHours, so hours and notes form fixed pairs: a "pairing"
    // entry is always 1 hour.
    static constexpr std::array<const char*, 8> kNotes = {
        nullptr, "pairing", "review comments", "client call", nullptr, "spike", nullptr, "bug 4412"};
    auto& entries = rows["entry"];
    // 7 and 30 share no divisor, so 30 consecutive entries reach each task once. Days stay within
    // 1 to 28. For k = 201 the person is 200 % 12 + 1 = 9, the task 1400 % 30 + 1 = 21, the month
    // 8, the day 600 % 28 + 1 = 13, and the hours 0.5 with no note.
    for (int k = 1; k <= 400; ++k)
        entries.push_back(make_row(
            {{"id", Value::integer(k)},
             {"person_id", Value::integer((k - 1) % 12 + 1)},
             {"task_id", Value::integer(7 * (k - 1) % 30 + 1)},
             {"day", Value::text(fmt::format("2026-{:02}-{:02}", k <= 200 ? 7 : 8,
                                             3 * (k - 1) % 28 + 1))},
             {"hours", Value::floating(kHours[(k - 1) % 8])},
             {"note", text_or_null(kNotes[(k - 1) % 8])}}));

    auto& audit = rows["_audit"];
    for (int i = 0; i < 3; ++i) {
        // Tasks 1, 4 and 7 were made from a = 0, 3 and 6 above, where a % 3 == 0 chose "days", so
        // each after image agrees with the seeded task row.
        const int task_id = 3 * i + 1;
        // The images are JSON objects held as text; the doubled braces in the format strings print
        // as single ones.
        audit.push_back(make_row(
            {{"id", Value::integer(i + 1)},
             {"at", Value::text(fmt::format("2026-09-03 10:0{}:00", i))},
             {"author", Value::text("timelog-agent")},
             {"op", Value::text("update")},
             {"table_name", Value::text("task")},
             {"row_id", Value::text(fmt::format("{}", task_id))},
             {"before", Value::text(fmt::format(R"({{"id":{},"default_unit":null}})", task_id))},
             {"after", Value::text(fmt::format(R"({{"id":{},"default_unit":"days"}})", task_id))}}));
    }
}

// The result points into the given vector and is good only until that vector changes. Rows without
// an id cell are passed over.
const Row* find_by_id(const std::vector<Row>& rows, const Value& id) {
    for (const Row& row : rows) {
        const Cell* cell = row.find("id");
        if (cell && cell->value == id) return &row;  // same kind and equal value
    }
    return nullptr;
}

// Accepts a float, an integer or a numeric held as text, tried in that order. A missing cell, NULL
// or any other kind counts as 0 and leaves a total as it was.
double hours_of(const Row& row) {
    const Cell* cell = row.find("hours");
    if (!cell) return 0;
    const Value& value = cell->value;
    if (auto number = value.as_float()) return *number;
    if (auto number = value.as_int()) return static_cast<double>(*number);
    if (const std::string* text = value.as_numeric()) {
        double number = 0;
        const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), number);
        // The whole text has to be a number: 7.5 is taken, while 7.5h stops short of the end and
        // counts as 0.
        return error == std::errc{} && end == text->data() + text->size() ? number : 0;
    }
    return 0;
}

// Accepts a null row so that view_rows() can pass on a lookup that found nothing; the result is
// then empty, as it is for a missing cell.
std::string text_of(const Row* row, std::string_view column) {
    if (!row) return {};
    const Cell* cell = row->find(column);
    return cell ? cell->value.to_display_text() : std::string();
}

}  // namespace

// The caller gets its own value and may change rows and level without affecting later calls.
MockSeed seed() {
    MockSeed out;
    out.listing = listing();
    out.asset = "Library/Dravolt/Timelog";
    out.asset_id = "asset-timelog";
    seed_rows(out.rows);
    out.level = SchemaAccess::kEditor;
    return out;
}

// Nothing is cached between calls. Source tables that exist but hold no entries give an empty
// list, not nullopt.
std::optional<std::vector<Row>> view_rows(const RowMap& rows, std::string_view relation) {
    if (relation != "report_month") return std::nullopt;
    const auto people = rows.find("person"), projects = rows.find("project"),
               tasks = rows.find("task"), entries = rows.find("entry");
    if (people == rows.end() || projects == rows.end() || tasks == rows.end() ||
        entries == rows.end())
        return std::nullopt;

    // The ordered map both groups and sorts: rows come out by person, then project code, then
    // month. People are told apart by name rather than id, as in the view's GROUP BY.
    std::map<std::tuple<std::string, std::string, std::string>, double> totals;
    for (const Row& entry : entries->second) {
        const Row* person = find_by_id(people->second, entry.get("person_id"));
        const Row* task = find_by_id(tasks->second, entry.get("task_id"));
        // A project is reached only through its task, so a missing task means there is no key to
        // look up.
        const Row* project = task ? find_by_id(projects->second, task->get("project_id")) : nullptr;
        std::string month = entry.get("day").to_display_text();
        // First seven characters, not bytes: a day text is ASCII in practice, but stay whole.
        std::size_t bytes = 0, chars = 0;
        while (bytes < month.size() && chars < 7) {
            const auto lead = static_cast<unsigned char>(month[bytes]);
            // The lead byte tells the length of a UTF-8 character: 0xC3 means 2 bytes, 0xE2 means
            // 3 and 0xF0 means 4. Anything below 0xC0 advances by 1, so the loop always moves on.
            bytes += lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
            ++chars;
        }
        // A text cut off inside a character can push bytes past its end; without the minimum,
        // resize would pad the month with NUL characters.
        month.resize(std::min(bytes, month.size()));
        // A new group starts at 0. The first seeded entry adds 0.5 to the group of Ada Lindqvist,
        // ALPHA and month 7.
        totals[{text_of(person, "name"), text_of(project, "code"), month}] += hours_of(entry);
    }
    std::vector<Row> out;
    out.reserve(totals.size());
    for (const auto& [key, hours] : totals) {
        const auto& [person, project, month] = key;
        out.push_back(make_row({{"person", Value::text(person)},
                                {"project", Value::text(project)},
                                {"month", Value::text(month)},
                                {"hours", Value::floating(hours)}}));
    }
    return out;
}

}  // namespace velmar::agentdata::mock
