#pragma once
// Who may see a dashboard or hub channel the user just created: the audience picked while
// creating it becomes one access request once the item exists, or nothing.
//
//   const BornAccess born = born_access_intent({BornItem::Kind::kChannel, reply.channel_id, name}, audience, mock);
//   if (born.request) pane.submit(*born.request);   // kNoIdYet: ask again when the id is known
#include <cstdint>
#include <optional>
#include <string>

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "access/access/pane.hpp"
#include "access/access_pane/audience_picker.hpp"

namespace velmar::access_pane {

struct BornItem {
    enum class Kind : std::uint8_t { kDashboard, kChannel };
    Kind kind = Kind::kDashboard;
    // The id the create reply carried; a channel's may not be known yet.
    std::optional<std::string> id;
    std::string name;
    // A channel's: the reference of the transcript payload that created it, whose text stands for
    // the id while the reply has not named it.
    std::optional<std::string> payload;
};
// The hub's text of a transcript payload by its reference; none when it has none.
using PayloadText = std::function<std::optional<std::string>(std::string_view reference)>;

struct BornAccess {
    enum class Kind : std::uint8_t { kNoIdYet, kStaysPrivate, kNoTeamRung, kRequest };
    Kind kind = Kind::kNoIdYet;
    std::string name;
    std::optional<access::AccessAction> request;
    // On the offline arm the organisation choice of a dashboard also names it for the offline store.
    std::optional<std::string> offline_dashboard;
};

// The levels a team may be given on the item, lowest first: a dashboard offers viewing, a channel
// viewing, posting and owning.
std::vector<access::AccessLevel> team_rungs(BornItem::Kind kind);

// A team gets the item's second rung when it has two or more (a channel's team may post), else its
// only one. A channel whose id is unknown takes its creating payload's text for it (`payload_text`,
// the hub's), else waits (kNoIdYet) and its caller asks again.
BornAccess born_access_intent(const BornItem& item, const Audience& audience, const PayloadText& payload_text,
                              bool mock_arm);

}  // namespace velmar::access_pane
