// What event cards, status lines and live messages show.
#include <gtest/gtest.h>

#include "hub/hub/event_card.hpp"
#include "hub/hub/live_message.hpp"
#include "hub/hub/tests/rows.hpp"

namespace velmar::hub {
namespace {

using namespace testing_rows;

EventPayload payload_of(std::shared_ptr<const TranscriptEvent> event, EntryAuthor author = {}) {
    return EventPayload(std::move(author), std::move(event));
}

TEST(EventCard, BodyNamesThePublishedViewOrSummarisesTheResult) {
    struct Case {
        const char* what;
        std::string content;
        std::string body;
    };
    const Case cases[] = {
        {"a data view", R"({"result":{"dataViewSpecDTO":{"name":"Prices"}}})", "Prices"},
        {"other JSON", R"({"rows":[1,2]})", "{rows} 1 keys, 14 B"},
        {"not JSON", "done", "(invalid JSON, 4 chars)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto event = std::make_shared<TranscriptEvent>(*event_of(TranscriptEventKind::kScheduled, "ev9", "c"));
        event->content = c.content;
        event->title = "Daily prices";
        const EventPayload payload = payload_of(event);
        const EventCardText card = event_card_text("ignored", 33'000'000, &payload);
        EXPECT_EQ(card.body, c.body);
        EXPECT_EQ(card.title, "Daily prices");
        EXPECT_EQ(card.id_line, "ID:ev9");
        EXPECT_EQ(card.time, "09:10");
    }
}

TEST(EventCard, WithoutPayloadAndTileColours) {
    const EventCardText bare = event_card_text("", 0, nullptr);
    EXPECT_EQ(bare.title, "Event");
    EXPECT_EQ(bare.id_line, "");
    EXPECT_EQ(bare.tile, 85u);
    const EventCardText one = event_card_text("feed a", 0, nullptr);
    EXPECT_EQ(one.body, "feed a");
    EXPECT_GE(one.tile, 80u);
    EXPECT_LE(one.tile, 85u);
    EXPECT_EQ(event_card_text("feed a", 99, nullptr).tile, one.tile);
    EXPECT_EQ(event_card_height(28.0f), 108.0f);
    EXPECT_EQ(status_line_height(14.0f), 20.0f);
}

TEST(StatusLine, TextByEvent) {
    auto processing = std::make_shared<TranscriptEvent>(*event_of(TranscriptEventKind::kProcessing, "p", "c"));
    const EventPayload working = payload_of(processing);
    auto finished = std::make_shared<TranscriptEvent>(*processing);
    finished->complete = true;
    const EventPayload done = payload_of(finished);
    const EventPayload call = payload_of(event_of(TranscriptEventKind::kToolCall, "t", "c"));
    const EventPayload result = payload_of(event_of(TranscriptEventKind::kToolResult, "r", "c"));
    EXPECT_EQ(status_line_text("", &working), "Working on it.");
    EXPECT_EQ(status_line_text("", &done), "Done.");
    EXPECT_EQ(status_line_text("export", &call), "→ export");
    EXPECT_EQ(status_line_text("3 rows", &result), "← 3 rows");
    EXPECT_EQ(status_line_text("plain", nullptr), "plain");
}

TEST(EventCardPointer, IdUnderlinesOnHoverAndOpensOnPress) {
    // Card 400 wide, scale 1: title 100 wide, time 30, id 60: the id area spans x 334..400 and the
    // time label, with its margins, 148..186.
    const CardWidths widths{1.0f, 100.0f, 30.0f, 60.0f};
    EventCardPointer card(true);
    EXPECT_EQ(card.event(PointerKind::kMove, 350, 10, 400, widths), CardOutcome::kRedraw);
    EXPECT_TRUE(card.id_hovered());
    EXPECT_EQ(card.event(PointerKind::kMove, 360, 12, 400, widths), CardOutcome::kNone);
    EXPECT_EQ(card.event(PointerKind::kMove, 350, 40, 400, widths), CardOutcome::kRedraw);  // below the line
    EXPECT_EQ(card.event(PointerKind::kPress, 334, 0, 400, widths), CardOutcome::kActivate);  // edge included
    EXPECT_TRUE(card.id_pressed());
    EXPECT_EQ(card.event(PointerKind::kRelease, 334, 0, 400, widths), CardOutcome::kNone);
    EXPECT_FALSE(card.id_pressed());
    EXPECT_EQ(card.event(PointerKind::kPress, 150, 5, 400, widths), CardOutcome::kActivate);  // the time label
    EXPECT_EQ(card.event(PointerKind::kPress, 60, 5, 400, widths), CardOutcome::kNone);

    EventCardPointer bare(false);
    EXPECT_EQ(bare.event(PointerKind::kMove, 350, 10, 400, widths), CardOutcome::kNone);
    EXPECT_EQ(bare.event(PointerKind::kPress, 187, 5, 400, widths), CardOutcome::kNone);
    EXPECT_EQ(bare.event(PointerKind::kPress, 186, 5, 400, widths), CardOutcome::kActivate);
}

TEST(LiveMessage, ItemsByPayload) {
    auto mail = std::make_shared<TranscriptEvent>(*event_of(TranscriptEventKind::kEmail, "m", "c"));
    mail->sender = "bob@x.org";
    auto mail_with_attachment = std::make_shared<TranscriptEvent>(*mail);
    mail_with_attachment->attachments = {"q3.pdf", "q4.pdf"};
    auto file = std::make_shared<TranscriptEvent>(*event_of(TranscriptEventKind::kFile, "f", "c"));
    file->filename = "a.csv";
    const EntryAuthor keyless{std::nullopt, "ignored", true, true};
    const EntryAuthor agent{PrincipalId::agent("s1"), "Helper", true, false};

    struct Case {
        const char* what;
        std::shared_ptr<const EntryPayload> payload;
        HubItem item;
        std::string text;
    };
    auto item = [](std::optional<PrincipalId> author, std::string name, std::optional<std::string> attachment,
                   bool assistant, bool email) {
        HubItem out;
        out.author = std::move(author);
        out.name = std::move(name);
        out.attachment = std::move(attachment);
        out.from_assistant = assistant;
        out.is_email = email;
        return out;
    };
    const Case cases[] = {
        {"mail from a keyless author", std::make_shared<EventPayload>(keyless, mail),
         item(PrincipalId::user("bob@x.org"), "bob@x.org", std::nullopt, false, true), "subject"},
        {"mail with attachments", std::make_shared<EventPayload>(keyless, mail_with_attachment),
         item(PrincipalId::user("bob@x.org"), "bob@x.org", "q3.pdf", false, true), "subject"},
        {"file from a keyless author", std::make_shared<EventPayload>(keyless, file),
         item(std::nullopt, "?", "a.csv", false, false), ""},
        {"question", std::make_shared<TurnPayload>(agent, std::nullopt),
         item(PrincipalId::agent("s1"), "Helper", std::nullopt, true, false), "subject"},
        {"no payload", nullptr, item(std::nullopt, "?", std::nullopt, false, false), "subject"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TranscriptEntry entry = TranscriptEntry::make(4, 2, 9, "email", "subject");
        entry.payload = c.payload;
        entry.revision = 3;
        const TranscriptEntry message = live_message_entry(entry);
        EXPECT_EQ(message.kind, kMessageItemKind);
        EXPECT_EQ(message.text, c.text);
        EXPECT_EQ(message.revision, 0u);
        ASSERT_NE(message.payload_as<HubItem>(), nullptr);
        EXPECT_EQ(*message.payload_as<HubItem>(), c.item);
    }
}

}  // namespace
}  // namespace velmar::hub
