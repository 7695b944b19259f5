/*
 * Builds dashboard references by document id or by name, and the text of an event line, so tests
 * can write them inline.
 */
#pragma once
// Shorthands of the control host's tests.
#include <string>

#include "app/velmar_client/control/protocol.hpp"

namespace velmar::velmar_client::control_testing {

inline DashboardRef doc_ref(std::string id) { return DashboardRef{DashboardRef::Doc{DashboardDocId{std::move(id)}}}; }
inline DashboardRef name_ref(std::string name) { return DashboardRef{DashboardRef::Name{std::move(name)}}; }
// For example, "opened" becomes "[control] event: opened".
inline std::string event_line(std::string_view text) { return "[control] event: " + std::string(text); }

}  // namespace velmar::velmar_client::control_testing
