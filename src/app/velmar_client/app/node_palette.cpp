/*
 * Expands a compile-time table of node kinds, colours packed as 0xRRGGBB, into a fresh vector of
 * styles on each call.
 */
#include "app/velmar_client/app/node_palette.hpp"

#include <array>
#include <cstdint>

namespace velmar::velmar_client {

namespace {

// The casts keep the low eight bits after each shift, so 0x3949ab gives 57, 73, 171; bits above
// the lowest 24 are dropped, and alpha is fixed at opaque.
constexpr ui_paint::Rgba hex(std::uint32_t rgb) {
    return {static_cast<std::uint8_t>(rgb >> 16), static_cast<std::uint8_t>(rgb >> 8), static_cast<std::uint8_t>(rgb), 1.0f};
}

struct Row {
    std::string_view key, icon;
    std::uint32_t light_fill, light_ink, dark_fill, dark_ink;
};

// The size is spelled out: an extra row fails to compile, but a missing one leaves a trailing row
// with an empty key and black colours, so change the count with the rows.
constexpr std::array<Row, 17> kRows = {{
    {"Repeat", "arrows-clockwise", 0xe8eaf6, 0x3949ab, 0x232a4d, 0xaab6f0},
    {"WaitForEvent", "clock-counter-clockwise", 0xfff3e0, 0x8d5a00, 0x3d2e12, 0xf0c070},
    {"Sequence", "rows", 0xe3f2fd, 0x1565c0, 0x1b2a3d, 0x90caf9},
    {"Selector", "git-branch", 0xe0f2f1, 0x00695c, 0x15302d, 0x80cbc4},
    {"Condition", "check", 0xe8f5e9, 0x2e7d32, 0x1d3320, 0xa5d6a7},
    {"Template", "code", 0xf3e5f5, 0x6a1b9a, 0x2e1d33, 0xce93d8},
    {"LLM", "robot", 0xfce4ec, 0xad1457, 0x3b1f2b, 0xf48fb1},
    {"MCP", "wrench", 0xfbe9e7, 0xbf360c, 0x3a241e, 0xffab91},
    {"PublishAgentOutput", "arrow-square-out", 0xe0f7fa, 0x006064, 0x16333a, 0x80deea},
    {"Parallel", "square-split-horizontal", 0xe1e9f7, 0x1b4f8f, 0x1a2536, 0x9ec3e8},
    {"PublishEvent", "arrow-square-out", 0xe3f6f7, 0x0a5b60, 0x162f33, 0x86d5dc},
    {"PublishLLMCompleteAsUserInputEvent", "arrow-square-in", 0xe3f6f7, 0x0a5b60, 0x162f33, 0x86d5dc},
    {"Success", "check", 0xe8f5e9, 0x2e7d32, 0x1d3320, 0xa5d6a7},
    {"Fail", "x-circle", 0xfde7e9, 0xa3202c, 0x37191c, 0xf3a3aa},
    {"Inverter", "arrows-clockwise", 0xefeff2, 0x4b4b55, 0x272729, 0xbfbfc6},
    {"ForceSuccess", "check", 0xeff4ef, 0x46614a, 0x24291f, 0xb6c9b4},
    {"IncrementCounter", "plus", 0xecedf5, 0x50589b, 0x22243a, 0xb6bbe2},
}};

}  // namespace

std::vector<NodeKindStyle> bt_node_palette() {
    std::vector<NodeKindStyle> palette;
    palette.reserve(kRows.size());
    // The key doubles as the display name. Fields are matched by position, so their order must
    // follow NodeKindStyle; the views point at string literals and outlive the table's copy.
    for (const Row& row : kRows)
        palette.push_back({row.key, row.key, row.icon, hex(row.light_fill), hex(row.light_ink), hex(row.dark_fill),
                           hex(row.dark_ink)});
    return palette;
}

}  // namespace velmar::velmar_client
