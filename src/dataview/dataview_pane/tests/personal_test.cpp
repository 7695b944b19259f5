/*
 * Checks how the view state saved with a tab is read, translated from a foreign format and written
 * out again at the next save. read_personal splits the stored JSON into a typed state and a carry
 * of unread keys, and put_back merges that carry into the state the pane gives later.
 * PersonalTexts stands at the saving end: it turns a state into shared text once per signature and
 * remembers whether a state was ever held. Skipped or undecodable values are reported as "[dvtab]"
 * lines, so a LogCapture is created before the call it watches.
 */
#include <gtest/gtest.h>

#include "dataview/dataview_pane/host/personal.hpp"
#include "dataview/dataview_pane/pane.hpp"
#include "dataview/dataview_pane/tests/pane_fixtures.hpp"
#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/log_capture.hpp"

namespace velmar::dataview_pane {
namespace {

std::string written(const dataview::DataViewViewState& state) {
    std::string out;
    state.to_text(out);
    return out;
}

TEST(ReadPersonal, LegacyZoomBecomesTheScaleOnlyWhenNoneIsSet) {
    struct Case {
        const char* text;
        std::optional<float> scale;
        bool logged;
    };
    const Case cases[] = {
        {R"({"zoom":1.5})", 1.5f, true},
        {R"({"zoom":1.5,"scale":2})", 2.0f, false},
        {R"({"zoom":"big"})", std::nullopt, false},  // not a number: kept as it was
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        test_support::LogCapture log;
        const auto restored = read_personal(c.text);
        ASSERT_TRUE(restored);
        EXPECT_EQ(restored->state.scale, c.scale);
        // Only the first row migrates anything. In the second row the stored scale 2 wins over
        // zoom 1.5, so no line is logged.
        EXPECT_EQ(log.contains("[dvtab] legacy table.v1 zoom 1.5 migrated onto the pane's scale"), c.logged);
        // A numeric zoom leaves the carry even when it lost to scale, so the old key is not
        // written back; the text "big" stays in it. The search matches the digit 1 right after the
        // key, so a new numeric row has to start with 1 as well.
        const bool numeric = std::string_view(c.text).find("\"zoom\":1") != std::string_view::npos;
        EXPECT_EQ(restored->carry.top.contains("zoom"), !numeric);
    }
}

TEST(ReadPersonal, UnknownKeysAreWrittenBackAndBadTextIsLogged) {
    const auto restored = read_personal(R"({"x":1,"tree":{"selected":"Asia","y":[2]},"scale":1.25})");
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->state.tree.selected, "Asia");
    dataview::DataViewViewState captured;  // what the pane gives back at the next save
    captured.scale = 1.25f;
    captured.tree.selected = "Asia";
    // The merge has to come before the state is turned into text, because captured by itself has
    // neither "x" nor the tree's "y".
    restored->carry.put_back(captured);
    const std::string text = written(captured);
    EXPECT_NE(text.find("\"x\":1"), std::string::npos);
    EXPECT_NE(text.find("\"y\":[2]"), std::string::npos);

    test_support::LogCapture log;
    EXPECT_FALSE(read_personal("{\"scale\":"));
    EXPECT_TRUE(log.contains("[dvtab] undecodable personal value ignored (kept inert): "));
}

TEST(ForeignPersonal, TranslatesWhatHasAHomeAndNamesWhatIsSkipped) {
    dataview::DataViewSpec spec = testing_pane::sales_spec();
    // The stored key is spelt "revenue", so this spelling shows that the width is matched
    // regardless of case and filed under the spec's own name.
    spec.columns[1].name = "Revenue";
    test_support::LogCapture log;
    const auto state = translate_foreign_personal(
        R"({"tableDisplayState":{"columnWidths":{"units":80,"revenue\u001f":120,"units\u001f2":90,)"
        R"("margin":60,"units2":"wide"},"expandedNodePaths":[["Asia"]]},"scale":1.25,"tableChartDividerPosition":0.4})",
        &spec, "tab-3");
    ASSERT_TRUE(state);
    EXPECT_EQ(state->tree.widths, (std::map<std::string, float>{{"Revenue", 120.0f}, {"units", 80.0f}}));
    EXPECT_EQ(state->scale, 1.25f);
    EXPECT_EQ(state->mode, dataview::ViewMode::kSplit);
    EXPECT_EQ(state->split_fraction, 0.4f);
    EXPECT_TRUE(log.contains("[dvtab] foreign width for 'units' with delimIdx '2' has no home here -- skipped"));
    EXPECT_TRUE(log.contains("[dvtab] foreign width for 'margin', which the spec's columns do not name -- skipped"));
    EXPECT_TRUE(log.contains("[dvtab] foreign expandedNodePaths are not translated"));
    EXPECT_TRUE(log.contains(
        "[dvtab] 'tab-3': foreign personal state translated once (widths 2, scale Some(1.25), mode Some(Split))"));
}

TEST(ForeignPersonal, ScaleAndDividerEdges) {
    struct Case {
        const char* text;
        std::optional<float> scale;
        std::optional<dataview::ViewMode> mode;
    };
    // A scale of 1 or 0 sets nothing, and with no other value present there is no state at all. A
    // divider at 1 leaves only the table, while 0 or anything below it, such as -3, leaves only
    // the chart.
    const Case cases[] = {
        {R"({"scale":1})", std::nullopt, std::nullopt},
        {R"({"scale":0})", std::nullopt, std::nullopt},
        {R"({"scale":2})", 2.0f, std::nullopt},
        {R"({"tableChartDividerPosition":1})", std::nullopt, dataview::ViewMode::kTable},
        {R"({"tableChartDividerPosition":0})", std::nullopt, dataview::ViewMode::kChart},
        {R"({"tableChartDividerPosition":-3})", std::nullopt, dataview::ViewMode::kChart},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto state = translate_foreign_personal(c.text, nullptr, "t");
        // The optionals are tested for presence, not for their value, so a row expects a state
        // when either one is set.
        EXPECT_EQ(state.has_value(), c.scale || c.mode);
        if (!state) continue;
        EXPECT_EQ(state->scale, c.scale);
        EXPECT_EQ(state->mode, c.mode);
    }
    // A tab that follows a feed has no columns of its own to give widths to.
    test_support::LogCapture log;
    // With a null spec the only width is skipped, which leaves nothing to hold and so gives no
    // state.
    EXPECT_FALSE(translate_foreign_personal(R"({"tableDisplayState":{"columnWidths":{"units":80}}})", nullptr, "t"));
    EXPECT_TRUE(log.contains("foreign width for 'units', which the spec's columns do not name"));
    EXPECT_FALSE(translate_foreign_personal("not json", nullptr, "t"));
    EXPECT_TRUE(log.contains("[dvtab] undecodable foreign personal value ignored: "));
}

TEST(PersonalTexts, SavesNothingUntilAStateWasHeldThenTheEmptyObject) {
    dataview::DataViewViewState pane;  // what the pane shows
    int writes = 0;
    // Reads pane by reference, so each call sees its current value, and counts how often a capture
    // really asks for the state.
    const auto state = [&] {
        ++writes;
        return pane;
    };
    PersonalTexts texts;
    EXPECT_FALSE(texts.capture(1, state));

    pane.scale = 1.5f;
    const auto saved = texts.capture(2, state);
    ASSERT_TRUE(saved);
    EXPECT_EQ(*saved, written(pane));
    // Comparing pointers proves that the same signature hands out the cached text instead of an
    // equal new one.
    EXPECT_EQ(texts.capture(2, state).get(), saved.get());
    EXPECT_EQ(writes, 2);  // once per signature

    // Once a state was held, clearing it has to be saved as "{}". Giving no text here would look
    // the same as a tab that never had a state.
    pane = {};
    const auto cleared = texts.capture(3, state);
    ASSERT_TRUE(cleared);
    EXPECT_EQ(*cleared, "{}");

    PersonalTexts restored;
    auto read = read_personal(R"({"scale":2})");
    // A restored state counts as held, so even the very first capture of an empty pane gives "{}".
    restored.note_restored(read->state);
    EXPECT_EQ(*restored.capture(9, [] { return dataview::DataViewViewState{}; }), "{}");
}

TEST(PersonalTexts, TheSignatureMovesWithEachInput) {
    PersonalTexts texts;
    const std::uint64_t base = texts.signature(1, 10);
    EXPECT_EQ(texts.signature(1, 10), base);
    EXPECT_NE(texts.signature(2, 10), base);
    EXPECT_NE(texts.signature(1, 11), base);
    dataview::DataViewViewState held;
    held.zebra = true;
    // Both arguments stay at (1, 10) from here on, so the signature can only move through what
    // texts itself holds: first the restored state, then the captured one.
    texts.note_restored(held);
    EXPECT_NE(texts.signature(1, 10), base);
    const std::uint64_t before_capture = texts.signature(1, 10);
    texts.capture(10, [&] { return held; });
    EXPECT_NE(texts.signature(1, 10), before_capture);
}

}  // namespace
}  // namespace velmar::dataview_pane

namespace velmar::dataview_pane {
namespace {

// A saved value goes into the pane and comes back out at the next save as it was, the keys this
// client does not read included.
TEST(PersonalRoundTrip, WidthsSelectionAndUnknownKeysSurviveThePane) {
    const std::string saved =
        R"({"tree":{"collapsed":["Asia"],"selected":"Europe/Bonds","widths":{"units":80.5},"later":1},)"
        R"("pivot":{},"mode":"chart","scale":1.5,"zebra":true,"newer":{"k":[1]}})";
    auto restored = read_personal(saved);
    ASSERT_TRUE(restored);
    DataViewPane pane(ui_paint::testing_fonts::fonts());
    pane.apply_view_state(restored->state);
    PersonalTexts texts;
    texts.note_restored(restored->state);

    const auto captured = texts.capture(pane.view_state_signature(), [&] {
        // The carry is merged inside the callback, so the cached text already includes it.
        dataview::DataViewViewState state = pane.encode_view_state();
        restored->carry.put_back(state);
        return state;
    });
    ASSERT_TRUE(captured);
    auto reread = dataview::DataViewViewState::from_text(*captured);
    ASSERT_TRUE(reread);
    // The widths and scale, 80.5 and 1.5, are exact as floats, so comparing for equality is not
    // upset by rounding.
    EXPECT_EQ(*reread, restored->state) << *captured;
}

}  // namespace
}  // namespace velmar::dataview_pane
