/*
 * Checks how a scene's animations are read at a given moment: which channel is moving, what the
 * camera, cylinder and flying cards measure, and whether two times would draw differently. Time is
 * passed in as a number near kNow, so no test sleeps or reads a clock. Cases start from a settled
 * scene or a default SceneMotion and start only the blends they need, so an answer can be traced
 * to that change. The same two blend helpers, one running and one finished at kNow, feed most of
 * the tests.
 */
#include "dashboard/dashboard/scene/motion.hpp"

#include <cmath>

#include <gtest/gtest.h>

#include "dashboard/dashboard/scene/scene.hpp"

namespace velmar::dashboard {
namespace {

// Well above zero, so a blend can begin 1000 ms earlier and still have a positive start time.
constexpr double kNow = 10'000.0;

// Began 100 ms before kNow and lasts 250 ms, so it is 40% through its time at kNow and ends at
// kNow + 150.
Blend running_blend(float from = 0.0f, float to = 1.0f) {
    return Blend{kNow - 100, 250, from, to, static_cast<std::uint8_t>(Easing::kSmoothstep)};
}
// Ran out 750 ms before kNow. It still has differing from and to values, so only the time can tell
// that it has settled.
Blend ended_blend() { return Blend{kNow - 1000, 250, 0, 1, 0}; }

// A still scene: settled orbit, no running blend, two panels at rest.
Scene still_scene() {
    Scene scene;
    // With velocity and steady both zero the angle stays at 0.3. A nonzero steady alone would make
    // spin live and hide a running pose blend.
    scene.motion.orbit = Orbit{.start_ms = 0, .velocity = 0, .steady = 0, .friction = 1, .epsilon = 0.001f,
                               .angle = 0.3f, .pitch = -0.12f, .distance = 6};
    // Two panels, because the cases below write to panels[1].
    scene.motion.poses.resize(2);
    scene.panels.resize(2);
    for (ScenePanel& panel : scene.panels) panel.presence = Blend::at_rest(1.0f);
    return scene;
}

// Several channels can move at once but one name comes back, so the rows with two running blends
// fix the order: spin before poses, sel before presence. A finished sel blend must not block the
// presence behind it.
TEST(SceneLiveChannel, NamesTheFirstMovingChannel) {
    struct Case {
        const char* what;
        // A plain function pointer, so the lambdas in the table cannot capture anything.
        void (*change)(Scene&);
        std::optional<std::string_view> expected;
    };
    const Case cases[] = {
        {"still", [](Scene&) {}, std::nullopt},
        {"steady spin wins over poses",
         [](Scene& s) { s.motion.orbit.steady = 0.05f; s.motion.pose_blend = running_blend(); }, "spin"},
        {"poses", [](Scene& s) { s.motion.pose_blend = running_blend(); }, "poses"},
        {"curve", [](Scene& s) { s.motion.curve = running_blend(1, 0); }, "curve"},
        {"sel over presence",
         [](Scene& s) { s.motion.sel.blend = running_blend(); s.panels[1].presence = running_blend(); }, "sel"},
        {"presence once sel settled",
         [](Scene& s) { s.motion.sel.blend = ended_blend(); s.panels[1].presence = running_blend(); }, "presence"},
        {"flip", [](Scene& s) { s.motion.flip.blend = running_blend(); }, "flip"},
        {"birth", [](Scene& s) { s.motion.birth = running_blend(); }, "birth"},
        {"pill", [](Scene& s) { s.panels[0].pill_b = Approach{kNow - 10, 0, 1, 5, 0.01f}; }, "pill"},
        {"ghost", [](Scene& s) { s.ghost = Ghost{.blend = running_blend()}; }, "ghost"},
        {"absent ghost blend", [](Scene& s) { s.ghost = Ghost{}; }, std::nullopt},
        {"frozen curve", [](Scene& s) { s.look.flags[2] = 1; s.motion.curve = running_blend(); }, std::nullopt},
        {"frozen flight",
         [](Scene& s) {
             // The same flag silences a running curve in the row above, yet a flight must still be
             // reported while it is set.
             s.look.flags[2] = 1;
             s.deck = Deck{.flight = Flight{.blend = running_blend()}};
         },
         "flight"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built anew for each row, so no change leaks into the next one.
        Scene scene = still_scene();
        c.change(scene);
        EXPECT_EQ(scene_live_channel(scene, kNow), c.expected);
    }
}

// The birth blend is the veil. The live query reports it, while the drawn query passes over it and
// goes on to the next moving channel: nothing in the first row, pill in the second. Poses come
// ahead of birth, so both queries agree in the third.
TEST(SceneDrawnChannel, LeavesTheVeilToTheStage) {
    struct Case {
        const char* what;
        void (*change)(Scene&);
        std::optional<std::string_view> live, drawn;
    };
    const Case cases[] = {
        {"the veil alone", [](Scene& s) { s.motion.birth = running_blend(); }, "birth", std::nullopt},
        {"the veil and a pill",
         [](Scene& s) { s.motion.birth = running_blend(); s.panels[0].pill_b = Approach{kNow - 10, 0, 1, 5, 0.01f}; },
         "birth", "pill"},
        {"poses under the veil", [](Scene& s) { s.motion.birth = running_blend(); s.motion.pose_blend = running_blend(); },
         "poses", "poses"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Scene scene = still_scene();
        c.change(scene);
        EXPECT_EQ(scene_live_channel(scene, kNow), c.live);
        EXPECT_EQ(scene_drawn_channel(scene, kNow), c.drawn);
    }
}

TEST(ChannelIndex, MatchesExactNamesOnly) {
    EXPECT_EQ(channel_index("flight"), 9u);
    EXPECT_EQ(channel_index("spin"), 0u);
    EXPECT_EQ(channel_index("Flight"), std::nullopt);
    EXPECT_EQ(channel_index("spin "), std::nullopt);
    EXPECT_EQ(channel_index(""), std::nullopt);
}

// At kNow + 100 the 200 ms linear blend is half done: distance is midway from 4 to 8, pitch midway
// from 0 to -0.2. Yaw has no from value, so it is 1.0 plus 0.1 s of spin at 0.5 per second.
TEST(CameraRig, MixesFromValuesByThePoseBlend) {
    SceneMotion motion;
    motion.orbit = Orbit{.start_ms = kNow, .velocity = 0, .steady = 0.5f, .friction = 0, .epsilon = 0.001f,
                         .angle = 1.0f, .pitch = -0.2f, .distance = 8};
    motion.pose_blend = Blend{kNow, 200, 0, 1, static_cast<std::uint8_t>(Easing::kLinear)};
    motion.distance_from = 4.0f;
    motion.pitch_from = 0.0f;
    const CameraRig mid = camera_rig_at(motion, kNow + 100);
    EXPECT_FLOAT_EQ(mid.distance, 6.0f);
    EXPECT_FLOAT_EQ(mid.pitch, -0.1f);
    EXPECT_FLOAT_EQ(mid.yaw, 1.05f);  // no yaw_from: the orbit's angle directly
    EXPECT_EQ(camera_rig_at(motion, kNow + 400).distance, 8.0f);

    motion.radius_from = 1.0f;
    motion.radius_to = 3.0f;
    motion.curve_scale_from = 0.0f;
    motion.curve_scale_to = 1.0f;
    // The radius and the curve scale ride on the same pose blend: 50 of 200 ms gives 1 + 0.25 * 2
    // = 1.5, and 150 ms gives 0.75.
    EXPECT_FLOAT_EQ(cylinder_radius_at(motion, kNow + 50), 1.5f);
    EXPECT_FLOAT_EQ(curve_scale_at(motion, kNow + 150), 0.75f);
    EXPECT_EQ(ghost_pose_at(motion, kNow), std::nullopt);
}

TEST(SceneMotion, HoldShiftMovesOnlyRunningChannels) {
    SceneMotion motion;
    motion.pose_blend = running_blend();
    motion.curve = ended_blend();
    motion.sel.blend = running_blend();
    motion.birth = ended_blend();
    motion.orbit = Orbit{.start_ms = kNow, .steady = 0.1f};
    const SceneMotion before = motion;
    motion.hold_shift(500, kNow);
    EXPECT_EQ(motion.pose_blend.start_ms, before.pose_blend.start_ms + 500);
    EXPECT_EQ(motion.sel.blend.start_ms, before.sel.blend.start_ms + 500);
    // The steady spin keeps the orbit running, so its start moves too. Left behind, the angle
    // would jump by 500 ms of spin after the hold.
    EXPECT_EQ(motion.orbit.start_ms, kNow + 500);
    EXPECT_EQ(motion.curve, before.curve);
    EXPECT_EQ(motion.birth, before.birth);
    EXPECT_EQ(motion.flip, before.flip);  // absent stays absent
}

// A panel fading in does not make the motion busy, one fading out does. A pose blend counts only
// when the second argument is true, whereas a flip counts without it.
TEST(SceneMotion, BusyCountsFadesOutAndPosesWhileSelected) {
    SceneMotion motion;
    const std::vector<Blend> fading_in = {running_blend(0, 1)};
    const std::vector<Blend> fading_out = {running_blend(1, 0)};
    EXPECT_FALSE(motion.busy(fading_in, false, kNow));
    EXPECT_TRUE(motion.busy(fading_out, false, kNow));

    motion.pose_blend = running_blend();
    EXPECT_FALSE(motion.busy({}, false, kNow));
    EXPECT_TRUE(motion.busy({}, true, kNow));

    SceneMotion same;
    same.sel.blend = Blend{kNow, 1000, 0.4f, 0.4f, 0};  // from equals to: never running
    EXPECT_FALSE(same.busy({}, true, kNow));
    same.flip.blend = running_blend();
    EXPECT_TRUE(same.busy({}, false, kNow));
}

TEST(SceneMovedBetween, SeesEveryVisibleChange) {
    Scene scene = still_scene();
    EXPECT_FALSE(scene_moved_between(scene, kNow, kNow + 16));
    scene.panels[1].presence = running_blend();
    EXPECT_TRUE(scene_moved_between(scene, kNow, kNow + 16));

    Scene nan_target = still_scene();
    // NaN differs even from itself, so the scene counts as moved although both times are the same.
    nan_target.motion.curve = Blend::at_rest(std::nanf(""));
    EXPECT_TRUE(scene_moved_between(nan_target, kNow, kNow));

    Scene pills = still_scene();
    pills.panels[0].pill_a = Approach{kNow, 0, 1, 5, 0.01f};
    EXPECT_TRUE(scene_moved_between(pills, kNow, kNow + 16));
    // Five seconds on, the approach has settled, so two late times give the same pill value.
    EXPECT_FALSE(scene_moved_between(pills, kNow + 5000, kNow + 6000));

    // The fade-in's veil is painted into the stage's layer for the frame's time: drawing the
    // same scene again later would raster the same picture.
    Scene fading = still_scene();
    fading.motion.birth = running_blend(0, 1);
    EXPECT_FALSE(scene_moved_between(fading, kNow, kNow + 16));
}

TEST(Flight, SlidesCardsTowardTheirSides) {
    // The target, card 2, starts 48 away and ends at 0, so halfway through it is at 24. With fade
    // on, card 1 travels the same distance: 0 - 48 * 0.5 = -24. An id that has no entry, such as
    // 9, gives no offset.
    Flight flight{.entries = {{1, 0, 1}, {2, 48, 0}, {3, 96, 1}},
                  .blend = Blend{kNow, 100, 0, 1, static_cast<std::uint8_t>(Easing::kLinear)},
                  .target = 2,
                  .span = 100,
                  .fade = true};
    EXPECT_EQ(flight_offset(flight, 9, kNow), std::nullopt);
    const auto incoming = flight_offset(flight, 2, kNow + 50);
    ASSERT_TRUE(incoming);
    EXPECT_FLOAT_EQ(incoming->offset, 24.0f);
    EXPECT_FLOAT_EQ(incoming->opacity, 0.5f);
    const auto outgoing = flight_offset(flight, 1, kNow + 50);
    ASSERT_TRUE(outgoing);
    EXPECT_FLOAT_EQ(outgoing->offset, -24.0f);
    EXPECT_EQ(flight_offset(flight, 1, kNow + 100), std::nullopt);  // faded out

    flight.fade = false;  // push mode: cards keep their opacity and leave at ±span
    // At the end only the target remains, since the other two cards have reached the span and
    // left.
    EXPECT_EQ(flight_visible(flight, kNow + 100).size(), 1u);
    const auto mid = flight_visible(flight, kNow + 50);
    ASSERT_EQ(mid.size(), 3u);
    EXPECT_EQ(mid[0].card_id, 1u);
    EXPECT_FLOAT_EQ(mid[0].offset, -50.0f);
    // Card 3 lies beyond the target and leaves on that side, from 96 to +100, so halfway it is at
    // 98. Card 1 goes from 0 to -100.
    EXPECT_FLOAT_EQ(mid[2].offset, 98.0f);
}

}  // namespace
}  // namespace velmar::dashboard
