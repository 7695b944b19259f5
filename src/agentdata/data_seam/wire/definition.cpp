#include "agentdata/data_seam/wire/definition.hpp"

#include <utility>

#include <fmt/core.h>

namespace velmar::data_seam::wire {
namespace {

using agentdata::VersionStatus;

const json::Array* array_of(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    return member ? member->as_array() : nullptr;
}

std::vector<std::string> strings_of(const json::Value& object, std::string_view key) {
    std::vector<std::string> out;
    if (const json::Array* items = array_of(object, key)) {
        for (const json::Value& item : *items) {
            if (const auto text = item.as_string()) out.emplace_back(*text);
        }
    }
    return out;
}

std::optional<std::string> optional_text(const json::Value& object, std::string_view key) {
    const auto text = text_member(object, key);
    return text ? std::optional<std::string>(*text) : std::nullopt;
}

template <class Record, class Reader>
std::vector<Record> read_each(const json::Value& object, std::string_view key, Reader reader) {
    std::vector<Record> out;
    if (const json::Array* items = array_of(object, key)) {
        for (const json::Value& item : *items) {
            if (std::optional<Record> record = reader(item)) out.push_back(std::move(*record));
        }
    }
    return out;
}

std::vector<agentdata::ColumnDesc> columns_of(const json::Value& element) {
    return read_each<agentdata::ColumnDesc>(element, "columns", read_column_def);
}

}  // namespace

std::optional<agentdata::ColumnDesc> read_column_def(const json::Value& element) {
    auto name = field_text(element, "name");
    if (!name) return std::nullopt;
    agentdata::ColumnDesc column;
    column.name = std::move(*name);
    const auto type = text_member(element, "type");
    column.type = agentdata::ColumnType::from_sql_name(type ? std::string_view(*type) : std::string_view());
    column.nullable = bool_member(element, "nullable").value_or(true);
    column.default_expr = optional_text(element, "default");
    column.comment = optional_text(element, "comment");
    return column;
}

agentdata::ForeignKey read_foreign_key(const json::Value& element) {
    return agentdata::ForeignKey{strings_of(element, "columns"),
                                 field_text(element, "refTable").value_or(""),
                                 strings_of(element, "refColumns")};
}

std::optional<agentdata::IndexDesc> read_index(const json::Value& element) {
    auto name = field_text(element, "name");
    if (!name) return std::nullopt;
    return agentdata::IndexDesc{std::move(*name), strings_of(element, "columns"),
                                bool_member(element, "unique").value_or(false)};
}

std::optional<agentdata::TableDesc> read_table(const json::Value& element) {
    auto name = field_text(element, "name");
    if (!name) return std::nullopt;
    agentdata::TableDesc table;
    table.name = std::move(*name);
    table.columns = columns_of(element);
    table.primary_key = strings_of(element, "primaryKey");
    if (const json::Array* keys = array_of(element, "foreignKeys")) {
        for (const json::Value& key : *keys) table.foreign_keys.push_back(read_foreign_key(key));
    }
    table.indexes = read_each<agentdata::IndexDesc>(element, "indexes", read_index);
    table.comment = optional_text(element, "comment");
    return table;
}

std::optional<agentdata::ViewDesc> read_view(const json::Value& element) {
    auto name = field_text(element, "name");
    if (!name) return std::nullopt;
    agentdata::ViewDesc view;
    view.name = std::move(*name);
    view.columns = columns_of(element);
    view.comment = optional_text(element, "comment");
    if (const auto definition = text_member(element, "definition")) view.definition = *definition;
    return view;
}

agentdata::SchemaVersion read_version(const json::Value& element) {
    agentdata::SchemaVersion version;
    // Version numbers are 32-bit on the wire's other side; a wider one keeps its low bits.
    version.n = static_cast<std::uint32_t>(whole_member(element, "n").value_or(0));
    version.note = optional_text(element, "note").value_or("");
    version.author = field_text(element, "author").value_or("");
    version.at = signed_member(element, "at").value_or(0);
    version.script = optional_text(element, "script").value_or("");
    const std::string word = optional_text(element, "state").value_or("APPLIED");
    const json::Value* rehearsal = element.find("rehearsal");
    if (word == "APPLIED") {
        version.status = VersionStatus{VersionStatus::Kind::kApplied, {}};
    } else if (!rehearsal || !rehearsal->is_object()) {
        version.status = VersionStatus{VersionStatus::Kind::kNotRehearsed, {}};
    } else if (bool_member(*rehearsal, "ok") == true) {
        version.status = VersionStatus{VersionStatus::Kind::kRehearsedOk, {}};
    } else {
        version.status = VersionStatus{VersionStatus::Kind::kRehearsalFailed,
                                       optional_text(*rehearsal, "message").value_or("the rehearsal failed")};
    }
    return version;
}

Read<agentdata::SchemaListing> read_definition(std::string_view schema, std::string_view text) {
    auto tree = json::parse(text);
    if (!tree) {
        return std::unexpected(DataError{fmt::format("unreadable definition: {}", tree.error().text()),
                                         agentdata::DataErrorKind::kUnavailable});
    }
    agentdata::SchemaListing listing;
    listing.name = std::string(schema);
    listing.tables = read_each<agentdata::TableDesc>(*tree, "tables", read_table);
    listing.views = read_each<agentdata::ViewDesc>(*tree, "views", read_view);
    if (const json::Array* versions = array_of(*tree, "versions")) {
        for (const json::Value& item : *versions) listing.versions.push_back(read_version(item));
    }
    listing.sort_members();
    return listing;
}

}  // namespace velmar::data_seam::wire
