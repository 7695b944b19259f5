#pragma once
// The debug forms of the client's small identifiers, so that diagnostic lines read the same
// everywhere: the tuple form `Name(value)` and the record form `Name { field: value, ... }`,
// texts quoted with their special characters escaped, options as `None` or `Some(...)`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

namespace velmar::velmar_client {

struct RequestId {
    std::uint64_t value = 0;
    bool operator==(const RequestId&) const = default;
};
// A pane of a layout tree by its route from the root: "a" for a split's first child, "b" for its
// second; the empty path names an undivided root.
struct PanePath {
    std::string path;
    bool operator==(const PanePath&) const = default;
    // None for a text with any other letter.
    static std::optional<PanePath> parse(std::string_view text);
};
struct DashboardDocId {
    std::string id;
    bool operator==(const DashboardDocId&) const = default;
};
// A dashboard named by its document or by its name.
struct DashboardRef {
    struct Doc {
        DashboardDocId id;
        bool operator==(const Doc&) const = default;
    };
    struct Name {
        std::string name;
        bool operator==(const Name&) const = default;
    };
    std::variant<Doc, Name> value;
    bool operator==(const DashboardRef&) const = default;
};
struct DashboardInfo {
    std::optional<DashboardDocId> doc_id;
    std::string name;
    bool selected = false;
    bool operator==(const DashboardInfo&) const = default;
};

// A text in double quotes: the quote, the backslash, tab, carriage return, line feed and NUL as
// backslash escapes, other control characters as \u{hex}, everything else as it is.
std::string quoted(std::string_view text);

std::string debug_form(const RequestId& id, bool hex = false);
std::string debug_form(const PanePath& path);
std::string debug_form(const DashboardDocId& id);
std::string debug_form(const DashboardRef& reference);
// `alternate`: each field on its own indented line.
std::string debug_form(const DashboardInfo& info, bool alternate = false);

}  // namespace velmar::velmar_client
