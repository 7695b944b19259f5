#pragma once
// The texts a feeds pane part paints, shaped on demand and kept while they are painted: a text
// painted again in the next frame is not shaped again, one that was not painted in a frame is
// dropped at the start of the frame after. The buffers stay in place while the sink reads them.
//   labels.clear();                       // at the start of each paint
//   sink.text(labels.shaped("Topic", 13, 18, 600, fonts), x, y, clip, ink);
//   labels.forget();                      // fonts or scale changed
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "paint/ui_paint/text.hpp"

namespace velmar::wire_pane {

class FrameLabels {
public:
    // A new frame: drops what the last frame did not paint.
    void clear() {
        std::erase_if(labels_, [](const auto& entry) { return !entry.second.used; });
        for (auto& entry : labels_) entry.second.used = false;
    }
    // Every kept text was shaped with fonts that no longer hold.
    void forget() { labels_.clear(); }
    const ui_paint::TextBuffer& shaped(std::string_view text, float size, float line, std::uint16_t weight,
                                       ui_paint::FontSystem& fonts) {
        auto found = labels_.find(std::tuple{text, size, line, weight});
        if (found == labels_.end()) {
            found = labels_.emplace(Key{std::string(text), size, line, weight}, Entry{{size, line}, false}).first;
            ui_paint::TextAttrs attrs;
            attrs.weight = weight;
            found->second.buffer.set_text(text, attrs);
            found->second.buffer.shape(fonts);
            ++shaped_count_;
        }
        found->second.used = true;
        return found->second.buffer;
    }
    // How many texts were shaped since the part was made.
    std::uint64_t shaped_count() const noexcept { return shaped_count_; }

private:
    using Key = std::tuple<std::string, float, float, std::uint16_t>;
    struct Entry {
        ui_paint::TextBuffer buffer;
        bool used = false;
    };
    std::map<Key, Entry, std::less<>> labels_;  // a map's nodes stay put: the sink holds references
    std::uint64_t shaped_count_ = 0;
};

}  // namespace velmar::wire_pane
