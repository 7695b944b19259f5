#pragma once
// The built-in icons, built once by an owner (application, tab panes, dashboard viewer) and
// shared by reference count on the frame thread:
//   auto icons = std::make_shared<const IconSet>(IconSet::build());
//   auto triangles = icons->get("trash").place(rect, 16.0f);
// It is the painter's icon source: PainterSink and Painter::icon draw from it directly.
#include <array>
#include <span>
#include <string_view>

#include "paint/ui_icons/icon_mesh.hpp"

namespace velmar::ui_icons {

class IconSet final : public ui_paint::IconSource {
public:
    static constexpr std::size_t kCount = 83;

    // Parses and tessellates every document, once a process (later calls copy that set); a
    // document that fails is a build defect and stops the program.
    static IconSet build();
    // The mesh named exactly so (case-sensitive); any other name gives caret-right.
    const IconMesh& get(std::string_view name) const noexcept;
    // The names in build order.
    static std::span<const std::string_view> names() noexcept;
    ui_paint::IconMeshView icon_mesh(std::string_view name) const override { return get(name).view(); }

private:
    IconSet() = default;
    std::array<IconMesh, kCount> meshes_;
};

}  // namespace velmar::ui_icons
