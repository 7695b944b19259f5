#include <gtest/gtest.h>

#include <set>

#include "paint/ui_icons/documents.hpp"
#include "paint/ui_icons/icon_set.hpp"
#include "paint/ui_icons/tessellate.hpp"
#include "paint/ui_paint/painter.hpp"

namespace velmar::ui_icons {
namespace {

const IconSet& icons() {
    static const IconSet kSet = IconSet::build();
    return kSet;
}

TEST(IconSet, UnknownNamesGiveCaretRight) {
    const IconMesh* caret = &icons().get("caret-right");
    for (std::string_view name : {"CARET-RIGHT", "", "no-such-icon", "caret-right ", "abcdefghijklmnopqrstuvwxyz0123"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(&icons().get(name), caret);
    }
}

TEST(IconSet, EveryNameHasItsOwnNonEmptyMesh) {
    std::set<const IconMesh*> seen;
    for (std::string_view name : IconSet::names()) {
        SCOPED_TRACE(name);
        const IconMesh& mesh = icons().get(name);
        EXPECT_TRUE(seen.insert(&mesh).second);
        ASSERT_FALSE(mesh.vertices.empty());
        EXPECT_EQ(mesh.vertices.size() % 3, 0u);
        if (name != "platform-wordmark") {
            EXPECT_EQ(mesh.size, (Point{1.0f, 1.0f}));
            for (const Point& point : mesh.vertices) {
                EXPECT_GE(point.x, -0.001f);
                EXPECT_LE(point.x, 1.001f);
                EXPECT_GE(point.y, -0.001f);
                EXPECT_LE(point.y, 1.001f);
            }
        }
    }
    EXPECT_EQ(seen.size(), IconSet::kCount);
    const IconMesh& wordmark = icons().get("platform-wordmark");
    EXPECT_FLOAT_EQ(wordmark.size.x, 1.0f);
    EXPECT_NEAR(wordmark.size.y, 212.48f / 2560.0f, 1e-6f);
}

TEST(IconSet, PaintsThroughThePainter) {
    ui_paint::Painter painter;
    painter.set_opacity(0.5f);
    // 40 x 20: a 20 x 20 icon centred horizontally; the clip cuts at x = 25.
    painter.icon(icons(), "x", {0, 0, 40, 20}, {0, 0, 25, 20}, {1, 1, 1, 1});
    ASSERT_FALSE(painter.vertices.empty());
    bool on_edge = false;
    for (const ui_paint::RectVertex& vertex : painter.vertices) {
        EXPECT_GE(vertex.position[0], 10.0f);
        EXPECT_LE(vertex.position[0], 25.0f);
        on_edge |= vertex.position[0] == 25.0f;
        EXPECT_FLOAT_EQ(vertex.colour[3], 0.5f);
    }
    EXPECT_TRUE(on_edge);
    painter.vertices.clear();
    painter.icon(icons(), "x", {100, 100, 20, 20}, {0, 0, 25, 20}, {1, 1, 1, 1});
    EXPECT_TRUE(painter.vertices.empty());
}

double area(std::span<const Point> triangles) {
    double total = 0;
    for (std::size_t at = 0; at + 3 <= triangles.size(); at += 3) {
        const Point a = triangles[at], b = triangles[at + 1], c = triangles[at + 2];
        total += std::abs((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x)) / 2.0;
    }
    return total;
}

std::string_view document(std::string_view name) {
    for (const IconDocument& doc : icon_documents())
        if (doc.name == name) return doc.svg;
    return {};
}

TEST(Tessellate, WhereGeometryComesFrom) {
    struct Case {
        std::string_view name;
        bool fills;
        bool strokes;
    };
    constexpr Case kCases[] = {
        {"x", false, true},            // lines have no area; the background paints nothing
        {"plus-bold", false, true},
        {"tag", true, true},           // outline stroke and the solid dot
        {"info", true, true},
        {"dots-three", true, false},
        {"caret-right", true, false},
        {"house", true, false},
        {"development", true, false},
    };
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.name);
        TessellationTrace trace;
        ASSERT_TRUE(tessellate_svg(document(c.name), &trace).has_value());
        EXPECT_EQ(trace.fill_triangles > 0, c.fills);
        EXPECT_EQ(trace.stroke_triangles > 0, c.strokes);
    }
}

TEST(Tessellate, AreasMatchTheShapes) {
    // caret-right: a triangle of base 176 and height 96 on the 256 grid.
    EXPECT_NEAR(area(icons().get("caret-right").vertices), 176.0 * 96.0 / 2 / (256.0 * 256.0), 1e-5);
    // minus-bold: a 176-long line 24 wide with round caps; merged strokes do not double count.
    const double expected = (176.0 * 24.0 + 3.14159265 * 12.0 * 12.0) / (256.0 * 256.0);
    EXPECT_NEAR(area(icons().get("minus-bold").vertices), expected, expected * 0.01);
    // plus-bold: two such lines; each element is tessellated on its own, so the middle counts twice.
    EXPECT_NEAR(area(icons().get("plus-bold").vertices), 2 * expected, expected * 0.02);
    // development leaves out its 32 x 32 background: nothing reaches the frame's 3-unit margin.
    for (const Point& point : icons().get("development").vertices) {
        EXPECT_GE(point.x, 3.0f / 32 - 1e-5f);
        EXPECT_GE(point.y, 5.0f / 32 - 1e-5f);
    }
    // Even-odd: the outline of "house" has its door cut out, so it covers well under its box.
    EXPECT_LT(area(icons().get("house").vertices), 0.5);
}

TEST(Tessellate, TransformsAndJoinsAndErrors) {
    const auto moved = tessellate_svg(R"svg(<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10">)svg"
                                      R"svg(<g transform="translate(5,0) scale(0.5)"><path d="M0,0h10v10h-10z"/></g></svg>)svg");
    ASSERT_TRUE(moved.has_value());
    float min_x = 10, max_x = 0, max_y = 0;
    for (const Point& point : moved->vertices) {
        min_x = std::min(min_x, point.x);
        max_x = std::max(max_x, point.x);
        max_y = std::max(max_y, point.y);
    }
    EXPECT_NEAR(min_x, 0.5f, 1e-5f);
    EXPECT_NEAR(max_x, 1.0f, 1e-5f);
    EXPECT_NEAR(max_y, 0.5f, 1e-5f);

    // A miter of a right angle reaches the corner; a bevel cuts it.
    const auto corner = [](std::string_view join) {
        const std::string svg = std::string(R"svg(<svg viewBox="0 0 100 100"><polyline points="10 50 50 50 50 90" fill="none" stroke="#000" stroke-width="10" stroke-linejoin=")svg") +
                                std::string(join) + R"svg("/></svg>)svg";
        return area(tessellate_svg(svg)->vertices) * 100 * 100;
    };
    EXPECT_NEAR(corner("miter"), 775 + 25, 0.5);  // two legs with their 5 x 5 overlap counted once, plus the outer square
    EXPECT_NEAR(corner("bevel"), 775 + 12.5, 0.5);
    EXPECT_GT(corner("round"), corner("bevel"));
    EXPECT_LT(corner("round"), corner("miter"));

    // Caps on a 40-long line 10 wide: square adds 5 at each end, butt nothing.
    const auto line = [](std::string_view cap) {
        const std::string svg = std::string(R"svg(<svg viewBox="0 0 100 100"><line x1="30" y1="50" x2="70" y2="50" stroke="#000" stroke-width="10" stroke-linecap=")svg") +
                                std::string(cap) + R"svg("/></svg>)svg";
        return area(tessellate_svg(svg)->vertices) * 100 * 100;
    };
    EXPECT_NEAR(line("butt"), 400, 0.5);
    EXPECT_NEAR(line("square"), 500, 0.5);
    EXPECT_NEAR(line("round"), 400 + 3.14159 * 25, 6.0);  // chords within 0.25 of the arc

    // A sharp turn past the miter limit of 4 falls back to a bevel; miter-clip cuts it at the limit.
    const auto sharp = [](std::string_view join) {
        const std::string svg = std::string(R"svg(<svg viewBox="0 0 100 100"><polyline points="10 50 90 50 10 56" fill="none" stroke="#000" stroke-width="4" stroke-linejoin=")svg") +
                                std::string(join) + R"svg("/></svg>)svg";
        return area(tessellate_svg(svg)->vertices) * 100 * 100;
    };
    EXPECT_NEAR(sharp("miter"), sharp("bevel"), 0.01);
    EXPECT_GT(sharp("miter-clip"), sharp("bevel") + 1);

    for (std::string_view broken : {"", "<svg>", "<svg viewBox='0 0 1 1'><path d='M0,0 L1'/></svg>",
                                    "<svg><g></svg>", "<html/>"}) {
        SCOPED_TRACE(broken);
        EXPECT_FALSE(tessellate_svg(broken).has_value());
    }
}

}  // namespace
}  // namespace velmar::ui_icons

namespace velmar::ui_icons {
namespace {

// Damaged documents end in an error or a smaller mesh, never in a crash or a hang.
TEST(Tessellate, SurvivesTruncatedDocuments) {
    for (const IconDocument& doc : icon_documents()) {
        for (std::size_t cut = 1; cut < doc.svg.size(); cut += doc.svg.size() / 7 + 1) {
            SCOPED_TRACE(testing::Message() << doc.name << " cut at " << cut);
            const auto mesh = tessellate_svg(doc.svg.substr(0, cut));
            if (mesh) EXPECT_EQ(mesh->vertices.size() % 3, 0u);
        }
        // Path data cut short inside a well-formed document.
        const std::size_t open = doc.svg.find(" d=\"");
        if (open == std::string_view::npos) continue;
        const std::size_t start = open + 4, end = doc.svg.find('"', start);
        for (std::size_t cut = start; cut < end; cut += (end - start) / 11 + 1) {
            SCOPED_TRACE(testing::Message() << doc.name << " data cut at " << cut);
            const std::string damaged = std::string(doc.svg.substr(0, cut)) + std::string(doc.svg.substr(end));
            const auto mesh = tessellate_svg(damaged);
            if (mesh) EXPECT_EQ(mesh->vertices.size() % 3, 0u);
        }
    }
}

}  // namespace
}  // namespace velmar::ui_icons
