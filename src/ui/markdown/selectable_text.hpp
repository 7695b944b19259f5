#pragma once
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "ui/markdown/style.hpp"

namespace velmar::markdown {

// The body's text for the transcript view's selection: plain text, the position under a point,
// and the highlight rectangles of a byte range.
class SelectableText {
public:
    virtual ~SelectableText() = default;
    virtual std::string text() const = 0;
    virtual std::optional<std::size_t> index_at(float x, float y) const = 0;
    virtual void selection_rects(std::size_t start, std::size_t end, std::vector<Rect>& out) const = 0;
};

}  // namespace velmar::markdown
