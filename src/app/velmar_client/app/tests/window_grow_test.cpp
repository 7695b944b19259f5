// A window asked for room grows to it and never shrinks.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <utility>

#include "app/velmar_client/app/window_handle.hpp"

namespace {

using velmar::velmar_client::CursorShape;
using velmar::velmar_client::WindowDrag;
using velmar::velmar_client::WindowHandle;

// A window of fixed size and scale that notes the logical size it is asked for; the remaining
// calls do nothing or return constants.
class SizedWindow final : public WindowHandle {
public:
    SizedWindow(float scale, std::uint32_t width, std::uint32_t height) : scale_(scale), size_(width, height) {}
    std::uint64_t id() const override { return 1; }
    float scale() const override { return scale_; }
    // Physical pixels, while requests are logical, so the scale has to be divided out before
    // comparing. Taken as they stand, 1200 by 800 would already cover a request for 900 by 640 and
    // nothing would grow.
    std::pair<std::uint32_t, std::uint32_t> inner_size() const override { return size_; }
    std::optional<std::pair<std::int32_t, std::int32_t>> outer_position() const override { return std::nullopt; }
    void set_title(const std::string&) override {}
    void set_cursor(CursorShape) override {}
    void begin_drag(WindowDrag) override {}
    void minimise() override {}
    bool maximised() const override { return false; }
    void set_maximised(bool) override {}
    // Takes both sides at once, so growing one means passing the current value of the other: 560
    // by 460 against 600 by 400 asks for 600 by 460. The reported size does not follow the
    // request.
    void request_logical_size(float width, float height) override { asked = std::pair{width, height}; }
    float frame_period() const override { return 1.0f / 60.0f; }

    // Empty until a size is requested, which tells "no request made" apart from a request for the
    // current size.
    std::optional<std::pair<float, float>> asked;

private:
    float scale_;
    std::pair<std::uint32_t, std::uint32_t> size_;
};

TEST(GrowWindowTo, GrowsTheSmallerSidesAndKeepsTheLargerOnes) {
    struct Case {
        float width, height;
        std::optional<std::pair<float, float>> asked;
    };
    // 1200 by 800 physical pixels at scale 2: 600 by 400 logical.
    const Case kCases[] = {
        {560, 460, std::pair{600.0f, 460.0f}},  // only the height grows
        {900, 300, std::pair{900.0f, 400.0f}},  // only the width grows
        {900, 640, std::pair{900.0f, 640.0f}},
        {600, 400, std::nullopt},               // already that large
        {300, 200, std::nullopt},               // never shrinks
        {NAN, 500, std::pair{600.0f, 500.0f}},  // a side that is no number keeps its size
        {NAN, NAN, std::nullopt},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        // A new window for each case, so a request from an earlier one cannot be mistaken for this
        // one's.
        SizedWindow window(2.0f, 1200, 800);
        velmar::velmar_client::grow_window_to(window, c.width, c.height);
        EXPECT_EQ(window.asked, c.asked);
    }
}

}  // namespace
