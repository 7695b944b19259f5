/*
 * Turns principals, keys and pictures into readable text, paints plain tiles, and chooses the name
 * a person is shown by. The functions keep no state; directory entries for people known only by
 * handle and name get their display text from the same picking rule as others.
 */
#include "access/principals/principal.hpp"

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::principals {
namespace {

std::string_view kind_name(PrincipalKind kind) { return kind == PrincipalKind::kUser ? "User" : "Agent"; }

std::string_view photo_name(PhotoState photo) {
    switch (photo) {
        case PhotoState::kUnknown: return "Unknown";
        case PhotoState::kAbsent: return "Absent";
        case PhotoState::kPresent: return "Present";
    }
    // Reached only by a value outside the named states.
    return "Unknown";
}

}  // namespace

bool PrincipalId::matches(const std::optional<PrincipalId>& who, const User& record) {
    return who.has_value() && *who == record.principal;
}

std::string describe(AvatarKey key) { return fmt::format("AvatarKey({})", key.value); }

std::string describe(const User& user) {
    const std::string id = user.id ? fmt::format("Some({})", *user.id) : std::string("None");
    // `{:?}` quotes and escapes the texts, while `id` is already formatted and prints bare, as
    // None or Some(7).
    return fmt::format("User {{ principal: {}({:?}), name: {:?}, id: {}, display: {:?}, photo: {} }}",
                       kind_name(user.principal.kind), user.principal.id, user.name, id, user.display,
                       photo_name(user.photo));
}

std::string describe(const AvatarImage& image) { return fmt::format("AvatarImage({} bytes)", image.rgba.size()); }

AvatarImage AvatarTile::make(std::uint32_t side, std::uint32_t colour) {
    // Forces alpha to 255 whatever the caller passed: 0x102030 becomes the bytes 30 20 10 FF in
    // hex.
    const std::uint32_t pixel = colour | 0xFF000000u;
    // Shifting fixes the byte order regardless of the machine's own.
    const std::uint8_t bytes[4] = {static_cast<std::uint8_t>(pixel), static_cast<std::uint8_t>(pixel >> 8),
                                   static_cast<std::uint8_t>(pixel >> 16), static_cast<std::uint8_t>(pixel >> 24)};
    AvatarImage image;
    image.side = side;
    // Widened before multiplying, since a side of 65536 squared would wrap to 0 in 32 bits.
    const std::size_t pixels = static_cast<std::size_t>(side) * side;
    image.rgba.resize(pixels * 4);
    for (std::size_t at = 0; at < pixels; ++at)
        for (std::size_t channel = 0; channel < 4; ++channel) image.rgba[at * 4 + channel] = bytes[channel];
    return image;
}

std::string pick_display_name(const std::optional<std::string_view>& display,
                              const std::optional<std::string_view>& name, std::string_view fallback) {
    for (const auto& candidate : {display, name}) {
        if (!candidate) continue;
        // A text of blanks counts as missing: blank display and name " Ada " give "Ada". The view
        // points into the caller's text, so the result is copied.
        const std::string_view trimmed = unicode::trim(*candidate);
        if (!trimmed.empty()) return std::string(trimmed);
    }
    return std::string(fallback);
}

User make_directory_user(std::string_view handle, std::string_view name) {
    User user;
    user.principal = PrincipalId::user(std::string(handle));
    user.name = std::string(name);
    // Only the display text is trimmed; `name` keeps its spaces. A blank name shows the handle
    // exactly as given.
    user.display = pick_display_name(std::nullopt, name, handle);
    return user;
}

}  // namespace velmar::principals
