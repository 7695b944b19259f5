/*
 * Keeps pane kinds in a list and answers creation and config questions by type id. Lookups go
 * through find(), and each caller has its own fallback when no entry, or no function in it, is
 * there.
 */
#include "ui/tabpane/registry.hpp"

#include "ui/tabpane/unknown_component.hpp"

namespace velmar::tabpane {

void ComponentRegistry::register_kind(std::string type_id, std::string label, ComponentFactory factory,
                                      ConfigCheck accepts, ConfigCheck keeps) {
    entries_.push_back(PaneKind{std::move(type_id), std::move(label), std::move(factory), accepts, keeps});
}

const PaneKind* ComponentRegistry::find(std::string_view type_id) const {
    // Walks backwards so that the newest entry wins. The pointer returned goes into entries_, so a
    // later register_kind() can invalidate it.
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->type_id == type_id) return &*it;
    return nullptr;
}

std::unique_ptr<Component> ComponentRegistry::create(std::string_view type_id, std::string_view instance_id,
                                                     SavedHalf config, const TabStyle& style,
                                                     FontSystem& fonts) const {
    // A kind registered with an empty factory also gets the placeholder.
    if (const PaneKind* kind = find(type_id); kind && kind->factory)
        return kind->factory(fonts, style, instance_id, std::move(config));
    return std::make_unique<UnknownComponent>(std::string(type_id), std::string(instance_id), std::move(config), style,
                                              colour_provider_, fonts);
}

bool ComponentRegistry::accepts(std::string_view type_id, std::string_view config) const {
    const PaneKind* kind = find(type_id);
    if (!kind || !kind->accepts) return true;
    return kind->accepts(config);
}

bool ComponentRegistry::worth_keeping(std::string_view type_id, std::string_view config) const {
    const PaneKind* kind = find(type_id);
    // A null check falls back to the same rule as an unknown type id.
    if (!kind || !kind->keeps) return keeps_any_config(config);
    return kind->keeps(config);
}

}  // namespace velmar::tabpane
