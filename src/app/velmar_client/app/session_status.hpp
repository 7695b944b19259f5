#pragma once
// The session's connection status as the frame loop last heard it, and what the root window's
// chip last showed of it. Both live in the App; the drain reads and writes them there.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace velmar::velmar_client {

class App;

struct StatusMock {
    bool operator==(const StatusMock&) const = default;
};
struct StatusConnecting {
    std::int32_t attempt = 0;
    bool operator==(const StatusConnecting&) const = default;
};
struct StatusConnected {
    std::string user_email, server_version;
    bool operator==(const StatusConnected&) const = default;
};
struct StatusDisconnected {
    bool operator==(const StatusDisconnected&) const = default;
};
using SessionStatus = std::variant<StatusMock, StatusConnecting, StatusConnected, StatusDisconnected>;

SessionStatus& session_status_of(App& app);
const SessionStatus& session_status_of(const App& app);
// What the chip last showed: it changes only when the status does.
std::optional<SessionStatus>& shown_status_of(App& app);

}  // namespace velmar::velmar_client
