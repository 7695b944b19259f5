#pragma once
// The 22 layout metrics the host passes to the explorer and the asset editor; each part reads the
// ones it names (m1 label font size, m17 header height, ...).
#include <array>
#include <cstddef>

namespace velmar::explorer {

struct ExplorerMetrics {
    std::array<float, 22> m{24, 13, 18, 11, 15, 17, 22, 13, 11, 8, 16, 6, 96, 240, 58, 30, 18, 30, 22, 10, 3.5f, 26};
    float operator[](std::size_t index) const { return m[index]; }
    bool operator==(const ExplorerMetrics&) const = default;
};

}  // namespace velmar::explorer
