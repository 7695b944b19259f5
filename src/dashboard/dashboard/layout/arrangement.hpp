#pragma once
// Where the viewer's panels stand in the world: on the outside of a cylinder the camera orbits
// (up to three rows), or on a flat grid facing a camera locked in front of it. The viewer holds
// one as a boxed `Arrangement` and swaps it when the user switches.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>

#include "dashboard/dashboard/scene/animation.hpp"

namespace velmar::dashboard {

// Filled by the viewer for every query; world units unless said otherwise.
struct ArrangementMetrics {
    float panel_width = 1.6f;
    float panel_height = 0.9f;
    float gap = 0.3f;
    float aspect = 1.0f;           // stage width / height
    float fov_y = 0.52359877559829887f;
    float top_fraction = 0.0f;     // of the view height kept free of panels
    float side_fraction = 0.0f;    // of the view width kept free of panels
    float band_fraction = 0.0f;    // one caption band's share of the stage height
    float pitch = 0.0f;            // camera pitch, radians
};

class Arrangement {
public:
    virtual ~Arrangement() = default;
    virtual Pose slot_pose(std::size_t index, std::size_t count, const ArrangementMetrics& metrics) const = 0;
    virtual std::optional<float> radius(std::size_t count, const ArrangementMetrics& metrics) const = 0;
    // Camera distance from the centre that shows every panel.
    virtual float fit_distance(std::size_t count, const ArrangementMetrics& metrics) const = 0;
    virtual float closest_distance(std::size_t count, const ArrangementMetrics& metrics, bool deep_zoom) const = 0;
    virtual bool is_grid() const = 0;
};

class Cylinder final : public Arrangement {
public:
    std::size_t two_rows_from = 10;
    std::size_t three_rows_from = 19;

    std::size_t rows(std::size_t count) const;
    std::size_t columns(std::size_t count) const;

    Pose slot_pose(std::size_t index, std::size_t count, const ArrangementMetrics& metrics) const override;
    std::optional<float> radius(std::size_t count, const ArrangementMetrics& metrics) const override;
    float fit_distance(std::size_t count, const ArrangementMetrics& metrics) const override;
    float closest_distance(std::size_t count, const ArrangementMetrics& metrics, bool deep_zoom) const override;
    bool is_grid() const override { return false; }

private:
    float ring_radius(std::size_t count, const ArrangementMetrics& metrics) const;
};

class Grid final : public Arrangement {
public:
    // The row count whose required camera distance is smallest (ties keep fewer rows).
    std::size_t rows(std::size_t count, const ArrangementMetrics& metrics) const;

    Pose slot_pose(std::size_t index, std::size_t count, const ArrangementMetrics& metrics) const override;
    std::optional<float> radius(std::size_t, const ArrangementMetrics&) const override { return std::nullopt; }
    float fit_distance(std::size_t count, const ArrangementMetrics& metrics) const override;
    float closest_distance(std::size_t count, const ArrangementMetrics& metrics, bool deep_zoom) const override;
    bool is_grid() const override { return true; }
};

}  // namespace velmar::dashboard

namespace velmar::dashboard {

// One layer of the soft shadow under a card: a black rounded rectangle with all four corners of
// `corner_radius`. Painted in order, each grows on every side and drops a little, so the shadow
// falls below the card.
struct ShadowLayer {
    float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
    float corner_radius = 0.0f;
    float alpha = 0.0f;
};
std::array<ShadowLayer, 4> soft_shadow_layers(float x, float y, float width, float height, float corner_radius);

}  // namespace velmar::dashboard
