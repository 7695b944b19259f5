#pragma once
// What the hub lane hands the live client of the socket session's events: sign-ins, frames (with
// registration and redirect frames told apart), disconnections and reconnection attempts.
#include "hub/velmar_hub/live.hpp"
#include "net/session/session.hpp"

namespace velmar::velmar_hub {

SessionEvent hub_session_event(const session::SessionEvent& event);

}  // namespace velmar::velmar_hub
