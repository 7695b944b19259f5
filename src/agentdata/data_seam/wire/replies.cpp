#include "agentdata/data_seam/wire/replies.hpp"

#include <array>
#include <utility>

#include <fmt/core.h>

#include "base/log.hpp"
#include "dataview/velmar_dataview/wire/tool_call.hpp"
#include "net/session/text.hpp"

namespace velmar::data_seam::wire {
namespace {

using agentdata::DataErrorKind;
using agentdata::Value;

constexpr std::string_view kRepliesLog = "velmar_seam::wire";
constexpr std::size_t kQuotedChars = 120;

Read<json::Value> parse_reply(std::string_view text, std::string_view prefix) {
    auto tree = json::parse(text);
    if (!tree) {
        return std::unexpected(
            DataError{fmt::format("{}{}", prefix, tree.error().text()), DataErrorKind::kUnavailable});
    }
    return std::move(*tree);
}

DataError unavailable(std::string message) {
    return DataError{std::move(message), DataErrorKind::kUnavailable};
}

std::string text_or_empty(const json::Value& object, std::string_view key) {
    const auto text = text_member(object, key);
    return text ? std::string(*text) : std::string();
}

const json::Array* array_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    return member ? member->as_array() : nullptr;
}

std::optional<agentdata::ImagePairs> image_of(const json::Value& entry, std::string_view key) {
    const json::Value* member = entry.find(key);
    const json::Object* object = member ? member->as_object() : nullptr;
    if (!object) return std::nullopt;
    agentdata::ImagePairs pairs;
    for (const json::Member& cell : *object) pairs.emplace_back(cell.key, Value::from_json(cell.value));
    return pairs;
}

agentdata::AuditRow read_audit_row(const json::Value& entry) {
    agentdata::AuditRow row;
    row.author = text_or_empty(entry, "author");
    const auto op = text_member(entry, "op");
    if (op && (*op == "INSERT" || *op == "insert")) {
        row.op = agentdata::AuditOp::kInsert;
    } else if (op && (*op == "DELETE" || *op == "delete")) {
        row.op = agentdata::AuditOp::kDelete;
    }
    row.before = image_of(entry, "before");
    row.after = image_of(entry, "after");
    row.at = signed_member(entry, "at").value_or(0);
    return row;
}

std::optional<agentdata::CatalogSchema> read_catalog_schema(const json::Value& element) {
    auto name = field_text(element, "schema");
    if (!name) return std::nullopt;
    agentdata::CatalogSchema schema;
    schema.name = std::move(*name);
    if (const json::Array* relations = array_member(element, "relations")) {
        for (const json::Value& item : *relations) {
            auto relation_name = field_text(item, "name");
            if (!relation_name) continue;
            agentdata::CatalogRelation& relation = schema.relations.emplace_back();
            relation.name = std::move(*relation_name);
            const auto kind = text_member(item, "kind");
            if (kind && *kind == "VIEW") relation.kind = agentdata::SqlRelationKind::kView;
            if (kind && *kind == "SYSTEM") relation.kind = agentdata::SqlRelationKind::kSystem;
            relation.rows = whole_member(item, "rows");
        }
    }
    schema.asset = field_text(element, "asset").value_or("");
    schema.asset_id = field_text(element, "assetId").value_or("");
    if (auto version = whole_member(element, "version")) {
        // A wrapped version could compare as older than the one the workspace holds and undo a
        // refresh; an out-of-range one is left unknown instead.
        if (*version > UINT32_MAX) {
            log::warn(kRepliesLog, "[velmar-seam] schema {} reports version {}, beyond 32 bits -- ignored",
                      schema.name, *version);
        } else {
            schema.version = static_cast<std::uint32_t>(*version);
        }
    }
    const auto level = text_member(element, "myLevel");
    if (level && *level == "EDITOR") schema.my_level = agentdata::SchemaAccess::kEditor;
    if (level && *level == "OWNER") schema.my_level = agentdata::SchemaAccess::kOwner;
    schema.confirm_threshold = whole_member(element, "confirmThreshold");
    schema.may_approve = bool_member(element, "mayApprove").value_or(false);
    return schema;
}

}  // namespace

std::optional<std::uint64_t> whole_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    // Only integers are held as such; "1.0" and "1e3" keep their text and do not count.
    if (!member || !member->is_integer()) return std::nullopt;
    return member->as_u64();
}

std::optional<std::int64_t> signed_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    if (!member || !member->is_integer()) return std::nullopt;
    return member->as_i64();
}

std::optional<std::string_view> text_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    return member ? member->as_string() : std::nullopt;
}

std::optional<bool> bool_member(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    return member ? member->as_bool() : std::nullopt;
}

std::optional<std::string> field_text(const json::Value& object, std::string_view key) {
    const json::Value* member = object.find(key);
    if (!member) return std::nullopt;
    if (const auto text = member->as_string()) return std::string(*text);
    if (member->is_number()) return member->number_text();
    if (auto flag = member->as_bool()) return std::string(*flag ? "true" : "false");
    return std::nullopt;
}

std::optional<DataError> tool_error(std::string_view text) {
    auto tree = json::parse(text);
    if (!tree || !tree->is_object()) return std::nullopt;
    const json::Value* error = tree->find("error");
    if (!error) return std::nullopt;
    const std::string word = text_or_empty(*error, "kind");
    const auto message = text_member(*error, "message");
    static constexpr std::array<std::pair<std::string_view, DataErrorKind>, 6> kWords{{
        {"REFUSED", DataErrorKind::kRefused},
        {"SYNTAX", DataErrorKind::kSyntax},
        {"TIMEOUT", DataErrorKind::kTimeout},
        {"NOT_FOUND", DataErrorKind::kNotFound},
        {"PERMISSION_DENIED", DataErrorKind::kPermissionDenied},
        {"UNAVAILABLE", DataErrorKind::kUnavailable},
    }};
    for (const auto& [known, kind] : kWords) {
        if (word == known) return DataError{message ? std::string(*message) : std::string(), kind};
    }
    if (message) return DataError{fmt::format("{}: {}", word, *message), DataErrorKind::kRefused};
    return DataError{word, DataErrorKind::kRefused};
}

Read<std::string> open_reply(const session::RestReply& reply) {
    if (const auto* failed = reply.failed()) return std::unexpected(unavailable(failed->text));
    velmar_dataview::ToolOutcome outcome;
    if (const auto* text = std::get_if<session::RestReply::Reply>(&reply.value)) {
        outcome = velmar_dataview::describe_tool_failure(text->status, text->body);
    } else {
        // A binary body is no tool answer; judged as empty it reads as a closed connection.
        const auto& binary = std::get<session::RestReply::Binary>(reply.value);
        outcome = velmar_dataview::describe_tool_failure(binary.status, {});
    }
    if (std::holds_alternative<velmar_dataview::ToolTimeout>(outcome)) {
        return std::unexpected(
            DataError{"the server gave up waiting for the tool", DataErrorKind::kTimeout});
    }
    if (const auto* failure = std::get_if<velmar_dataview::ToolFailure>(&outcome)) {
        return std::unexpected(unavailable(failure->message));
    }
    std::string text = std::move(std::get<velmar_dataview::ToolText>(outcome).text);
    if (auto error = tool_error(text)) return std::unexpected(std::move(*error));
    return text;
}

Read<agentdata::QueryPage> read_query(std::string_view text) {
    auto tree = parse_reply(text, "unreadable result: ");
    if (!tree) return std::unexpected(tree.error());
    agentdata::QueryPage page;
    if (const json::Array* columns = array_member(*tree, "columns")) {
        for (std::size_t position = 0; position < columns->size(); ++position) {
            const json::Value& element = (*columns)[position];
            auto name = field_text(element, "name");
            page.columns.push_back(agentdata::ResultColumn{
                name ? std::move(*name) : fmt::format("column_{}", position),
                agentdata::ColumnType::from_sql_name(text_or_empty(element, "type"))});
        }
    }
    if (const json::Array* rows = array_member(*tree, "rows")) {
        page.rows.reserve(rows->size());
        for (const json::Value& element : *rows) {
            agentdata::ValueRow& row = page.rows.emplace_back();
            if (const json::Array* cells = element.as_array()) {
                for (const json::Value& cell : *cells) row.push_back(Value::from_json(cell));
            } else if (element.is_object()) {
                for (const agentdata::ResultColumn& column : page.columns) {
                    const json::Value* cell = element.find(column.name);
                    row.push_back(cell ? Value::from_json(*cell) : Value());
                }
            } else {
                row.push_back(Value::from_json(element));
            }
        }
    }
    if (bool_member(*tree, "truncated") == true) {
        log::warn(kRepliesLog,
                  "[velmar-seam] the statement's own LIMIT was capped by the server at its hard cap "
                  "(truncated) -- fewer rows than asked; the port carries no word for it yet (S2R-Q3)");
    }
    page.more = bool_member(*tree, "more").value_or(false);
    page.elapsed_ms = whole_member(*tree, "elapsedMs").value_or(0);
    page.executed_as = text_or_empty(*tree, "executedAs");
    return page;
}

Read<SeamExecuteReply> read_execute(std::string_view text) {
    auto tree = parse_reply(text, "unreadable execute reply: ");
    if (!tree) return std::unexpected(tree.error());
    const json::Value* ask = tree->find("needsConfirm");
    if (ask && ask->is_object()) {
        if (const json::Value* dropping = ask->find("dropping")) {
            log::warn(kRepliesLog, "[velmar-seam] the drop's ask: {} table(s), {} view(s), {} audit row(s)",
                      whole_member(*dropping, "tables").value_or(0),
                      whole_member(*dropping, "views").value_or(0),
                      whole_member(*dropping, "auditRows").value_or(0));
        }
        return SeamExecuteReply{SeamExecuteReply::NeedsConfirm{
            text_or_empty(*ask, "token"), whole_member(*ask, "estimate").value_or(0)}};
    }
    if (!tree->find("affected")) {
        return std::unexpected(
            unavailable(fmt::format("unreadable execute reply: neither affected nor needsConfirm in {}",
                                    session::first_chars(text, kQuotedChars))));
    }
    std::optional<std::string> batch;
    if (const auto audit_batch = text_member(*tree, "auditBatch")) batch = *audit_batch;
    return SeamExecuteReply{
        SeamExecuteReply::Executed{whole_member(*tree, "affected").value_or(0), std::move(batch)}};
}

Read<std::string> read_explain(std::string_view text) {
    auto tree = parse_reply(text, "unreadable plan: ");
    if (!tree) return std::unexpected(tree.error());
    return text_or_empty(*tree, "plan");
}

Read<std::vector<agentdata::AuditRow>> read_history(std::string_view text) {
    auto tree = parse_reply(text, "unreadable history: ");
    if (!tree) return std::unexpected(tree.error());
    const json::Value* chosen = tree->find("entries");
    if (!chosen) chosen = tree->find("history");
    const json::Array* entries = chosen ? chosen->as_array() : nullptr;
    if (!entries) entries = tree->as_array();
    std::vector<agentdata::AuditRow> rows;
    if (!entries) return rows;
    rows.reserve(entries->size());
    for (const json::Value& entry : *entries) rows.push_back(read_audit_row(entry));
    return rows;
}

Read<agentdata::Catalog> read_catalog(std::string_view text) {
    auto tree = parse_reply(text, "unreadable catalogue: ");
    if (!tree) return std::unexpected(tree.error());
    agentdata::Catalog catalog;
    if (const json::Array* schemas = array_member(*tree, "schemas")) {
        for (const json::Value& element : *schemas) {
            if (auto schema = read_catalog_schema(element)) catalog.schemas.push_back(std::move(*schema));
        }
    }
    catalog.sort();
    return catalog;
}

Read<SeamDropReply> read_drop(std::string_view schema, std::string_view text) {
    auto tree = parse_reply(text, "unreadable drop reply: ");
    if (!tree) return std::unexpected(tree.error());
    if (bool_member(*tree, "dropped") != true) {
        return std::unexpected(unavailable(fmt::format("the drop did not say dropped: {}",
                                                       session::first_chars(text, kQuotedChars))));
    }
    SeamDropReply drop;
    drop.schema = field_text(*tree, "schema").value_or(std::string(schema));
    const json::Value* exported = tree->find("export");
    if (exported && exported->is_object()) {
        drop.file = text_or_empty(*exported, "file");
        drop.file_url = text_or_empty(*exported, "fileUrl");
        drop.audit_rows = whole_member(*exported, "auditRows").value_or(0);
    }
    return drop;
}

}  // namespace velmar::data_seam::wire
