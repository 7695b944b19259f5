#pragma once
// The backend's five calls into the client about the views on the user's dashboards: reading a
// call from its frame, and writing the one reply frame that echoes its correlationId. Deciding
// the answer belongs to whoever queues the requests; both functions here are pure.
//
//   auto call = rpc_request_intake(type_name, text);
//   if (auto* request = std::get_if<DashboardRpcRequest>(&call)) queue(std::move(*request));
//   else if (auto* failure = std::get_if<RpcFailure>(&call)) log::warn("velmar_hub", "{}", failure->text);
//   ...
//   auto [reply_type, reply_text] = rpc_reply(correlation_id, answer);
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "base/json/value.hpp"
#include "net/protocol/records/backend_records.hpp"

namespace velmar::pipeline {

// The calls' records are the wire's own.
using protocol::ApplyWire;
using protocol::BareWire;
using protocol::CreateWire;
using protocol::FeedRef;
using protocol::ViewWire;

// One alternative a call, in this order.
struct ListDashboardViews {
    BareWire wire;
    friend bool operator==(const ListDashboardViews&, const ListDashboardViews&) = default;
};
struct GetDashboardView {
    ViewWire wire;
    friend bool operator==(const GetDashboardView&, const GetDashboardView&) = default;
};
struct ApplyDataViewToDashboard {
    ApplyWire wire;
    friend bool operator==(const ApplyDataViewToDashboard&, const ApplyDataViewToDashboard&) = default;
};
struct CreateDashboardView {
    CreateWire wire;
    friend bool operator==(const CreateDashboardView&, const CreateDashboardView&) = default;
};
struct ListDataTypes {
    BareWire wire;
    friend bool operator==(const ListDataTypes&, const ListDataTypes&) = default;
};
using DashboardRpcRequest =
    std::variant<ListDashboardViews, GetDashboardView, ApplyDataViewToDashboard, CreateDashboardView, ListDataTypes>;
const std::string& correlation_id(const DashboardRpcRequest& request);

struct NotRpc {
    friend bool operator==(const NotRpc&, const NotRpc&) = default;
};
// The call is dropped unanswered; the caller logs the text.
struct RpcFailure {
    std::string text;
    friend bool operator==(const RpcFailure&, const RpcFailure&) = default;
};
std::variant<NotRpc, RpcFailure, DashboardRpcRequest> rpc_request_intake(std::string_view type_name,
                                                                         std::string_view text);

// One view of one dashboard; a dashboard without views is one row without view id and name.
struct DashboardViewRow {
    std::string dashboard_id;
    std::string dashboard_name;
    std::optional<std::string> view_id;
    std::optional<std::string> view_name;
    bool selected = false;  // the dashboard on screen, the default home of a new view
    bool locked = false;    // published from a feed; its shape cannot change
    // {"dashboardId","dashboardName","selected","viewId","viewName","locked"} per row, in order.
    static json::Array to_json(const std::vector<DashboardViewRow>& rows);
};
struct DataTypeRow {
    std::string id;
    std::string name;
    std::string description;
    // {"id","name","description"} per row, in order.
    static json::Array to_json(const std::vector<DataTypeRow>& rows);
};

// Either the answer or the error text that goes into the reply's "error".
template <class T>
using Answer = std::expected<T, std::string>;
struct ListDashboardViewsAnswer {
    Answer<std::vector<DashboardViewRow>> result;
};
struct GetDashboardViewAnswer {
    Answer<std::optional<std::string>> result;
};
struct ApplyDataViewAnswer {
    std::optional<std::string> error;
};
struct CreateDashboardViewAnswer {
    Answer<std::string> result;
};  // the new view's id
struct ListDataTypesAnswer {
    Answer<std::vector<DataTypeRow>> result;
};
using DashboardRpcReply = std::variant<ListDashboardViewsAnswer, GetDashboardViewAnswer, ApplyDataViewAnswer,
                                       CreateDashboardViewAnswer, ListDataTypesAnswer>;

// (reply type name, compact JSON text).
std::pair<std::string, std::string> rpc_reply(std::string_view correlation_id, const DashboardRpcReply& reply);

std::string unknown_channel_text(std::string_view channel);
std::string bad_view_spec_text(std::string_view reason);

}  // namespace velmar::pipeline
