/*
 * Builds the placeholder label once in the constructor, then places it afresh on every paint and
 * pushes a pointer to it into the records, so the component must still exist when they are read.
 * The saved halves are kept as copies and never parsed.
 */
#include "ui/tabpane/unknown_component.hpp"

#include <algorithm>

namespace velmar::tabpane {
namespace {

// Puts full alpha above the three bytes: {0x12, 0x34, 0x56} becomes 0xFF123456.
std::uint32_t opaque(Rgb rgb) {
    return 0xFF000000u | (std::uint32_t{rgb[0]} << 16) | (std::uint32_t{rgb[1]} << 8) | std::uint32_t{rgb[2]};
}

// A private copy, so the tab never shares bytes with whoever handed them in.
SavedHalf copy_of(const SavedHalf& half) {
    if (!half) return nullptr;
    return std::make_shared<const std::string>(*half);
}

}  // namespace

UnknownComponent::UnknownComponent(std::string type_id, std::string instance_id, SavedHalf config,
                                   const TabStyle& style, ColourProvider colour_provider, FontSystem& fonts)
    : message_("Unknown component: " + type_id, style.title_font_size, style.title_line_height, fonts),
      type_id_(std::move(type_id)),
      instance_id_(std::move(instance_id)),
      config_(copy_of(config)),
      colour_provider_(std::move(colour_provider)) {
    message_.colour = opaque(style.title_colour);
}

void UnknownComponent::paint(Painter&, Records& records, Rect, FontSystem&) {
    // When a provider is set, its colour replaces the style's title colour at each paint.
    if (colour_provider_) message_.colour = colour_provider_();
    message_.x = rect_.x + 16.0f;
    message_.y = rect_.y + 16.0f;
    // A rect narrower than 32 gives width zero, not a negative one.
    message_.max_width = std::max(rect_.width - 32.0f, 0.0f);
    message_.height = std::max(message_.height, 20.0f);
    records.labels.push_back(ui_paint::LabelRef{&message_, {message_.x, message_.y, message_.max_width, message_.height}});
}

void UnknownComponent::restore_personal(SavedHalf personal) {
    personal_ = copy_of(personal);
    ++generation_;
}

}  // namespace velmar::tabpane
