#pragma once
// A previous/next pair that steps a position through a count, wrapping at both ends. The owner
// lays out the two buttons and forwards the pointer.
#include <cstdint>
#include <optional>

#include "ui/ui_core/button.hpp"

namespace velmar::ui_core {

struct PagerStep {
    enum class Direction : std::uint8_t { kBack, kForward };
    Direction direction = Direction::kForward;
    std::size_t index = 0;  // the new position
    bool operator==(const PagerStep&) const = default;
};

class Pager {
public:
    std::optional<std::size_t> current;
    Button prev;
    Button next;
    std::size_t count = 0;

    void set_count(std::size_t n);  // both buttons enabled exactly when n > 0
    bool hover(Point at);           // whether either hovered flag changed
    bool press(Point at);           // whether an enabled button took the press
    std::optional<PagerStep> release(Point at);
};

}  // namespace velmar::ui_core
