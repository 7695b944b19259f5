#pragma once
// The arithmetic of column widths shared by fits, resize drags and the column drag: one column
// given a new width among columns that keep their total, a group resized in proportion, and
// the clamp of a dragged column inside the table.
#include <cstddef>
#include <span>
#include <utility>
#include <vector>

namespace velmar::table {

// Column `index` takes max(width, minimum) (a NaN on either side gives the other). The columns
// after it give up what it gained, nearest first and down to the minimum, then the ones before
// it; when it shrank, its first neighbour (the right one, or the left one for the last column)
// takes all that was freed. What the neighbours cannot give makes the total grow. An index
// outside the list changes nothing.
std::vector<float> fit_column_width(std::span<const float> widths, std::size_t index, float width, float minimum);

// A group of columns resized by `delta` in all: the columns keep their proportions, none goes
// under `minimum`, and the others share what the ones held at the minimum leave. A group whose
// widths sum to 0 or less keeps them.
std::vector<float> distribute_group_width(std::span<const float> widths, float delta, float minimum);

// Where a dragged column's left edge is drawn: the pointer's edge `x`, kept from the first
// movable column's left edge to where the dragged column's right edge meets the last column's.
// `extents` are the (left, width) of the siblings; `dragged` and `first_movable` index them.
float clamp_f32_checked(std::span<const std::pair<float, float>> extents, std::size_t dragged,
                         std::size_t first_movable, float x);

}  // namespace velmar::table
