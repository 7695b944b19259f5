#pragma once
// The records the hub's channel model is built from: channels and members as the service lists
// them, what a transcript kind does in the rail, and the per-channel state of agent sessions.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "access/principals/principal.hpp"

namespace velmar::hub {

using principals::PrincipalId;

enum class ChannelKind : std::uint8_t { kChannel = 0, kMailbox = 1, kDirect = 2, kAgent = 3 };

struct HubChannel {
    std::string name;  // display name
    std::vector<PrincipalId> members;
    std::optional<std::vector<PrincipalId>> access;  // absent: everyone sees it
    std::uint64_t id = 0;
    bool deletable = false;
    ChannelKind kind = ChannelKind::kChannel;

    friend bool operator==(const HubChannel&, const HubChannel&) = default;
};

struct HubMember {
    PrincipalId key;
    std::string name;
    std::optional<std::string> handle;
    bool online = false;
    bool has_photo = false;

    friend bool operator==(const HubMember&, const HubMember&) = default;
};

enum class AttentionMode : std::uint64_t { kNone = 0, kWhenUnread = 1, kAlways = 2 };

struct KindRule {
    AttentionMode attention = AttentionMode::kNone;
    std::string_view label;  // empty without attention
    bool shown = true;
    bool counts_unread = true;

    friend bool operator==(const KindRule&, const KindRule&) = default;
};

struct QuestionChoice {
    std::string id;
    std::string label;
    friend bool operator==(const QuestionChoice&, const QuestionChoice&) = default;
};

// An agent session's open question.
struct PendingQuestion {
    std::string id;  // the request's correlation id; an answer names it
    std::string text;
    std::vector<QuestionChoice> choices;
    std::optional<std::string> detail;  // the approval title and arguments
    bool free_text = false;

    friend bool operator==(const PendingQuestion&, const PendingQuestion&) = default;
};

struct ChannelActivity {
    std::optional<PendingQuestion> question;
    std::uint64_t channel = 0;
    std::uint8_t state = 0;  // 0 idle, 1 processing, 2 waiting for the user

    friend bool operator==(const ChannelActivity&, const ChannelActivity&) = default;
};

}  // namespace velmar::hub
