#pragma once
// Test helpers: a parsed event tree from JSON text, and the reader's error text of a record.
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "base/json/read.hpp"

namespace velmar::protocol::testing {

inline json::Value tree(std::string_view text) {
    auto value = json::parse(text);
    EXPECT_TRUE(value.has_value()) << "bad test JSON: " << text;
    return value ? std::move(*value) : json::Value();
}

// The error message of reading T from the tree of `text`, or "ok".
template <class T>
std::string tree_error(std::string_view text) {
    auto record = json::from_value<T>(tree(text));
    return record ? std::string("ok") : record.error().message;
}

}  // namespace velmar::protocol::testing
