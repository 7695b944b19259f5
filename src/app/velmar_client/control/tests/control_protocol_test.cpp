// The control protocol's text form, which is all that leaves the host.
#include <gtest/gtest.h>

#include "app/velmar_client/control/protocol.hpp"
#include "app/velmar_client/tests/control_fixtures.hpp"

using namespace velmar::velmar_client;
using control_testing::doc_ref;
using control_testing::name_ref;

TEST(ControlTextForm, CommandsAndEvents) {
    using C = ControlCommand;
    using E = ControlEvent;
    // The expected texts fix the whole form, down to spaces and commas. An optional prints as
    // Some(...) or None, and a reference shows whether it is a name or a document. Values print
    // either by position in parentheses or by field name in braces, and the number of fields does
    // not decide which: CycleFocus has one field and still uses braces. An empty path prints as
    // PanePath(""), so the undivided pane stays distinct from an absent one, which is None.
    const std::pair<std::string, std::string> kCases[] = {
        {debug_form(C{C::ListDashboards{}}), "ListDashboards"},
        {debug_form(C{C::Describe{name_ref("Sales")}}), "Describe(Name(\"Sales\"))"},
        {debug_form(C{C::SelectDashboard{doc_ref("d-1")}}), "SelectDashboard(Doc(DashboardDocId(\"d-1\")))"},
        {debug_form(C{C::Focus{Address{doc_ref("d-1"), PanePath{"ab"}, std::nullopt}}}),
         "Focus(Address { dashboard: Doc(DashboardDocId(\"d-1\")), pane: Some(PanePath(\"ab\")), component: None })"},
        {debug_form(C{C::ClearFocus{}}), "ClearFocus"},
        {debug_form(C{C::CycleFocus{-1}}), "CycleFocus { step: -1 }"},
        {debug_form(C{C::SetPathOverlay{true}}), "SetPathOverlay(true)"},
        {debug_form(E{E::Ack{RequestId{7}}}), "Ack(RequestId(7))"},
        {debug_form(E{E::Rejected{RequestId{3}, ControlError::kAmbiguous}}),
         "Rejected { id: RequestId(3), reason: Ambiguous }"},
        {debug_form(E{E::Listed{RequestId{1}, {}}}), "Listed(RequestId(1), [])"},
        {debug_form(
             E{E::Listed{RequestId{1}, {{DashboardDocId{"d-1"}, "Q3", true}, {std::nullopt, "Scratch", false}}}}),
         "Listed(RequestId(1), [DashboardInfo { doc_id: Some(DashboardDocId(\"d-1\")), name: \"Q3\", selected: true }, "
         "DashboardInfo { doc_id: None, name: \"Scratch\", selected: false }])"},
        {debug_form(E{E::Described{
             RequestId{2},
             {{std::nullopt, "Q3", false}, {{PanePath{""}, {{"Orders", "dataview.v1", std::nullopt, true}}}}}}}),
         "Described(RequestId(2), DashboardDescription { dashboard: DashboardInfo { doc_id: None, name: \"Q3\", "
         "selected: false }, panes: [PaneInfo { path: PanePath(\"\"), components: [ComponentInfo { title: \"Orders\", "
         "type_id: Some(\"dataview.v1\"), instance_id: None, fronted: true }] }] })"},
        {debug_form(E{E::FocusChanged{std::nullopt}}), "FocusChanged { focus: None }"},
        {debug_form(E{E::FocusChanged{Address{name_ref("Q3"), std::nullopt, "t-1"}}}),
         "FocusChanged { focus: Some(Address { dashboard: Name(\"Q3\"), pane: None, component: Some(\"t-1\") }) }"},
        {debug_form(E{E::DashboardSelected{doc_ref("d-9")}}),
         "DashboardSelected { dashboard: Some(Doc(DashboardDocId(\"d-9\"))) }"},
        {debug_form(E{E::DashboardSelected{std::nullopt}}), "DashboardSelected { dashboard: None }"},
    };
    for (const auto& [got, want] : kCases) EXPECT_EQ(got, want);
}

TEST(ControlTextForm, TextsEscapeQuotesAndControls) {
    const std::pair<std::string_view, std::string_view> kCases[] = {
        {"say \"hi\"", R"("say \"hi\"")"},
        {"a\\b", R"("a\\b")"},
        {"tab\tcr\rlf\n", R"("tab\tcr\rlf\n")"},
        {std::string_view("nul\0!", 5), R"("nul\0!")"},
        {"bell\x07 esc\x1b del\x7f", R"("bell\u{7} esc\u{1b} del\u{7f}")"},
        {"c1 \xC2\x85 nbsp \xC2\xA0", "\"c1 \\u{85} nbsp \xC2\xA0\""},  // U+0085 is a control, U+00A0 is not
        {"it's Übersicht \xE2\x80\x94 ok", "\"it's Übersicht \xE2\x80\x94 ok\""},
    };
    for (const auto& [text, want] : kCases) EXPECT_EQ(quoted(text), want) << text;
    // Texts inside a larger value get the same escaping. The C++ literal doubles it again, so \\\"
    // here stands for a backslash and a quote in the output.
    EXPECT_EQ(debug_form(ComponentInfo{"say \"hi\"", std::nullopt, std::nullopt, false}),
              "ComponentInfo { title: \"say \\\"hi\\\"\", type_id: None, instance_id: None, fronted: false }");
}

TEST(ControlTextForm, PanePathsAreLettersAAndB) {
    // The empty path is valid and names the undivided pane, so a parse result has to be tested for
    // presence and not for emptiness.
    for (std::string_view good : {"", "a", "b", "abba"}) EXPECT_EQ(PanePath::parse(good), PanePath{std::string(good)});
    // Parsing neither folds case nor trims blanks, and one wrong character refuses the whole path
    // instead of cutting it short.
    for (std::string_view bad : {"c", "a/b", "A", " a"}) EXPECT_FALSE(PanePath::parse(bad)) << bad;
}
