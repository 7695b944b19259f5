#pragma once
// What the hub pane asks of its host: every effect of the user's work leaves the pane as one of
// these records, which the host drains after each input event and each frame.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "access/principals/principal.hpp"
#include "hub/hub/state.hpp"

namespace velmar::hub {

struct HubPaneOutput {
    struct Selected {
        std::optional<std::uint64_t> channel;
    };
    struct MemberPicked {
        principals::PrincipalId key;
    };
    struct Send {
        std::string text;
        std::uint64_t channel = 0;
    };
    struct Inspect {
        std::uint64_t entry = 0;
    };
    // The pane's view state moved: the host rebuilds it (and saves the view state again).
    struct ViewStateChanged {};
    struct Answer {
        std::string question;
        std::optional<std::string> choice;
        std::optional<std::string> text;
    };
    struct CreateChannel {
        std::string name;
        std::optional<std::string> section;
    };
    struct DeleteChannel {
        std::uint64_t channel = 0;
    };
    struct ShowAccess {
        std::string name;
        std::uint64_t channel = 0;
    };
    struct MenuCommand {
        std::string id;
        std::uint64_t channel = 0;
    };
    // The user's organisation of the hub changed; the host applies it to its `HubState`.
    struct Change {
        HubChange change;
    };
    // In the order the hosts number the kinds: 0 and 3 stay in the pane, 1 send, 2 inspect,
    // 4 change of the hub state, 5 refresh, 6 answer, 7 create and 8 delete a channel, 9 who has
    // access, 10 a host row.
    std::variant<Selected, Send, Inspect, MemberPicked, Change, ViewStateChanged, Answer, CreateChannel, DeleteChannel,
                 ShowAccess, MenuCommand>
        value;
};

}  // namespace velmar::hub
