/*
 * Exercises an in-process service that answers catalogue, distinct-values and data requests from
 * fixtures. A request returns its id at once and queues its result; pump moves time on by one
 * step, and results that are due come out through take_events or take_replies in the order of
 * asking. Some tests use the built-in demo fixtures, the others a small set whose rows are chosen
 * to show sorting, copying and failing. evaluate answers a data request directly, past the queue.
 */
#include <gtest/gtest.h>

#include "dataview/velmar_dataview/mock/fixtures.hpp"
#include "dataview/velmar_dataview/mock/mock_service.hpp"
#include "dataview/velmar_dataview/tests/answers.hpp"

namespace velmar::velmar_dataview {
namespace {

// A fixed day keeps the generated rows the same from run to run. The pivot test lists dates that
// end on it, so the two must be changed together.
constexpr const char* kToday = "20260913";

// Latency is counted in pump calls and not in clock time, so a test can stop exactly one step
// before an answer is due.
void pump(MockService& mock, int steps) {
    for (int step = 0; step < steps; ++step) mock.pump();
}

// A fixture set of its own: one row, and a check that fails for the type "Broken".
class OneRowFixtures final : public MockFixtures {
public:
    std::vector<DataTypeDto> types() const override { return {}; }
    std::optional<std::vector<FieldSpec>> fields(std::string_view) const override { return std::nullopt; }
    std::optional<std::vector<PropertySpec>> properties(std::string_view) const override { return std::nullopt; }
    std::vector<RoleSpecDto> roles(std::string_view) const override { return {}; }
    std::vector<DataViewSpec> default_views(std::string_view, std::string_view) const override { return {}; }
    std::vector<std::string> objections(const DataViewSpec&) const override { return {}; }
    std::expected<std::vector<DataRow>, std::vector<std::string>> rows(const DataSpec& spec,
                                                                       std::string_view) const override {
        // Two texts instead of one let the tests see how several are carried in a reply or joined
        // in an event.
        if (spec.type == "Broken") return std::unexpected(std::vector<std::string>{"first", "second"});
        // The values serve the sorting tests: the instruments "ABC", "10" and "a" mix capitals,
        // digits and small letters, the kind "9" occurs twice, and the last row has no X.v at all.
        return std::vector<DataRow>{{{"X.instrument", "ABC"}, {"X.kind", "ABC"}, {"X.v", 100.0}},
                                    {{"X.instrument", "10"}, {"X.kind", "9"}, {"X.v", 2.5}},
                                    {{"X.instrument", "a"}, {"X.kind", "9"}}};
    }
};

// No grouping is set, so each row becomes a node of its own, labelled with its instrument. The
// type decides between rows and the failure of "Broken".
DataViewSpec list_spec(const char* type) {
    DataViewSpec spec;
    spec.data_spec.type = type;
    spec.columns = {FieldSpec::from_id("X.instrument"), FieldSpec::from_id("X.v")};
    return spec;
}

TEST(MockService, AnswersAfterTheLatencyInQueueOrder) {
    MockService mock(kToday);
    mock.set_latency(20);
    EXPECT_EQ(mock.available_types().value, 1u);
    EXPECT_TRUE(mock.take_events().empty());
    // With a latency of 20, nothing may come out after 19 steps; the single pump that follows
    // makes the answer due.
    pump(mock, 19);
    EXPECT_TRUE(mock.take_events().empty());
    mock.pump();
    const auto events = mock.take_events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].id.value, 1u);
    EXPECT_EQ(form_of<DataViewEvent::Types>(events[0]).types, fixtures::data_types());

    // A ready answer waits behind one that is not.
    mock.set_latency(3);
    const RequestId slow = mock.available_roles("Position");
    // The latency is fixed when a request is made, so lowering it does not hurry the one before.
    // The second answer is due after 1 step, but the head of the queue needs 3. Both come out
    // after 1 + 2 steps, in the order of asking.
    mock.set_latency(1);
    mock.available_roles("DailyPnl");
    mock.pump();
    EXPECT_TRUE(mock.take_events().empty());
    pump(mock, 2);
    const auto both = mock.take_events();
    ASSERT_EQ(both.size(), 2u);
    EXPECT_EQ(both[0].id, slow);

    // Zero is raised to 1 in both settings: an answer needs at least one pump, and the rows cannot
    // be multiplied away.
    mock.set_latency(0);
    EXPECT_EQ(mock.latency(), 1u);
    mock.set_row_multiplier(0);
    EXPECT_EQ(mock.row_multiplier(), 1u);
}

// Events and data replies draw their ids from one counter. The data request takes number 2, so the
// seven requests give six events, and the last of these has id 7.
TEST(MockService, CatalogueAnswersAndJobNumbers) {
    MockService mock(kToday);
    EXPECT_EQ(mock.available_types().value, 1u);
    EXPECT_EQ(mock.request_data("view", fixtures::default_views("Position", "")[0]).value, 2u);
    EXPECT_EQ(mock.available_roles("Instrument").value, 3u);
    mock.available_fields("Instrument");
    mock.available_properties("Instrument");
    mock.available_fields("DailyPnl");
    mock.default_specs("DailyPnl", "PM");
    mock.pump();
    const auto events = mock.take_events();
    ASSERT_EQ(events.size(), 6u);
    // An unknown type is treated in two ways: asking for its roles gives an empty list, while
    // asking for its fields or properties fails with the name of the type.
    EXPECT_TRUE(form_of<DataViewEvent::Roles>(events[1]).roles.empty());
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[2]).message, "unknown data type 'Instrument'");
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[3]).message, "unknown data type 'Instrument'");
    EXPECT_EQ(form_of<DataViewEvent::Fields>(events[4]).fields.size(), 6u);
    EXPECT_EQ(form_of<DataViewEvent::DefaultSpecs>(events[5]).specs[0].name, "P&L — daily pivot");
    EXPECT_EQ(events[5].id.value, 7u);
}

// The service remembers one reply for a key, the latest, and that is the one cancel takes out of
// the queue. A second request takes over this place but leaves the first reply queued, unlike
// DataViewMachine, where a newer request drops the older one.
TEST(MockService, CancelDropsOnlyTheKeysLatestGoodReply) {
    MockService mock("today", std::make_shared<OneRowFixtures>());
    const RequestId first = mock.request_data("k", list_spec("X"));
    const RequestId second = mock.request_data("k", list_spec("X"));
    const RequestId other = mock.request_data("other", list_spec("X"));
    mock.pump();
    auto replies = mock.take_replies();
    ASSERT_EQ(replies.size(), 3u);  // a newer request leaves the older reply queued
    EXPECT_EQ(replies[0].id, first);
    EXPECT_EQ(replies[1].id, second);
    EXPECT_EQ(replies[2].id, other);

    const RequestId kept = mock.request_data("k", list_spec("X"));
    mock.request_data("k", list_spec("X"));
    // This comes before the pump, while both replies are still queued. Only the newer one is
    // remembered under "k", so the older one still arrives.
    mock.cancel("k");
    mock.pump();
    replies = mock.take_replies();
    ASSERT_EQ(replies.size(), 1u);  // only the second is dropped
    EXPECT_EQ(replies[0].id, kept);

    // A failed request forgets its key: a cancel after it finds nothing, and the failure arrives.
    const RequestId good = mock.request_data("k", list_spec("X"));
    const RequestId failing = mock.request_data("k", list_spec("Broken"));
    // The cancel does not fall back to the good reply made before the failure, so both replies
    // arrive.
    mock.cancel("k");
    mock.cancel("nothing here");
    mock.pump();
    replies = mock.take_replies();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].id, good);
    EXPECT_EQ(replies[1].id, failing);
    const auto& failed = std::get<DataReply::Failed>(replies[1].form);
    // Failed checks travel in error_messages while errors stays empty, so code that reads only
    // errors would show nothing.
    EXPECT_TRUE(failed.errors.empty());
    EXPECT_EQ(failed.error_messages, (std::vector<std::string>{"first", "second"}));

    mock.request_data("taken", list_spec("X"));
    mock.pump();
    EXPECT_EQ(mock.take_replies().size(), 1u);
    mock.cancel("taken");  // already taken: only forgets the key
    EXPECT_TRUE(mock.take_replies().empty());
}

// The copies follow the originals as whole blocks: 3 rows times 3 give 9 nodes, and indexes 0, 3
// and 6 come from the same row. Its label gains " #1" and " #2", and its 100 becomes 142 in one
// copy and 134 in the other, so the copies do not simply repeat the numbers.
TEST(MockService, RowMultiplierVariesTheCopies) {
    MockService mock("today", std::make_shared<OneRowFixtures>());
    mock.set_row_multiplier(3);
    // evaluate needs no pump and puts the id it is given on the reply.
    const DataReply reply = mock.evaluate(RequestId{9}, list_spec("X"));
    EXPECT_EQ(reply.id.value, 9u);
    const auto rows = std::get<DataReply::Tree>(reply.form).answer.rows.to_nodes();
    ASSERT_EQ(rows.size(), 9u);
    EXPECT_EQ(rows[0].label, "ABC");
    EXPECT_EQ(rows[3].label, "ABC #1");
    EXPECT_EQ(rows[6].label, "ABC #2");
    EXPECT_EQ(cell_text(rows[3].cells, "X.v"), "142");
    EXPECT_EQ(cell_text(rows[6].cells, "X.v"), "134");
    EXPECT_EQ(cell_text(rows[4].cells, "X.v"), "4");  // round(2.5 * 1.419), halves away from zero

    // Only some text fields get the copy mark. The ticker does, like the instrument above, but the
    // kind keeps its text, so a grouping by kind would not split into one group per copy.
    const auto copies = multiply_rows({{{"X.kind", "ABC"}, {"Y.ticker", "T"}}}, 2);
    EXPECT_EQ(cell_text(copies[1], "X.kind"), "ABC");
    EXPECT_EQ(cell_text(copies[1], "Y.ticker"), "T #1");
}

// Duplicates are merged and the texts are compared by character code, which puts digits before
// capitals and capitals before small letters: 10, ABC, a. Numbers follow the same rule, so 100
// comes before 2.5 because "1" sorts before "2".
TEST(MockService, DistinctValuesSortAsTexts) {
    MockService mock("today", std::make_shared<OneRowFixtures>());
    mock.distinct_values(DataSpec{.type = "X"}, "X.instrument");
    mock.distinct_values(DataSpec{.type = "X"}, "X.kind");
    mock.distinct_values(DataSpec{.type = "X"}, "X.v");
    // A field that no row has gives an empty list, not a failure. In the same way, the row without
    // X.v adds no empty text to the list before.
    mock.distinct_values(DataSpec{.type = "X"}, "X.none");
    mock.distinct_values(DataSpec{.type = "Broken"}, "X.kind");
    mock.pump();
    const auto events = mock.take_events();
    ASSERT_EQ(events.size(), 5u);
    using Texts = std::vector<std::string>;
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[0]).values, (Texts{"10", "ABC", "a"}));
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[1]).values, (Texts{"9", "ABC"}));
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[2]).values, (Texts{"100", "2.5"}));
    EXPECT_TRUE(form_of<DataViewEvent::Values>(events[3]).values.empty());
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[4]).message, "first; second");
}

// Runs the demo views from the request to the finished tree or pivot and compares the results with
// the fixtures they are built from.
TEST(MockService, DemoViewsAnswerWithDeterministicRows) {
    MockService mock(kToday);
    mock.set_latency(20);
    const DataViewSpec positions = fixtures::default_views("Position", "")[0];
    const DataViewSpec pivot = fixtures::default_views("DailyPnl", "PM")[0];
    const DataViewSpec by_strategy = fixtures::default_views("DailyPnl", "")[0];
    mock.request_data("positions", positions);
    mock.request_data("pivot", pivot);
    mock.request_data("daily", by_strategy);
    pump(mock, 20);
    const auto replies = mock.take_replies();
    ASSERT_EQ(replies.size(), 3u);

    const auto& tree = std::get<DataReply::Tree>(replies[0].form).answer;
    EXPECT_EQ(tree.rows.size(), 4u);  // Macro, Equity, Credit, Cash
    EXPECT_EQ(tree.rows.to_nodes()[0].label, "Macro");
    ASSERT_TRUE(tree.totals);
    // The grand total is worked out again from the raw rows, without the tree. The comparison of
    // doubles is exact and the result of adding them can depend on the order, so the rows are
    // added as they were generated.
    double exposure = 0;
    for (const DataRow& row : fixtures::generate_rows("Position", {{"QEN Keystone Core"}, {}}, kToday)) {
        exposure += std::get<double>(row.at("Position.exposure"));
    }
    EXPECT_EQ(std::get<double>(tree.totals->at("Position.exposure")), exposure);

    const auto& daily = std::get<DataReply::Pivot>(replies[1].form).answer;
    // Six days, from five days before kToday up to kToday itself, with one pivot cell for each day
    // in the row checked below.
    EXPECT_EQ(daily.pivot_keys, (std::vector<std::string>{"20260908", "20260909", "20260910", "20260911",
                                                         "20260912", "20260913"}));
    ASSERT_EQ(daily.rows.size(), 4u);
    EXPECT_EQ(daily.rows.to_nodes()[0].pivot_cells.size(), 6u);
    EXPECT_TRUE(daily.rows.to_nodes()[0].pivot_cells.at("20260913").contains("DailyPnl.totalPnl"));

    // The same request on another service gives the same answer.
    MockService again(kToday);
    // The reply is kept in a named local because the reference "same" points into it. The fresh
    // service has had no other requests, so equal answers show that the rows do not depend on what
    // was asked before.
    const DataReply repeat = again.evaluate(RequestId{1}, positions);
    const auto& same = std::get<DataReply::Tree>(repeat.form).answer;
    EXPECT_EQ(same.totals, tree.totals);
    EXPECT_EQ(same.rows.to_nodes()[1].children.size(), tree.rows.to_nodes()[1].children.size());
    EXPECT_EQ(same.rows.to_nodes()[1].cells, tree.rows.to_nodes()[1].cells);
}

// Works through the DataRequestArm interface alone after the setup, which shows that requesting,
// pumping, taking and cancelling need nothing else from the service.
TEST(MockService, ServesAsADataLaneAlone) {
    MockService mock(kToday);
    mock.set_latency(0);  // the smallest latency: one pump step
    DataRequestArm& lane = mock;
    const RequestId id = lane.request_data("wire-mock-1", fixtures::default_views("DailyPnl", "")[0]);
    EXPECT_TRUE(lane.take_replies().empty());
    lane.pump();
    const auto replies = lane.take_replies();
    // The reply has been taken by now, so this cancel must leave the caller's copy as it is.
    lane.cancel("wire-mock-1");
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id, id);
    EXPECT_FALSE(replies[0].failed());
}

// A view that lacks required properties is refused, but the refusal takes the route of an answer:
// it gets queued, waits for the pump and comes out of take_replies. Both missing properties are
// listed, not just the first.
TEST(MockService, FailedChecksAreQueuedLikeAnswers) {
    MockService mock(kToday);
    DataViewSpec spec;
    spec.data_spec.type = "DailyPnl";
    mock.request_data("k", spec);
    mock.pump();
    const auto replies = mock.take_replies();
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(std::get<DataReply::Failed>(replies[0].form).error_messages,
              (std::vector<std::string>{"required property 'fundIds' is not set",
                                        "required property 'dateRange' is not set"}));
}

}  // namespace
}  // namespace velmar::velmar_dataview
