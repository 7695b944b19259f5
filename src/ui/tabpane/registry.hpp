#pragma once
// The registry of pane kinds, keyed by type id ("dataview.v1", "hub.v1", "table.v1"), filled once
// at start-up. A tab is created by looking its type id up; a type id nobody registered still gives
// a working tab, the unknown-component placeholder, which keeps the tab's ids and saved halves
// exactly as given, so a document written by a newer client survives an older one saving it.
//
//   ComponentRegistry kinds;
//   kinds.register_kind("hub.v1", "Hub", make_hub, accept_any);
//   auto tab = kinds.create("hub.v1", "hub-1", config, style, fonts);
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "ui/tabpane/component.hpp"
#include "ui/tabpane/tab_style.hpp"

namespace velmar::tabpane {

using ComponentFactory = std::function<std::unique_ptr<Component>(FontSystem& fonts, const TabStyle& style,
                                                                  std::string_view instance_id, SavedHalf config)>;
// Whether a kind accepts a config (its bytes).
using ConfigCheck = bool (*)(std::string_view config);
// The placeholder's message colour, as a colour word 0xAARRGGBB.
using ColourProvider = std::function<std::uint32_t()>;

inline bool accept_any_config(std::string_view) { return true; }
// A tab with any configuration at all holds something a user would miss.
inline bool keeps_any_config(std::string_view config) { return !config.empty(); }

struct PaneKind {
    std::string type_id;
    std::string label;  // display name, such as "Data view"
    ComponentFactory factory;
    ConfigCheck accepts = accept_any_config;
    // Whether a tab of the kind with this config holds content worth keeping: asked before a
    // layout never stored is closed, so an untouched tab is not a question to the user.
    ConfigCheck keeps = keeps_any_config;
};

class ComponentRegistry {
public:
    // Appends; a later entry with the same type id wins over an earlier one.
    void register_kind(std::string type_id, std::string label, ComponentFactory factory,
                       ConfigCheck accepts = accept_any_config, ConfigCheck keeps = keeps_any_config);
    void set_colour_provider(ColourProvider provider) { colour_provider_ = std::move(provider); }

    // The kind's component, or the placeholder for a type id nobody registered.
    std::unique_ptr<Component> create(std::string_view type_id, std::string_view instance_id, SavedHalf config,
                                      const TabStyle& style, FontSystem& fonts) const;
    // The config check of the last entry with the type id; true when none has it.
    bool accepts(std::string_view type_id, std::string_view config) const;
    // The worth-keeping check of the last entry with the type id; for a type id nobody
    // registered, whether the config is not empty (the placeholder keeps it as it came).
    bool worth_keeping(std::string_view type_id, std::string_view config) const;

    std::span<const PaneKind> entries() const { return entries_; }

private:
    const PaneKind* find(std::string_view type_id) const;

    std::vector<PaneKind> entries_;
    ColourProvider colour_provider_;
};

}  // namespace velmar::tabpane
