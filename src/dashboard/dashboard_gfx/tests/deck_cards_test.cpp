// The deck's cards: each page drawn once into its own texture, placed by the switch, faded in the
// slide-fade mode; the Dashboard's card the snapshot taken of the stage when the deck asked.
#include <gtest/gtest.h>

#include <epoxy/gl.h>

#include "dashboard/dashboard/records/record_raster.hpp"
#include "dashboard/dashboard/scene/scene.hpp"
#include "dashboard/dashboard_gfx/cards/deck_cards.hpp"
#include "dashboard/dashboard_gfx/cards/deck_snapshot.hpp"
#include "dashboard/dashboard_gfx/lib/stage_renderer.hpp"
#include "dashboard/dashboard_gfx/tests/gl_scene.hpp"
#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {
namespace {

using namespace testing_gl;

constexpr float kDeckW = kSceneWidth, kDeckH = kSceneHeight;

std::shared_ptr<dashboard::Retained> page_record(std::array<float, 4> colour, std::uint64_t generation) {
    auto record = std::make_shared<dashboard::Retained>();
    push_rect(record->over_rects, {0, 0, kDeckW, kDeckH}, 0.0f, colour);
    record->content_width = kDeckW;
    record->content_height = kDeckH;
    record->background = {colour[0], colour[1], colour[2]};
    record->generation = generation;
    return record;
}

TEST(DeckCardPixels, WholePixelsAtLeastOne) {
    constexpr std::tuple<float, float, float, std::uint32_t, std::uint32_t> kCases[] = {
        // w      h      scale  px_w  px_h
        {0.0f, 0.0f, 1.0f, 1, 1},          // an empty card still gets a texel
        {100.4f, 50.6f, 1.0f, 100, 51},    // rounded, not truncated
        {100.0f, 50.0f, 1.5f, 150, 75},
        {-3.0f, std::nanf(""), 2.0f, 1, 1},
    };
    for (auto [w, h, scale, px_w, px_h] : kCases) {
        SCOPED_TRACE(testing::Message() << w << "x" << h << " @" << scale);
        EXPECT_EQ(card_pixels(w, h, scale), (std::array<std::uint32_t, 2>{px_w, px_h}));
    }
}

class DeckCardsGl : public DirectGl {
protected:
    void SetUp() override {
        DirectGl::SetUp();
        auto stage = StageRenderer::create(4);
        ASSERT_TRUE(stage) << stage.error();
        stage_ = std::move(*stage);
        ASSERT_TRUE(stage_->set_fill(no_fonts, false, false).slot_live);
        cards_ = std::make_unique<DeckCards>(4);
        auto quads = render_core::Quads::create(4);
        ASSERT_TRUE(quads) << quads.error().message;
        snapshot_ = std::make_unique<DeckSnapshot>(std::move(*quads));
    }
    // The target as the stage left it: red on the left half, blue on the right; with `rail`
    // the leftmost `rail` pixels white.
    void stage_halves(int rail = 0) {
        ASSERT_TRUE(screen_->begin_frame(1, 0, 0));
        glEnable(GL_SCISSOR_TEST);
        glScissor(kSceneWidth / 2, 0, kSceneWidth / 2, kSceneHeight);
        glClearColor(0, 0, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, 0, rail, kSceneHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glDisable(GL_SCISSOR_TEST);
    }
    // `viewer`: the viewer's rectangle the deck is cut to, the whole target unless given.
    std::vector<std::uint8_t> draw(const dashboard::Deck& deck, double t_ms,
                                   std::array<float, 4> viewer = {0.0f, 0.0f, kDeckW, kDeckH}) {
        cards_->record(deck, *stage_, 1.0f);
        cards_->draw(deck, {kSceneWidth, kSceneHeight}, 1.0f, t_ms, {0.0f, 0.0f, 0.0f}, viewer, snapshot_.get());
        return screen_->read_pixels();
    }
    static dashboard::Flight switch_to(std::uint64_t target, std::vector<dashboard::FlightEntry> entries, bool fade) {
        dashboard::Flight flight;
        flight.entries = std::move(entries);
        flight.blend = dashboard::Blend{.start_ms = 0.0, .duration_ms = 100.0, .from = 0.0f, .to = 1.0f};
        flight.target = target;
        flight.span = kDeckW;
        flight.fade = fade;
        return flight;
    }

    std::unique_ptr<StageRenderer> stage_;
    std::unique_ptr<DeckCards> cards_;
    std::unique_ptr<DeckSnapshot> snapshot_;
    dashboard::RecordHandle page_;
};

TEST_F(DeckCardsGl, APageIsDrawnOnceAndShownFromItsTexture) {
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 1, page_.of(page_record({0, 1, 0, 1}, 1))});
    stage_halves();
    auto pixels = draw(deck, 0.0);
    for (const int x : {2, kSceneWidth / 2, kSceneWidth - 2}) {
        SCOPED_TRACE(x);
        EXPECT_EQ(pixel_at(pixels, x, 2), (std::array<int, 3>{0, 255, 0}));
        EXPECT_EQ(pixel_at(pixels, x, kSceneHeight - 2), (std::array<int, 3>{0, 255, 0}));
    }
    EXPECT_EQ(cards_->recordings(), 1u);
    stage_halves();
    draw(deck, 16.0);
    EXPECT_EQ(cards_->recordings(), 1u) << "an unchanged page is not drawn again";

    // A new record is drawn anew, upright and on its pixels: red above, green below, and two
    // blue rows one pixel high near the edges stay on their rows.
    auto split = page_record({0, 1, 0, 1}, 2);
    push_rect(split->over_rects, {0, 0, kDeckW, kDeckH / 2}, 0.0f, {1, 0, 0, 1});
    push_rect(split->over_rects, {0, 4, kDeckW, 1}, 0.0f, {0, 0, 1, 1});
    push_rect(split->over_rects, {0, kDeckH - 5, kDeckW, 1}, 0.0f, {0, 0, 1, 1});
    deck.cards[0].raster = page_.of(split);
    stage_halves();
    pixels = draw(deck, 32.0);
    EXPECT_EQ(cards_->recordings(), 2u);
    EXPECT_EQ(pixel_at(pixels, kSceneWidth / 2, 10), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel_at(pixels, kSceneWidth / 2, kSceneHeight - 10), (std::array<int, 3>{0, 255, 0}));
    for (const auto [row, colour] : {std::pair{3, std::array<int, 3>{255, 0, 0}}, {4, {0, 0, 255}}, {5, {255, 0, 0}},
                                     {kSceneHeight - 6, {0, 255, 0}}, {kSceneHeight - 5, {0, 0, 255}},
                                     {kSceneHeight - 4, {0, 255, 0}}}) {
        SCOPED_TRACE(row);
        EXPECT_EQ(pixel_at(pixels, kSceneWidth / 2, row), colour);
    }
}

// A page's overlay layer (a confirmation, a menu) is drawn over its content, and goes with it.
TEST_F(DeckCardsGl, APagesOverlayLayerShowsOverItsContent) {
    auto page = page_record({0, 1, 0, 1}, 1);
    push_rect(page->overlay_rects, {kDeckW / 4, kDeckH / 4, kDeckW / 2, kDeckH / 2}, 0.0f, {1, 0, 0, 1});
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 1, page_.of(page)});
    stage_halves();
    auto pixels = draw(deck, 0.0);
    EXPECT_EQ(pixel_at(pixels, kSceneWidth / 2, kSceneHeight / 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel_at(pixels, 2, 2), (std::array<int, 3>{0, 255, 0}));

    deck.cards[0].raster = page_.of(page_record({0, 1, 0, 1}, 2));
    stage_halves();
    pixels = draw(deck, 16.0);
    EXPECT_EQ(pixel_at(pixels, kSceneWidth / 2, kSceneHeight / 2), (std::array<int, 3>{0, 255, 0})) << "closed with the page";
}

// A page's pop-ups (a form's open list) are drawn over its overlay, and only where they lie.
TEST_F(DeckCardsGl, APagesPopupLayerShowsOverItsOverlay) {
    auto page = page_record({0, 1, 0, 1}, 1);
    push_rect(page->overlay_rects, {kDeckW / 4, kDeckH / 4, kDeckW / 2, kDeckH / 2}, 0.0f, {1, 0, 0, 1});
    push_rect(page->popup_rects, {kDeckW / 2, kDeckH / 4, kDeckW / 4, kDeckH / 2}, 0.0f, {0, 0, 1, 1});
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 1, page_.of(page)});
    stage_halves();
    const auto pixels = draw(deck, 0.0);
    EXPECT_EQ(pixel_at(pixels, kSceneWidth * 3 / 8, kSceneHeight / 2), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel_at(pixels, kSceneWidth * 5 / 8, kSceneHeight / 2), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel_at(pixels, 2, 2), (std::array<int, 3>{0, 255, 0}));
}

TEST_F(DeckCardsGl, TheDashboardSlidesOutAsTheSnapshotTakenBeforeTheSwitch) {
    // The Dashboard (card 0, no record, the whole window) leaves to the left as the green page,
    // resting right of a 40 px rail, pushes in.
    constexpr float kRail = 40.0f, kPageW = kDeckW - kRail;
    // The picture the host frame took when the deck asked: red and blue halves. The stage drawn
    // beneath the switch is another (white) and does not show through the Dashboard's card.
    stage_halves(static_cast<int>(kRail));
    snapshot_->take(kSceneWidth, kSceneHeight);
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 0, {}});
    deck.cards.push_back({{kRail, 0.0f, kPageW, kDeckH}, 1, page_.of(page_record({0, 1, 0, 1}, 1))});
    deck.flight = switch_to(1, {{0, 0.0f, 1.0f}, {1, kPageW, 1.0f}}, false);
    deck.flight->span = kPageW;
    const float along = dashboard::scene_blend_value(deck.flight->blend, 40.0);
    ASSERT_GT(along, 0.2f);
    ASSERT_LT(along, 0.8f);
    stage_halves(kSceneWidth);
    const std::array<float, 4> viewer{kRail, 0.0f, kPageW, kDeckH};
    const auto pixels = draw(deck, 40.0, viewer);
    const int edge = static_cast<int>(std::lround(kRail + kPageW * (1.0f - along)));
    // Left of the page's edge the snapshot's right half (blue) has slid into view.
    EXPECT_EQ(pixel_at(pixels, edge - 6, kSceneHeight / 2), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(pixel_at(pixels, edge + 6, kSceneHeight / 2), (std::array<int, 3>{0, 255, 0}));
    EXPECT_EQ(pixel_at(pixels, 10, kSceneHeight / 2), (std::array<int, 3>{255, 255, 255})) << "the rail stays put";

    // Without a snapshot the Dashboard's card is not drawn: the stage's tone stands in the place.
    stage_halves(kSceneWidth);
    const auto bare = [&] {
        cards_->record(deck, *stage_, 1.0f);
        cards_->draw(deck, {kSceneWidth, kSceneHeight}, 1.0f, 40.0, {0.0f, 0.0f, 0.0f}, viewer, nullptr);
        return screen_->read_pixels();
    }();
    EXPECT_EQ(pixel_at(bare, edge - 6, kSceneHeight / 2), (std::array<int, 3>{0, 0, 0}));

    // At rest on the Dashboard the live stage stands: nothing of the deck is drawn.
    deck.flight.reset();
    deck.cards.pop_back();
    stage_halves();
    const auto rest = draw(deck, 200.0);
    EXPECT_EQ(pixel_at(rest, 4, 4), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(pixel_at(rest, kSceneWidth - 4, 4), (std::array<int, 3>{0, 0, 255}));
}

// The snapshot shows upright, and the viewer's rectangle cuts it hard: the column at the rail is
// the snapshot's, the one left of it the rail's, wherever the card's centre has slid to. The page
// rests inset in the viewer; the viewer, not the page's place, sets the cut.
TEST_F(DeckCardsGl, TheDashboardsSnapshotIsUprightAndCutAtTheViewersEdge) {
    constexpr float kRail = 40.0f, kPageW = kDeckW - kRail;
    ASSERT_TRUE(screen_->begin_frame(1, 0, 0));
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, kSceneHeight / 2, kSceneWidth, kSceneHeight / 2);  // rows count upward here: the top half
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    snapshot_->take(kSceneWidth, kSceneHeight);
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 0, {}});
    constexpr float kInset = 8.0f;
    deck.cards.push_back({{kRail + kInset, kInset, kPageW - 2 * kInset, kDeckH - 2 * kInset}, 1,
                          page_.of(page_record({0, 1, 0, 1}, 1))});
    deck.flight = switch_to(1, {{0, 0.0f, 1.0f}, {1, kPageW, 1.0f}}, false);
    deck.flight->span = kPageW;
    for (const double t_ms : {10.0, 80.0}) {  // the card's centre right of the rail, then left of it
        SCOPED_TRACE(t_ms);
        stage_halves(kSceneWidth);
        const auto pixels = draw(deck, t_ms, {kRail, 0.0f, kPageW, kDeckH});
        EXPECT_EQ(pixel_at(pixels, static_cast<int>(kRail), 10), (std::array<int, 3>{0, 0, 255}));
        EXPECT_EQ(pixel_at(pixels, static_cast<int>(kRail), 2), (std::array<int, 3>{0, 0, 255})) << "above the page";
        EXPECT_EQ(pixel_at(pixels, static_cast<int>(kRail), kSceneHeight - 10), (std::array<int, 3>{255, 0, 0}));
        EXPECT_EQ(pixel_at(pixels, static_cast<int>(kRail) - 1, 10), (std::array<int, 3>{255, 255, 255}));
    }
}

TEST_F(DeckCardsGl, SlideFadeBlendsThePageOverTheStageTone) {
    dashboard::Deck deck;
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 1, page_.of(page_record({0, 1, 0, 1}, 1))});
    deck.cards.push_back({{0.0f, 0.0f, kDeckW, kDeckH}, 2, {}});  // not in the switch
    deck.flight = switch_to(1, {{1, 48.0f, 0.0f}}, true);
    stage_halves();
    const auto half = draw(deck, 50.0);
    const int green = pixel_at(half, kSceneWidth / 2, kSceneHeight / 2)[1];
    EXPECT_GT(green, 40) << "part way in";
    EXPECT_LT(green, 245);
    EXPECT_EQ(pixel_at(half, kSceneWidth / 2, kSceneHeight / 2)[2], 0) << "over the stage tone, not the stage";
    stage_halves();
    const auto done = draw(deck, 100.0);
    EXPECT_EQ(pixel_at(done, kSceneWidth / 2, kSceneHeight / 2), (std::array<int, 3>{0, 255, 0}));
}

}  // namespace
}  // namespace velmar::dashboard_gfx
