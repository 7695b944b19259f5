#pragma once
// What a markdown body paints through: the widget kit's paint sink, and the host's images by
// address (the host decides how an address is fetched and when its texture is ready).
#include <cstdint>
#include <optional>
#include <string_view>

#include "paint/ui_paint/paint_sink.hpp"

namespace velmar::markdown {

using PaintSink = ui_paint::PaintSink;

class ImageSource {
public:
    virtual ~ImageSource() = default;
    // The texture of a loaded image; none while it loads or when it failed.
    virtual std::optional<std::uint64_t> texture(std::string_view url) const = 0;
};

}  // namespace velmar::markdown
