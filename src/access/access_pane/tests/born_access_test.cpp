// The access request a newly created dashboard or channel gets from the audience picked for it.
#include <gtest/gtest.h>

#include "access/access_pane/born_access.hpp"

namespace velmar::access_pane::born_access_tests {

using Kind = BornAccess::Kind;
using access::AccessLevel;

// Both items carry their own id, so the payload lookup is passed empty throughout. The request is
// a variant, and the audience decides which alternative it holds: a team gives SetLevel, everyone
// gives SetVisibility, and just me gives no request at all.
TEST(BornAccessIntent, TurnsTheAudienceIntoOneRequest) {
    const BornItem board{BornItem::Kind::kDashboard, "d-7", "Rates desk"};
    const BornItem channel{BornItem::Kind::kChannel, "c-9", "rates-chat"};
    struct Case {
        const char* what;
        BornItem item;
        Audience audience;
        bool mock;
        Kind kind;
        // Empty means that no SetLevel may appear. A team gets kViewer on the dashboard but
        // kEditor on the channel.
        std::optional<AccessLevel> team_level;
        bool organisation;
        // Set only where three things meet: a dashboard, the everyone audience and the mock. So
        // "d-7" is expected once, and the same choice for a channel under the mock leaves it
        // empty.
        std::optional<std::string> offline;
    };
    const Case cases[] = {
        {"dashboard, team", board, {Audience::Kind::kTeam, 3}, false, Kind::kRequest, AccessLevel::kViewer, false, {}},
        {"channel, team", channel, {Audience::Kind::kTeam, 3}, false, Kind::kRequest, AccessLevel::kEditor, false, {}},
        {"just me", channel, {Audience::Kind::kJustMe}, true, Kind::kStaysPrivate, {}, false, {}},
        {"everyone, live", board, {Audience::Kind::kEveryone}, false, Kind::kRequest, {}, true, {}},
        {"everyone, offline", board, {Audience::Kind::kEveryone}, true, Kind::kRequest, {}, true, "d-7"},
        {"everyone, offline channel", channel, {Audience::Kind::kEveryone}, true, Kind::kRequest, {}, true, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const BornAccess born = born_access_intent(c.item, c.audience, {}, c.mock);
        EXPECT_EQ(born.kind, c.kind);
        EXPECT_EQ(born.name, c.item.name);
        EXPECT_EQ(born.offline_dashboard, c.offline);
        // The guard keeps the just me case, which has no request, from dereferencing an empty
        // optional. A null grant therefore means either no request or a request of another
        // alternative.
        const auto* grant = born.request ? std::get_if<access::action::SetLevel>(&*born.request) : nullptr;
        // Comparing optionals checks both directions at once: a missing grant fails a team case,
        // and an unwanted grant fails the others.
        EXPECT_EQ(grant ? std::optional(grant->level) : std::nullopt, c.team_level);
        if (grant) {
            EXPECT_EQ(grant->principal, access::Principal::team(3));
            EXPECT_EQ(grant->resource.id, *c.item.id);
        }
        const auto* general = born.request ? std::get_if<access::action::SetVisibility>(&*born.request) : nullptr;
        EXPECT_EQ(general != nullptr, c.organisation);
    }
}

TEST(BornAccessIntent, AChannelWithoutItsIdWaitsForItsPayloadsText) {
    // Whatever else is known about the channel, no id from the reply and no text for its creating
    // payload means no request yet.
    const PayloadText none = [](std::string_view) { return std::optional<std::string>(); };
    // Knows a single reference: "p-1" gives "c-12", and anything else gives nothing.
    const PayloadText known = [](std::string_view reference) {
        return reference == "p-1" ? std::optional<std::string>("c-12") : std::nullopt;
    };
    for (const Audience audience : {Audience{Audience::Kind::kTeam, 3}, Audience{Audience::Kind::kEveryone},
                                    Audience{Audience::Kind::kJustMe}}) {
        // Four ways to end up without an id: no reference although the lookup works, a lookup that
        // finds nothing, a default-constructed lookup, and a reference, "p-2", that the lookup
        // does not know.
        for (const auto& [payload, lookup] : {std::pair<std::optional<std::string>, PayloadText>{std::nullopt, known},
                                              {"p-1", none}, {"p-1", {}}, {"p-2", known}}) {
            const BornAccess born =
                born_access_intent({BornItem::Kind::kChannel, std::nullopt, "rates-chat", payload}, audience, lookup, true);
            // This holds for just me as well, which would be kStaysPrivate if the channel had its
            // id. The missing id is therefore decided before the audience is looked at.
            EXPECT_EQ(born.kind, Kind::kNoIdYet);
            EXPECT_FALSE(born.request.has_value());
        }
    }
    // The payload's text stands for the id.
    const BornAccess born = born_access_intent({BornItem::Kind::kChannel, std::nullopt, "rates-chat", "p-1"},
                                               {Audience::Kind::kTeam, 3}, known, false);
    // Has to stop the test on failure, because the next line dereferences the request.
    ASSERT_EQ(born.kind, Kind::kRequest);
    const auto* grant = std::get_if<access::action::SetLevel>(&*born.request);
    ASSERT_NE(grant, nullptr);
    EXPECT_EQ(grant->resource.id, "c-12");
    EXPECT_EQ(grant->level, AccessLevel::kEditor);
}

}  // namespace velmar::access_pane::born_access_tests
