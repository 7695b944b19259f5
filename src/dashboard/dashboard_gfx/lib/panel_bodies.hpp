#pragma once
// The records of a stage frame's panels, drawn flat inside each panel's rectangle through the
// stage's direct pass: one encoded layer a panel, encoded again only when its record, the window's size
// or the display scale changes. Lives with one render target; GL context current when called.
//
//   bodies.draw(frame, stage, logical_width, logical_height, scale);  // after the panel rects
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

#include "dashboard/dashboard/records/retained.hpp"

namespace velmar::dashboard_gfx {

class DirectPass;
struct Uni;
class StageRenderer;
using dashboard::Retained;
struct PublishedFrame;

class PanelBodies {
public:
    PanelBodies();
    ~PanelBodies();
    PanelBodies(const PanelBodies&) = delete;
    PanelBodies& operator=(const PanelBodies&) = delete;

    // Draws every panel that carries a record; returns how many were drawn.
    std::size_t draw(const PublishedFrame& frame, StageRenderer& stage, float width, float height, float scale);
    // True when the last `draw` left glyphs on their way: the frame is drawn again once they land.
    bool pending() const noexcept { return pending_; }
    // Draws one record whose coordinates are the window's own (the docked flat page); true while
    // glyphs it needs are still on their way.
    bool draw_window_record(std::uint64_t key, const Retained& record, StageRenderer& stage, float width, float height,
                            float scale);
    // As draw_window_record, keeping the other keys' encodings (the stage's chrome layers, each
    // under its own key); `forget_others` drops every key not drawn since the last call to it.
    // `between`, when given, draws over the record's rects and under its glyphs and images.
    bool draw_keyed_record(std::uint64_t key, const Retained& record, StageRenderer& stage, float width, float height,
                           float scale, const std::function<void()>& between = {});
    void forget_others();
    // As draw_keyed_record, with the record's content px stretched onto `rect` (logical px of
    // the window): a deck card at its place in the switch.
    bool draw_placed_record(std::uint64_t key, const Retained& record, const std::array<float, 4>& rect,
                            StageRenderer& stage, float width, float height, float scale);

private:
    struct Body;
    bool draw_with(std::uint64_t key, const Retained& record, const Uni& uni, StageRenderer& stage, float scale,
                   const std::function<void()>& between = {});
    std::unordered_map<std::uint64_t, std::unique_ptr<Body>> bodies_;  // by panel id
    std::vector<std::uint64_t> drawn_keys_;
    bool pending_ = false;
};

}  // namespace velmar::dashboard_gfx
