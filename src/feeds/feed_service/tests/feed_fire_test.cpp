/*
 * Checks how notification frames are sorted into fires, failed runs and unrelated events, and how
 * two stored runs are compared. The frame builder turns a small run description into wire text,
 * which the tests either hand to decode_feed_fire directly or first decode into a stored event for
 * compare_publications. A fake document decoder takes the place of the real one, so the expected
 * documents and byte counts follow from short result strings. Most cases start from a run that is
 * a valid fire and change only the part under test.
 */
#include "feeds/feed_service/feed_fire.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>

#include "base/json/json.hpp"
#include "net/pipeline/notification_decode.hpp"

namespace velmar::feed_service {
namespace {

// Stands in for the data service's document decoder: "tree:<n>" and "pivot:<n>" are documents
// whose one row "A" holds the value n in column "v"; any other text is not a document.
std::optional<DataDocument> fake_document(std::string_view text) {
    const bool pivot = text.starts_with("pivot:");
    if (!pivot && !text.starts_with("tree:")) return std::nullopt;
    // Takes all that follows the first colon, so "tree:2" gives 2.0. stod throws when no number
    // follows, so a result with either prefix needs one.
    const double value = std::stod(std::string(text.substr(text.find(':') + 1)));
    DataDocument document;
    // The name "Book" is what later checks look for to see that the specification survived
    // decoding. The column id "v" matches the cell key in the row below.
    auto spec = DataViewSpec::from_json(R"({"name":"Book","dataSpec":{"type":"Position"},"rowGroupings":[],)"
                                        R"("columnGroupings":[],"columns":[{"id":"v"}],"pivotColumns":[]})");
    document.spec = *spec;
    document.warnings = {"stale prices"};
    dataview::RowNode row{"A", {}, {{"v", value}}, {}};
    // The same row goes into either form, so pivot and tree documents differ in shape and not in
    // data.
    if (pivot) document.shape.form = dataview::PivotAnswer{{}, {row}, std::nullopt};
    else document.shape.form = dataview::TreeAnswer{std::nullopt, {row}};
    return document;
}

// The defaults describe a successful fire. Tests override members with designated initializers,
// which must follow the declaration order, so moving a member here can break their compilation.
// The service, properties and timestamp members hold raw JSON pieces and not plain values.
struct FeedRun {
    std::string_view type = "ScheduledMcpComplete";
    std::string_view service = R"("request":{"serviceName":"seamRequestData"})";
    std::string result = "tree:1";
    bool success = true;
    std::string_view properties = R"("properties":{"topic":"prices"})";
    std::string_view timestamp = R"("timestamp":1700,)";
    std::string_view event_id = "e1";
};

// Only the result is written through the JSON writer, so it may hold quotes or newlines; the other
// pieces are pasted in as they are and must already be valid JSON. The timestamp piece brings its
// own trailing comma, so leaving it empty still gives a well-formed object.
std::string frame(const FeedRun& run) {
    std::string text = R"({"channelId":"c1","event":{"eventTypeId":")" + std::string(run.type) +
                       R"(","routingDetails":{"sourceId":"system",)" + std::string(run.timestamp) +
                       R"("eventId":")" + std::string(run.event_id) + R"("},"result":)" +
                       json::write(json::Value(run.result)) + R"(,"success":)" + (run.success ? "true" : "false") +
                       R"(,"scheduleId":"s1")";
    // An empty piece is skipped together with its comma, which is how a case removes the request
    // or the properties altogether.
    for (std::string_view keys : {run.service, run.properties})
        if (!keys.empty()) text += "," + std::string(keys);
    return text + "}}";
}

// Goes through the pipeline's own decoder, so the event has the form that decoding gives it. The
// shared handle lets a test watch when the last owner lets go.
StoredEvent stored(const FeedRun& run) {
    pipeline::NotificationOutcome outcome = pipeline::decode_notification(pipeline::kEventNotificationType, frame(run));
    auto* decoded = std::get_if<pipeline::Decoded>(&outcome);
    EXPECT_NE(decoded, nullptr);
    return std::make_shared<const protocol::DecodedNotification>(std::move(decoded->notification));
}

// Folds the three outcomes into one string, so a table row can state both the expected outcome and
// its reason in a single text.
std::string reason_of(const DecodedFrame& decoded) {
    if (const auto* not_fire = std::get_if<DecodedFrame::NotAFire>(&decoded.value)) return "not: " + not_fire->reason;
    if (const auto* failed = std::get_if<DecodedFrame::Failed>(&decoded.value)) return "failed: " + failed->reason;
    return "fire";
}

TEST(DecodeFeedFire, TellsFiresFromOtherFrames) {
    constexpr std::string_view kNotNotification = "not: the frame is not an event notification";
    constexpr std::string_view kNotFire = "not: the event is not a data feed's fire";
    // Trimming leaves 250 characters, which is over the limit of 200, so the expected reason holds
    // 200 of them and an ellipsis.
    const std::string long_text = std::string(3, ' ') + std::string(250, 'y') + "\n";
    // With its blanks this text is 203 characters long, but 200 once trimmed. It must come through
    // without an ellipsis, which shows that the trim precedes the length check.
    const std::string exact_text = " \n" + std::string(200, 'z') + "\t";
    // The limit counts characters and not bytes: the expected text keeps 400 bytes, which are 200
    // whole characters, and a cut at 200 bytes would keep only half of them.
    std::string wide_text;  // 201 two-byte characters
    for (int count = 0; count < 201; ++count) wide_text += "é";
    struct Case {
        std::string_view name;
        std::string text;
        std::string reason;
    };
    // Service names match exactly, letter case included. Sizes in the reasons are bytes, so "é!"
    // counts as 3. A failed run is reported as failed even when its result would read as a
    // document, as the "tree:1" row shows.
    const Case kCases[] = {
        {"not json", "{oops", std::string(kNotNotification)},
        {"unknown kind", frame({.type = "Mystery"}), std::string(kNotNotification)},
        {"other kind", R"({"channelId":"c1","event":{"eventTypeId":"Input","routingDetails":{"eventId":"e"},"text":"hi"}})",
         std::string(kNotFire)},
        {"echo run", frame({.service = R"("request":{"serviceName":"echo"})"}), std::string(kNotFire)},
        {"no request", frame({.service = ""}), std::string(kNotFire)},
        {"no service", frame({.service = R"("request":{})"}), std::string(kNotFire)},
        {"letter case", frame({.service = R"("request":{"serviceName":"SeamRequestData"})"}), std::string(kNotFire)},
        {"empty result", frame({.result = ""}),
         "failed: the published result is not a data document (0 bytes; the run reported success)"},
        {"not a document", frame({.result = "é!"}),
         "failed: the published result is not a data document (3 bytes; the run reported success)"},
        {"failed run", frame({.result = long_text, .success = false}),
         "failed: the publisher's run failed: " + std::string(200, 'y') + "…"},
        {"exactly 200", frame({.result = exact_text, .success = false}),
         "failed: the publisher's run failed: " + std::string(200, 'z')},
        {"wide characters", frame({.result = wide_text, .success = false}),
         "failed: the publisher's run failed: " + wide_text.substr(0, 400) + "…"},
        {"failed document run", frame({.result = "tree:1", .success = false}),
         "failed: the publisher's run failed: tree:1"},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        const DecodedFrame decoded = decode_feed_fire(c.text, fake_document);
        EXPECT_EQ(reason_of(decoded), c.reason);
        // A failed publication still says which feed and event it belongs to, so both must be
        // filled in although there is no document.
        if (const auto* failed = std::get_if<DecodedFrame::Failed>(&decoded.value)) {
            EXPECT_EQ(failed->address, FeedAddress::make("c1", "prices"));
            EXPECT_EQ(failed->event_id, "e1");
        }
    }
}

TEST(DecodeFeedFire, FireCarriesAddressEventAndDocument) {
    struct Case {
        FeedRun run;
        std::string_view topic;
        std::int64_t time;
        bool pivot;
    };
    // Besides the default service, two more names count as data feeds. A numeric topic is turned
    // into text, 7 becoming "7"; missing properties give an empty topic, and a missing timestamp
    // gives time 0. Neither gap stops the frame from being a fire.
    const Case kCases[] = {
        {{}, "prices", 1700, false},
        {{.service = R"("request":{"serviceName":"Brix:dataview:requestData"})", .result = "pivot:2"}, "prices", 1700, true},
        {{.service = R"("request":{"serviceName":"scriptRequestData"})", .properties = R"("properties":{"topic":7})"},
         "7", 1700, false},
        {{.properties = ""}, "", 1700, false},
        {{.timestamp = ""}, "prices", 0, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(frame(c.run));
        DecodedFrame decoded = decode_feed_fire(frame(c.run), fake_document);
        auto* fire = std::get_if<DecodedFrame::Fire>(&decoded.value);
        ASSERT_NE(fire, nullptr) << reason_of(decoded);
        EXPECT_EQ(fire->address, FeedAddress::make("c1", c.topic));
        EXPECT_EQ(fire->event_id, "e1");
        // The payload sits behind a pointer, so this must stop the test before the lines below
        // read through it.
        ASSERT_NE(fire->fire, nullptr);
        EXPECT_EQ(fire->fire->event_id, "e1");
        EXPECT_EQ(fire->fire->time, c.time);
        EXPECT_EQ(fire->fire->is_pivot(), c.pivot);
        EXPECT_EQ(fire->fire->spec.name, "Book");
        EXPECT_EQ(fire->fire->warnings, std::vector<std::string>{"stale prices"});
    }
}

TEST(ComparePublications, DiffsTwoStoredRunsOfOneFeed) {
    StoredEvent previous = stored({.result = "tree:1", .event_id = "e1"});
    StoredEvent current = stored({.result = "tree:2", .timestamp = R"("timestamp":2700,)", .event_id = "e2"});
    // A weak handle does not keep the event alive, so it expires as soon as the last shared one is
    // gone.
    const std::weak_ptr<const protocol::DecodedNotification> watch = previous;
    // Both events are moved in, leaving the test without a shared handle of its own. The expiry
    // check below would fail if the comparison it returns still held the previous event.
    auto comparison = compare_publications(std::move(previous), std::move(current), fake_document);
    ASSERT_TRUE(comparison.has_value()) << comparison.error();
    EXPECT_TRUE(watch.expired());  // the handles are released
    EXPECT_EQ(comparison->spec.name, "Book");
    EXPECT_EQ(comparison->previous_event_id, "e1");
    EXPECT_EQ(comparison->current_event_id, "e2");
    EXPECT_EQ(comparison->previous_time, 1700);
    EXPECT_EQ(comparison->current_time, 2700);
    ASSERT_NE(comparison->changes, nullptr);
    // Both runs have the one row "A", whose value goes from 1 to 2, so exactly one change of kind
    // kChanged is expected, at a path of one step.
    ASSERT_EQ(comparison->changes->rows.size(), 1u);
    const auto& [path, change] = *comparison->changes->rows.begin();
    EXPECT_EQ(path, dataview::RowPath{"A"});
    EXPECT_EQ(change.kind, dataview::ChangeKind::kChanged);
}

// The previous run is read first, and the first error ends the comparison. The counter is shared
// by all three calls and never reset, so each expected count includes the calls before it.
TEST(ComparePublications, StopsAtTheFirstEventThatIsNoPublication) {
    int decoded = 0;
    const DocumentDecoder counting = [&decoded](std::string_view text) {
        ++decoded;
        return fake_document(text);
    };
    const auto echo = compare_publications(stored({.service = R"("request":{"serviceName":"echo"})"}),
                                           stored({.result = "tree:2"}), counting);
    ASSERT_FALSE(echo.has_value());
    EXPECT_EQ(echo.error(), "the selected event is not a data-feed publication");
    EXPECT_EQ(decoded, 0);  // the current run is never read

    // "garbage" does come from a data feed, so the decoder is tried on it once and fails. The
    // count of 1 shows that the valid current run was not read after that.
    const auto broken = compare_publications(stored({.result = "garbage"}), stored({.result = "tree:2"}), counting);
    ASSERT_FALSE(broken.has_value());
    EXPECT_EQ(broken.error(), "the published result is not a data document (7 bytes; the run reported success)");
    EXPECT_EQ(decoded, 1);

    // Here the previous run is good, so the error can only come from the current one; its message
    // is trimmed just as in a single decoded frame.
    const auto current_failed =
        compare_publications(stored({.result = "tree:1"}), stored({.result = "  no data ", .success = false}), counting);
    ASSERT_FALSE(current_failed.has_value());
    EXPECT_EQ(current_failed.error(), "the publisher's run failed: no data");
}

}  // namespace
}  // namespace velmar::feed_service
