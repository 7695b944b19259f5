/*
 * Turns a theme index into a base palette, and from that into the look painters use. Theme 0 is
 * copied from the widget kit; the other two are unpacked from packed RGB tables, after which three
 * alphas and the factors are filled in from a second table.
 */
#include "dashboard/dashboard_view/chrome/palettes.hpp"

namespace velmar::dashboard_view {
namespace {

// The dark themes' 63 colour entries in palette order, sRGB; the alphas below 1 and the five
// numbers follow. The light theme is the widget kit's own default look.
constexpr std::uint32_t kDark[BaseEntry::kCount] = {
    0x7EB6FF, 0x87C58A, 0x6897BB, 0xCC8A4E, 0x8A919D, 0x9AA2AE, 0xC5A3E0, 0xFF7A85, 0x14171B, 0x24282E,
    0x16191F, 0x2E3540, 0x1E232A, 0x39414E, 0x1B1F26, 0x14181E, 0x2E3540, 0xD8DCE2, 0x39414E, 0x232A36,
    0x191D23, 0x3A3F48, 0x484E58, 0x31363F, 0x2C313A, 0x6CA6FF, 0x2C3E5C, 0xFFFFFF, 0x143D36, 0x4FD0BC,
    0x3F2029, 0xF08099, 0x6E5F3A, 0xC5A652, 0xE8ECF2, 0x626874, 0x9AA2AE, 0xFF8F6B, 0xD8DCE2, 0xE8ECF2,
    0x9AA2AE, 0x8A919D, 0xA9C9FF, 0xFFD766, 0x101418, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA, 0xE54666,
    0xF76B15, 0x3A3F48, 0xA8AEB8, 0xE54666, 0x2A2F3A, 0x12A594, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA,
    0xE54666, 0xF76B15, 0xFCFCFD};
// Values are matched to BaseEntry by position alone, so a reordered enum needs both tables
// reordered with it. A missing value would shift the later ones and leave a zero at the end
// without a compile error.
constexpr std::uint32_t kTerminal[BaseEntry::kCount] = {
    0xFFB224, 0x8FCDA4, 0x6ECFC0, 0xFFD766, 0x8A8674, 0xB0A995, 0xE0B76A, 0xE54666, 0x0B0C0E, 0x1A1D22,
    0x0D0F12, 0x242830, 0x14171B, 0x2E333C, 0x111317, 0x0A0C0F, 0x242830, 0xD9D4CA, 0x2E333C, 0x171310,
    0x101216, 0x30343B, 0x3C4149, 0x282D35, 0x22262E, 0xFFB224, 0x46340F, 0xFFFFFF, 0x11362F, 0x4FD0BC,
    0x371C25, 0xF08099, 0x6C5B32, 0xC4A650, 0xFFC96B, 0x565049, 0x8C8578, 0xFF6A45, 0xD9D4CA, 0xECE8DF,
    0x9B9587, 0x8E8779, 0xFFCF7E, 0xFFD766, 0x181204, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA, 0xE54666,
    0xF76B15, 0x30343B, 0xB0A995, 0xE54666, 0x1A1C21, 0x12A594, 0x3E63DD, 0x00A2C7, 0x12A594, 0xAB4ABA,
    0xE54666, 0xF76B15, 0xFCFCFD};

struct BaseNumbers {
    float wash_alpha, veil_1_alpha, veil_2_alpha;
    std::array<float, BaseFactor::kCount> factors;
};
// Rows follow theme order without the light theme: row 0 is theme 1 and row 1 is theme 2. The
// factors follow BaseFactor's order.
constexpr BaseNumbers kNumbers[2] = {
    {0.05f, 0.55f, 0.9f, {0.1f, 0.073f, 0.18f, 0.35f, 8.0f}},
    {0.05f, 0.55f, 0.9f, {0.1f, 0.064f, 0.16f, 0.28f, 4.0f}},
};

}  // namespace

void theme_palette_into(BasePalette& base, std::uint64_t index) {
    // Any index is valid because it wraps: 5 selects theme 2, and 3 is the light theme again.
    const std::size_t theme = index % 3;
    if (theme == 0) {
        base = ui_paint::Theme::light_palette();
        return;
    }
    const std::uint32_t* rgb = theme == 1 ? kDark : kTerminal;
    // Each entry holds red, green and blue from the high byte down, and the casts keep the low
    // eight bits: 0x7EB6FF gives 126, 182, 255.
    for (std::size_t slot = 0; slot < BaseEntry::kCount; ++slot)
        base.slots[slot] = {static_cast<std::uint8_t>(rgb[slot] >> 16), static_cast<std::uint8_t>(rgb[slot] >> 8),
                            static_cast<std::uint8_t>(rgb[slot]), 1.0f};
    const BaseNumbers& numbers = kNumbers[theme - 1];
    // These have to follow the loop, which sets each slot's alpha to 1.
    base.slots[BaseEntry::kWash].a = numbers.wash_alpha;
    base.slots[BaseEntry::kVeil1].a = numbers.veil_1_alpha;
    base.slots[BaseEntry::kVeil2].a = numbers.veil_2_alpha;
    base.factors = numbers.factors;
}

ui_paint::Theme theme_palette(std::uint64_t index) {
    BasePalette base;
    theme_palette_into(base, index);
    return ui_paint::Theme::derive(base);
}

}  // namespace velmar::dashboard_view
