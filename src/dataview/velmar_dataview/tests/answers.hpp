#pragma once
// Helpers the data-service tests share: an event's form, a tool's answer envelope and a view.
#include <string>
#include <string_view>
#include <variant>

#include <gtest/gtest.h>

#include "base/json/value.hpp"
#include "dataview/velmar_dataview/arm/data_service.hpp"

namespace velmar::velmar_dataview {

// The event's form of kind T; a failed expectation and an empty form when it is another kind.
template <class T>
const T& form_of(const DataViewEvent& event) {
    const T* form = std::get_if<T>(&event.form);
    EXPECT_NE(form, nullptr) << "form " << event.form.index();
    static const T kNone{};
    return form ? *form : kNone;
}

// The HTTP body of a tool call's answer holding `text` as the tool's document.
inline std::string tool_envelope(std::string_view text) {
    std::string body = R"({"response":{"text":)";
    json::write_string(text, body);
    body += "}}";
    return body;
}

inline DataViewSpec view_named(std::string name) {
    return DataViewSpec{.name = std::move(name), .data_spec = {.type = "Trade"}};
}

}  // namespace velmar::velmar_dataview
