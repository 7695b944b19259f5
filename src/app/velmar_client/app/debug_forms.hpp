#pragma once
// The debug forms of the client's small identifiers, so that diagnostic lines read the same
// everywhere: the tuple form `Name(value)` and the record form `Name { field: value, ... }`,
// texts quoted with their special characters escaped, options as `None` or `Some(...)`.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velmar::velmar_client {

struct RequestId {
    std::uint64_t value = 0;
};
struct PanePath {
    std::string path;
};
struct DashboardDocId {
    std::string id;
};
// A dashboard named by its document or by its name.
struct DashboardRef {
    struct Doc {
        DashboardDocId id;
    };
    struct Name {
        std::string name;
    };
    std::variant<Doc, Name> value;
};
struct DashboardInfo {
    std::optional<DashboardDocId> doc_id;
    std::string name;
    bool selected = false;
};

std::string debug_form(const RequestId& id, bool hex = false);
std::string debug_form(const PanePath& path);
std::string debug_form(const DashboardDocId& id);
std::string debug_form(const DashboardRef& reference);
// `alternate`: each field on its own indented line.
std::string debug_form(const DashboardInfo& info, bool alternate = false);

}  // namespace velmar::velmar_client
