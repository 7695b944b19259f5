#pragma once
// Principals (users and agents), their 64-bit avatar keys, and the records a user source hands
// out. Everything that shows a person keys its avatar texture and its directory lookup by
// `AvatarKey`; equality of principals still compares kind and id text, the key is the fast path.
#include <compare>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace velmar::principals {

enum class PrincipalKind : std::uint8_t { kUser = 0, kAgent = 1 };

struct User;

// Whom a record is about; for directory users `id` is the e-mail address.
struct PrincipalId {
    PrincipalKind kind = PrincipalKind::kUser;
    std::string id;

    static PrincipalId user(std::string id) { return {PrincipalKind::kUser, std::move(id)}; }
    static PrincipalId agent(std::string id) { return {PrincipalKind::kAgent, std::move(id)}; }

    // True when `who` is present and names the same principal as `record` (kind and id text).
    static bool matches(const std::optional<PrincipalId>& who, const User& record);

    // Same kind and byte-equal id text.
    friend bool operator==(const PrincipalId&, const PrincipalId&) = default;
    // Kind first (users before agents), then the id's bytes, a prefix first.
    friend std::strong_ordering operator<=>(const PrincipalId& a, const PrincipalId& b) {
        if (a.kind != b.kind) return a.kind <=> b.kind;
        const int order = a.id.compare(b.id);
        return order < 0 ? std::strong_ordering::less
                         : (order > 0 ? std::strong_ordering::greater : std::strong_ordering::equal);
    }
};

// A principal's 64-bit key: FNV-1a over the kind word and the id's UTF-8 bytes.
struct AvatarKey {
    std::uint64_t value = 0;

    static constexpr std::uint64_t kOffsetBasis = 0xcbf29ce484222325ull;
    static constexpr std::uint64_t kPrime = 0x100000001b3ull;
    // The state after mixing the `User` kind word; lookups by id text alone start here.
    static constexpr std::uint64_t kUserSeed = (kOffsetBasis ^ 1u) * kPrime;

    static constexpr std::uint64_t hash_bytes(std::uint64_t state, std::string_view bytes) {
        for (char byte : bytes) state = (state ^ static_cast<unsigned char>(byte)) * kPrime;
        return state;
    }
    static constexpr std::uint64_t hash(PrincipalKind kind, std::string_view id) {
        // The kind goes in as one 64-bit word (1 for users, 2 for agents), not as eight bytes.
        const std::uint64_t word = static_cast<std::uint64_t>(kind) + 1u;
        return hash_bytes((kOffsetBasis ^ word) * kPrime, id);
    }
    static std::uint64_t hash(const PrincipalId& principal) { return hash(principal.kind, principal.id); }
    static AvatarKey of(const PrincipalId& principal) { return AvatarKey{hash(principal)}; }

    // A stable tint for the principal's initials tile; 0 when there are no tints.
    static std::uint64_t tint_index(const PrincipalId& principal, std::uint64_t count) {
        return count == 0 ? 0 : hash(principal) % count;
    }

    friend bool operator==(AvatarKey, AvatarKey) = default;
};

// "AvatarKey(<decimal>)".
std::string describe(AvatarKey key);

using UserId = std::uint32_t;

enum class PhotoState : std::uint8_t { kUnknown = 0, kAbsent = 1, kPresent = 2 };

// One directory entry.
struct User {
    PrincipalId principal;
    std::string name;
    std::optional<UserId> id;
    std::string display;
    PhotoState photo = PhotoState::kUnknown;

    friend bool operator==(const User&, const User&) = default;
};

std::string describe(const User& user);

// A square RGBA picture, 4 bytes a pixel, row-major.
struct AvatarImage {
    std::vector<std::uint8_t> rgba;
    std::uint32_t side = 0;

    // The picture at another side: a copy at its own side, else `resample_photo` of the square.
    std::optional<AvatarImage> resized(std::uint32_t to_side) const;
};

// The centred square of a `width` x `height` RGBA picture resampled to `side` with an
// area-weighted box filter; none when a size is 0 or `rgba` is not width x height x 4 bytes. The
// output is opaque (the source's alpha is never read); at side = min(width, height) it is a crop
// that keeps every colour.
std::optional<AvatarImage> resample_photo(std::uint32_t width, std::uint32_t height,
                                          std::span<const std::uint8_t> rgba, std::uint32_t side);

// "AvatarImage(<n> bytes)".
std::string describe(const AvatarImage& image);

struct AvatarTile {
    // A plain square: every pixel is `colour | 0xFF000000` little-endian (red is the low byte).
    static AvatarImage make(std::uint32_t side, std::uint32_t colour);
};

struct UserError {
    enum class Code : std::uint8_t { kNotAuthenticated, kPermissionDenied, kUnavailable, kMalformed };
    Code code = Code::kUnavailable;
    std::string text;  // for kUnavailable and kMalformed
};

// What a user source hands out.
struct MeAnswer { User user; };
struct UsersAnswer { std::vector<User> users; };
struct TileAnswer { AvatarImage image; AvatarKey key; std::uint32_t px = 0; };
struct NoPhotoAnswer { AvatarKey key; };
struct FailedAnswer { UserError error; std::uint64_t ticket = 0; };
using UserAnswer = std::variant<MeAnswer, UsersAnswer, TileAnswer, NoPhotoAnswer, FailedAnswer>;

// The first of the two texts that is not blank once trimmed, trimmed; else the fallback as is.
std::string pick_display_name(const std::optional<std::string_view>& display,
                              const std::optional<std::string_view>& name, std::string_view fallback);

// A directory entry for a person known by e-mail handle and name only: no numeric id, photo
// unknown, shown by the trimmed name or else the handle.
User make_directory_user(std::string_view handle, std::string_view name);

}  // namespace velmar::principals
