/*
 * Runs a MarkdownView through inserts, frames and pointer events, and checks the offsets, heights,
 * clicks and selected text that result. Fake bodies of a given area make the heights round: the
 * view keeps 12 units of its width for the scrollbar, so a 212 wide rectangle leaves 200 for
 * content and an area of 20000 stands 100 high. Real markdown bodies are used where character
 * positions matter. Bodies are measured only inside advance, so a test has to run frames before it
 * relies on tops, heights or hits.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/clock.hpp"
#include "ui/markdown/body.hpp"
#include "ui/markdown/tests/fakes.hpp"
#include "ui/markdown/tests/styles.hpp"
#include "ui/markdown/view.hpp"

namespace velmar::markdown {
namespace {

using testing::MonospaceFonts;
using testing_styles::light;

// A body of a given area (height = area / width) that grows on appended text, answers presses as
// told, records its pointer queries and may cost time to measure.
class ViewFakeBody final : public TranscriptBody, public SelectableText {
public:
    explicit ViewFakeBody(float area, PointerAnswer::Kind press = PointerAnswer::Kind::kNone)
        : area_(area), press_(press) {}
    // Growth is counted in area, so the gain in height depends on the width: with grow at 200, 20
    // bytes add 4000, which is 20 units at width 200.
    void append_text(std::string_view text) override { area_ += grow * static_cast<float>(text.size()); }
    float height_for_width(float width, const FontSystem&) override {
        // Moves the manual clock by one millisecond per measurement, so the time budget can be
        // checked exactly without real waiting. While the pointer is null, the body moves no time.
        if (clock) clock->advance(std::chrono::milliseconds(1));
        ++measured;
        return area_ / width;
    }
    void paint_at(const Rect&, const Rect&, const PaintParams&, PaintSink&) const override {}
    PointerAnswer link_on_pointer(const PointerQuery& query, const Rect&) override {
        queries.push_back(query);
        // Only the press answer varies. Moves and releases are answered as not handled, which
        // leaves the outcome of a release to the view.
        return query.kind == PointerQuery::Kind::kPress ? PointerAnswer{press_, {}} : PointerAnswer{};
    }
    const SelectableText* selectable() const override { return selectable_text ? this : nullptr; }
    std::string text() const override { return "fake"; }
    // Any point maps to offset 1, so two points in one fake make an empty selection; a non-empty
    // one has to span two items.
    std::optional<std::size_t> index_at(float, float) const override { return 1; }
    void selection_rects(std::size_t, std::size_t, std::vector<Rect>&) const override {}

    float grow = 0.0f;  // area added per appended byte
    ManualClock* clock = nullptr;
    int measured = 0;
    // While this is off, a press on the body starts no selection, which keeps item clicks apart
    // from text dragging.
    bool selectable_text = false;
    std::vector<PointerQuery> queries;

private:
    float area_;
    PointerAnswer::Kind press_;
};

class MarkdownViewTest : public ::testing::Test {
protected:
    MonospaceFonts fonts;  // 7 px a letter at the body size
    MarkdownView view{light()};

    // The returned reference survives the move into the view, because the item holds a pointer to
    // the heap object. It dangles once that item is removed.
    ViewFakeBody& add_fake(std::uint64_t id, float area, PointerAnswer::Kind press = PointerAnswer::Kind::kNone) {
        auto body = std::make_unique<ViewFakeBody>(area, press);
        ViewFakeBody& fake = *body;
        view.insert(view.items().size(), MarkdownItem::make(id, ""), std::move(body));
        return fake;
    }
    void add_markdown(std::uint64_t id, std::string text) {
        MarkdownItem item = MarkdownItem::make(id, std::move(text));
        std::unique_ptr<TranscriptBody> body = view.make_body(item);
        body->finish();
        view.insert(view.items().size(), std::move(item), std::move(body));
    }
    // Runs frames until the view reports nothing left to measure or ease. The cap of 100 frames
    // ends the loop for a view that does not come to rest.
    void settle(float dt = 0.016f) {
        for (int frame = 0; frame < 100 && view.advance(dt, fonts); ++frame) {
        }
    }
};

TEST_F(MarkdownViewTest, EmptyViewPaintsNothing) {
    view.set_rect({0, 0, 212, 100});
    EXPECT_FALSE(view.advance(0.016f, fonts));
    testing::RecordingSink sink;
    view.paint(sink);
    EXPECT_TRUE(sink.ops.empty());
}

TEST_F(MarkdownViewTest, MeasuresOffScreenItemsUnderABudget) {
    ManualClock clock;
    MarkdownView timed(light(), clock);
    std::vector<ViewFakeBody*> bodies;
    for (std::uint64_t id = 0; id < 10; ++id) {
        auto body = std::make_unique<ViewFakeBody>(20000.0f);
        bodies.push_back(body.get());
        timed.insert(id, MarkdownItem::make(id, ""), std::move(body));
    }
    timed.set_rect({0, 0, 212, 100});
    // With following off the offset stays at 0, so item 0 is the visible one and the queue runs
    // downwards from it.
    timed.set_follow(false);
    while (timed.advance(0.016f, fonts)) {
    }
    // The clock is attached only after the first round, so that round measures each body once for
    // free and the counts below start from 1.
    for (ViewFakeBody* body : bodies) body->clock = &clock;
    timed.set_rect({0, 0, 412, 100});  // a new width: everything is due again
    EXPECT_EQ(timed.items()[5].height, 100.0f) << "old heights stay until measured";
    EXPECT_TRUE(timed.advance(0.016f, fonts));
    // Item 0 shrinks to 50, which brings item 1 into view: both at once, whatever they cost.
    EXPECT_EQ(bodies[0]->measured, 2);
    EXPECT_EQ(bodies[1]->measured, 2);
    EXPECT_EQ(bodies[2]->measured, 2) << "then the nearest from the queue, until 2 ms are spent";
    EXPECT_EQ(bodies[3]->measured, 1);
    // Items 0, 1 and 2 took 3 ms. Item 1 has left the queue as well, skipped because it was
    // already measured at this width, so items 3 to 9 remain.
    EXPECT_EQ(timed.queued(), 7u);
}

TEST_F(MarkdownViewTest, WideningKeepsTheReadingPosition) {
    for (std::uint64_t id = 0; id < 10; ++id) add_fake(id, 20000.0f);
    view.set_rect({0, 0, 212, 100});
    settle();
    view.set_follow(false);
    view.scroll().offset = 250.0f;  // 34 below the top of item 2 (216)
    view.set_rect({0, 0, 412, 100});
    settle();
    // At width 400 an item is 50 high, so item 2 moves from 2 * 108 = 216 to 2 * 58 = 116. Keeping
    // the distance of 34 gives an offset of 150.
    EXPECT_EQ(view.tops()[2], 116.0f);
    EXPECT_EQ(view.scroll().offset, 150.0f) << "item 2 stays where it was on screen";
}

TEST_F(MarkdownViewTest, FollowsTheEndJumpingOrEasing) {
    ViewFakeBody& body = add_fake(1, 300.0f * 200.0f);
    body.grow = 200.0f;  // one byte: one unit higher at width 200
    view.set_rect({0, 0, 212, 100});
    // Content of 300 in a view of 100 puts the end at offset 200, more than one view length away.
    view.advance(0.1f, fonts);
    EXPECT_EQ(view.scroll().offset, 200.0f) << "far: jumps";
    view.append_text(1, std::string(20, 'x'));
    // The 20 bytes move the end to 220. The frame lasts as long as the follow time constant, so
    // the offset covers 1 - 1/e of the 20 units and lands near 212.6.
    view.advance(0.1f, fonts);
    EXPECT_NEAR(view.scroll().offset, 200.0f + (1.0f - std::exp(-1.0f)) * 20.0f, 1e-3) << "near: eases";
    view.append_text(1, std::string(500, 'x'));
    view.advance(0.1f, fonts);
    EXPECT_EQ(view.scroll().offset, view.scroll().max_offset()) << "more than a view length: jumps";

    // Wheel: one body line (22) from the end still counts as the end.
    EXPECT_TRUE(view.scroll_by(-1.0f));
    EXPECT_TRUE(view.follow());
    EXPECT_FALSE(view.scroll_by(-30.0f));
    EXPECT_FALSE(view.follow());
    EXPECT_TRUE(view.scroll_by(20.0f));
    EXPECT_TRUE(view.follow());
}

TEST_F(MarkdownViewTest, PressOnALinkReportsItUnlessDragged) {
    add_markdown(1, "see [go](https://x.invalid) now");
    view.set_rect({0, 0, 412, 200});
    settle();
    // The paragraph starts at (10, 10); "go" covers x 38..52.
    EXPECT_FALSE(view.pointer_pressed(39, 20));
    EXPECT_EQ(view.pointer_released(), (ViewClick{ViewClick::Kind::kLink, "https://x.invalid"}));

    view.pointer_pressed(39, 20);
    EXPECT_FALSE(view.pointer_dragged(41, 20)) << "within 3 units: still a press";
    // x 53 lies just past the word, so the selection runs from the boundary at 38 to the one at
    // 52. The drag outranks the link that the press hit.
    EXPECT_TRUE(view.pointer_dragged(53, 20));
    EXPECT_EQ(view.pointer_released(), ViewClick{ViewClick::Kind::kConsumed});
    EXPECT_EQ(view.selected_text(), "go") << "the drag kept its selection";

    view.pointer_pressed(20, 20);
    view.pointer_released();
    EXPECT_FALSE(view.has_selection()) << "a press without a drag clears it";
}

TEST_F(MarkdownViewTest, ItemClicksAndTheirSlop) {
    ViewFakeBody& body = add_fake(9, 200.0f * 50.0f, PointerAnswer::Kind::kClick);
    view.set_rect({0, 0, 212, 100});
    settle();
    view.pointer_pressed(20, 20);
    // A move of 4 exceeds the slop for selecting, but this fake has no selectable text. The click
    // survives because only more than 4 cancels it.
    view.pointer_dragged(24, 20);
    EXPECT_EQ(view.pointer_released(), (ViewClick{ViewClick::Kind::kItem, {}, 9}));
    view.pointer_pressed(20, 20);
    view.pointer_dragged(25, 20);
    EXPECT_EQ(view.pointer_released(), ViewClick{}) << "moved more than 4: no click";
    ASSERT_FALSE(body.queries.empty());
    EXPECT_EQ(body.queries.back().kind, PointerQuery::Kind::kRelease);
    EXPECT_EQ(body.queries.back().x, 25.0f) << "the release comes at the pointer, in item coordinates";
}

TEST_F(MarkdownViewTest, SelectionDraggedUpwardsCopiesInDocumentOrder) {
    add_markdown(1, "one");
    add_markdown(2, "two");
    add_markdown(3, "three");
    view.set_rect({0, 0, 212, 300});
    settle();
    ASSERT_EQ(view.tops()[2], 116.0f);  // bodies are 50 high, 8 apart
    view.pointer_pressed(24, 116 + 21);  // after "th"
    view.pointer_dragged(17, 21);        // after "o"
    // The range runs from offset 1 in the first item to offset 2 in the third: the first loses its
    // front, the middle one is taken whole and the last loses its end.
    EXPECT_EQ(view.selected_text(), "ne\n\ntwo\n\nth");
    testing::RecordingSink sink;
    view.paint(sink);
    // Selection fills are recognised by the alpha of the style's selection colour. Each item is
    // one short line, so each gives one rectangle.
    std::size_t highlights = 0;
    for (const auto& op : sink.ops)
        if (op.kind == test_support::PaintOp::Kind::kFillRect && op.colour.a == light()->selection.a) ++highlights;
    EXPECT_EQ(highlights, 3u);
}

TEST_F(MarkdownViewTest, RemovingDuringAPressClearsIt) {
    ViewFakeBody& pressed = add_fake(1, 200.0f * 50.0f);
    pressed.selectable_text = true;
    add_fake(2, 200.0f * 50.0f).selectable_text = true;
    view.set_rect({0, 0, 212, 200});
    settle();
    view.pointer_pressed(20, 20);
    // y 80 falls in the second item, which spans 58 to 108. Both fakes answer offset 1, so only
    // the different items make this selection non-empty.
    view.pointer_dragged(40, 80);
    ASSERT_TRUE(view.has_selection());
    // Removing the other item ends the press too, since the view abandons any press before its
    // indices change.
    view.remove(2);
    EXPECT_FALSE(view.has_selection());
    ASSERT_FALSE(pressed.queries.empty());
    EXPECT_EQ(pressed.queries.back().kind, PointerQuery::Kind::kRelease);
    EXPECT_EQ(pressed.queries.back().x, PointerQuery::kOutside);
    EXPECT_EQ(view.pointer_released(), ViewClick{});

    // An item inserted above the pressed one: the release still reaches the pressed body.
    view.pointer_pressed(20, 20);
    const std::size_t heard = pressed.queries.size();
    view.insert(0, MarkdownItem::make(5, ""), std::make_unique<ViewFakeBody>(100.0f));
    // Exactly one more query: insert abandons the press before moving the items, and the reset
    // that follows finds no press left.
    EXPECT_EQ(pressed.queries.size(), heard + 1);
}

TEST_F(MarkdownViewTest, CollapsibleBodiesEaseBetweenHeights) {
    class Folding final : public TranscriptBody {
    public:
        // The full height is returned whether open or collapsed; the view alone scales between the
        // minimum height and this one.
        float height_for_width(float, const FontSystem&) override { return 200.0f; }
        void paint_at(const Rect&, const Rect&, const PaintParams&, PaintSink&) const override {}
        bool collapsible() const override { return true; }
        PointerAnswer link_on_pointer(const PointerQuery& query, const Rect&) override {
            return query.kind == PointerQuery::Kind::kPress ? PointerAnswer{PointerAnswer::Kind::kToggle, {}}
                                                            : PointerAnswer{};
        }
        void set_item_state(std::uint32_t state) override { told = state; }
        std::uint32_t told = 0;
    };
    auto body = std::make_unique<Folding>();
    const Folding& folding = *body;
    view.insert(0, MarkdownItem::make(4, "", "tool", true), std::move(body));
    view.set_rect({0, 0, 212, 400});
    settle();
    EXPECT_EQ(view.displayed_height(0), 28.0f) << "created collapsed: its min height";
    // y 10 lies within the 28 units shown while collapsed; hits are tested against the displayed
    // height, not the full one.
    EXPECT_TRUE(view.pointer_pressed(20, 10));
    EXPECT_FALSE(view.is_collapsed(4));
    EXPECT_EQ(view.item_state(4), 1u) << "the toggle sets the expanded bit of the owner's state";
    EXPECT_EQ(folding.told, 1u);
    view.advance(0.09f, fonts);  // half way: smoothstep(0.5) = 0.5
    // 28 + (200 - 28) * 0.5 = 114.
    EXPECT_NEAR(view.displayed_height(0), 114.0f, 1e-3);
    settle();
    EXPECT_EQ(view.displayed_height(0), 200.0f);
}

TEST_F(MarkdownViewTest, ItemsComingAndGoingAboveTheViewLeaveTheReadingPositionWhereItIs) {
    for (std::uint64_t id = 0; id < 10; ++id) add_fake(id, 20000.0f);  // 100 high at the content width 200
    view.set_rect({0, 0, 212, 100});
    view.set_follow(false);
    settle();
    // Item 6 starts at 6 * 108 = 648, so the offset becomes 678.
    view.scroll().offset = view.tops()[6] + 30.0f;  // item 6 shown from 30 below its top
    settle();
    const auto shown = [&] {
        // Looked up on each call, because removing or inserting above item 6 shifts its index.
        const std::size_t item = *view.index_of(6);
        return view.tops()[item] - view.scroll().offset;
    };
    ASSERT_FLOAT_EQ(shown(), -30.0f);
    view.remove(2);
    settle();
    EXPECT_FLOAT_EQ(shown(), -30.0f) << "an item removed above";
    // At 200 high plus the gap of 8, the new item pushes item 6 down by 208, so the offset has to
    // go from 570 to 778.
    view.insert(1, MarkdownItem::make(20, ""), std::make_unique<ViewFakeBody>(40000.0f));
    settle();
    EXPECT_FLOAT_EQ(shown(), -30.0f) << "an item inserted above";
}

TEST_F(MarkdownViewTest, AnItemsStateReachesItsBodyWhichIsMeasuredAgain) {
    // Open (state bit 1) it is 200 high, closed 40, as a host's collapsible card answers.
    class Card final : public TranscriptBody {
    public:
        float height_for_width(float, const FontSystem&) override {
            ++measured;
            return open ? 200.0f : 40.0f;
        }
        void paint_at(const Rect&, const Rect&, const PaintParams&, PaintSink&) const override {}
        void set_item_state(std::uint32_t state) override { open = (state & 1u) != 0; }
        void release_caches() override { ++released; }
        bool open = false;
        int measured = 0, released = 0;
    };
    auto made = std::make_unique<Card>();
    Card& card = *made;
    MarkdownItem item = MarkdownItem::make(3, "");
    item.extra = 1;
    view.insert(0, std::move(item), std::move(made));
    view.set_rect({0, 0, 212, 400});
    settle();
    EXPECT_EQ(view.items()[0].height, 200.0f) << "the body hears the state it is inserted with";

    view.set_item_state(3, 0);
    settle();
    EXPECT_EQ(view.item_state(3), 0u);
    EXPECT_EQ(view.items()[0].height, 40.0f);
    const int measured = card.measured;
    // Both calls return before touching a body: the first finds the state unchanged, the second
    // finds no item.
    view.set_item_state(3, 0);
    view.set_item_state(9, 1);  // no such item
    settle();
    EXPECT_EQ(card.measured, measured) << "an unchanged state costs nothing";
    EXPECT_EQ(view.item_state(9), 0u);

    view.reset_measurements();
    EXPECT_EQ(view.items()[0].height, 40.0f) << "the height stays on screen until measured again";
    settle();
    // The one release comes from reset_measurements. The item stays inside the 400 high view, so
    // advance does not drop its caches for distance.
    EXPECT_EQ(card.released, 1);
    EXPECT_EQ(card.measured, measured + 1);
}

}  // namespace
}  // namespace velmar::markdown
