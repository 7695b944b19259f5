// The replay arm over a corpus written by the capture writer.
#include "dataview/velmar_dataview/replay/replay_arm.hpp"

#include <gtest/gtest.h>

#include "dataview/velmar_dataview/machine/data_reply.hpp"
#include "dataview/velmar_dataview/replay/capture_corpus.hpp"
#include "dataview/velmar_dataview/tests/answers.hpp"
#include "tests/support/fixtures.hpp"

namespace velmar::velmar_dataview {
namespace {

// Each captured view is stored with this same tree, one level deep with the single row B1. That is
// why labels and distinct values alike come out as "B1" in the tests below.
constexpr std::string_view kReplayTree =
    R"({"tree": {"columns": [{"id": "book"}], "root": {"children": {"B1": {"aggregates": ["B1"]}}}}})";

// Every view made here has one row grouping, "desk", so two of them have the same shape even when
// their names and columns differ.
DataViewSpec grouped_view(std::string name, std::vector<std::string> columns) {
    DataViewSpec spec = view_named(std::move(name));
    spec.row_groupings.push_back(FieldSpec{.id = "desk"});
    for (std::string& column : columns) spec.columns.push_back(FieldSpec{.id = std::move(column)});
    return spec;
}

class ReplayArmTest : public testing::Test {
protected:
    // Writes the samples through the capture writer, then loads the folder back.
    std::unique_ptr<ReplayArm> arm_over(const std::vector<DataViewSpec>& captured, ReplayArm::JobHook hook = {}) {
        {
            // GoogleTest allows one stderr capture at a time. This one ends before the function
            // returns, so a test can start its own afterwards, but must not call this function
            // while its own is running.
            testing::internal::CaptureStderr();
            // The inner scope closes and destroys the writer before the folder is read back, so
            // the load sees finished files.
            auto corpus = CaptureCorpus::open(dir.path());
            EXPECT_TRUE(corpus);
            for (const DataViewSpec& spec : captured) (*corpus)->capture_data(spec_key_text(spec), kReplayTree);
            (*corpus)->capture_discovery("types", "types", R"({"dataTypes":[{"type":"Trade"}]})");
            (*corpus)->close();
            testing::internal::GetCapturedStderr();
        }
        auto corpus = load_replay_corpus(dir.path(), [](std::string_view) {});
        EXPECT_TRUE(corpus);
        return std::make_unique<ReplayArm>(std::move(*corpus), std::move(hook));
    }
    // Pumps until `count` replies came (the worker answers on its own thread).
    std::vector<DataReply> replies_after_pumps(ReplayArm& arm, std::size_t count) {
        // Replies may come spread over several pumps, so they are gathered across rounds. The
        // result can hold more than the count asked for, and callers check the exact size
        // themselves.
        std::vector<DataReply> replies;
        test_support::wait_until([&] {
            arm.pump();
            for (DataReply& reply : arm.take_replies()) replies.push_back(std::move(reply));
            return replies.size() >= count;
        });
        return replies;
    }

    // A fixture member outlives the arm that a test keeps as a local, so the folder is still there
    // while documents are being answered. Its path also appears in the messages that are checked.
    test_support::TempDir dir;
};

// Both answers wait for one pump and then come in the order of the questions. The types were
// captured by the fixture, while no defaults were, so the second question fails with a message
// that names the folder searched.
TEST_F(ReplayArmTest, AnswersCatalogueQuestionsAfterTheNextPump) {
    auto arm = arm_over({});
    const RequestId types = arm->available_types();
    const RequestId defaults = arm->default_specs("Trade", "PM");
    EXPECT_TRUE(arm->take_events().empty()) << "held until the next pump";
    arm->pump();
    const auto events = arm->take_events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].id, types);
    EXPECT_EQ(form_of<DataViewEvent::Types>(events[0]).types.size(), 1u);
    EXPECT_EQ(events[1].id, defaults);
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[1]).message,
              "no captured defaults for 'Trade / PM' in " + (dir.path() / "discovery").string());
}

TEST_F(ReplayArmTest, AnswersTheExactCaptureAndOnlyTheLatestRequestOfAKey) {
    const DataViewSpec view = grouped_view("positions", {"qty"});
    auto arm = arm_over({view});
    // Two requests under the key "card" follow each other with no pump between them, so the first
    // is superseded before its answer can be taken.
    arm->request_data("card", view);
    EXPECT_TRUE(arm->take_replies().empty());
    const RequestId second = arm->request_data("card", view);
    const auto replies = replies_after_pumps(*arm, 1);
    // The extra pumps give a late answer to the first request the chance to show up; without them
    // the check below could pass merely by looking too early.
    for (int more = 0; more < 3; ++more) arm->pump();
    EXPECT_TRUE(arm->take_replies().empty()) << "the superseded request's answer was dropped";
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(replies[0].id, second);
    ASSERT_TRUE(std::holds_alternative<DataReply::Tree>(replies[0].form));
    EXPECT_EQ(std::get<DataReply::Tree>(replies[0].form).answer.rows.to_nodes().at(0).label, "B1");
}

// None of the views asked for was captured. Two of them share the shape of a capture and are
// answered from it with a line that tells the difference; the third has no row grouping and is
// refused.
TEST_F(ReplayArmTest, AnswersTheNearestCaptureOfTheSameShapeWithOneLine) {
    auto arm = arm_over({grouped_view("zeta", {"b", "a"}), grouped_view("alpha", {"qty"})});
    testing::internal::CaptureStderr();
    const DataViewSpec renamed = grouped_view("renamed", {"qty"});
    // These are the columns of "zeta" in another order, yet the line expected below compares them
    // with ["qty"] of "alpha". Among captures of the same shape the first key text is taken, not
    // the closest set of columns.
    const DataViewSpec reordered = grouped_view("reordered", {"a", "b"});
    for (const DataViewSpec* spec : {&renamed, &renamed, &reordered}) arm->request_data(spec->name, *spec);
    DataViewSpec other_shape = grouped_view("flat", {"qty"});
    // The columns still match "alpha", so the missing row grouping alone makes this another shape.
    other_shape.row_groupings.clear();
    for (int times = 0; times < 3; ++times) arm->request_data("flat", other_shape);
    const auto replies = replies_after_pumps(*arm, 5);
    // The capture is read only after the replies have come, so lines written while they were
    // worked on are included.
    const std::string lines = testing::internal::GetCapturedStderr();

    // Key texts order the candidates: "alpha" sorts before "zeta" inside the spec's JSON.
    EXPECT_NE(lines.find("[replay] no captured document for 'renamed' (Trade) -- answering the nearest capture "
                         "'alpha' in its CAPTURED order; differs in: name/description only\n"),
              std::string::npos)
        << lines;
    EXPECT_NE(lines.find("differs in: columns [\"a\", \"b\"] vs [\"qty\"]\n"), std::string::npos) << lines;
    // The first and the last match being at the same position means the text occurs once. Two
    // failed searches would be equal too, which is why the line's presence is checked before this.
    EXPECT_EQ(lines.find("'renamed'"), lines.rfind("'renamed'")) << "one line per key text";
    const std::string refused = "[replay] no captured document for 'flat' (Trade) and nothing of that shape in " +
                                dir.path().string() + " -- refused\n";
    EXPECT_NE(lines.find(refused), std::string::npos) << lines;
    EXPECT_EQ(lines.find(refused), lines.rfind(refused));
    ASSERT_EQ(replies.size(), 5u) << "the superseded 'flat' requests are dropped, the last one fails";
    EXPECT_EQ(std::get<DataReply::Failed>(replies.back().form).errors.at(0),
              "no captured document for 'flat' (Trade); capture it with DASH_CAPTURE against the live service");
}

// Three ways to ask for values: a capture made for exactly this question, a tree of the same type
// grouped by the wanted field, and a type with no capture at all.
TEST_F(ReplayArmTest, DistinctValuesComeFromTheValuesCaptureOrATreeOfTheSameType) {
    const DataSpec trades{.type = "Trade"};
    DataViewSpec by_desk = grouped_view("by desk", {"qty"});
    by_desk.data_spec.type = "Desk";
    // "Trade" gets a values capture for "book". "Desk" gets only a view, but one grouped by
    // "desk", so the labels of that level can stand for the values.
    auto arm = arm_over({values_spec(trades, "book"), by_desk});
    const RequestId exact = arm->distinct_values(trades, "book");
    const RequestId from_tree = arm->distinct_values(DataSpec{.type = "Desk"}, "desk");
    const RequestId none = arm->distinct_values(DataSpec{.type = "Other"}, "desk");
    std::vector<DataViewEvent> events;
    test_support::wait_until([&] {
        arm->pump();
        for (DataViewEvent& event : arm->take_events()) events.push_back(std::move(event));
        return events.size() >= 3;
    });
    ASSERT_EQ(events.size(), 3u);
    // The refusal was requested last and comes first, because it needs no document decoded. The
    // two others pass through the worker and keep their order.
    EXPECT_EQ(events[0].id, none) << "a type never captured is refused at once";
    EXPECT_EQ(form_of<DataViewEvent::Failed>(events[0]).message, "no captured values for 'desk' of Other");
    EXPECT_EQ(events[1].id, exact);
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[1]).values, std::vector<std::string>{"B1"});
    EXPECT_EQ(events[2].id, from_tree);
    EXPECT_EQ(form_of<DataViewEvent::Values>(events[2]).values, std::vector<std::string>{"B1"})
        << "the labels of the tree's desk level";
}

// A worker that stopped leaves no view waiting: what it held is answered as failed.
TEST_F(ReplayArmTest, RequestsAreAnsweredWhenTheDecodeWorkerIsGone) {
    const DataViewSpec view = grouped_view("positions", {"qty"});
    // The hook throws on the first job it is given, and that ends the worker while the request is
    // still waiting.
    auto arm = arm_over({view}, [](const ReplayJob&) { throw std::runtime_error("decoder broke"); });
    // It starts after the fixture's own capture has ended and before the request that breaks the
    // worker, so the worker's line cannot be missed.
    testing::internal::CaptureStderr();
    const RequestId waiting = arm->request_data("card", view);
    auto replies = replies_after_pumps(*arm, 1);
    // Another key is used so that this request does not supersede the first. It is made when the
    // worker is already gone, and one pump is enough to get its failure.
    const RequestId later = arm->request_data("other", view);
    arm->pump();
    for (DataReply& reply : arm->take_replies()) replies.push_back(std::move(reply));
    const std::string lines = testing::internal::GetCapturedStderr();
    ASSERT_EQ(replies.size(), 2u);
    EXPECT_EQ(replies[0].id, waiting);
    EXPECT_EQ(replies[1].id, later);
    for (const DataReply& reply : replies)
        EXPECT_EQ(std::get<DataReply::Failed>(reply.form).errors.at(0), kReplayWorkerGone);
    EXPECT_NE(lines.find("[replay] the decode worker is gone; replies stop here"), std::string::npos);
}

}  // namespace
}  // namespace velmar::velmar_dataview
