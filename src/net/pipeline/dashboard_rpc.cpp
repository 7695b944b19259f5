/*
 * Turns a call frame into a typed request and an answer back into a reply frame, keeping no state
 * between the two. Intake picks the record type by the frame's type name, and read_call decodes it
 * and insists on a correlation id, which the caller must later hand to rpc_reply. The reply's type
 * name and its keys both follow from which answer alternative is held. A failed answer still
 * yields a full reply with its error text filled in.
 */
#include "net/pipeline/dashboard_rpc.hpp"

#include "base/json/record.hpp"

namespace velmar::pipeline {

namespace {

// Wire is the record decoded and Call the wrapper that tells requests apart: ListDashboardViews
// and ListDataTypes both read a BareWire and differ only by Call.
template <class Call, class Wire>
std::variant<NotRpc, RpcFailure, DashboardRpcRequest> read_call(std::string_view type_name, std::string_view text) {
    auto wire = json::read<Wire>(text);
    if (!wire) return RpcFailure{"undecodable " + std::string(type_name) + ": " + wire.error().text()};
    // The reply is matched to its call by this id alone, so a call with an empty one could not be
    // answered and is refused before it is queued.
    if (wire->correlation_id.empty())
        return RpcFailure{std::string(type_name) +
                          " without a correlationId; dropped (the server's call will time out)"};
    return DashboardRpcRequest(Call{std::move(*wire)});
}

json::Value optional_text(const std::optional<std::string>& text) { return text ? json::Value(*text) : json::Value(); }

json::Value error_value(const std::string* error) { return error ? json::Value(*error) : json::Value(); }

// Null on success, since error() may only be read on a failed expected. The pointer refers into
// the answer and is valid only while that lives.
template <class T>
const std::string* error_of(const Answer<T>& answer) {
    return answer ? nullptr : &answer.error();
}

}  // namespace

// Works for all alternatives because each has a wire with a correlation_id. The reference points
// into the request, so it must not outlive it; copy the id before moving the request away.
const std::string& correlation_id(const DashboardRpcRequest& request) {
    return std::visit([](const auto& call) -> const std::string& { return call.wire.correlation_id; }, request);
}

std::variant<NotRpc, RpcFailure, DashboardRpcRequest> rpc_request_intake(std::string_view type_name,
                                                                         std::string_view text) {
    // Names are compared exactly, case included, and the payload is parsed only after one matches.
    if (type_name == "ListDashboardViewsRequest") return read_call<ListDashboardViews, BareWire>(type_name, text);
    if (type_name == "GetDashboardViewRequest") return read_call<GetDashboardView, ViewWire>(type_name, text);
    if (type_name == "ApplyDataViewToDashboardRequest")
        return read_call<ApplyDataViewToDashboard, ApplyWire>(type_name, text);
    if (type_name == "CreateDashboardViewRequest") return read_call<CreateDashboardView, CreateWire>(type_name, text);
    if (type_name == "ListDataTypesRequest") return read_call<ListDataTypes, BareWire>(type_name, text);
    return NotRpc{};
}

json::Array DashboardViewRow::to_json(const std::vector<DashboardViewRow>& rows) {
    json::Array out;
    out.reserve(rows.size());
    for (const DashboardViewRow& row : rows) {
        json::Object view;
        view.insert("dashboardId", row.dashboard_id);
        view.insert("dashboardName", row.dashboard_name);
        view.insert("selected", row.selected);
        // Written even when absent, so a dashboard without views has the same six keys as any
        // other row.
        view.insert("viewId", optional_text(row.view_id));
        view.insert("viewName", optional_text(row.view_name));
        view.insert("locked", row.locked);
        out.emplace_back(std::move(view));
    }
    return out;
}

json::Array DataTypeRow::to_json(const std::vector<DataTypeRow>& rows) {
    json::Array out;
    out.reserve(rows.size());
    for (const DataTypeRow& row : rows) {
        json::Object type;
        type.insert("id", row.id);
        type.insert("name", row.name);
        type.insert("description", row.description);
        out.emplace_back(std::move(type));
    }
    return out;
}

std::pair<std::string, std::string> rpc_reply(std::string_view correlation_id, const DashboardRpcReply& reply) {
    // Indexed by reply.index(), so the names must stand in the order of DashboardRpcReply's
    // alternatives: a CreateDashboardViewAnswer has index 3 and gets "CreateDashboardViewReply". A
    // new alternative needs its name here too, or the index runs past the array.
    static constexpr std::string_view kReplyTypes[] = {"ListDashboardViewsReply", "GetDashboardViewReply",
                                                       "ApplyDataViewToDashboardReply", "CreateDashboardViewReply",
                                                       "ListDataTypesReply"};
    const std::string reply_type(kReplyTypes[reply.index()]);
    json::Object object;
    object.insert("clientOriginatingMessageTypeId", reply_type);
    object.insert("correlationId", correlation_id);
    std::visit(
        [&](const auto& answer) {
            using A = std::decay_t<decltype(answer)>;
            if constexpr (std::is_same_v<A, ListDashboardViewsAnswer>) {
                // On failure the list is empty rather than left out, so only "error" tells a
                // failure from a dashboard list that is truly empty.
                object.insert("views", answer.result ? DashboardViewRow::to_json(*answer.result) : json::Array{});
                object.insert("error", error_value(error_of(answer.result)));
            } else if constexpr (std::is_same_v<A, GetDashboardViewAnswer>) {
                // Success may itself hold no text; then both this key and "error" carry the
                // default value, which sets it apart from a failure.
                object.insert("dataViewSpecJson", answer.result ? optional_text(*answer.result) : json::Value());
                object.insert("error", error_value(error_of(answer.result)));
            } else if constexpr (std::is_same_v<A, ApplyDataViewAnswer>) {
                // This answer has no result, so success is the absence of an error. An error that
                // is present but empty still gives ok false.
                object.insert("ok", !answer.error.has_value());
                object.insert("error", optional_text(answer.error));
            } else if constexpr (std::is_same_v<A, CreateDashboardViewAnswer>) {
                object.insert("ok", answer.result.has_value());
                object.insert("viewId", answer.result ? json::Value(*answer.result) : json::Value());
                object.insert("error", error_value(error_of(answer.result)));
            } else {
                // The last branch takes whatever the tests above did not, at present only
                // ListDataTypesAnswer.
                object.insert("types", answer.result ? DataTypeRow::to_json(*answer.result) : json::Array{});
                object.insert("sampleSpecJson", json::Value());
                object.insert("error", error_value(error_of(answer.result)));
            }
        },
        reply);
    // The type name goes out twice, beside the text and inside it, both from reply_type, so the
    // two cannot disagree.
    return {reply_type, json::write(json::Value(std::move(object)))};
}

std::string unknown_channel_text(std::string_view channel) {
    return "No channel '" + std::string(channel) +
           "' is known to this client, so a view cannot follow a feed on it. Use the channel's id or its exact name "
           "as the Hub lists it (listScheduledMcpCallsTargetChannels maps ids to names).";
}

// The reason is followed directly by a space and a new sentence, so it should bring its own
// closing full stop.
std::string bad_view_spec_text(std::string_view reason) {
    return "The proposed view could not be read as a valid DataViewSpec: " + std::string(reason) +
           " Fix that field and use the exact ids and values from the discovery tools.";
}

}  // namespace velmar::pipeline
