// Everything in the data store that reads or writes JSON, kept together.
#include <algorithm>

#include "agentdata/agentdata/audit.hpp"
#include "agentdata/agentdata/records.hpp"
#include "agentdata/agentdata/sqlish.hpp"
#include "base/json/json.hpp"

namespace velmar::agentdata {

json::Value Value::to_json() const {
    switch (kind()) {
        case Kind::kNull: return json::Value();
        case Kind::kText: return json::Value(*as_text());
        case Kind::kInt: return json::Value(*as_int());
        case Kind::kFloat: return json::Value(*as_float());  // NaN and infinities become null
        case Kind::kBool: return json::Value(*as_bool());
        case Kind::kNumeric: {
            // A text that is not a JSON number would corrupt the document; send it as a string.
            if (auto number = json::Value::number(*as_numeric())) return *number;
            return json::Value(*as_numeric());
        }
    }
    return json::Value();
}

// Not an exact inverse of to_json: no branch makes a kFloat, so a finite float comes back as an
// integer or a numeric, and arrays and objects become texts holding their JSON.
Value Value::from_json(const json::Value& value) {
    switch (value.kind()) {
        case json::Kind::kNull: return Value();
        case json::Kind::kBool: return Value::boolean(*value.as_bool());
        case json::Kind::kString: return Value::text(std::string(*value.as_string()));
        case json::Kind::kNumber:
            // A number for which as_i64 gives nothing keeps its written text, so no digits are
            // lost to a double.
            if (auto integer = value.as_i64()) return Value::integer(*integer);
            return Value::numeric(value.number_text());
        case json::Kind::kArray:
        case json::Kind::kObject: return Value::text(json::write(value));
    }
    return Value();
}

// A single value is bare display text, so a text key abc stays abc without quotes; several values
// become a JSON array such as [1,"abc"], and an empty key becomes [].
std::string RowKey::to_text() const {
    if (values.size() == 1) return values.front().to_display_text();
    json::Array array;
    for (const Value& value : values) array.push_back(value.to_json());
    return json::write(json::Value(std::move(array)));
}

namespace mock {

// Sorting by column name makes the image independent of the order of the row's cells when the
// names are distinct. Pointers are sorted, so the cells are neither copied nor moved.
std::string row_image(const Row& row) {
    std::vector<const Cell*> cells;
    for (const Cell& cell : row.cells) cells.push_back(&cell);
    std::stable_sort(cells.begin(), cells.end(),
                     [](const Cell* a, const Cell* b) { return a->column < b->column; });
    json::Object object;
    for (const Cell* cell : cells) object.insert(cell->column, cell->value.to_json());
    return json::write(json::Value(std::move(object)));
}

}  // namespace mock

namespace sqlish {

// Turns an image back into cells: first the listed columns in their given order, skipping those
// the image lacks, then the remaining members by key. With columns id, name and the object
// {"z":1,"name":"a","b":2} the cells are name, b, z. A value that is not text, or a text that is
// not a JSON object, gives nothing, as distinct from the empty list for {}.
std::optional<std::vector<Cell>> decode_row_image(const Value& value,
                                                  std::span<const std::string> columns) {
    const std::string* text = value.as_text();
    if (!text) return std::nullopt;
    auto parsed = json::parse(*text);
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Object& object = *parsed->as_object();
    std::vector<Cell> cells;
    for (const std::string& column : columns)
        if (const json::Value* member = object.find(column))
            cells.push_back({column, Value::from_json(*member)});
    std::vector<const json::Member*> others;
    for (const json::Member& member : object)
        if (std::find(columns.begin(), columns.end(), member.key) == columns.end())
            others.push_back(&member);
    std::stable_sort(others.begin(), others.end(),
                     [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
    for (const json::Member* member : others)
        cells.push_back({member->key, Value::from_json(member->value)});
    return cells;
}

}  // namespace sqlish
}  // namespace velmar::agentdata
