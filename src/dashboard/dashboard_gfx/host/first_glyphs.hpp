#pragma once
// The glyphs a window's first frame draws outside its veil (the chrome's layers: the rail's
// labels, the top bar's text), asked of the glyph ladder's worker from the frame thread as soon
// as the frame is published. The render thread meanwhile readies the first frame, whose encode
// then finds them resident, or waits only for the few still on their way.
//
//   host:     first_glyphs->connect(ladder.request_sink());  // as the host starts, and for a new ladder
//   executor: first_glyphs->ask(frame);                      // frame thread, each publish
//   host:     first_glyphs->close();                         // after the first frame is drawn
#include <mutex>
#include <span>
#include <unordered_set>
#include <vector>

#include "dashboard/dashboard/records/direct_records.hpp"
#include "dashboard/dashboard_gfx/exec/render_host.hpp"
#include "paint/render_core/glyph_ladder.hpp"

namespace velmar::dashboard_gfx {

// The keys the direct encode asks the atlas for when it draws these glyphs at their device size
// (the window layers' way), at `scale` device px per content px.
std::vector<render_core::GlyphKey> exact_glyph_keys(std::span<const dashboard::GlyphOp> glyphs, float scale);

// Thread-safe: asks come from the frame thread, the sink and the close from the render thread.
class FirstGlyphs final : public PublishAsks {
public:
    // Asks for the glyphs of the stage frame's window layers not asked for yet; false once closed
    // (the caller may let go then).
    bool ask(const PublishedFrame& frame) override;
    // Where asks go from now; every key asked before goes there at once (a new ladder too).
    void connect(render_core::GlyphLadder::RequestSink sink);
    // The first frame is drawn: later frames ask for their glyphs as they encode.
    void close();
    // True when any glyph was asked for before the first frame was drawn.
    bool asked() const;

private:
    void send(std::span<const render_core::GlyphKey> keys);  // with lock_ held

    mutable std::mutex lock_;
    render_core::GlyphLadder::RequestSink sink_;
    std::unordered_set<render_core::GlyphKey, render_core::GlyphKeyHash> asked_;
    bool closed_ = false;
};

}  // namespace velmar::dashboard_gfx
