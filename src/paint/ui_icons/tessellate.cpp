#include "paint/ui_icons/tessellate.hpp"

#include <GL/glu.h>

#include <algorithm>
#include <cstdint>
#include <deque>
#include <string>

#include "paint/ui_icons/stroker.hpp"
#include "paint/ui_icons/svg.hpp"

namespace velmar::ui_icons {
namespace {

constexpr float kTolerance = 0.25f;
constexpr float kMiterLimit = 4.0f;

#ifndef CALLBACK
#define CALLBACK
#endif
using TessCallback = void(CALLBACK*)();

// One GLU tessellation into the document's shared point and index lists. GLU reports failures
// through its error callback; the caller then cuts the lists back.
class GluTessellator {
public:
    GluTessellator(std::vector<Point>& points, std::vector<std::uint32_t>& indices)
        : tess_(gluNewTess()), points_(points), indices_(indices) {
        gluTessCallback(tess_, GLU_TESS_BEGIN_DATA, reinterpret_cast<TessCallback>(&on_begin));
        gluTessCallback(tess_, GLU_TESS_VERTEX_DATA, reinterpret_cast<TessCallback>(&on_vertex));
        // An edge-flag callback makes GLU emit plain triangles, never fans or strips.
        gluTessCallback(tess_, GLU_TESS_EDGE_FLAG_DATA, reinterpret_cast<TessCallback>(&on_edge_flag));
        gluTessCallback(tess_, GLU_TESS_COMBINE_DATA, reinterpret_cast<TessCallback>(&on_combine));
        gluTessCallback(tess_, GLU_TESS_ERROR_DATA, reinterpret_cast<TessCallback>(&on_error));
        gluTessNormal(tess_, 0, 0, 1);
    }
    ~GluTessellator() { gluDeleteTess(tess_); }
    GluTessellator(const GluTessellator&) = delete;
    GluTessellator& operator=(const GluTessellator&) = delete;

    // Triangles covering the contours under the winding rule; false when GLU failed.
    bool run(const std::vector<std::vector<Point>>& contours, GLdouble winding_rule) {
        failed_ = false;
        vertices_.clear();
        gluTessProperty(tess_, GLU_TESS_WINDING_RULE, winding_rule);
        gluTessBeginPolygon(tess_, this);
        for (const auto& contour : contours) {
            if (contour.size() < 3) continue;
            gluTessBeginContour(tess_);
            for (const Point& point : contour) {
                Vertex& vertex = vertices_.emplace_back(Vertex{{point.x, point.y, 0.0}, kNoIndex});
                gluTessVertex(tess_, vertex.coords, &vertex);
            }
            gluTessEndContour(tess_);
        }
        gluTessEndPolygon(tess_);
        return !failed_;
    }

private:
    static constexpr std::uint32_t kNoIndex = UINT32_MAX;
    struct Vertex {
        GLdouble coords[3];
        std::uint32_t index;
    };

    static void CALLBACK on_begin(GLenum, void*) {}
    static void CALLBACK on_edge_flag(GLboolean, void*) {}
    static void CALLBACK on_vertex(void* vertex_data, void* self_data) {
        auto& self = *static_cast<GluTessellator*>(self_data);
        auto& vertex = *static_cast<Vertex*>(vertex_data);
        if (vertex.index == kNoIndex) {
            vertex.index = static_cast<std::uint32_t>(self.points_.size());
            self.points_.push_back({static_cast<float>(vertex.coords[0]), static_cast<float>(vertex.coords[1])});
        }
        self.indices_.push_back(vertex.index);
    }
    static void CALLBACK on_combine(GLdouble coords[3], void*[4], GLfloat[4], void** out, void* self_data) {
        auto& self = *static_cast<GluTessellator*>(self_data);
        Vertex& vertex = self.vertices_.emplace_back(Vertex{{coords[0], coords[1], 0.0}, kNoIndex});
        *out = &vertex;
    }
    static void CALLBACK on_error(GLenum, void* self_data) { static_cast<GluTessellator*>(self_data)->failed_ = true; }

    GLUtesselator* tess_;
    std::vector<Point>& points_;
    std::vector<std::uint32_t>& indices_;
    std::deque<Vertex> vertices_;  // stable addresses for GLU
    bool failed_ = false;
};

// Stroke triangles overlap at joins and caps; merged into one area so that a translucent icon
// shows no darker seams.
bool merge_stroke(const std::vector<Point>& triangles, GluTessellator& tess) {
    std::vector<std::vector<Point>> contours;
    contours.reserve(triangles.size() / 3);
    for (std::size_t first = 0; first + 3 <= triangles.size(); first += 3) {
        const Point a = triangles[first], b = triangles[first + 1], c = triangles[first + 2];
        const float area = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x);
        if (std::abs(area) < 1e-9f) continue;
        contours.push_back(area > 0 ? std::vector<Point>{a, b, c} : std::vector<Point>{a, c, b});
    }
    return tess.run(contours, GLU_TESS_WINDING_NONZERO);
}

}  // namespace

std::expected<IconMesh, std::string> tessellate_svg(std::string_view document, TessellationTrace* trace) {
    // Colours never reach the mesh.
    std::string text(document);
    for (std::size_t at = text.find("currentColor"); at != std::string::npos; at = text.find("currentColor", at))
        text.replace(at, 12, "#000000");
    auto parsed = parse_svg(text, kTolerance);
    if (!parsed) return std::unexpected(parsed.error());

    const float longer = std::max(parsed->view_width, parsed->view_height);
    const float scale = longer > 0 ? 1.0f / longer : 1.0f;

    std::vector<Point> points;
    std::vector<std::uint32_t> indices;
    GluTessellator tess(points, indices);
    TessellationTrace counts;
    for (const SvgShape& shape : parsed->shapes) {
        if (shape.filled) {
            const std::size_t points_before = points.size(), indices_before = indices.size();
            std::vector<std::vector<Point>> contours;
            for (const Subpath& subpath : shape.subpaths) {
                auto& contour = contours.emplace_back();
                for (const Point& point : subpath.points) contour.push_back(apply(shape.transform, point));
            }
            if (tess.run(contours, GLU_TESS_WINDING_ODD)) {
                counts.fill_triangles += (indices.size() - indices_before) / 3;
            } else {
                points.resize(points_before);
                indices.resize(indices_before);
            }
        }
        if (shape.stroked) {
            const std::size_t points_before = points.size(), indices_before = indices.size();
            std::vector<Point> triangles;
            stroke_subpaths(shape.subpaths, {shape.stroke_width, shape.cap, shape.join, kMiterLimit, kTolerance}, triangles);
            for (Point& point : triangles) point = apply(shape.transform, point);
            if (!merge_stroke(triangles, tess)) {
                // Overlapping triangles still draw the right shape in an opaque colour.
                points.resize(points_before);
                indices.resize(indices_before);
                for (const Point& point : triangles) {
                    indices.push_back(static_cast<std::uint32_t>(points.size()));
                    points.push_back(point);
                }
            }
            counts.stroke_triangles += (indices.size() - indices_before) / 3;
        }
    }

    IconMesh mesh;
    mesh.size = {parsed->view_width * scale, parsed->view_height * scale};
    const std::size_t used = indices.size() - indices.size() % 3;
    mesh.vertices.reserve(used);
    for (std::size_t at = 0; at < used; ++at) {
        const Point& point = points[indices[at]];
        mesh.vertices.push_back({point.x * scale, point.y * scale});
    }
    if (trace != nullptr) *trace = counts;
    return mesh;
}

}  // namespace velmar::ui_icons
