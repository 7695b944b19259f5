// The live transcript kinds drawn: event cards, status lines and message rows, registered over
// an item renderer set, measured, painted and compared with a golden image.
#include "hub/hub_pane/live_bodies.hpp"

#include "hub/hub_pane/glyphs.hpp"
#include "hub/hub_pane/chat_message.hpp"
#include "hub/hub_pane/rail_rows.hpp"

#include <gtest/gtest.h>

#include "hub/hub/transcript.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/markdown/shaping_fonts.hpp"
#include "ui/ui_edit/tests/golden_scene.hpp"

namespace velmar::hub_pane {
namespace {

using hub::TranscriptEntry;
using hub::TranscriptEvent;
using hub::TranscriptEventKind;

// Builds an entry stamped a number of minutes after 09:00, in milliseconds: minutes = 4 gives (540
// + 4) * 60000 = 32640000, drawn as 09:04. Without an event the entry leaves with no payload and
// the author argument goes unused, which is how the plain message ends up without a sender.
TranscriptEntry live_entry(std::uint64_t id, std::string_view kind, std::string text, std::int64_t minutes,
                           std::optional<TranscriptEvent> event = std::nullopt, hub::EntryAuthor author = {}) {
    TranscriptEntry entry = TranscriptEntry::make(id, 1, (9 * 60 + minutes) * 60000, kind, std::move(text));
    if (!event) return entry;
    // Event and author travel together in one shared, immutable payload. The local entry is about
    // to leave, so it is handed on as an rvalue.
    return std::move(entry).with_payload(std::make_shared<const hub::EventPayload>(
        std::move(author), std::make_shared<const TranscriptEvent>(std::move(*event))));
}

// Only the kind is set, stored as its byte value; callers fill in the fields their kind needs and
// leave the rest at their defaults.
TranscriptEvent live_event(TranscriptEventKind kind) {
    TranscriptEvent event;
    event.kind = static_cast<std::uint8_t>(kind);
    return event;
}

// A scheduled publication, a tool call and its result, a message without an author, an e-mail
// from an unknown sender, a file, and an event kind nothing draws specially.
std::vector<TranscriptEntry> live_entries() {
    TranscriptEvent scheduled = live_event(TranscriptEventKind::kScheduled);
    scheduled.title = "Daily prices";
    scheduled.id = "ev-1042";
    // The card's body line comes from the name nested in this JSON: the first test looks for
    // "Curve moves", which appears nowhere else in the entry.
    scheduled.content = R"({"dataViewSpecDTO":{"name":"Curve moves"}})";
    // The call and its result carry nothing but a kind. Their lines are built from the entry
    // texts, so "export" is drawn as "→ export" and "3 files" as "← 3 files".
    TranscriptEvent call = live_event(TranscriptEventKind::kToolCall);
    TranscriptEvent result = live_event(TranscriptEventKind::kToolResult);
    TranscriptEvent email = live_event(TranscriptEventKind::kEmail);
    // No author is passed along with this event, so the sender's address serves as the message's
    // name.
    email.sender = "ops@desk.io";
    email.attachments = {"limits.pdf (2 pages)"};
    TranscriptEvent file = live_event(TranscriptEventKind::kFile);
    file.filename = "book.csv";
    // The tint test builds this same id again to predict the tile's colour, so the two must stay
    // equal.
    const hub::EntryAuthor bo{principals::PrincipalId::user("bo@desk.io"), "Bo Sand", false, false};
    // Ids run from 1 in list order, so items[n] holds id n + 1. The tests pick items by that
    // position and break if an entry is moved or inserted.
    return {
        live_entry(1, hub::kind::kScheduled, "", 0, scheduled),
        live_entry(2, hub::kind::kToolCall, "export", 1, call),
        live_entry(3, hub::kind::kToolResult, "3 files", 2, result),
        live_entry(4, hub::kind::kMessage, "Who moved the **2s10s**?", 3),
        live_entry(5, hub::kind::kEmail, "Limits attached.", 4, email),
        live_entry(6, hub::kind::kFile, "ignored", 5, file, bo),
        live_entry(7, hub::kind::kEvent, "raw *event*", 6),
    };
}

// The transcript's place in these tests: its items are laid out 500 wide beside the scrollbar strip.
constexpr ui_paint::Rect kRect{0, 0, 500 + markdown::MarkdownView::kScrollbarWidth, 2000};

// A transcript view filled with the live entries, ready for layout. Members initialise in
// declaration order, so the entries exist before sync is given pointers to them, and style exists
// before view is built from it.
struct LiveView {
    std::vector<TranscriptEntry> entries = live_entries();
    ItemRenderers renderers;
    markdown::StyleHandle style;
    TranscriptView view;

    explicit LiveView(const ui_paint::Theme& theme, bool dark = false)
        : style(std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(theme, dark))),
          view(style) {
        // A plain markdown body is registered for messages first, so that register_live_bodies has
        // something to override. With the two steps swapped, items[3] would get this body and the
        // first test would fail.
        renderers.register_kind(hub::kind::kMessage, [](const TranscriptEntry&, const StyleHandle& s) {
            return std::make_unique<MarkdownItemBody>(s, "replaced");
        });
        register_live_bodies(renderers, false);
        // Addresses are taken once the entries are complete, since growing the vector could move
        // them. The renderers must be registered by the time sync runs, because it is handed them
        // together with the entries.
        std::vector<const TranscriptEntry*> pointers;
        for (const TranscriptEntry& entry : entries) pointers.push_back(&entry);
        view.sync(pointers, renderers, style, {});
    }
};

TEST(LiveBodies, EachKindGetsItsBodyAndFixedRowsKeepTheirHeight) {
    LiveView live(ui_paint::Theme::light());
    const auto& items = live.view.items();
    // Stops here on a wrong count, as the indexing below would run past the end.
    ASSERT_EQ(items.size(), 7u);
    EXPECT_NE(dynamic_cast<const EventCardBody*>(&TranscriptView::body(items[0])), nullptr);
    EXPECT_NE(dynamic_cast<const StatusLineBody*>(&TranscriptView::body(items[1])), nullptr);
    EXPECT_NE(dynamic_cast<const MessageBody*>(&TranscriptView::body(items[3])), nullptr);  // the earlier renderer is replaced
    EXPECT_NE(dynamic_cast<const MarkdownItemBody*>(&TranscriptView::body(items[6])), nullptr);

    const markdown::ShapingFonts fonts(ui_edit::fonts());
    for (const float width : {200.0f, 900.0f}) {
        EXPECT_FLOAT_EQ(TranscriptView::body(items[0]).layout(width, fonts), 54.0f);
        EXPECT_FLOAT_EQ(TranscriptView::body(items[1]).layout(width, fonts), 20.0f);
    }
    // A cast to a reference throws std::bad_cast on a mismatch instead of giving null, so the
    // fields below are read only from a real MessageBody.
    const auto& message = dynamic_cast<const MessageBody&>(TranscriptView::body(items[3]));
    // Entry 4 has no payload, so "?" stands in for the missing name.
    EXPECT_EQ(message.item().name, "?");
    const auto& email = dynamic_cast<const MessageBody&>(TranscriptView::body(items[4]));
    EXPECT_EQ(email.item().name, "ops@desk.io");
    EXPECT_TRUE(email.item().is_email);
    const auto& file = dynamic_cast<const MessageBody&>(TranscriptView::body(items[5]));
    EXPECT_EQ(file.item().name, "Bo Sand");
    EXPECT_EQ(file.item().attachment, "book.csv");

    live.view.layout(kRect, fonts);
    test_support::RecordingSink sink;
    live.view.paint(sink);
    const std::vector<std::string> texts = sink.texts();
    // Each string must equal one whole painted text, since std::find compares complete strings: an
    // id drawn separately from its "ID:" prefix would not be found.
    for (std::string_view text : {"Daily prices", "ID:ev-1042", "Curve moves", "→ export", "← 3 files", "?",
                                  "ops@desk.io", "09:04", "limits.pdf (2 pages)", "Bo Sand"}) {
        EXPECT_NE(std::find(texts.begin(), texts.end(), text), texts.end()) << text;
    }
}

// Drives the card directly, in its own coordinates, through enter, stay, press and leave. A move
// asks for a redraw only when the underline changes.
TEST(LiveBodies, TheCardsIdUnderlinesOnceAndOpensTheInspector) {
    LiveView live(ui_paint::Theme::light());
    // The view gives const access to its bodies, while pointer changes the hover state, hence the
    // const_cast.
    auto& card = const_cast<EventCardBody&>(dynamic_cast<const EventCardBody&>(TranscriptView::body(live.view.items()[0])));
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    // The card is laid out before it is pointed at: with a width of 500, x = 490 falls on the id,
    // 10 short of the right edge.
    card.layout(500, fonts);
    EXPECT_EQ(card.pointer(hub::PointerKind::kMove, 490, 10), hub::CardOutcome::kRedraw);
    EXPECT_EQ(card.pointer(hub::PointerKind::kMove, 488, 12), hub::CardOutcome::kNone);
    EXPECT_EQ(card.pointer(hub::PointerKind::kPress, 490, 10), hub::CardOutcome::kActivate);
    // (100, 45) is still inside the 54-high card but off the id, so the underline goes away, and
    // that takes one more redraw.
    EXPECT_EQ(card.pointer(hub::PointerKind::kMove, 100, 45), hub::CardOutcome::kRedraw);
}

// The same hover goes through the view here, whose hover answers true when something must be
// redrawn. kRect starts at 0, 0, so view and card coordinates coincide for the first item.
TEST(LiveBodies, TheViewHoversTheCardsIdAndAPressOnItActivates) {
    LiveView live(ui_paint::Theme::light());
    live.view.layout(kRect, markdown::ShapingFonts(ui_edit::fonts()));
    const auto& card = dynamic_cast<const EventCardBody&>(TranscriptView::body(live.view.items()[0]));
    EXPECT_TRUE(live.view.hover({490, 10}));
    EXPECT_TRUE(card.id_hovered());
    EXPECT_FALSE(live.view.hover({488, 12}));
    // The card is 54 high, so y = 70 is beyond it. The move has to reach the item being left as
    // well, or its underline would stay.
    EXPECT_TRUE(live.view.hover({100, 70}));  // onto the next item: the card lets go
    EXPECT_FALSE(card.id_hovered());
    // A press on the id returns the entry's id at once, so the release that follows must report
    // nothing, or one click would open the item twice.
    EXPECT_EQ(live.view.press({490, 10}), std::optional<std::uint64_t>{1});
    EXPECT_EQ(live.view.release().kind, markdown::ViewClick::Kind::kNone);  // opened at the press: nothing more
    EXPECT_EQ(live.view.press({200, 45}), std::nullopt);  // the card's body line: a click on the item
    EXPECT_EQ(live.view.release(), (markdown::ViewClick{markdown::ViewClick::Kind::kItem, {}, 1}));
}

TEST(LiveBodies, MessageTilesTakeTheAuthorsTintElseTheNamesHash) {
    LiveView live(ui_paint::Theme::light());
    live.view.layout(kRect, markdown::ShapingFonts(ui_edit::fonts()));
    test_support::RecordingSink sink;
    live.view.paint(sink);
    std::vector<std::uint32_t> dots;  // the initials tiles in paint order: "?" then Bo Sand's file
    // Tints are read back from the painted glyph codes: kTintDot + i stands for tint i of six, so
    // the subtraction leaves an index from 0 to 5. Other glyphs fall outside that range and are
    // skipped.
    for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kGlyph))
        if (op->code >= kTintDot && op->code < kTintDot + 6) dots.push_back(op->code - kTintDot);
    const auto bo = principals::PrincipalId::user("bo@desk.io");
    // The lists are compared whole, so an extra tile, a missing one or a swapped order fails too.
    // The first tint comes from the name "?", the second from the author's id.
    EXPECT_EQ(dots, (std::vector<std::uint32_t>{name_tint("?") - 80,
                                               static_cast<std::uint32_t>(principals::AvatarKey::tint_index(bo, 6))}));
}

// A person whose photo is ready shows it in the tile instead of the initials; without one, or
// for an agent, the initials (or the agent's tile) stay.
TEST(LiveBodies, AMessageShowsItsAuthorsPhotoWhenTheDirectoryHoldsIt) {
    const markdown::StyleHandle style =
        std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    const auto ann = principals::PrincipalId::user("ann@desk.io");
    // has_photo is what the item claims, photo_drawn what should be painted; the agent case sets
    // the two apart.
    struct Case {
        principals::PrincipalId author;
        bool has_photo;
        bool photo_drawn;
    };
    for (const Case& shown : {Case{ann, true, true}, Case{ann, false, false},
                              Case{principals::PrincipalId::agent("router"), true, false}}) {
        hub::HubItem item;
        item.author = shown.author;
        item.name = "Ann Archer";
        item.has_photo = shown.has_photo;
        item.from_assistant = shown.author.kind == principals::PrincipalKind::kAgent;
        // The payload is a ready HubItem here, not the event payload that live_entry attaches, so
        // the test controls the author, name and photo flag directly.
        MessageBody body(TranscriptEntry::make(1, 1, 0, "msg", "Morning").with_payload(std::make_shared<const hub::HubItem>(item)),
                         style);
        body.layout(500, fonts);
        test_support::RecordingSink sink;
        body.paint(0, 0, {0, 0, 500, 1000}, sink);
        const auto images = sink.of(test_support::PaintOp::Kind::kImage);
        const std::vector<std::string> texts = sink.texts();
        const bool initials = std::find(texts.begin(), texts.end(), "AA") != texts.end();
        // An assertion, since images[0] is read next and must exist. It ends the whole test at the
        // first case that fails.
        ASSERT_EQ(images.size(), shown.photo_drawn ? 1u : 0u) << shown.author.id;
        if (shown.photo_drawn) EXPECT_EQ(images[0]->texture, principals::AvatarKey::hash(ann));
        // Initials are expected in the second case alone: the first has its photo drawn, and the
        // third is an agent, whose tile carries no letters.
        EXPECT_EQ(initials, !shown.photo_drawn && !item.from_assistant) << shown.author.id;
    }
}

// The channel style: a 34-high header line, the text from 42 in, a 30-high chip band for an
// attachment; every size follows the body size against 14, and only a press on the time text
// activates the item.
TEST(LiveBodies, ChannelStyleMetricsFollowTheBodySize) {
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    // Size 14 gives s = 1 and 28 gives s = 2, so a length left unscaled would pass the first round
    // and fail the second.
    for (const float body_size : {14.0f, 28.0f}) {
        markdown::MarkdownStyle look = markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false);
        look.body_size = body_size;
        const markdown::StyleHandle style = std::make_shared<const markdown::MarkdownStyle>(look);
        const float s = body_size / 14.0f;
        const auto entry = [](std::optional<std::string> attachment) {
            hub::HubItem item;
            item.author = principals::PrincipalId::user("ann@desk.io");
            item.name = "Ann";
            item.attachment = std::move(attachment);
            return TranscriptEntry::make(1, 1, 0, "msg", "Hello there").with_payload(std::make_shared<const hub::HubItem>(item));
        };
        MessageBody plain(entry(std::nullopt), style);
        MessageBody with_file(entry("book.csv"), style);
        // The same text is measured as a bare markdown body at the width a message leaves for it,
        // 500 - 42 = 458 or 500 - 84 = 416, so the expected heights need no knowledge of the
        // font's line height.
        MarkdownItemBody text(style, "Hello there");
        const float text_height = text.layout(500 - 42 * s, fonts);
        EXPECT_FLOAT_EQ(plain.layout(500, fonts), text_height + 34 * s) << body_size;
        // 64 is the 34 of the header plus the 30 of the chip band; at s = 2 the file adds 60 to
        // the plain message's height.
        EXPECT_FLOAT_EQ(with_file.layout(500, fonts), text_height + 64 * s) << body_size;

        EXPECT_FALSE(plain.time_hit(42 * s + 1, 10 * s)) << "the name";
        test_support::RecordingSink sink;
        with_file.paint(0, 0, {0, 0, 500, 1000}, sink);
        // -1 marks a value not found yet; if no time is painted, the assertion on time_x stops the
        // test before the hit checks use it.
        float time_x = -1, chip_y = -1;
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kText)) {
            if (op->text == "Ann") EXPECT_FLOAT_EQ(op->x, 42 * s) << body_size;
            // The time is recognised by its colon; the name, the message and the file name used
            // here contain none.
            if (op->text.find(':') != std::string::npos) time_x = op->x;
        }
        // The last rounded rectangle painted is taken to be the chip.
        for (const test_support::PaintOp* op : sink.of(test_support::PaintOp::Kind::kFillRoundedRect)) chip_y = op->rect.y;
        // The 30-high band leaves 6 above a chip 24 high, so the chip's top lies 24 above the
        // bottom at s = 1 and 48 at s = 2.
        EXPECT_FLOAT_EQ(chip_y, with_file.layout(500, fonts) - 24 * s) << "the chip sits on the bottom edge";
        ASSERT_GT(time_x, 0.0f);
        EXPECT_TRUE(with_file.time_hit(time_x + 1, 10 * s)) << body_size;
        // The header is 34 * s high, so 35 * s is just past it. With x unchanged, the height alone
        // turns the hit off.
        EXPECT_FALSE(with_file.time_hit(time_x + 1, 35 * s)) << "below the header line";
        // The first argument is the kind of pointer event, 0 for a press and 1 for a move; the
        // spot is the same in both checks, so only the kind decides.
        EXPECT_EQ(with_file.pointer(0, time_x + 1, 10 * s, 500), TranscriptBody::Outcome::kActivate);
        EXPECT_EQ(with_file.pointer(1, time_x + 1, 10 * s, 500), TranscriptBody::Outcome::kNone) << "a move";
    }
}

// All three messages share one text, so differences in height come from the padding of the user's
// own bubble and from the attachment's chip.
TEST(LiveBodies, ChatStyleIndentsAndPadsOnlyTheUsersOwnMessages) {
    const markdown::StyleHandle style =
        std::make_shared<const markdown::MarkdownStyle>(markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
    const markdown::ShapingFonts fonts(ui_edit::fonts());
    const auto message = [](std::optional<principals::PrincipalId> author, bool assistant,
                            std::optional<std::string> attachment = std::nullopt) {
        hub::HubItem item;
        item.author = std::move(author);
        item.name = "Ann";
        item.from_assistant = assistant;
        item.attachment = std::move(attachment);
        return TranscriptEntry::make(1, 1, 0, "msg", "Hello there").with_payload(std::make_shared<const hub::HubItem>(item));
    };
    const auto user = principals::PrincipalId::user("ann@desk.io");
    ChatMessageBody own(message(user, false), style);
    ChatMessageBody agent(message(principals::PrincipalId::agent("router"), true), style);
    ChatMessageBody with_file(message(user, false, "book.csv"), style);
    // Laid out before the indent and padding are checked: the 100 expected below goes with a width
    // of 500.
    const float own_height = own.layout(500, fonts);
    const float agent_height = agent.layout(500, fonts);
    EXPECT_TRUE(own.own());
    EXPECT_FLOAT_EQ(own.indent(), 100.0f);
    EXPECT_FLOAT_EQ(own.padding(), 12.0f);
    // 12 of padding above and 12 below make the 24. A longer text could wrap in the narrower
    // bubble but not in the agent's row, and the sum would no longer hold.
    EXPECT_FLOAT_EQ(own_height, agent_height + 24.0f);  // one line of text either way
    EXPECT_FALSE(agent.own());
    EXPECT_FLOAT_EQ(agent.indent(), 0.0f);
    EXPECT_FLOAT_EQ(with_file.layout(500, fonts), own_height + 30.0f);  // the attachment's chip

    test_support::RecordingSink sink;
    own.paint(0, 0, {0, 0, 500, 1000}, sink);
    ASSERT_EQ(sink.count(test_support::PaintOp::Kind::kFillRoundedRect), 1u);  // the bubble
    EXPECT_FLOAT_EQ(sink.of(test_support::PaintOp::Kind::kFillRoundedRect)[0]->rect.x, 100.0f);
    // Without this the bubble from the first paint would still be counted below.
    sink.clear();
    own.paint(0, -10, {0, 0, 500, 1000}, sink);  // scrolled half out: the cut edge is square
    EXPECT_EQ(sink.count(test_support::PaintOp::Kind::kFillRoundedRect), 0u);
    EXPECT_EQ(sink.count(test_support::PaintOp::Kind::kFillRect), 1u);
}

TEST(LiveBodies, TheDiscsAccentAndLettersFollowTheHeader) {
    const auto user = principals::PrincipalId::user("ann@desk.io");
    const auto ann_tint = kTintDot + static_cast<std::uint32_t>(principals::AvatarKey::tint_index(user, 6));
    // accent is the glyph code expected for the disc, and initials the letters on it, empty where
    // a photo or a special tile takes their place.
    struct Case {
        const char* what;
        std::optional<principals::PrincipalId> author;
        std::string name;
        bool agent, email, photo;
        std::uint32_t accent;
        std::string initials;
    };
    // Without an author the accent follows the name, so a photo alone changes neither accent nor
    // letters. The last case sets both the agent and e-mail flags, and the mail tile wins.
    const Case cases[] = {
        {"no author, empty name", std::nullopt, "", false, false, false, 21, "?"},
        {"no author, a name", std::nullopt, "Rates desk", false, false, false, 19, "RD"},
        {"a user", user, "Ann Lee", false, false, false, ann_tint, "AL"},
        {"a user's photo hides the letters", user, "Ann Lee", false, false, true, ann_tint, ""},
        {"a photo without an author keeps them", std::nullopt, "Ann Lee", false, false, true, 20, "AL"},
        {"an agent", principals::PrincipalId::agent("router"), "Router", true, false, false, kAgentTile, ""},
        {"an agent's e-mail", std::nullopt, "ops@desk.io", true, true, false, kMailTile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        hub::HubItem item;
        item.author = c.author;
        item.name = c.name;
        item.from_assistant = c.agent;
        item.is_email = c.email;
        item.has_photo = c.photo;
        EXPECT_EQ(message_accent(item), c.accent);
        EXPECT_EQ(message_initials(item), c.initials);
        const TranscriptEntry entry = TranscriptEntry::make(1, 1, 0, "msg", "hi").with_payload(
            std::make_shared<const hub::HubItem>(item));
        const markdown::StyleHandle style = std::make_shared<const markdown::MarkdownStyle>(
            markdown::MarkdownStyle::from_theme(ui_paint::Theme::light(), false));
        EXPECT_EQ(MessageBody(entry, style).accent(), message_accent(item));  // both styles draw the same accent
        EXPECT_EQ(ChatMessageBody(entry, style).accent(), message_accent(item));
    }
    // A message without a header is from "?": its name's tint and its letter.
    EXPECT_EQ(message_accent(message_item(TranscriptEntry::make(1, 1, 0, "msg", "hi"))), 20u);
    // An entry without a payload is given the name "?", so its accent is 20 and not the 21 an
    // empty name gets in the table, though both show the same letter.
    EXPECT_EQ(message_initials(message_item(TranscriptEntry::make(1, 1, 0, "msg", "hi"))), "?");
}

TEST(LiveBodies, MatchTheGolden) {
    constexpr int kWidth = 560, kHeight = 420;
    // Creating the scene can fail and the comparison needs it, so the test stops with the scene's
    // own error.
    auto scene = gl_test::GlyphScene::create("hub live bodies", kWidth, kHeight, ui_edit::fonts());
    ASSERT_TRUE(scene) << scene.error();
    const ui_paint::Theme theme = ui_paint::Theme::light();
    LiveView live(theme);
    live.view.layout({10, 10, kWidth - 20, kHeight - 20}, markdown::ShapingFonts(ui_edit::fonts()));
    static const ui_icons::IconSet icons = ui_icons::IconSet::build();
    ui_paint::Painter painter;
    ui_paint::Records records;
    // The sink writes into painter and records, which are declared before it and so outlive it.
    ui_paint::PainterSink sink(painter, records, icons, {0, 0}, {0, 0, kWidth, kHeight});
    TranscriptTheme glyphs = TranscriptTheme::from_palette(theme);
    // The sink keeps only the address, so glyphs must live until painting is done, and it must be
    // set before the view paints.
    sink.glyph_delegate = &glyphs;
    // The background goes down first; filled after the view, it would cover the items.
    sink.fill_rect({0, 0, kWidth, kHeight}, ui_paint::from_linear(theme.background));
    live.view.paint(sink);
    (*scene)->expect_matches_golden(painter, records, theme.clear, "hub_live_bodies.png");
}

}  // namespace
}  // namespace velmar::hub_pane
