#pragma once
// Reading the seam tools' answers. A reply is first opened (transport, HTTP and tool-reported
// failures become a DataError), then read by the reader of the tool that was called. Readers never
// stop on any text: missing or mistyped members take their defaults, and only the few failures
// of content named below are errors. All functions are pure and may run on any thread.
//
//   auto text = wire::open_reply(reply);
//   if (!text) return fail(text.error());
//   auto page = wire::read_query(*text);
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "base/json/value.hpp"
#include "net/session/rest.hpp"

namespace velmar::data_seam::wire {

using agentdata::DataError;
template <class T>
using Read = std::expected<T, DataError>;

// A write's answer: done, or the server asks to send it again with its token.
struct SeamExecuteReply {
    struct Executed {
        std::uint64_t affected = 0;
        std::optional<std::string> audit_batch;
        bool operator==(const Executed&) const = default;
    };
    struct NeedsConfirm {
        std::string token;
        std::uint64_t estimate = 0;
        bool operator==(const NeedsConfirm&) const = default;
    };
    std::variant<Executed, NeedsConfirm> value;
    bool operator==(const SeamExecuteReply&) const = default;
};

// The answer of a drop that happened.
struct SeamDropReply {
    std::string schema;
    std::string file;
    std::string file_url;
    std::uint64_t audit_rows = 0;
    bool operator==(const SeamDropReply&) const = default;
};

Read<std::string> open_reply(const session::RestReply& reply);
std::optional<DataError> tool_error(std::string_view text);

Read<agentdata::QueryPage> read_query(std::string_view text);
Read<SeamExecuteReply> read_execute(std::string_view text);
Read<std::string> read_explain(std::string_view text);
Read<std::vector<agentdata::AuditRow>> read_history(std::string_view text);
Read<agentdata::Catalog> read_catalog(std::string_view text);
Read<SeamDropReply> read_drop(std::string_view schema, std::string_view text);

// A member as text: strings as they are, numbers as their exact decimal text, booleans as
// "true"/"false"; nothing for null, arrays, objects and absent members.
std::optional<std::string> field_text(const json::Value& object, std::string_view key);

// Member readers shared with the definition and frame readers.
std::optional<std::uint64_t> whole_member(const json::Value& object, std::string_view key);
std::optional<std::int64_t> signed_member(const json::Value& object, std::string_view key);
std::optional<std::string_view> text_member(const json::Value& object, std::string_view key);
std::optional<bool> bool_member(const json::Value& object, std::string_view key);

}  // namespace velmar::data_seam::wire
