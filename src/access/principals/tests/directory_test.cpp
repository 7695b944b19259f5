/*
 * Checks how directory users are hashed, named, drawn, printed and stored. The avatar and naming
 * cases call functions without shared state, while most Directory cases feed answers to a fresh
 * object and read the result back. The value `apply` returns is itself under test: true means that
 * something stored has changed. Call order therefore matters in those cases, because later checks
 * rely on the photo states and records that earlier lines left behind.
 */
#include "access/principals/directory.hpp"

#include <gtest/gtest.h>

namespace velmar::principals {
namespace {

// The one display text fills both the name and the display field, so a relisting with another text
// changes both at once.
User listed(std::string id, std::string display, std::optional<UserId> number = std::nullopt,
            PhotoState photo = PhotoState::kUnknown) {
    return User{PrincipalId::user(std::move(id)), display, number, display, photo};
}

TEST(AvatarKey, HashesKindWordThenBytes) {
    EXPECT_EQ(AvatarKey::hash(PrincipalId::user("")), 0xaf63bc4c8601b62cull);
    // An empty id leaves just the kind step: the offset basis XOR 2, times the FNV prime, for an
    // agent. The user constant above equals the same step with 1 in place of 2.
    EXPECT_EQ(AvatarKey::hash(PrincipalId::agent("")), (0xcbf29ce484222325ull ^ 2u) * 0x100000001b3ull);
    EXPECT_NE(AvatarKey::hash(PrincipalId::user("ada")), AvatarKey::hash(PrincipalId::agent("ada")));
    // The id text continues plain FNV-1a from the kind state.
    std::uint64_t state = 0xaf63bc4c8601b62cull;
    // Reading the text as unsigned char keeps a byte above 0x7F from being sign-extended into the
    // upper bits of the state.
    for (unsigned char byte : std::string("a@b")) state = (state ^ byte) * 0x100000001b3ull;
    EXPECT_EQ(AvatarKey::hash(PrincipalId::user("a@b")), state);
    EXPECT_EQ(describe(AvatarKey{42}), "AvatarKey(42)");
}

TEST(AvatarKey, TintIndexIsStableAndBounded) {
    const PrincipalId who = PrincipalId::user("ada@example.com");
    // A palette of zero tints yields index 0 instead of a division by zero.
    EXPECT_EQ(AvatarKey::tint_index(who, 0), 0u);
    EXPECT_LT(AvatarKey::tint_index(who, 6), 6u);
    EXPECT_EQ(AvatarKey::tint_index(who, 6), AvatarKey::hash(who) % 6);
}

TEST(PickDisplayName, FirstNonBlankTrimmedElseFallbackAsIs) {
    EXPECT_EQ(pick_display_name("   ", "  Ada Lovelace ", "ada@x"), "Ada Lovelace");
    EXPECT_EQ(pick_display_name(" Ada ", "Bob", "x"), "Ada");
    // Only the candidates are trimmed; the fallback comes back with its spaces intact.
    EXPECT_EQ(pick_display_name(std::nullopt, std::nullopt, " ada@x "), " ada@x ");
    const User made = make_directory_user("ada@x", "  ");
    EXPECT_EQ(made.display, "ada@x");
    EXPECT_EQ(made.principal, PrincipalId::user("ada@x"));
    EXPECT_FALSE(made.id.has_value());
    EXPECT_EQ(made.photo, PhotoState::kUnknown);
}

TEST(AvatarTile, OpaqueLittleEndianColour) {
    // The colour is read from its lowest byte up, so 0x00332211 gives 0x11, 0x22, 0x33. Its top
    // byte is 0, yet each pixel ends in 0xFF. Two by two pixels of four bytes make the 16
    // expected.
    const AvatarImage tile = AvatarTile::make(2, 0x00332211);
    ASSERT_EQ(tile.rgba.size(), 16u);
    EXPECT_EQ(tile.side, 2u);
    for (std::size_t pixel = 0; pixel < 4; ++pixel) {
        EXPECT_EQ(tile.rgba[pixel * 4 + 0], 0x11);
        EXPECT_EQ(tile.rgba[pixel * 4 + 1], 0x22);
        EXPECT_EQ(tile.rgba[pixel * 4 + 2], 0x33);
        EXPECT_EQ(tile.rgba[pixel * 4 + 3], 0xFF);
    }
    EXPECT_EQ(describe(tile), "AvatarImage(16 bytes)");
}

TEST(Describe, UserFieldsInOrder) {
    EXPECT_EQ(describe(listed("a@x", "Ada", 7)),
              "User { principal: User(\"a@x\"), name: \"Ada\", id: Some(7), display: \"Ada\", photo: Unknown }");
}

TEST(Directory, LooksUpByPrincipalIdAndText) {
    Directory directory;
    EXPECT_EQ(directory.me(), nullptr);
    ASSERT_TRUE(directory.apply(UsersAnswer{{listed("ada@x", "Ada", 7), listed("bob@x", "Bob")}}));
    ASSERT_NE(directory.get(PrincipalId::user("ada@x")), nullptr);
    EXPECT_EQ(directory.get(PrincipalId::user("ada@x"))->display, "Ada");
    // The same text under another kind is a different principal.
    EXPECT_EQ(directory.get(PrincipalId::agent("ada@x")), nullptr);
    EXPECT_EQ(directory.entry_by_id(7)->principal.id, "ada@x");
    EXPECT_EQ(directory.entry_by_id(8), nullptr);
    EXPECT_EQ(directory.user("bob@x")->display, "Bob");
    EXPECT_EQ(directory.user("carol@x"), nullptr);
    EXPECT_EQ(directory.display_or_id(PrincipalId::user("carol@x")), "carol@x");
}

TEST(Directory, EqualListingReportsNoChangeAndKeepsPhotos) {
    Directory directory;
    ASSERT_TRUE(directory.apply(UsersAnswer{{listed("ada@x", "Ada"), listed("bob@x", "Bob")}}));
    EXPECT_TRUE(directory.apply(TileAnswer{AvatarTile::make(1, 0), AvatarKey::of(PrincipalId::user("ada@x")), 32}));
    EXPECT_TRUE(directory.apply(NoPhotoAnswer{AvatarKey::of(PrincipalId::user("bob@x"))}));
    // The photo is already marked absent, so the repeated answer reports no change.
    EXPECT_FALSE(directory.apply(NoPhotoAnswer{AvatarKey::of(PrincipalId::user("bob@x"))}));

    // A relisting that knows no photos keeps the known states and so changes nothing.
    EXPECT_FALSE(directory.apply(UsersAnswer{{listed("ada@x", "Ada"), listed("bob@x", "Bob")}}));
    EXPECT_EQ(directory.get(PrincipalId::user("ada@x"))->photo, PhotoState::kPresent);
    EXPECT_EQ(directory.get(PrincipalId::user("bob@x"))->photo, PhotoState::kAbsent);

    // The new name counts as a change, but the listing's unknown photo state must not overwrite
    // the known one.
    EXPECT_TRUE(directory.apply(UsersAnswer{{listed("ada@x", "Ada L."), listed("bob@x", "Bob")}}));
    EXPECT_EQ(directory.get(PrincipalId::user("ada@x"))->photo, PhotoState::kPresent);
    EXPECT_FALSE(directory.apply(FailedAnswer{UserError{UserError::Code::kUnavailable, "down"}, 3}));
}

TEST(Directory, MeRecordAndEntry) {
    Directory directory;
    const User me = listed("me@x", "Me", 1);
    EXPECT_TRUE(directory.apply(MeAnswer{me}));
    EXPECT_FALSE(directory.apply(MeAnswer{me}));
    ASSERT_NE(directory.me(), nullptr);
    EXPECT_EQ(directory.me()->display, "Me");  // the listing lacks the user: the me record

    ASSERT_TRUE(directory.apply(UsersAnswer{{listed("me@x", "Me (listed)", 1)}}));
    // Once the listing holds the signed-in user, its entry takes precedence over the me record.
    EXPECT_EQ(directory.me()->display, "Me (listed)");

    // A photo reaches both the entry and the me record.
    EXPECT_TRUE(directory.set_photo(AvatarKey::hash(me.principal), PhotoState::kAbsent));
    EXPECT_EQ(directory.get(me.principal)->photo, PhotoState::kAbsent);
    EXPECT_TRUE(directory.apply(MeAnswer{me}));  // the stored record's photo now differs
}

TEST(Directory, MatchesNeedsKindAndText) {
    const User ada = listed("ada@x", "Ada");
    EXPECT_TRUE(PrincipalId::matches(PrincipalId::user("ada@x"), ada));
    EXPECT_FALSE(PrincipalId::matches(PrincipalId::agent("ada@x"), ada));
    // With no principal there is nothing to match, so the result is false for a valid user too.
    EXPECT_FALSE(PrincipalId::matches(std::nullopt, ada));
}

}  // namespace
}  // namespace velmar::principals
