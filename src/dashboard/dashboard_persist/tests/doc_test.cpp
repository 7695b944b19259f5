/*
 * Pins down how a dashboard definition is read from JSON, written back, walked and compared. Most
 * tests parse a short text through `parsed` or `malformed` and then look at the written text or
 * the error message; the others build trees with `panel_of` and `split_of`. Places in a tree are
 * named by paths of the letters "a" and "b", one for each split passed on the way down, with the
 * empty path for the root. The same paths key the divider fractions that a personal view lays over
 * the shared document.
 */
#include "dashboard/dashboard_persist/doc.hpp"

#include <gtest/gtest.h>

#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::dashboard_persist {
namespace {

// A text that does not parse fails the test with the reader's message, and the empty document
// returned lets the caller go on without touching a missing value.
DefinitionDoc parsed(std::string_view text) {
    auto doc = DefinitionDoc::parse(text);
    EXPECT_TRUE(doc.has_value()) << (doc ? "" : doc.error().message);
    return doc ? std::move(*doc) : DefinitionDoc{};
}

// If the text is accepted after all, the word "parsed" comes back, so the caller's search for the
// expected message fails and shows why. A refusal of any other kind, such as a future format,
// fails here.
std::string malformed(std::string_view text) {
    auto doc = DefinitionDoc::parse(text);
    if (doc) return "parsed";
    EXPECT_EQ(doc.error().kind, DocParseError::Kind::kMalformed);
    return doc.error().message;
}

TEST(DefinitionDoc, WritesTheDocumentedLayout) {
    constexpr std::string_view kText = R"({
  "format": 1,
  "root": {
    "kind": "split",
    "axis": "h",
    "fraction": 0.5,
    "a": {
      "kind": "panel",
      "tabs": [
        {
          "title": "Exposure",
          "type_id": "dataview.v1",
          "instance_id": "i-1"
        }
      ]
    },
    "b": {
      "kind": "panel",
      "tabs": []
    }
  }
})";
    // Input and output are compared byte for byte, which fixes the two-space indent, the key
    // order, "[]" for an empty list and the absence of "config" when there is none.
    const DefinitionDoc doc = parsed(kText);
    EXPECT_EQ(doc.to_json_pretty(), kText);
}

TEST(DefinitionDoc, DefaultsAndOptionalKeys) {
    // A missing root reads as null and is written out, whereas an empty "config" is dropped.
    EXPECT_EQ(parsed(R"({"format": 1})").to_json_pretty(), "{\n  \"format\": 1,\n  \"root\": null\n}");
    EXPECT_EQ(parsed(R"({"format": 1, "root": null, "config": {}})").to_json_pretty(),
              "{\n  \"format\": 1,\n  \"root\": null\n}");
    // Keys may come in any order: "a" precedes the "kind" that says how to read the node, and
    // "format" comes last. Format 0 is accepted and kept.
    const DefinitionDoc doc = parsed(
        R"({"root": {"a": {"kind": "panel", "tabs": []}, "kind": "split", "axis": "v", "b": {"tabs": [], "kind": "panel"}}, "format": 0})");
    EXPECT_EQ(doc.format, 0u);
    ASSERT_TRUE(doc.root && doc.root->split());
    EXPECT_EQ(doc.root->split()->fraction, 0.5f);  // absent fraction
    EXPECT_NE(doc.to_json_pretty().find("\"fraction\": 0.5"), std::string::npos);
    const DefinitionDoc whole = parsed(
        R"({"format": 1, "root": {"kind": "split", "axis": "h", "fraction": 1, "a": {"kind": "panel", "tabs": []}, "b": {"kind": "panel", "tabs": []}}})");
    // A whole fraction is written with a decimal point, 1 becoming 1.0.
    EXPECT_NE(whole.to_json_pretty().find("\"fraction\": 1.0,"), std::string::npos);
}

TEST(DefinitionDoc, KeepsUnknownKeysNumbersAndOrder) {
    // The number under "alpha" is beyond the signed 64-bit range, and 1.50 has a trailing zero;
    // both must come back digit for digit. A split has no use for "tabs", nor a panel for "axis",
    // so each is kept like an unknown key.
    const DefinitionDoc doc = parsed(R"({"zeta": {"b": 1.50, "a": [1, 2]}, "format": 1, "alpha": 12345678901234567890,
        "config": {"i-2": {"y": 1, "x": 2}, "i-1": null},
        "root": {"kind": "split", "tabs": 3, "axis": "h", "fraction": 0.25,
                 "a": {"kind": "panel", "axis": "v", "tabs": [{"title": "T", "type_id": "x", "instance_id": "i-1", "w": true}]},
                 "b": {"kind": "panel", "tabs": []}}})");
    const std::string text = doc.to_json_pretty();
    // What was written must read back equal and write the same bytes again, or saving an untouched
    // dashboard would alter it.
    const DefinitionDoc again = parsed(text);
    EXPECT_EQ(again, doc);
    EXPECT_EQ(again.to_json_pretty(), text);
    // Known keys first, then kept ones in ascending order; kept objects keep their read order.
    EXPECT_LT(text.find("\"config\""), text.find("\"alpha\""));
    EXPECT_LT(text.find("\"alpha\": 12345678901234567890"), text.find("\"zeta\""));
    EXPECT_NE(text.find("\"b\": 1.50,\n    \"a\": [\n      1,\n      2\n    ]"), std::string::npos);
    // Unlike the kept objects, "config" is sorted by instance id: "i-2" was read first but is
    // written second.
    EXPECT_LT(text.find("\"i-1\": null"), text.find("\"i-2\""));
    EXPECT_LT(text.find("\"b\": {"), text.find("\"tabs\": 3"));      // a split's "tabs" after "b"
    EXPECT_NE(text.find("\"tabs\": []\n"), std::string::npos);       // nothing else kept on panel b
    EXPECT_NE(text.find("\"w\": true"), std::string::npos);
    EXPECT_NE(text.find("\"axis\": \"v\""), std::string::npos);      // a panel's "axis" kept
}

TEST(DefinitionDoc, RefusesWithTheReadersWords) {
    // The root is invalid and comes before "format", yet the answer is the future format 2. The
    // format is judged ahead of the layout, so a newer document is not reported as malformed.
    const auto future = DefinitionDoc::parse(R"({"root": {"kind": "bogus"}, "format": 2})");
    ASSERT_FALSE(future);
    EXPECT_EQ(future.error(), (DocParseError{DocParseError::Kind::kFutureFormat, 2, {}}));

    // Each text is paired with a fragment of the message it must cause. The numbers sit just past
    // what fits: 4294967296 is 2^32, one more than a u32 holds, and 1e39 is above the largest
    // 32-bit float, about 3.4e38. A null "config" is refused although a null "root" is allowed.
    const std::pair<const char*, const char*> kCases[] = {
        {R"({"root": null})", "missing field `format`"},
        {R"({"format": 1.0})", "expected u32"},
        {R"({"format": -1})", "expected u32"},
        {R"({"format": 4294967296})", "expected u32"},
        {R"({"format": 1, "config": null})", "invalid type"},
        {R"({"format": 1, "format": 1})", "duplicate field `format`"},
        {R"({"format": 1, "root": {"tabs": []}})", "missing field `kind`"},
        {R"({"format": 1, "root": {"kind": "panel", "kind": "panel", "tabs": []}})", "duplicate field `kind`"},
        {R"({"format": 1, "root": {"kind": "tabs"}})", "unknown variant `tabs`, expected `split` or `panel`"},
        {R"({"format": 1, "root": []})", "internally tagged enum Node"},
        {R"({"format": 1, "root": {"kind": "split", "a": {"kind": "panel", "tabs": []}, "b": {"kind": "panel", "tabs": []}}})",
         "missing field `axis`"},
        {R"({"format": 1, "root": {"kind": "split", "axis": "d", "a": 1, "b": 2}})", "unknown variant `d`, expected `h` or `v`"},
        {R"({"format": 1, "root": {"kind": "panel", "tabs": [{"title": "t", "type_id": "x"}]}})",
         "missing field `instance_id`"},
        {R"({"format": 1, "root": {"kind": "split", "axis": "h", "fraction": 1e39, "a": {"kind": "panel", "tabs": []},
             "b": {"kind": "panel", "tabs": []}}})", "32-bit"},
        {R"({"format": 1} x)", "trailing characters"},
    };
    for (auto [text, words] : kCases) {
        SCOPED_TRACE(text);
        const std::string message = malformed(text);
        EXPECT_NE(message.find(words), std::string::npos) << message;
        EXPECT_NE(message.find(" at line "), std::string::npos) << message;
    }
}

TEST(DefinitionDoc, NestingStopsAtTheLimit) {
    // Level 1 is the document, level 2 the root; each split adds one, and the innermost panel's
    // "tabs" list is one below the panel.
    const auto nested = [](int splits) {
        std::string text = R"({"format": 1, "root": )";
        for (int level = 0; level < splits; ++level) text += R"({"kind": "split", "axis": "h", "b": {"kind": "panel", "tabs": []}, "a": )";
        text += R"({"kind": "panel", "tabs": []})";
        for (int level = 0; level < splits; ++level) text += "}";
        return text + "}";
    };
    // With 124 splits the last one is at level 125, its panels at 126 and their "tabs" lists at
    // 127, which still passes. One split more puts the lists at level 128, which is refused.
    EXPECT_TRUE(DefinitionDoc::parse(nested(124)).has_value());
    EXPECT_NE(malformed(nested(125)).find("recursion limit exceeded"), std::string::npos);
}

// Each id serves as both title and instance id, so the walk's order can be read off either.
Node panel_of(std::vector<std::string> ids) {
    Panel panel;
    for (auto& id : ids) panel.tabs.push_back({id, "dataview.v1", id, {}});
    return Node{std::move(panel)};
}
Node split_of(Node a, Node b, float fraction = 0.5f) { return Node{Split{SplitAxis::kH, fraction, std::move(a), std::move(b), {}}}; }

TEST(DefinitionDoc, WalksInTreeOrder) {
    DefinitionDoc doc;
    EXPECT_TRUE(doc.tabs().empty());
    doc.root = split_of(panel_of({"i-1", "i-2"}), split_of(panel_of({"i-3"}), panel_of({})));
    EXPECT_EQ(doc.root->panel_paths(), (std::vector<std::string>{"a", "ba", "bb"}));
    // A lone panel is the root itself, so its path is empty.
    EXPECT_EQ(panel_of({}).panel_paths(), std::vector<std::string>{""});
    std::vector<std::string> ids;
    for (const TabDef* tab : doc.tabs()) ids.push_back(tab->instance_id);
    EXPECT_EQ(ids, (std::vector<std::string>{"i-1", "i-2", "i-3"}));
    doc.config.insert_or_assign("i-3", json::Value(7));
    EXPECT_EQ(doc.config_for(*doc.tabs()[2])->as_i64(), 7);
    EXPECT_EQ(doc.config_for(*doc.tabs()[0]), nullptr);
}

TEST(DefinitionDoc, AdoptsFractionsOfSplitsOnly) {
    DefinitionDoc doc;
    // The paths are chosen against the tree built below: "" and "b" are splits there, "ab" would
    // lie beneath panel a, and "ac" is no path at all. While the document has no root, nothing is
    // adopted and the map stays whole.
    TextMap<float> fractions = {{"", 0.3f}, {"ab", 0.1f}, {"ac", 0.2f}, {"b", 0.7f}};
    EXPECT_FALSE(doc.adopt_fractions(fractions));
    EXPECT_EQ(fractions.size(), 4u);
    doc.root = split_of(panel_of({"i-1"}), split_of(panel_of({}), panel_of({})));
    const DefinitionDoc before = doc;
    DashboardViewState view;
    view.fractions = fractions;
    view.selected = {{"a", "i-1"}};
    // `apply_view` must give the same document as `adopt_fractions` does below. They differ in the
    // leftovers: `adopt_fractions` leaves the unmatched "ab" and "ac" in the caller's map, while
    // the view handed back has no fractions, only the selection.
    const auto [applied, rest] = doc.apply_view(view);
    EXPECT_TRUE(doc.adopt_fractions(fractions));
    EXPECT_EQ(fractions, (TextMap<float>{{"ab", 0.1f}, {"ac", 0.2f}}));
    EXPECT_EQ(doc.root->split()->fraction, 0.3f);
    EXPECT_EQ(doc.root->split()->b->split()->fraction, 0.7f);
    EXPECT_EQ(applied, doc);
    EXPECT_TRUE(rest.fractions.empty());
    EXPECT_EQ(rest.selected, view.selected);
    EXPECT_TRUE(DefinitionDoc::differs(before, doc));
}

TEST(DefinitionDoc, EqualityFollowsTheDocumentRules) {
    // a and b are equal although the keys inside "x" are swapped and only a spells out the null
    // root. c differs by 1.50 against 1.5, since numbers compare as they are written.
    const DefinitionDoc a = parsed(R"({"format": 1, "x": {"p": 1, "q": [1.5]}, "root": null})");
    const DefinitionDoc b = parsed(R"({"format": 1, "x": {"q": [1.5], "p": 1}})");
    const DefinitionDoc c = parsed(R"({"format": 1, "x": {"q": [1.50], "p": 1}})");
    EXPECT_FALSE(DefinitionDoc::differs(a, b));
    EXPECT_TRUE(DefinitionDoc::differs(a, c));
    DefinitionDoc with_root = a;
    with_root.root = panel_of({});
    EXPECT_TRUE(DefinitionDoc::differs(a, with_root));
    DefinitionDoc split_doc = a, nudged = a;
    split_doc.root = split_of(panel_of({}), panel_of({}), 0.5f);
    // 0.50000006 is the next 32-bit float above 0.5, so fractions are compared exactly, without a
    // tolerance.
    nudged.root = split_of(panel_of({}), panel_of({}), 0.50000006f);
    EXPECT_TRUE(DefinitionDoc::differs(split_doc, nudged));
    nudged.root = split_of(panel_of({}), panel_of({}), 0.5f);
    EXPECT_FALSE(DefinitionDoc::differs(split_doc, nudged));
}

TEST(PanePath, LettersAAndBOnly) {
    // The empty path is valid because it names the root.
    for (const char* good : {"", "a", "abba"}) EXPECT_EQ(PanePath::parse(good), std::string(good));
    for (const char* bad : {"c", "A", "a b"}) EXPECT_EQ(PanePath::parse(bad), std::nullopt);
}

}  // namespace
}  // namespace velmar::dashboard_persist
