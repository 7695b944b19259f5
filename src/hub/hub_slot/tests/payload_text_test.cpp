// What a payload reference reads as through the slot: a channel's key for the name its creating
// payload gave it once the live session's listing holds the channel, the key itself offline.
#include <gtest/gtest.h>

#include "hub/hub/session.hpp"
#include "hub/hub_slot/shell.hpp"
#include "net/protocol/words.hpp"

namespace velmar::hub_slot {
namespace {

TEST(HubSlotPayloadText, TheListingNamesAChannelTheCreateReplyDidNot) {
    hub::HubSession session("ann@example.org");
    EXPECT_EQ(session_payload_text(&session, "desk"), std::nullopt) << "the listing has not come yet";
    session.set_channels({hub::ChannelRow{"ch-9", "desk", {}, std::nullopt, 0, protocol::ChannelType::kShared},
                          hub::ChannelRow{"ch-4", "rates", {}, std::nullopt, 0, protocol::ChannelType::kShared}});
    const std::pair<std::string_view, std::optional<std::string>> cases[] = {
        {"desk", "ch-9"}, {"rates", "ch-4"}, {"ops", std::nullopt}, {"", std::nullopt}};
    for (const auto& [name, id] : cases) EXPECT_EQ(session_payload_text(&session, name), id) << name;
    EXPECT_EQ(session_payload_text(nullptr, "desk"), std::nullopt) << "no open session";

    EXPECT_EQ(HubSlot::new_mock().payload_text("desk"), "desk") << "offline the key is the name";
}

}  // namespace
}  // namespace velmar::hub_slot
