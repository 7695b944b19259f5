/*
 * Runs `reconcile_dashboard` on hand-built live layouts and checks where each difference ends up.
 * The call updates both the shared document and the user's view in place, and returns two flags,
 * first for the shared half, then for the personal one. Structure, titles and configurations
 * belong to the document; dragged dividers, selected tabs and personal texts belong to the view.
 * Several tests repeat the call with an equal layout and expect both flags false, which shows that
 * the first call recorded everything.
 */
#include "dashboard/dashboard_persist/reconcile.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace velmar::dashboard_persist {
namespace {

// The title falls back to the id, as in `kTwoPanels`, so a plain tab brings no rename with it.
LiveTab live_tab(std::string id, std::string title = {}, std::optional<json::Value> config = std::nullopt,
                 PersonalText personal = nullptr) {
    return LiveTab{title.empty() ? id : title, "dataview.v1", id, std::move(config), std::move(personal)};
}

// `selected` is an index into `tabs`; without it the pane records no selection.
LiveNode pane(std::vector<LiveTab> tabs, std::optional<std::size_t> selected = std::nullopt) {
    return LiveNode{LivePane{selected, std::move(tabs)}};
}

LiveNode live_split(LiveNode a, LiveNode b, float fraction, SplitAxis axis = SplitAxis::kH) {
    return LiveNode{LiveSplit{axis, fraction, std::make_unique<LiveNode>(std::move(a)), std::make_unique<LiveNode>(std::move(b))}};
}

DefinitionDoc doc_of(std::string_view text) {
    auto doc = DefinitionDoc::parse(text);
    EXPECT_TRUE(doc.has_value());
    return doc ? std::move(*doc) : DefinitionDoc{};
}

// A split of two panels ("i-1" with a kept key, and "i-2"), shared fraction 0.5.
constexpr std::string_view kTwoPanels = R"({"format": 1, "root": {"kind": "split", "axis": "h", "fraction": 0.5, "keep": 1,
    "a": {"kind": "panel", "tag": "left", "tabs": [{"title": "i-1", "type_id": "dataview.v1", "instance_id": "i-1", "x": 7}]},
    "b": {"kind": "panel", "tabs": [{"title": "i-2", "type_id": "dataview.v1", "instance_id": "i-2"}]}}})";

// Mirrors `kTwoPanels` except for the divider. At 0.5, and with no earlier entry in the view,
// nothing differs.
LiveNode two_panels(float fraction) { return live_split(pane({live_tab("i-1")}), pane({live_tab("i-2")}), fraction); }

TEST(Reconcile, WithoutLiveView) {
    DefinitionDoc empty;
    DashboardViewState view;
    // Without a live layout, a document that has no root is already as it should be, so neither
    // half changes.
    EXPECT_EQ(reconcile_dashboard(nullptr, empty, view), (ReconcileResult{false, false}));

    DefinitionDoc doc = doc_of(kTwoPanels);
    doc.config.insert_or_assign("i-1", json::Value(1));
    // Here there is a layout to remove, which changes the shared half only.
    EXPECT_EQ(reconcile_dashboard(nullptr, doc, view), (ReconcileResult{true, false}));
    EXPECT_FALSE(doc.root.has_value());
    EXPECT_EQ(doc.config.size(), 1u);  // configuration stays
}

TEST(Reconcile, FirstLayoutIsCaptured) {
    DefinitionDoc doc;
    DashboardViewState view;
    // The single pane is the root, so its selection is stored under the empty path, and index 1 is
    // stored as the instance id "i-2". The configuration "cfg" goes to the document, while the
    // personal text "{}" goes to the view.
    const LiveNode live = pane({live_tab("i-1", "A", json::Value("cfg"), personal_text("{}")), live_tab("i-2")}, 1);
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{true, true}));
    ASSERT_TRUE(doc.root && doc.root->panel());
    EXPECT_EQ(doc.root->panel()->tabs.size(), 2u);
    EXPECT_EQ(view.selected.at(""), "i-2");
    EXPECT_EQ(*view.component.at("i-1"), "{}");
    EXPECT_EQ(*doc.config.at("i-1").as_string(), "cfg");
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, false}));  // settled
}

TEST(Reconcile, DividerDragIsPersonal) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    LiveNode live = two_panels(0.7f);
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, true}));
    // The shared fraction stays at 0.5 for everybody else; the dragged 0.7 is kept in the view
    // under the root split's path.
    EXPECT_EQ(doc.root->split()->fraction, 0.5f);
    EXPECT_EQ(view.fractions.at(""), 0.7f);
    live = two_panels(0.5f);  // dragged back: the entry is replaced, not removed
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, true}));
    EXPECT_EQ(view.fractions.at(""), 0.5f);
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, false}));
}

TEST(Reconcile, SplittingAPaneRebuildsTheSharedLayout) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    // Pane b split in two at 0.3 on screen; the user had dragged the old split to 0.6.
    const LiveNode live = live_split(pane({live_tab("i-1")}), live_split(pane({live_tab("i-2")}), pane({live_tab("i-3")}), 0.3f, SplitAxis::kV), 0.6f);
    // Both halves change: "b" turns from a panel into a split, which is shared, and the root
    // split's 0.6 on screen differs from its shared 0.5, which is personal.
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{true, true}));
    const Split& root = *doc.root->split();
    EXPECT_EQ(root.fraction, 0.5f);                   // the old split keeps its shared fraction
    EXPECT_EQ(root.b->split()->fraction, 0.3f);       // the new one brings its on-screen fraction
    EXPECT_EQ(view.fractions.at(""), 0.6f);
    EXPECT_EQ(root.extra.count("keep"), 1u);
    EXPECT_EQ(root.a->panel()->extra.count("tag"), 1u);  // same place, same kept keys
    EXPECT_EQ(root.a->panel()->tabs[0].extra.at("x").as_i64(), 7);
}

TEST(Reconcile, RenamedAndMovedTabsKeepTheirKeys) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    // i-1 renamed and moved under b, behind a tab without an instance id.
    LiveTab loose{"loose", "dataview.v1", std::nullopt, std::nullopt, nullptr};
    // Kept keys follow a tab by its instance id but a panel by its path. So "x" travels with i-1
    // to "b", while "tag" stays at "a" although that panel now holds i-2.
    const LiveNode live = live_split(pane({live_tab("i-2")}), pane({loose, live_tab("i-1", "Renamed")}), 0.5f);
    EXPECT_TRUE(reconcile_dashboard(&live, doc, view).shared_changed);
    const Panel& moved = *doc.root->split()->b->panel();
    ASSERT_EQ(moved.tabs.size(), 1u);  // the tab without an instance id stays out
    EXPECT_EQ(moved.tabs[0].title, "Renamed");
    EXPECT_EQ(moved.tabs[0].extra.at("x").as_i64(), 7);
    EXPECT_EQ(doc.root->split()->a->panel()->extra.count("tag"), 1u);  // panel a is still a panel at "a"
}

TEST(Reconcile, ConfigurationsCompareAsJson) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    auto with_config = [](std::string_view config) {
        return live_split(pane({live_tab("i-1", {}, *json::parse(config))}), pane({live_tab("i-2")}), 0.5f);
    };
    // The document has no configuration for i-1 yet, so this first one is a shared change.
    LiveNode live = with_config(R"({"a": 1, "b": [1.5]})");
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{true, false}));
    // The same members in another order are equal, so nothing is rewritten.
    live = with_config(R"({"b": [1.5], "a": 1})");
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, false}));
    // 1.50 and 1.5 are equal as numbers but not as written text, and that counts as a change.
    live = with_config(R"({"b": [1.50], "a": 1})");
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{true, false}));
}

TEST(Reconcile, PersonalHalvesCompareByIdentityThenBytes) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    const PersonalText first = personal_text(R"({"w": 1})");
    // Pane a selects its only tab, index 0. Pane b asks for index 7 with one tab, which must be
    // skipped rather than looked up.
    LiveNode live = live_split(pane({live_tab("i-1", {}, std::nullopt, first)}, 0), pane({live_tab("i-2")}, 7), 0.5f);
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, true}));
    EXPECT_EQ(view.component.at("i-1"), first);  // shared, not copied
    EXPECT_EQ(view.selected.size(), 1u);         // an index beyond the tabs records nothing
    // The personal text is made anew with the same bytes, so identity fails and the byte
    // comparison finds no change. Pane b now has no selection at all, which changes nothing
    // either.
    live = live_split(pane({live_tab("i-1", {}, std::nullopt, personal_text(R"({"w": 1})"))}, 0), pane({live_tab("i-2")}), 0.5f);
    EXPECT_EQ(reconcile_dashboard(&live, doc, view), (ReconcileResult{false, false}));
}

TEST(Reconcile, NanFractionIsRecordedEveryTime) {
    DefinitionDoc doc = doc_of(kTwoPanels);
    DashboardViewState view;
    // NaN is unequal even to itself, so the entry recorded by the first call does not match the
    // same live fraction in the second. A caller that waits for both flags to turn false would not
    // get there with such a layout.
    const LiveNode live = two_panels(std::nanf(""));
    EXPECT_TRUE(reconcile_dashboard(&live, doc, view).personal_changed);
    EXPECT_TRUE(reconcile_dashboard(&live, doc, view).personal_changed);
}

}  // namespace
}  // namespace velmar::dashboard_persist
