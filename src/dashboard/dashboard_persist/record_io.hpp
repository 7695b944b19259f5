#pragma once
// Steps that the readers and writers of the store, the documents and the personal records share.
#include <expected>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/record.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/pretty_writer.hpp"

namespace velmar::dashboard_persist {

// Hands a failed step's error on: `if (!value) return fail(value);`.
template <class T>
std::unexpected<json::Error> fail(json::Result<T>& result) {
    return std::unexpected(std::move(result.error()));
}

// The key of a known field, refused when it is met a second time.
json::Result<void> once(json::Reader& in, bool& seen, std::string_view key);

// Reads the members of an entered object to its end: `member(key)` reads the value of each.
template <class Member>
json::Result<void> read_members(json::Reader& in, const Member& member) {
    for (;;) {
        auto next = in.next_key();
        if (!next) return fail(next);
        if (!*next) return {};
        if (auto read = member(std::string(**next)); !read) return read;
    }
}

// A known field: refused when met a second time, else read by `read` (which reads from `in`)
// into `target`.
template <class T, class Read>
json::Result<void> read_field(json::Reader& in, bool& seen, std::string_view key, T& target, Read&& read) {
    if (auto ok = once(in, seen, key); !ok) return ok;
    auto value = read();
    if (!value) return fail(value);
    target = std::move(*value);
    return {};
}

// The kept members a record did not know, written back after its own.
void write_extra(PrettyWriter& out, const JsonMap& extra);

}  // namespace velmar::dashboard_persist
