/*
 * Translates a socket session event into the live client's SessionEvent by visiting its variant,
 * one result for each input and with no state kept between calls.
 */
#include "hub/velmar_hub/session_events.hpp"

namespace velmar::velmar_hub {

SessionEvent hub_session_event(const session::SessionEvent& event) {
    return std::visit(
        [](const auto& item) -> SessionEvent {
            using E = std::decay_t<decltype(item)>;
            if constexpr (std::is_same_v<E, session::SessionAuthenticated>) {
                return SessionEvent{SessionEvent::Registered{item.user_email, item.server_version}};
            } else if constexpr (std::is_same_v<E, session::SessionFrame>) {
                SessionEvent::Frame frame{item.frame.type_id, item.frame.text, SessionEvent::Plain{}};
                // The frame starts out as Plain, and just these two message types change that.
                // Type id and text are kept in all three cases, so the client can still decode the
                // body itself.
                if (std::holds_alternative<session::Registration>(item.frame.message))
                    frame.kind = SessionEvent::Registration{};
                else if (const auto* redirect = std::get_if<session::Redirect>(&item.frame.message))
                    frame.kind = SessionEvent::Redirect{redirect->browse_to_uri, redirect->correlation_id};
                return SessionEvent{std::move(frame)};
            } else if constexpr (std::is_same_v<E, session::SessionDisconnected>) {
                return SessionEvent{SessionEvent::Disconnected{}};
            } else {
                // This branch tests no type: a new alternative in the session's variant lands here
                // and compiles only if it has an `attempt`.
                return SessionEvent{SessionEvent::Connecting{item.attempt}};
            }
        },
        event.value);
}

}  // namespace velmar::velmar_hub
