#include <gtest/gtest.h>

#include "paint/ui_paint/tests/fonts.hpp"
#include "tests/support/paint/recording_sink.hpp"
#include "ui/table/filter/filter_strip.hpp"
#include "ui/table/tests/gesture_fixtures.hpp"

namespace velmar::table {
namespace {

using testing_gestures::Gestures;
using ui_paint::testing_fonts::fonts;

// Fields under tree 0..220, name 220..320 and value 320..420; the row of fields is 32..52.
class Strip : public Gestures {
protected:
    Strip() : strip_(FilterStyle{}, fonts()) { strip_.sync(table_, fonts()); }
    void type(std::string_view text, std::uint64_t now) {
        for (const char c : text) strip_.insert_char(static_cast<char32_t>(c), now, fonts());
    }
    std::optional<FilterSpec> changed() {
        auto event = strip_.pop_event();
        if (!event) return std::nullopt;
        const auto* change = std::get_if<FilterChanged>(&*event);
        return change ? std::optional{change->spec} : std::nullopt;
    }
    FilterStrip strip_;
};

TEST_F(Strip, TypingOpensItAndReportsOneChange) {
    ASSERT_EQ(strip_.fields().size(), 3u);
    EXPECT_FALSE(strip_.is_open());
    type("abc", 1000);
    EXPECT_TRUE(strip_.is_open());
    EXPECT_EQ(strip_.focus(), std::optional<std::size_t>{0});
    EXPECT_EQ(changed(), (FilterSpec{"abc", {}, std::nullopt}));
    EXPECT_EQ(strip_.pop_event(), std::nullopt);  // one change for the three keys
    EXPECT_EQ(strip_.placeholder().text(), "Outer");
}

TEST_F(Strip, OpensOverItsDurationAndTakesItsHeight) {
    type("a", 0);
    EXPECT_TRUE(strip_.advance(FilterStrip::kOpenSeconds / 2.0f));
    strip_.sync(table_, fonts());
    EXPECT_NEAR(table_.settings.filter_row_height, 14.0f, 0.01f);  // smoothstep(0.5) of 28
    EXPECT_FALSE(strip_.advance(FilterStrip::kOpenSeconds));
    strip_.sync(table_, fonts());
    EXPECT_FLOAT_EQ(table_.settings.filter_row_height, 28.0f);
    EXPECT_FLOAT_EQ(table_.header_height(), 56.0f);
}

TEST_F(Strip, EscapeClearsReportsAndCloses) {
    type("ab", 0);
    (void)strip_.pop_event();
    EXPECT_TRUE(strip_.apply_key(FilterKey::kEscape, 10, fonts()));
    EXPECT_EQ(changed(), FilterSpec{});
    EXPECT_TRUE(std::holds_alternative<FilterClosed>(strip_.pop_event().value()));
    EXPECT_FALSE(strip_.apply_key(FilterKey::kEscape, 20, fonts()));  // already closed

    // Typing again before the pane reads the queue takes the close back.
    type("x", 0);
    (void)strip_.pop_event();
    strip_.apply_key(FilterKey::kEscape, 30, fonts());
    type("y", 40);
    EXPECT_EQ(changed(), (FilterSpec{"y", {}, std::nullopt}));
    EXPECT_EQ(strip_.pop_event(), std::nullopt);
}

TEST_F(Strip, ColumnTextsGoOutOnlyWhenNotBlank) {
    type("a", 0);
    strip_.advance(1.0f);
    strip_.sync(table_, fonts());
    EXPECT_TRUE(strip_.press(270, 40));  // into name's field
    strip_.end_press();
    type(" x ", 5000);
    (void)strip_.pop_event();
    strip_.apply_key(FilterKey::kTab, 5001, fonts());  // to value's field
    type("  ", 5002);
    EXPECT_EQ(changed(), (FilterSpec{"a", {{"name", " x "}}, std::nullopt}));
}

TEST_F(Strip, PressesHitFieldsWithTwoPixelsOfSlack) {
    type("a", 0);
    strip_.advance(1.0f);
    strip_.sync(table_, fonts());
    struct Case {
        float x, y;
        bool used;
        std::optional<std::size_t> focus;
    };
    const Case kCases[] = {
        {220.0f, 40.0f, true, 1},     // 2 px left of name's field (222)
        {219.0f, 40.0f, true, 0},     // 3 px left of it: the tree field's slack (218 + 2)
        {270.0f, 27.0f, false, 0},    // 5 px above the row of fields misses the strip
        {500.0f, 40.0f, true, 0},     // in the row, on no field: used, focus kept
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << "x=" << c.x << " y=" << c.y);
        EXPECT_EQ(strip_.press(c.x, c.y), c.used);
        strip_.end_press();
        EXPECT_EQ(strip_.focus(), c.focus);
    }
}

TEST_F(Strip, HoverTakesTypingAfterAPause) {
    type("a", 1000);
    strip_.advance(1.0f);
    strip_.sync(table_, fonts());
    strip_.pointer_move(270, 40, 1100);  // over name's field, 100 ms after the last key
    EXPECT_EQ(strip_.focus(), std::optional<std::size_t>{0});
    type("b", 1200);
    EXPECT_EQ(strip_.focus(), std::optional<std::size_t>{0});  // typing keeps its field
    type("c", 1600);
    EXPECT_EQ(strip_.focus(), std::optional<std::size_t>{1});  // after a pause, the hovered one
    // A click keeps the field until the pointer leaves the strip.
    strip_.press(370, 40);
    strip_.end_press();
    strip_.pointer_move(270, 40, 9000);
    type("d", 9000);
    EXPECT_EQ(strip_.focus(), std::optional<std::size_t>{2});
}

// Scrolled fields are drawn before the pinned block, which is repainted over them. The empty
// tree field shows the groupings.
TEST_F(Strip, PaintsFieldsWithThePinnedBlockOnTop) {
    table_.settings.pinned_columns = 1;  // the tree column stays; name and value scroll
    table_.rect.width = 300;             // 220 + 200 columns: 120 to scroll
    type("a", 0);
    strip_.advance(1.0f);
    strip_.apply_key(FilterKey::kBackspace, 1, fonts());
    const auto paint = [&] {
        strip_.sync(table_, fonts());
        test_support::RecordingSink sink;
        strip_.paint(sink, ui_paint::Theme::light(), {0, 28, 300, 28}, fonts());
        return sink;
    };
    test_support::RecordingSink at_rest = paint();
    EXPECT_EQ(at_rest.of(test_support::PaintOp::Kind::kFillFramedRect).size(), 2u);  // value's lies past the band
    EXPECT_EQ(at_rest.texts(), std::vector<std::string>{"Outer"});
    table_.horizontal.offset = 100;  // name's field now starts left of the pinned edge
    const test_support::RecordingSink scrolled = paint();
    const auto framed = scrolled.of(test_support::PaintOp::Kind::kFillFramedRect);
    ASSERT_FALSE(framed.empty());
    EXPECT_EQ(framed.back()->rect.x, 2.0f);  // the pinned tree field, last
}

}  // namespace
}  // namespace velmar::table
