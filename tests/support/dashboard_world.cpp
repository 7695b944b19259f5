/*
 * Joins a WebSocket server and an HTTP server into one backend that a live client can sign in to.
 * On the socket, world_script runs the sign-in and accepts subscription requests. Over HTTP, serve
 * tries the test's override, then the two data tools behind /api/mcp, and hands what is left to
 * assets. The free functions build the frames and tool answers as JSON text, and a tool's result
 * travels as a string inside its envelope.
 */
#include "tests/support/dashboard_world.hpp"

#include "base/json/value.hpp"

namespace velmar::test_support {

namespace {

std::string member_text(const json::Value& message, std::string_view key) {
    const json::Value* value = message.find(key);
    return value && value->is_string() ? std::string(*value->as_string()) : std::string();
}

// The body must be a JSON object with at least one member: its opening brace is cut off and the
// type is put in front. Type "X" with {"a":1} becomes
// {"serverOriginatingMessageTypeId":"X","a":1}.
std::string server_frame(std::string_view type, std::string_view body) {
    std::string text = R"({"serverOriginatingMessageTypeId":)";
    json::write_string(type, text);
    return text + "," + std::string(body.substr(1));
}

}  // namespace

void world_script(WsBackend& backend, int connection, const std::string& text) {
    // The sign-in handler is given every frame first; the code below it only adds the answer to
    // subscription requests.
    sign_in_script({.redirect_empty = false})(backend, connection, text);
    auto message = json::parse(text);
    if (!message || member_text(*message, "clientOriginatingMessageTypeId") != "NewSubscriptionRequestDTO") return;
    std::string reply = R"({"correlationId":)";
    // The client's correlationId is echoed so that it can match the reply to its request. It goes
    // through write_string because it is foreign text that may need escaping.
    json::write_string(member_text(*message, "correlationId"), reply);
    backend.send_text(connection, server_frame("NewSubscriptionResponseDTO", reply + R"(,"responseType":"Accept"})"));
}

std::string data_tool_answer(std::string_view request_body) {
    auto body = json::parse(request_body);
    const json::Value* columns = body ? body->pointer("/parameters/requestBody/columns") : nullptr;
    json::Array answer_columns;
    std::size_t count = 0;
    if (columns && columns->as_array())
        for (const json::Value& column : *columns->as_array()) {
            const json::Value* id = column.find("id");
            // A column without a text id is left out of both the header and the count, so each row
            // has exactly as many numbers as there are columns listed.
            if (!id || !id->is_string()) continue;
            answer_columns.push_back(json::Object{{"id", *id->as_string()}, {"returnType", "DOUBLE"}});
            ++count;
        }
    json::Object children;
    const char* groups[] = {"Credit", "Macro", "Rates"};
    for (std::size_t row = 0; row < std::size(groups); ++row) {
        json::Array aggregates;
        // Each cell gets a value of its own, so a test can tell which row and column it came from:
        // "Credit" starts 1250, 1560 and "Macro" starts 2500, 2810.
        for (std::size_t column = 0; column < count; ++column)
            aggregates.push_back(static_cast<double>((row + 1) * 1250 + column * 310));
        children.insert(groups[row], json::Object{{"aggregates", std::move(aggregates)}});
    }
    const std::string tree = json::write(json::Object{
        {"tree", json::Object{{"columns", std::move(answer_columns)}, {"root", json::Object{{"children", std::move(children)}}}}}});
    std::string envelope = R"({"response":{"text":)";
    // The tree is written as a JSON string, quotes escaped, so the client has to parse the
    // envelope first and then its text.
    json::write_string(tree, envelope);
    return envelope + "}}";
}

// The event id follows from the asset id: 43 gives "e43", also for a second event about the same
// asset. The type and verb go in unescaped, so they must be text that needs no JSON escaping.
std::string asset_event_frame(std::string_view asset_type, std::int64_t id, std::string_view verb) {
    const std::string number = std::to_string(id);
    return server_frame("EventNotificationDTO",
                        R"({"channelId":"asset","event":{"eventTypeId":"Asset","routingDetails":{"sourceId":"s",)"
                        R"("timestamp":1,"eventId":"e)" + number + R"("},"assetType":")" + std::string(asset_type) +
                            R"(","verb":")" + std::string(verb) + R"(","id":)" + number + "}}");
}

// The result is also empty when a requestData call names no view, and serve then passes that call
// on to assets.
std::string requested_view(const HttpSeen& seen) {
    if (seen.target != "/api/mcp") return {};
    auto body = json::parse(seen.body);
    if (!body || member_text(*body, "serviceName") != "Brix:dataview:requestData") return {};
    const json::Value* name = body->pointer("/parameters/requestBody/name");
    return name && name->is_string() ? std::string(*name->as_string()) : std::string();
}

// The default has no certificate, so both servers get a null one although the two switches are on.
DashboardWorld::DashboardWorld() : DashboardWorld(Tls{}) {}

DashboardWorld::DashboardWorld(Tls tls)
    : socket(WsBackend::start(tls.socket ? tls.certificate : nullptr)) {
    socket->set_on_text(world_script);
    // Started in the body, when all members exist, because a request may reach serve as soon as
    // the server runs.
    rest = HttpBackend::start([this](const HttpSeen& seen) { return serve(seen); }, tls.rest ? tls.certificate : nullptr);
}

DashboardWorld::~DashboardWorld() {
    // The servers' threads call back into this object: they stop before its members go.
    rest.reset();
    socket.reset();
}

void DashboardWorld::set_override(DashboardBackend::Override hook) {
    // This lock guards override_ alone; assets has its own.
    std::lock_guard hold(lock_);
    override_ = std::move(hook);
}

void DashboardWorld::send_event(const std::string& frame) {
    // Connections are numbered from 1, and accepted() is read again on each turn, so one that is
    // accepted during the loop is included.
    for (int connection = 1; connection <= socket->accepted(); ++connection) socket->send_text(connection, frame);
}

std::vector<HttpSeen> DashboardWorld::seen(std::string_view prefix, std::string_view method) const {
    std::vector<HttpSeen> out;
    for (HttpSeen& seen : rest->requests())
        if (std::string_view(seen.target).starts_with(prefix) && (method.empty() || seen.method == method))
            out.push_back(std::move(seen));
    return out;
}

HttpAnswer DashboardWorld::serve(const HttpSeen& seen) {
    DashboardBackend::Override hook;
    {
        std::lock_guard hold(lock_);
        // Copied so that the hook runs unlocked and may itself call set_override.
        hook = override_;
    }
    if (hook)
        if (auto answer = hook(seen)) return std::move(*answer);
    if (!requested_view(seen).empty()) return {.body = data_tool_answer(seen.body)};
    // Found by text search in the raw body. The quotes are part of the search, so a longer name
    // that merely contains this one does not match.
    if (seen.target == "/api/mcp" && seen.body.find("\"Brix:dataview:availableTypes\"") != std::string::npos) {
        std::string envelope = R"({"response":{"text":)";
        json::write_string(R"({"dataTypes":[{"type":"Position","name":"Positions"},{"type":"DailyPnl","name":"Daily P&L"}]})",
                           envelope);
        return {.body = envelope + "}}"};
    }
    return assets.serve(seen);
}

}  // namespace velmar::test_support
