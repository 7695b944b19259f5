#pragma once
// Steps that the readers and writers of the store, the documents and the personal records share.
#include <expected>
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

// The kept members a record did not know, written back after its own.
void write_extra(PrettyWriter& out, const JsonMap& extra);

}  // namespace velmar::dashboard_persist
