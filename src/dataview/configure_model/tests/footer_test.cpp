// The footer line: what the draft's shapings drop, and what Submit does to a followed feed.
#include <gtest/gtest.h>

#include "dataview/configure_model/configure_model.hpp"
#include "dataview/configure_model/footer.hpp"
#include "dataview/configure_model/pivot_order.hpp"

namespace velmar::configure_model {
namespace {

using dataview::ChipKind;
using dataview::FieldList;

// Checks the footer line in two halves. First footer_text turns hand-made shaping entries and an
// optional feed state into a text with its warning and notice flags. Then a whole ConfigureModel
// is opened on a recorded feed, and feed_footer_state must derive that state by comparing the
// record with the source now chosen. The last test is separate and matches pivot order entries to
// the label paths of leaves.
ShapingChip footer_entry(FieldList list, std::size_t index, ChipKind part) {
    // Text terms and values both fall to kind 0, filter, which is why the two can count as one
    // field. Limit is 1 and hidden is 2, as in the header's flags.
    const std::uint8_t kind = part == ChipKind::kLimit ? 1 : part == ChipKind::kHidden ? 2 : 0;
    // The id comes from the index alone, so field 1 of columns and field 1 of row groupings are
    // both "f1"; the list tells them apart.
    return {"f" + std::to_string(index), "F", "x", list, index, kind, part};
}

TEST(FooterText, SummarisesTheShapingsByField) {
    const auto cols = FieldList::kColumns, rows = FieldList::kRowGroupings;
    struct Case {
        const char* what;
        std::vector<ShapingChip> entries;
        std::string text;
        bool warning;
    };
    // Each kind counts distinct fields over both lists. In the last case the filters are on rows 0
    // and columns 1, the limit on columns 2, and the hidden fields are columns 3 and 4 and rows 1.
    // Hidden fields drop no rows, so alone they raise no warning and otherwise stand after a wider
    // gap.
    const Case cases[] = {
        {"nothing", {}, "\u2713 This view shows all rows", false},
        {"one hidden field", {footer_entry(cols, 0, ChipKind::kHidden)}, "1 hidden field", false},
        {"terms and values of one field count once, two limits",
         {footer_entry(rows, 0, ChipKind::kText), footer_entry(rows, 0, ChipKind::kValues),
          footer_entry(rows, 0, ChipKind::kLimit), footer_entry(cols, 1, ChipKind::kLimit)},
         "\u26a0 This view drops rows: 1 filter \u00b7 2 limits", true},
        {"filters, a limit and hidden fields",
         {footer_entry(rows, 0, ChipKind::kText), footer_entry(cols, 1, ChipKind::kValues),
          footer_entry(cols, 2, ChipKind::kLimit), footer_entry(cols, 3, ChipKind::kHidden),
          footer_entry(cols, 4, ChipKind::kHidden), footer_entry(rows, 1, ChipKind::kHidden)},
         "\u26a0 This view drops rows: 2 filters \u00b7 1 limit  \u00b7  3 hidden fields", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Without a feed state the text speaks of "this view", and the notice flag stays off.
        const FooterText got = footer_text(c.entries, std::nullopt);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.warning, c.warning);
        EXPECT_FALSE(got.notice);
    }
}

TEST(FooterText, FeedStatesOverrideOrRewordTheSummary) {
    const auto cols = FieldList::kColumns;
    // Two filters, one limit and one hidden field: enough to show at once whether a state ignores
    // the entries or counts them.
    const std::vector<ShapingChip> dropping{footer_entry(cols, 0, ChipKind::kText), footer_entry(cols, 1, ChipKind::kText),
                                            footer_entry(cols, 2, ChipKind::kLimit),
                                            footer_entry(cols, 3, ChipKind::kHidden)};
    const std::vector<ShapingChip> filter_only{footer_entry(cols, 0, ChipKind::kText)};
    const std::vector<ShapingChip> hidden_only{footer_entry(cols, 0, ChipKind::kHidden)};
    using S = FeedFooterState;
    struct Case {
        const char* what;
        std::vector<ShapingChip> entries;
        FeedFooterState state;
        std::string text;
        bool warning, notice;
    };
    // Adopt, detach, ended and awaiting replace the summary altogether. Following keeps the counts
    // but blames the feed, with "(set in Wire)" after filters and limits and before the hidden
    // part. With only hidden fields the text is the same as for a card's own view. No case sets
    // both warning and notice.
    const Case cases[] = {
        {"adopt", dropping, S{S::Adopt{"Risk desk", "desks"}},
         "\u21c4 Submit adopts feed Risk desk \u00b7 desks \u2014 this card's own fields are replaced", false, true},
        {"detach", {}, S{S::Detach{"risk", "var"}},
         "\u21c4 Submit detaches from feed risk \u00b7 var \u2014 the card fetches its own data from now on", false, true},
        {"ended ignores the entries", dropping, S{S::Ended{}},
         "\u26a0 The feed has ended \u2014 choose another, or keep the data as your own view", true, false},
        {"awaiting", {}, S{S::Awaiting{}}, "\u23f3 Awaiting the feed's first event \u2014 nothing to submit yet", false,
         true},
        {"following with hidden fields", dropping, S{S::Following{}},
         "\u26a0 The feed drops rows: 2 filters \u00b7 1 limit (set in Wire)  \u00b7  1 hidden field", true, false},
        {"following, filters alone", filter_only, S{S::Following{}},
         "\u26a0 The feed drops rows: 1 filter (set in Wire)", true, false},
        {"following, only hidden", hidden_only, S{S::Following{}}, "1 hidden field", false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const FooterText got = footer_text(c.entries, c.state);
        EXPECT_EQ(got.text, c.text);
        EXPECT_EQ(got.warning, c.warning);
        EXPECT_EQ(got.notice, c.notice);
    }
}

TEST(FeedFooterState, ComparesTheDraftsFeedWithTheOneTheCardFollowed) {
    FeedCatalogue catalogue;
    catalogue.channels = {{"risk", "Risk desk"}};
    // The three topics differ in what has arrived: desks has a latest event, limits has ended, and
    // var has neither, which makes it the awaiting one.
    catalogue.entries.push_back({.channel_id = "risk", .topic = "desks", .latest = "10:02"});
    catalogue.entries.push_back({.channel_id = "risk", .topic = "limits", .ended = "cancelled"});
    catalogue.entries.push_back({.channel_id = "risk", .topic = "var"});
    // Opens a model for a card that followed the given feed, or none. The catalogue and the source
    // record go in before open, and the record stays the point of comparison whatever is picked
    // afterwards.
    const auto opened = [&](std::optional<FeedAddress> address) {
        auto model = std::make_unique<ConfigureModel>();
        model->feeds_changed(catalogue);
        SourceRecord record;
        record.address = std::move(address);
        model->set_source_record(record);
        dataview::DataViewSpec spec;
        spec.name = "v";
        spec.data_spec.type = "Position";
        model->open(spec);
        return model;
    };
    using S = FeedFooterState;
    EXPECT_FALSE(opened(std::nullopt)->feed_footer_state()) << "a card with its own data";
    EXPECT_TRUE(std::holds_alternative<S::Following>(opened(FeedAddress{"risk", "desks"})->feed_footer_state()->form));
    EXPECT_TRUE(std::holds_alternative<S::Ended>(opened(FeedAddress{"risk", "limits"})->feed_footer_state()->form));
    EXPECT_TRUE(std::holds_alternative<S::Awaiting>(opened(FeedAddress{"risk", "var"})->feed_footer_state()->form));

    auto model = opened(FeedAddress{"risk", "desks"});
    // The card followed desks, so picking var is a change and gives Adopt, although var has had no
    // event and would read as Awaiting on a card already following it.
    model->apply_source_action({SourceAction::PickTopic{FeedAddress{"risk", "var"}}});
    // Kept in a variable because get_if returns a pointer into it; a temporary would be gone by
    // the checks below.
    const std::optional<FeedFooterState> adopting = model->feed_footer_state();
    const auto* adopt = adopting ? std::get_if<S::Adopt>(&adopting->form) : nullptr;
    ASSERT_NE(adopt, nullptr);
    // The channel's name from the catalogue, not its id "risk".
    EXPECT_EQ(adopt->channel, "Risk desk");
    EXPECT_EQ(adopt->topic, "var");
    // Going back to the card's own data is measured against the recorded feed, so Detach names
    // desks and not var, which was picked but never submitted.
    model->apply_source_action({SourceAction::SetMode{SourceMode::kThisCard}});
    const std::optional<FeedFooterState> detaching = model->feed_footer_state();
    const auto* detach = detaching ? std::get_if<S::Detach>(&detaching->form) : nullptr;
    ASSERT_NE(detach, nullptr);
    EXPECT_EQ(detach->topic, "desks");
}

TEST(PivotOrderLookup, MatchesWholeLabelPaths) {
    // The first and third leaves are single labels that contain a slash, and the second is a true
    // two-level path, so a lookup that merely joined the parts would confuse the first two.
    const std::vector<std::vector<std::string>> leaves{{"A / B"}, {"A", "B"}, {"A/B"}, {"C"}};
    const std::vector<std::string> entries{"A / B", "A/B", "C", "D", "A / B / C"};
    const auto order = pivot_order_lookup(entries, leaves);
    // "D" has no leaf, and "A / B / C" only begins like one. A partial match does not count, so
    // neither gets a key.
    EXPECT_EQ(order.size(), 3u);
    EXPECT_EQ(order.at("A / B"), 1u) << "split at \" / \", never the single label holding it";
    EXPECT_EQ(order.at("A/B"), 2u) << "without blanks the entry is one part";
    EXPECT_EQ(order.at("C"), 3u);
}

}  // namespace
}  // namespace velmar::configure_model
