#pragma once
// The 83 built-in icon documents as SVG text, in the order the icon set is built.
#include <span>
#include <string_view>

namespace velmar::ui_icons {

struct IconDocument {
    std::string_view name;
    std::string_view svg;
};

// The glyphs taken from the icon package at build time (generated source).
std::span<const IconDocument> outline_documents() noexcept;
// Every document, in build order; outline glyphs come from outline_documents().
std::span<const IconDocument> icon_documents();

}  // namespace velmar::ui_icons
