#pragma once
// The time laws of the table's motion: how long a timed sweep of a band takes, and how a slide
// offset settles frame by frame.
namespace velmar::table {

// Seconds a timed sweep of a band `height` px high takes: 0.17 up to 144 px, 0.045 more per
// doubling, never past 0.34.
float sweep_duration(float height);

// A magnitude after dt seconds of settling: whichever is faster of an exponential decay (rate
// 9.75 a second) and a cube-root law that reaches 0 after cbrt(magnitude) / 14 seconds. Signs
// are kept; 0.1 or less counts as settled.
float settle_step(float magnitude, float dt);

inline constexpr float kSettled = 0.1f;
inline constexpr float kFadeSeconds = 0.18f;

}  // namespace velmar::table
