/*
 * Checks how a scene is reduced to a signature, how signatures decide whether a scene is
 * published, and how the rasters of a scene going out are released. A signature lists raster keys
 * and plain values without holding references, so it can outlive a frame without keeping its
 * rasters alive. The change test compares a new signature with the last published one; floats
 * compare numerically, so a NaN makes a scene differ even from itself. Release compares the
 * outgoing scene with the incoming one and hands back only rasters that nobody else holds. Scenes
 * copied from one another share their panel chunks, which is why the reference counts here are
 * lower than the number of scenes.
 */
#include "dashboard/dashboard/scene/scene.hpp"

#include <cmath>
#include <functional>

#include <gtest/gtest.h>

namespace velmar::dashboard {
namespace {

// The pixels are never read. The list is not empty, so each living content has a buffer address of
// its own, and that address is part of a raster's key.
struct FakeContent final : RasterContent {
    std::vector<int> pixels = std::vector<int>(4);
    const void* buffer() const override { return pixels.data(); }
};

// Each call makes a new raster with its own identity and a single reference, so two calls never
// compare equal.
RasterHandle raster() { return RasterHandle::make(std::make_unique<FakeContent>()); }

// An empty handle leaves that slot absent. The presence is at rest at 1, so no blend is running
// that could make two scenes differ.
ScenePanel panel(std::uint64_t id, RasterHandle content, RasterHandle preview = {}) {
    ScenePanel p;
    p.id = id;
    p.content_raster = std::move(content);
    p.preview_raster = std::move(preview);
    p.presence = Blend::at_rest(1.0f);
    return p;
}

// The keys of a scene's rasters as its signature lists them: the panels' chunk by chunk, then the rest.
std::vector<RasterKey> raster_keys(const Scene& scene) {
    // The signature is kept in a local because the loops below read lists that it owns.
    const SceneSignature signature = scene_signature(scene);
    std::vector<RasterKey> keys;
    for (const auto& chunk : signature.panel_chunks) keys.insert(keys.end(), chunk->rasters.begin(), chunk->rasters.end());
    keys.insert(keys.end(), signature.rasters.begin(), signature.rasters.end());
    return keys;
}

// The empty handles are panel 8's preview, label 4 and card 6. None of them may appear, which
// leaves eleven keys.
TEST(SceneRasters, ListedInSlotOrderSkippingAbsentOnes) {
    Scene scene;
    scene.panels.push_back(panel(7, raster(), raster()));
    scene.panels.push_back(panel(8, raster()));
    scene.panels[1].band_rasters = std::array{raster(), raster(), raster()};
    scene.ghost = Ghost{.raster = raster()};
    scene.label_rasters = {{3, raster()}, {4, RasterHandle{}}};
    scene.item_rasters.push_back(ItemRaster{.raster = raster(), .dashboard_id = 42});
    scene.deck = Deck{.cards = {DeckCard{.card_id = 5, .raster = raster()}, DeckCard{.card_id = 6}}};
    scene.overlay_raster = raster();

    std::vector<std::pair<RasterSlot, std::uint64_t>> got;
    // Label rasters are told apart by the key field and the other kinds by the id field, so the
    // pair picks whichever one carries the number. Ghost and overlay have neither and show 0.
    for (const RasterKey& key : raster_keys(scene)) got.emplace_back(key.kind, key.kind == RasterSlot::kLayer ? key.key : key.id);
    const std::vector<std::pair<RasterSlot, std::uint64_t>> expected = {
        {RasterSlot::kContent, 7}, {RasterSlot::kPreview, 7}, {RasterSlot::kContent, 8}, {RasterSlot::kBand0, 8},
        {RasterSlot::kBand1, 8},   {RasterSlot::kBand2, 8},   {RasterSlot::kGhost, 0},   {RasterSlot::kLayer, 3},
        {RasterSlot::kItem, 42},   {RasterSlot::kDeckCard, 5}, {RasterSlot::kOverlay, 0},
    };
    EXPECT_EQ(got, expected);
    EXPECT_EQ(scene.panels[0].content_raster.use_count(), 1u);  // the signature keeps no reference

    // The scene's kind decides which rasters are listed: a surface scene lists its surface alone,
    // while a flat scene lists its panels and then the surface.
    Scene surface{.kind = SceneKind::kSurface};
    surface.surface.surface = raster();
    surface.panels.push_back(panel(1, raster()));  // not part of a surface scene
    ASSERT_EQ(raster_keys(surface).size(), 1u);
    EXPECT_EQ(raster_keys(surface)[0].kind, RasterSlot::kSurface);

    Scene flat{.kind = SceneKind::kFlat};
    flat.panels.push_back(panel(1, raster()));
    flat.surface.surface = raster();  // the docked page, listed after the stage's own rasters
    const auto flat_keys = raster_keys(flat);
    ASSERT_EQ(flat_keys.size(), 2u);
    EXPECT_EQ(flat_keys[1].kind, RasterSlot::kSurface);
}

// Copies a scene and changes one thing at a time, so that each comparison shows whether that one
// thing counts.
TEST(SceneSignature, EqualForEqualScenesAndSensitiveToRasterIdentity) {
    const RasterHandle content = raster();
    Scene a;
    a.panels.push_back(panel(1, content));
    a.stats.stamp_ms = 10;  // frame statistics and the trailing flags are not compared
    Scene b = a;
    b.stats.stamp_ms = 20;
    b.needs_frame = true;
    EXPECT_TRUE(scene_part_eq(scene_signature(a), scene_signature(b)));
    EXPECT_EQ(content.use_count(), 2u);  // the two scenes share one chunk; signatures hold no references

    // The two scenes share a chunk up to here. Writing through b gives b a chunk of its own; if
    // the write reached a as well, both signatures would change together and still compare equal.
    b.panels[0].content_raster = raster();  // same panel id, another raster
    EXPECT_FALSE(scene_part_eq(scene_signature(a), scene_signature(b)));

    Scene moved = a;
    moved.motion.orbit.angle = 0.5f;
    EXPECT_FALSE(scene_part_eq(scene_signature(a), scene_signature(moved)));
    Scene flat = a;
    flat.kind = SceneKind::kFlat;
    flat.flat_panel_id = 1;
    EXPECT_FALSE(scene_part_eq(scene_signature(a), scene_signature(flat)));
    flat.surface.surface = raster();
    // Copied after the surface is set, so both hold the same raster and compare equal until the
    // copy gets another one.
    Scene repainted = flat;
    EXPECT_TRUE(scene_part_eq(scene_signature(flat), scene_signature(repainted)));
    repainted.surface.surface = raster();  // the docked page painted again
    EXPECT_FALSE(scene_part_eq(scene_signature(flat), scene_signature(repainted)));
}

// The gate keeps state between calls: each call is judged against the scene published before it,
// so the order of these steps matters.
TEST(SceneChangeTest, PublishesOnlyChangedOrForcedScenes) {
    SceneChangeTest gate;
    Scene scene;
    scene.panels.push_back(panel(1, raster()));
    EXPECT_TRUE(gate.should_publish(scene, false));   // nothing published yet
    EXPECT_FALSE(gate.should_publish(scene, false));  // a still stage publishes nothing
    // The scene is unchanged, so only the force flag can publish it.
    EXPECT_TRUE(gate.should_publish(scene, true));
    scene.panels[0].content_raster = raster();        // new content behind the same panel
    EXPECT_TRUE(gate.should_publish(scene, false));
    // The first publish below would follow from the changed value alone. The second has no change
    // behind it and shows that the NaN keeps the gate open.
    scene.look.scale_factor = std::nanf("");
    EXPECT_TRUE(gate.should_publish(scene, false));
    EXPECT_TRUE(gate.should_publish(scene, false));   // a NaN scene is always published
}

// Both signatures come from one and the same scene, so a shortcut that took shared or identical
// parts as equal without looking for a NaN would fail here.
TEST(SceneSignature, NanNeverEquals) {
    Scene scene;
    scene.panels.push_back(panel(1, {}));
    scene.panels[0].label_width = std::nanf("");
    EXPECT_FALSE(scene_part_eq(scene_signature(scene), scene_signature(scene)));
}

// Each case changes one field of a copy and expects the signature to notice. A scene field added
// without a place in the comparison would leave changes to it unpublished, so a new field needs a
// case here.
TEST(SceneSignature, EveryPartFieldCounts) {
    Scene base;
    base.panels.push_back(panel(1, {}));
    // One item, one deck with a card and one ghost are present so that the cases have something to
    // change. Their rasters are empty, so no raster identity can cause the difference.
    base.item_rasters.push_back(ItemRaster{{}, 7, 64, 32, 3});
    base.deck = Deck{{DeckCard{{1, 2, 3, 4}, 11, {}}}, std::nullopt, 6.0f};
    base.ghost = Ghost{.id = 5, .generation = 2, .flags = {1, 0, 0}, .width = 40.0f, .value = 9};
    // Presence counts as well as content: a deck with an empty flight differs from a deck with
    // none, and removing the deck or the ghost is a change.
    const std::pair<const char*, std::function<void(Scene&)>> kCases[] = {
        {"panel label width", [](Scene& s) { s.panels[0].label_width = 1.0f; }},
        {"panel look", [](Scene& s) { s.panels[0].look[11] = 1; }},
        {"panel closing", [](Scene& s) { s.panels[0].closing = true; }},
        {"panel plain", [](Scene& s) { s.panels[0].plain[3] = 1.0f; }},
        {"panel extent", [](Scene& s) { s.panels[0].extent.width = 2; }},
        {"one panel more", [](Scene& s) { s.panels.push_back(panel(2, {})); }},
        {"item job", [](Scene& s) { s.item_rasters[0].job = 4; }},
        {"item height", [](Scene& s) { s.item_rasters[0].height = 33; }},
        {"deck card value", [](Scene& s) { s.deck->cards[0].values[3] = 5; }},
        {"deck card id", [](Scene& s) { s.deck->cards[0].card_id = 12; }},
        {"deck radius", [](Scene& s) { s.deck->card_radius = 7.0f; }},
        {"deck flight", [](Scene& s) { s.deck->flight = Flight{}; }},
        {"no deck", [](Scene& s) { s.deck.reset(); }},
        {"ghost generation", [](Scene& s) { s.ghost->generation = 3; }},
        {"ghost flags", [](Scene& s) { s.ghost->flags[2] = 1; }},
        {"ghost width", [](Scene& s) { s.ghost->width = 41.0f; }},
        {"ghost value", [](Scene& s) { s.ghost->value = 10; }},
        {"no ghost", [](Scene& s) { s.ghost.reset(); }},
        {"layer image", [](Scene& s) { s.layer_image.mode = 1; }},
        {"bounds", [](Scene& s) { s.bounds.push_back({}); }},
        {"rounded rects", [](Scene& s) { s.rounded_rects.push_back({}); }},
    };
    const SceneSignature before = scene_signature(base);
    // Proves that the base equals itself, so an inequality below comes from the case's change and
    // not from a NaN in the base.
    ASSERT_TRUE(scene_part_eq(before, scene_signature(base)));
    for (const auto& [what, change] : kCases) {
        // Starts from the base each time. Changes that piled up would let a field that is not
        // compared pass on the strength of an earlier case.
        Scene changed = base;
        change(changed);
        EXPECT_FALSE(scene_part_eq(before, scene_signature(changed))) << what;
    }
    Scene zero = base;
    zero.ghost->width = 0.0f;
    // Negative zero has other bits but the same numeric value. A comparison of raw bytes would
    // publish a scene that looks no different.
    Scene negative_zero = zero;
    negative_zero.ghost->width = -0.0f;
    EXPECT_TRUE(scene_part_eq(scene_signature(zero), scene_signature(negative_zero)));
}

// The list tests: same length and equal elements in order, floats numerically.
TEST(SceneSignature, ListsCompareElementByElement) {
    const PaneBounds lit{1, 2, 3, 4, 1, 0, 0, 1, 4, 4, 4, 4};
    PaneBounds unlit = lit;
    // Replaces the eighth value, a 1, and leaves the other eleven as they were.
    unlit[7] = std::nanf("");
    EXPECT_TRUE(scene_bounds_eq(std::vector{lit}, std::vector{lit}));
    EXPECT_FALSE(scene_bounds_eq(std::vector{unlit}, std::vector{unlit})) << "a NaN never equals itself";
    EXPECT_FALSE(scene_bounds_eq(std::vector{lit}, std::vector{lit, lit}));

    const PanelSignature record{.label_width = 0.0f, .id = 3};
    // Both copies differ from the record in the label width alone: one by the sign of zero, which
    // is equal, the other by a NaN, which is not.
    PanelSignature negative = record, unmeasured = record;
    negative.label_width = -0.0f;
    unmeasured.label_width = std::nanf("");
    EXPECT_TRUE(scene_records_eq(std::vector{record}, std::vector{negative}));
    EXPECT_FALSE(scene_records_eq(std::vector{unmeasured}, std::vector{unmeasured}));
    EXPECT_FALSE(scene_records_eq(std::vector{record}, std::vector{record, record}));

    EXPECT_TRUE(scene_kind_eq(std::vector{FlightEntry{11, 0.0f, 1.0f}}, std::vector{FlightEntry{11, -0.0f, 1.0f}}));
    EXPECT_FALSE(scene_kind_eq(std::vector{FlightEntry{11, 0.0f, 1.0f}}, std::vector{FlightEntry{11, 0.0f, 0.5f}}));

    // The items agree in their first three values, and the last, 3 against 4, is enough to make
    // them unequal.
    EXPECT_FALSE(scene_flags_eq(std::vector{ItemSignature{7, 64, 32, 3}}, std::vector{ItemSignature{7, 64, 32, 4}}));
    // Two elements of one array give two addresses that are certain to differ, without making any
    // raster.
    const int pixels[2] = {};
    const RasterKey key{RasterSlot::kItem, 0, 7, &pixels[0], &pixels[0]};
    RasterKey rebuffered = key;
    // The kind and the id stay the same, so only the buffer address shows that the raster is
    // another one.
    rebuffered.buffer = &pixels[1];
    EXPECT_TRUE(scene_items_eq(std::vector{key}, std::vector{key}));
    EXPECT_FALSE(scene_items_eq(std::vector{key}, std::vector{rebuffered}));

    // The gate asks them: a flight entry that moved publishes the deck's scene anew.
    Scene deck;
    deck.deck = Deck{{}, Flight{{FlightEntry{11, 0.0f, 1.0f}}}, 6.0f};
    // The copy has its own deck and flight entries, so moving an entry in it leaves the first
    // scene as it was.
    Scene moved = deck;
    moved.deck->flight->entries[0].offset = 2.0f;
    EXPECT_FALSE(scene_part_eq(scene_signature(deck), scene_signature(moved)));
}

TEST(SceneSignature, SurfaceScenesCompareTheirFourValues) {
    const RasterHandle surface = raster();
    // Builds a surface scene from a raster and two numbers, with the remaining value fixed at 2.
    // Calls that pass the same handle share the raster's identity, so equal arguments give equal
    // signatures.
    auto make = [&](RasterHandle r, std::uint64_t first, float value) {
        Scene s{.kind = SceneKind::kSurface};
        s.surface = SurfaceScene{std::move(r), first, 2, value};
        s.motion.orbit.angle = static_cast<float>(first);  // ignored for a surface scene
        return s;
    };
    EXPECT_TRUE(scene_part_eq(scene_signature(make(surface, 1, 0.5f)), scene_signature(make(surface, 1, 0.5f))));
    EXPECT_FALSE(scene_part_eq(scene_signature(make(surface, 1, 0.5f)), scene_signature(make(surface, 3, 0.5f))));
    EXPECT_FALSE(scene_part_eq(scene_signature(make(surface, 1, 0.5f)), scene_signature(make(surface, 1, 0.25f))));
    // All the numbers agree here, so the new raster alone makes the difference.
    EXPECT_FALSE(scene_part_eq(scene_signature(make(surface, 1, 0.5f)), scene_signature(make(raster(), 1, 0.5f))));
}

// The four outgoing rasters cover the three outcomes: one is carried on by the incoming scene and
// not counted, one is held by the viewer and kept, and two have no other owner and are released.
TEST(SceneRelease, KeepsWhatTheIncomingSceneOrTheViewerHolds) {
    const RasterHandle viewer_held = raster();
    Scene outgoing;
    outgoing.panels.push_back(panel(1, raster(), viewer_held));
    outgoing.panels.push_back(panel(2, raster()));
    outgoing.backdrop_raster = raster();

    Scene incoming;
    incoming.panels.push_back(panel(1, outgoing.panels[0].content_raster));  // shared: lives on
    incoming.panels.push_back(panel(2, raster()));                           // replaced

    // The addresses must be read before the call, because the outgoing scene is moved into it and
    // its handles are gone afterwards.
    const auto* replaced = outgoing.panels[1].content_raster.content();
    const auto* backdrop = outgoing.backdrop_raster.content();
    ReleasedRasters result = scene_release_rasters(std::move(outgoing), &incoming);
    ASSERT_EQ(result.released.size(), 2u);
    // The released contents come in the scene's listing order, panels before the backdrop.
    EXPECT_EQ(result.released[0].get(), replaced);
    EXPECT_EQ(result.released[1].get(), backdrop);
    EXPECT_EQ(result.kept, 1u);  // the viewer's preview
    EXPECT_EQ(viewer_held.use_count(), 1u);
    // The raster had two references, one from each scene. The outgoing one was dropped, so the
    // incoming scene is now its only owner.
    EXPECT_EQ(incoming.panels[0].content_raster.use_count(), 1u);
    EXPECT_NE(incoming.panels[0].content_raster.content(), nullptr);
}

// Without an incoming scene nothing is carried on, so the reference count alone decides: the
// panel's content has one owner and is released, the preview has a second one and is kept.
TEST(SceneRelease, AgainstNothingReleasesSoleOwnersAndKeepsAliases) {
    const RasterHandle target = raster();
    const RasterHandle held = raster();
    Scene outgoing;
    outgoing.panels.push_back(panel(1, raster(), held));
    // An alias does not own the content it points at, so it can never be handed back as released,
    // whatever its count.
    outgoing.overlay_raster = RasterHandle::make_alias(target);
    ReleasedRasters result = scene_release_rasters(std::move(outgoing), nullptr);
    EXPECT_EQ(result.released.size(), 1u);
    EXPECT_EQ(result.kept, 2u);  // the held preview and the alias
    EXPECT_EQ(target.use_count(), 1u);  // the alias's reference was dropped
}

// The slot is part of the match, so content 1 and preview 1 are different entries and the raster
// is not taken as carried on. The reference count then protects it: three references fall to two
// when the outgoing scene goes, so it is kept and not released.
TEST(SceneRelease, SameIdDifferentSlotIsNotAMatch) {
    const RasterHandle shared = raster();
    Scene outgoing;
    outgoing.panels.push_back(panel(1, shared));
    Scene incoming;
    incoming.panels.push_back(panel(1, {}, shared));  // now the preview, not the content
    const ReleasedRasters result = scene_release_rasters(std::move(outgoing), &incoming);
    EXPECT_TRUE(result.released.empty());
    EXPECT_EQ(result.kept, 1u);  // still referenced by `shared` and the incoming scene
}

TEST(SceneRelease, ARingThatGainedOrMovedRastersKeepsWhatItCarries) {
    // Forty panels; the incoming ring moved the first to its end, gave every fifth a preview
    // and replaced the seventh's content.
    Scene outgoing;
    // The ids equal the positions, which lets the loop below look up an outgoing panel by its id.
    for (std::uint64_t id = 0; id < 40; ++id) outgoing.panels.push_back(panel(id, raster()));
    Scene incoming;
    // Starting at 1 shifts every panel down by one position, so matching by position would pair
    // panel 1 with panel 0 and find nothing in its place. The previews for ids 5, 10 and so on to
    // 35 also move the later rasters along the list.
    for (std::uint64_t id = 1; id < 40; ++id)
        incoming.panels.push_back(panel(id, id == 7 ? raster() : outgoing.panels[id].content_raster,
                                        id % 5 == 0 ? raster() : RasterHandle{}));
    // Panel 0 is now last, so its match lies at the far end of the list.
    incoming.panels.push_back(panel(0, outgoing.panels[0].content_raster));
    const auto* replaced = outgoing.panels[7].content_raster.content();
    const ReleasedRasters result = scene_release_rasters(std::move(outgoing), &incoming);
    // Of the 40 outgoing contents, 39 are carried on and only that of panel 7 was replaced.
    ASSERT_EQ(result.released.size(), 1u);
    EXPECT_EQ(result.released[0].get(), replaced);
    EXPECT_EQ(result.kept, 0u) << "what the incoming ring carries is neither released nor kept";
    // One reference each shows that the outgoing ring let go of everything it shared, wherever the
    // panel moved to.
    for (const ScenePanel& p : incoming.panels) EXPECT_EQ(p.content_raster.use_count(), 1u) << "panel " << p.id;
}

}  // namespace
}  // namespace velmar::dashboard
