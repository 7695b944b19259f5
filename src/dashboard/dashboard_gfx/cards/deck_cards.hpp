#pragma once
// The deck's pages as the stage draws them: each page's record is drawn once into a texture of
// its own (again only when the record, its pixel size or the display scale changes), and the deck
// is then a row of textured quads at their places in the running switch, faded as the slide-fade
// mode asks. The Dashboard's own card carries no record: while a switch moves it, it shows the
// snapshot the host frame took of the stage when the deck asked for one, and at rest the live
// stage stands in for it. Lives with one render target; the GL context is current when it is
// called.
//
//   DeckCards cards(4);
//   bool pending = cards.record(*scene.deck, stage, scale);                  // before the deck is drawn
//   cards.draw(*scene.deck, target, scale, t_ms, stage_tone, viewer, &snapshot);  // into the bound target
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "dashboard/dashboard_gfx/exec/render_types.hpp"

namespace velmar::dashboard {
struct Deck;
}
namespace velmar::render_core {
class Quads;
}

namespace velmar::dashboard_gfx {

class DeckSnapshot;
class PanelBodies;
class StageRenderer;

// A card's size in whole physical pixels, at least one each way.
std::array<std::uint32_t, 2> card_pixels(float width, float height, float scale) noexcept;

class DeckCards {
public:
    // `samples`: the stage's sample count; above 1 a card is drawn multisampled and resolved.
    explicit DeckCards(int samples);
    ~DeckCards();
    DeckCards(const DeckCards&) = delete;
    DeckCards& operator=(const DeckCards&) = delete;

    // Draws every card whose record, pixel size or scale changed into its texture; true while
    // glyphs a card needs are still on their way (it is drawn again next frame). Leaves the
    // bound framebuffer and viewport as it found them.
    bool record(const dashboard::Deck& deck, StageRenderer& stage, float scale);
    // Draws the deck into the bound target of `target` physical pixels at t, cut to the viewer's
    // rectangle `viewer` (logical px). During a switch the pages' resting place is first filled
    // with `stage_tone` (linear); the Dashboard's card shows `snapshot` when there is one, else
    // nothing.
    void draw(const dashboard::Deck& deck, PixelSize target, float scale, double t_ms,
              const std::array<float, 3>& stage_tone, const std::array<float, 4>& viewer, DeckSnapshot* snapshot);

    // Cards drawn into their textures since the cards were made.
    std::uint64_t recordings() const noexcept { return recordings_; }

private:
    struct DeckCardEntry;
    struct Scratch;
    DeckCardEntry* entry(std::uint64_t key);

    int samples_ = 4;
    std::unique_ptr<render_core::Quads> quads_;
    std::unique_ptr<PanelBodies> bodies_;
    std::unique_ptr<PanelBodies> overlay_bodies_;  // the pages' overlay layers, drawn over them
    std::unique_ptr<PanelBodies> popup_bodies_;    // their open lists, drawn over the overlays
    std::unique_ptr<Scratch> scratch_;
    std::vector<std::unique_ptr<DeckCardEntry>> entries_;  // kept for the target's life, like its pages
    std::uint64_t recordings_ = 0;
};

}  // namespace velmar::dashboard_gfx
