/*
 * Builds the offline user directory by merging four sources into one list: the fixed people, the
 * demo content's two people, the hub's people and the access mock's users. The principal decides
 * whether two entries are the same person. The first three sources overwrite an earlier entry,
 * while the access mock adds just the people still absent, so the order of the loops settles who
 * wins. Pictures go into a separate map under the hash of the principal, where the avatar lookup
 * finds them or falls back to a tint.
 */
#include "app/velmar_client/slots/demo_users.hpp"

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb/stb_image.h>

#include "access/velmar_access/access_mock.hpp"
#include "app/velmar_client/slots/demo_seed.hpp"
#include "base/utf8.hpp"

namespace velmar::velmar_client {

namespace {

// Demo pictures of two of the hub's people (small, so the binary stays small).
constexpr unsigned char kPhotoWide[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x06, 0x00, 0x00, 0x00, 0x04, 0x08, 0x02, 0x00, 0x00, 0x00, 0x22, 0x66, 0xd9, 0x14, 0x00, 0x00, 0x00, 0x39,
    0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x0d, 0xc8, 0x41, 0x01, 0x00, 0x30, 0x0c, 0x02, 0x31, 0xe4, 0x54, 0x04, 0x22,
    0x2a, 0x07, 0x39, 0x15, 0x81, 0x88, 0x93, 0xb5, 0xe5, 0x19, 0x49, 0x8c, 0x58, 0x11, 0x71, 0x02, 0x21, 0x99, 0x31,
    0x6b, 0x62, 0xce, 0xe0, 0x5f, 0x61, 0xc2, 0x86, 0x84, 0x0b, 0xe4, 0x57, 0x99, 0xb2, 0x25, 0xe5, 0x0a, 0xe5, 0x01,
    0xbe, 0x20, 0x24, 0x91, 0xa0, 0xab, 0xb4, 0x91, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60,
    0x82};
constexpr unsigned char kPhotoTall[] = {
    0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48, 0x44, 0x52, 0x00, 0x00,
    0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x08, 0x02, 0x00, 0x00, 0x00, 0x0f, 0x13, 0xc1, 0xf5, 0x00, 0x00, 0x00, 0x2d,
    0x49, 0x44, 0x41, 0x54, 0x78, 0xda, 0x0d, 0xc6, 0x31, 0x11, 0x00, 0x00, 0x08, 0x03, 0xb1, 0x2a, 0x41, 0x09, 0x22,
    0x3a, 0xa3, 0x04, 0x39, 0x08, 0x7b, 0x31, 0xf4, 0x2e, 0x43, 0x84, 0x84, 0x8c, 0x4e, 0x54, 0x98, 0xca, 0x3a, 0x4c,
    0x67, 0x13, 0x66, 0xb2, 0x0d, 0xb3, 0xf7, 0xeb, 0x45, 0x15, 0x19, 0x3b, 0x0f, 0x0f, 0x16, 0x00, 0x00, 0x00, 0x00,
    0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};

// `kEnd` marks the closing row of the table, where the seeding loop stops; it is not a person's
// state.
enum class AvatarFlag : std::uint8_t { kNone = 0, kTile = 1, kEnd = 2 };
struct FixedPerson {
    std::string_view handle, name;
    std::uint32_t number;
    AvatarFlag avatar;
    std::uint32_t colour;  // 0xRRGGBB
};
constexpr std::array<FixedPerson, 3> kFixedPeople = {{
    {"morgan.hale@velmar.example", "Morgan Hale", 1, AvatarFlag::kTile, 0x3B6EA8},
    {"desk.bot@velmar.example", "Desk Bot", 2, AvatarFlag::kNone, 0},
    {"", "", 0, AvatarFlag::kEnd, 0},
}};

// The kind is a bare number that the seeding casts to a principal kind, so the closing row's 2 has
// to be caught before the cast.
struct HubPerson {
    std::uint8_t kind;  // 0 user, 1 agent, 2 ends the table
    std::string_view id, name;
    std::uint32_t number;
    std::span<const unsigned char> photo;
};
// Chiara is also one of the access mock's people: the hub's entry is the one kept.
const std::array<HubPerson, 4> kHubPeople = {{
    {0, "chiara.rossi@velmar.example", "Chiara Rossi (Rates)", 13, kPhotoWide},
    {0, "idris.mensah@velmar.example", "Idris Mensah", 21, kPhotoTall},
    {0, "lena.brandt@velmar.example", "Lena Brandt", 22, {}},
    {2, "", "", 0, {}},
}};

// Must match a person in the seeded list, because the seeding dereferences the lookup of this
// handle. The first fixed person carries it.
constexpr std::string_view kLocalUser = "morgan.hale@velmar.example";

// The demo people's tints, in the table palette's avatar order.
constexpr std::array<std::uint32_t, 6> kTints = {0x5B8DEF, 0x43A36B, 0xD9822B, 0xA463F2, 0xD9534F, 0x2A9D8F};

// A plain tile in a 0xRRGGBB colour: the tile maker takes red in the low byte.
principals::AvatarImage tile_of(std::uint32_t side, std::uint32_t rgb) {
    // Green stays in place while red and blue trade ends: 0x3B6EA8 becomes 0xA86E3B.
    const std::uint32_t low_red = (rgb & 0x00FF00u) | (rgb >> 16 & 0xFFu) | (rgb & 0xFFu) << 16;
    return principals::AvatarTile::make(side, low_red);
}

// Replaces the entry with the same principal where it stands, so the person keeps their place in
// the list but takes the newer name, number and photo state. A new principal goes to the end.
void put(std::vector<principals::User>& users, principals::User user) {
    const auto same = std::ranges::find_if(users, [&](const principals::User& known) {
        return known.principal == user.principal;
    });
    if (same != users.end()) *same = std::move(user);
    else users.push_back(std::move(user));
}

}  // namespace

// Splits on spaces, so runs of them and leading or trailing ones yield no empty words. "Idris
// Mensah" gives "IM", a single word gives one letter, and a blank name gives an empty string.
std::string initials(std::string_view display) {
    std::vector<std::string_view> words;
    for (std::size_t at = 0; at < display.size();) {
        const std::size_t start = display.find_first_not_of(' ', at);
        if (start == std::string_view::npos) break;
        // For the last word `find` answers npos, the largest value, and the minimum turns it into
        // the end of the text.
        const std::size_t end = std::min(display.find(' ', start), display.size());
        words.push_back(display.substr(start, end - start));
        at = end;
    }
    std::string letters;
    const auto first_letter = [&](std::string_view word) {
        // Takes the whole UTF-8 sequence, so an accented first letter is not cut in half. The
        // lower bound of one byte keeps a letter even if the reported length is zero.
        letters += word.substr(0, std::max<std::size_t>(1, utf8::sequence_length(word, 0)));
    };
    if (!words.empty()) first_letter(words.front());
    // With one word, front and back are the same, and without this test its letter would appear
    // twice.
    if (words.size() > 1) first_letter(words.back());
    return letters;
}

// Nearest-neighbour sampling: each target pixel copies one source pixel, with no blending. A `px`
// of zero gives an empty image, as the loops that divide by it do not run.
principals::AvatarImage resample_square(const principals::AvatarImage& image, std::uint32_t px) {
    principals::AvatarImage out;
    out.side = px;
    out.rgba.resize(std::size_t{px} * px * 4);
    // An image without pixels comes back as `px` by `px` zero bytes, which is fully transparent.
    if (image.side == 0) return out;
    for (std::uint32_t row = 0; row < px; ++row)
        for (std::uint32_t column = 0; column < px; ++column) {
            // Scales the target position down to a source position, rounding towards zero, so the
            // last row and column stay inside the source. From side 240 to 24, row 3 and column 5
            // read row 30 and column 50, at byte (30 * 240 + 50) * 4 = 29000.
            const std::size_t from = (std::size_t{row * image.side / px} * image.side + column * image.side / px) * 4;
            std::copy_n(image.rgba.begin() + static_cast<std::ptrdiff_t>(from), 4,
                        out.rgba.begin() + static_cast<std::ptrdiff_t>((std::size_t{row} * px + column) * 4));
        }
    return out;
}

std::optional<principals::AvatarImage> decode_photo(std::span<const unsigned char> bytes) {
    int width = 0, height = 0, channels = 0;
    // The final 4 asks for RGBA whatever the file holds, so the copying below can count on four
    // bytes a pixel; `channels` reports the file's own count and is not used.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &width, &height, &channels, 4);
    if (!pixels || width <= 0 || height <= 0) {
        stbi_image_free(pixels);
        return std::nullopt;
    }
    // The shorter side sets the size, so the longer axis loses pixels and neither is enlarged.
    const auto side = static_cast<std::uint32_t>(std::min(width, height));
    principals::AvatarImage square;
    square.side = side;
    square.rgba.resize(std::size_t{side} * side * 4);
    // Each axis is sampled over its whole length, so the picture is squeezed, never cropped.
    for (std::uint32_t row = 0; row < side; ++row)
        for (std::uint32_t column = 0; column < side; ++column) {
            // For a 300 by 200 picture the side is 200: column 100 reads x = 150 and column 199
            // reads x = 298, while each row reads its own y.
            const std::size_t x = std::size_t{column} * static_cast<std::size_t>(width) / side;
            const std::size_t y = std::size_t{row} * static_cast<std::size_t>(height) / side;
            std::copy_n(pixels + (y * static_cast<std::size_t>(width) + x) * 4, 4,
                        square.rgba.begin() + static_cast<std::ptrdiff_t>((std::size_t{row} * side + column) * 4));
        }
    // The decoder's buffer is released after the last copy; the result owns its own bytes.
    stbi_image_free(pixels);
    return square;
}

principals::AvatarImage DemoUsers::avatar(principals::AvatarKey key, std::uint32_t px) const {
    // The map alone decides, not the user's photo state. That is how a fixed person's tile is
    // served although their photo is marked absent.
    if (const auto found = avatars.find(key.value); found != avatars.end()) return resample_square(found->second, px);
    // The key picks the tint, so a person keeps the same one at every size: key 20 gives 20 % 6 =
    // 2, the third tint.
    return tile_of(px, kTints[key.value % kTints.size()]);
}

DemoUsers seed_demo_users() {
    DemoUsers demo;
    std::vector<principals::User> users;
    for (const FixedPerson& person : kFixedPeople) {
        if (person.avatar == AvatarFlag::kEnd) break;
        principals::User user = principals::make_directory_user(person.handle, person.name);
        user.id = person.number;
        user.photo = principals::PhotoState::kAbsent;
        if (person.avatar == AvatarFlag::kTile)
            demo.avatars.insert_or_assign(principals::AvatarKey::hash(user.principal),
                                          tile_of(240, person.colour));
        put(users, std::move(user));
    }
    // The two people of the demo content (the seeded store's authors; the second is signed in to
    // it): the first known by its handle, the second by its e-mail address.
    for (const auto& [person, number] : {std::pair{kDemoFirst, 31u}, std::pair{kDemoSecond, 32u}}) {
        principals::User user =
            principals::make_directory_user(person.email.empty() ? person.handle : person.email, person.name);
        user.id = number;
        user.photo = principals::PhotoState::kAbsent;
        put(users, std::move(user));
    }
    for (const HubPerson& person : kHubPeople) {
        if (person.kind == 2) break;
        principals::User user = principals::make_directory_user(person.id, person.name);
        // Set before the principal is hashed or compared below, so the avatar key and the merge
        // both see the final kind.
        user.principal.kind = static_cast<principals::PrincipalKind>(person.kind);
        user.id = person.number;
        user.photo = principals::PhotoState::kAbsent;
        if (!person.photo.empty()) {
            // A picture that fails to decode adds no avatar and leaves the photo absent, so the
            // person falls back to a tinted tile.
            if (auto photo = decode_photo(person.photo)) {
                demo.avatars.insert_or_assign(principals::AvatarKey::hash(user.principal), std::move(*photo));
                user.photo = principals::PhotoState::kPresent;
            }
        }
        put(users, std::move(user));
    }
    for (principals::User& user : velmar_access::AccessMock::seed_directory()) {
        // Checks the growing list, so a principal repeated within the mock's own users is also
        // added once. The earlier entry keeps its name, number and photo state.
        const bool known = std::ranges::any_of(users, [&](const principals::User& entry) {
            return entry.principal == user.principal;
        });
        if (known) continue;
        user.photo = principals::PhotoState::kAbsent;
        users.push_back(std::move(user));
    }
    // The users must land before the signed-in person, whose record is read back from the
    // directory itself and so carries the number and photo state given above.
    demo.directory.apply(principals::UsersAnswer{std::move(users)});
    demo.directory.apply(principals::MeAnswer{*demo.directory.user(kLocalUser)});
    return demo;
}

}  // namespace velmar::velmar_client
