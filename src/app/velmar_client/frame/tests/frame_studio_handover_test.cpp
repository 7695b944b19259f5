// The pump's hand-overs with the Studio: each request its sections leave becomes the ask the
// drains carry out, the wire step's commands become the Studio's links, and end to end in the
// real client an "Open in Define" left in the outbox turns the deck to the Studio.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "agentdata/agentdata/records.hpp"
#include "app/velmar_client/deck/deck.hpp"
#include "app/velmar_client/studio/main_deck.hpp"
#include "app/velmar_client/frame/studio_handover.hpp"
#include "app/velmar_client/studio/studio_out.hpp"
#include "app/velmar_client/app/app_parts.hpp"
#include "app/velmar_client/tests/offscreen_client.hpp"

namespace velmar::velmar_client {
namespace {

using namespace std::chrono_literals;

// Pushes one request of each kind listed here and checks the asks by position. std::get throws
// when an ask holds another type, so each get below also checks which kind the request became.
TEST(StudioHandover, EveryRequestBecomesItsAskInOrder) {
    StudioOut outbox;
    // Kept in a local so that its address and use count can be compared with the exported page at
    // the end.
    auto prepared = std::make_shared<sql_workspace::ResultSnapshot>();
    outbox.push(studio_request::ReviewWithAi{"s-1", "Pricer"});
    outbox.push(studio_request::ShareAgent{"s-2", "Risk bot"});
    outbox.push(studio_request::ShareAsset{"kind", "h-9", "Book", "Dataset", "table"});
    outbox.push(studio_request::ShareSchema{"sales", "a-1", "data/sales"});
    outbox.push(studio_request::OpenInDefine{"sales", "a-1"});
    outbox.push(studio_request::DropSchema{"hr"});
    outbox.push(studio_request::ExportCsv{prepared});
    outbox.push(studio_request::ShowOnDashboard{dataview::FeedAddress::make("c", "t")});

    // Starts with an ask already waiting, to show that the requests are appended and don't replace
    // what is queued.
    AskQueue asks{DropSchema{"waiting"}};
    // The result counts the requests taken, not the queue's length: 8 here, while the queue holds
    // 9 with the one that was waiting.
    EXPECT_EQ(take_studio_requests(outbox, asks), 8u);
    EXPECT_TRUE(outbox.queued().empty());
    ASSERT_EQ(asks.size(), 9u);
    EXPECT_EQ(std::get<DropSchema>(asks[0]).schema, "waiting") << "asks already queued stay first";

    const auto& review = std::get<ReviewWithAi>(asks[1]);
    EXPECT_EQ(std::pair(review.session_id, review.title), std::pair(std::string("s-1"), std::string("Pricer")));
    const auto& agent = std::get<ShareAgent>(asks[2]);
    EXPECT_EQ(std::pair(agent.id, agent.name), std::pair(std::string("s-2"), std::string("Risk bot")));
    // The one kind whose ask has a different name: ShareAsset turns into ShareView, with "h-9" as
    // its key and "Book" as its name.
    const auto& view = std::get<ShareView>(asks[3]);
    EXPECT_EQ(std::pair(view.key, view.name), std::pair(std::string("h-9"), std::string("Book")));
    const auto& schema = std::get<ShareSchema>(asks[4]);
    EXPECT_EQ(schema.schema + "|" + schema.asset_id + "|" + schema.display_name, "sales|a-1|data/sales");
    const auto& define = std::get<OpenInDefine>(asks[5]);
    EXPECT_EQ(define.schema + "|" + define.asset_id, "sales|a-1");
    EXPECT_EQ(std::get<DropSchema>(asks[6]).schema, "hr");
    const auto& exported = std::get<ExportCsv>(asks[7]);
    ASSERT_TRUE(exported.page);
    EXPECT_EQ(exported.page.get(), &prepared->page) << "the export reads the prepared page's own result";
    // A shared pointer to a member that shares the snapshot's ownership reports the snapshot's own
    // use count.
    EXPECT_EQ(exported.page.use_count(), prepared.use_count()) << "and keeps the prepared page alive";
    EXPECT_EQ(std::get<ShowOnDashboard>(asks[8]).address, dataview::FeedAddress::make("c", "t"));
}

TEST(StudioHandover, WireCommandsBecomeLinksInOrder) {
    StudioLinks links;
    dataview::DataViewSpec spec;
    spec.name = "Positions";
    // This one call queues two links, the seed's first and the address's second; the call after it
    // adds the third.
    queue_studio_links(links, {SubscriptionSeed{"Risk", "Positions", spec, true}, dataview::FeedAddress::make("c-1", "p")});
    queue_open_in_define(links, "a-3");
    // offer and open below are references into this vector, so it has to stay alive and unchanged
    // until the checks are done.
    std::vector<StudioLink> taken = links.take();
    ASSERT_EQ(taken.size(), 3u);
    const wire::ViewOffer& offer = std::get<studio_link::SeedSubscription>(taken[0]).offer;
    EXPECT_EQ(offer.dashboard, "Risk");
    EXPECT_EQ(offer.title, "Positions");
    EXPECT_EQ(offer.spec, spec);
    EXPECT_TRUE(offer.schedule_only);
    const auto& open = std::get<studio_link::OpenInWire>(taken[1]);
    EXPECT_EQ(open.channel + "|" + open.topic, "c-1|p");
    EXPECT_EQ(std::get<studio_link::OpenInDefine>(taken[2]).asset_id, "a-3");
}

// Leaves an "Open in Define" in the real client's Studio outbox once it runs, and waits for the
// pump to carry it out: the deck turns to the Studio and the ask's line is written.
class HandoverDriver final : public offscreen_client::ForwardingClient {
public:
    // The three references are to the test's locals, which outlive the run and are read once it is
    // over.
    HandoverDriver(std::unique_ptr<ClientApp> client, std::vector<std::string>& lines, std::optional<std::uint64_t>& turned_to,
                   std::optional<std::uint64_t>& studio)
        : ForwardingClient(std::move(client)), lines_(lines), turned_to_(turned_to), studio_(studio),
          started_(std::chrono::steady_clock::now()) {}

private:
    // The first call on an initialised client sets up and pushes the request; later calls only
    // watch for its effects.
    void drive() override {
        if (done_ || !client_->initialised()) return;
        App& app = client_->app();
        if (!pushed_) {
            pushed_ = true;
            say_of(app) = [this](std::string_view line) { lines_.emplace_back(line); };
            studio_ = studio_section(app);
            // Without an outbox or a Studio there is nothing to wait for, so the run ends now
            // instead of after 110 s. The test then fails on its checks: studio is empty, or
            // turned_to was never set.
            if (!studio_outbox_of(app) || !studio_) {
                done_ = true;
                return;
            }
            studio_outbox_of(app)->push(studio_request::OpenInDefine{"sales", "a-7"});
            return;
        }
        // A section the deck is still turning to counts before the one it rests on, so the end of
        // the turn needn't be awaited. With no deck the last value stays.
        if (Deck* deck = root_deck(app)) turned_to_ = deck->pending() ? deck->pending() : std::optional(deck->current());
        const bool said = std::ranges::count(lines_, std::string(R"([data] Open in Define on schema "sales" (asset "a-7"))")) > 0;
        // The line and the turn may come in either order, so both must hold. studio_ has a value
        // by now, so an empty turned_to_ can't match it. Running out of time sets no flag; the
        // test's comparisons show it.
        if ((said && turned_to_ == studio_) || std::chrono::steady_clock::now() - started_ > 110s) done_ = true;
    }

    std::vector<std::string>& lines_;
    std::optional<std::uint64_t>& turned_to_;
    std::optional<std::uint64_t>& studio_;
    std::chrono::steady_clock::time_point started_;
    bool pushed_ = false;
};

TEST(StudioHandoverClient, OpenInDefineFromTheOutboxTurnsTheDeckToTheStudio) {
    std::vector<std::string> lines;
    std::optional<std::uint64_t> turned_to, studio;
    const auto ran = offscreen_client::run_offscreen_client(
        "handover", 800, 500, "velmar-handover-", true, [&](std::unique_ptr<ClientApp> client) {
            return std::make_unique<HandoverDriver>(std::move(client), lines, turned_to, studio);
        });
    ASSERT_TRUE(ran) << ran.error();
    // Must stop the test here: two empty optionals compare equal, so the next check would pass
    // with no Studio at all.
    ASSERT_TRUE(studio) << "the root deck holds the Studio";
    EXPECT_EQ(turned_to, studio);
    // The driver stops at one or more such lines; this also rejects a line written twice.
    EXPECT_EQ(std::ranges::count(lines, std::string(R"([data] Open in Define on schema "sales" (asset "a-7"))")), 1);
}

}  // namespace
}  // namespace velmar::velmar_client
