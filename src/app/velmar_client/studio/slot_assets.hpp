#pragma once
// The Define section's view of the App's asset slot: opens, previews and version lists go through
// the slot, whose host asks come back as the explorer's answers. The slot outlives the Studio (the
// App holds both, the slot first).
//
//   services.assets = std::make_shared<SlotAssets>(*app.asset);
#include "app/velmar_client/slots/asset_slot.hpp"
#include "app/velmar_client/studio/define_section.hpp"

namespace velmar::velmar_client {

class SlotAssets final : public DefineAssets {
public:
    explicit SlotAssets(AssetSlot& slot) : slot_(slot) {}
    const AssetSlot& slot() const noexcept { return slot_; }

    bool live() const override;
    bool editor_available() const override;
    // Live, what the world lists; offline, what the demo store holds (every built-in asset but the
    // tools), so their previews, Edit and View come from the store and the rest from the catalogue.
    bool exists(std::string_view id) const override;
    void open_editor(const std::string& id) override { slot_.open_editor(id); }
    void open_viewer(const std::string& id, std::optional<std::uint64_t> version) override;
    void request_preview(const std::string& id, std::optional<std::uint64_t> version, std::uint64_t generation) override;
    std::optional<std::string> lookup(std::string_view id) const override { return slot_.lookup(id); }
    std::optional<explorer::ExplorerModel> take_world() override { return slot_.take_world(); }
    std::optional<std::string> take_fetch_failure() override { return slot_.take_fetch_failure(); }
    std::vector<DefineAnswer> take_answers() override;
    std::optional<explorer::DescriptionPreview> description(std::string_view id) const override {
        return slot_.tool_description(id);
    }
    std::optional<std::string> world_entry(std::string_view key) const override { return slot_.world_entry(key); }
    void keep_index(AssetIndex index) override { slot_.keep_index(std::move(index)); }

private:
    AssetSlot& slot_;
};

// The explorer's preview of a slot's answer: 1 Markdown, 2 YAML, 3 JSON, 5 a notice, else plain text.
explorer::PreviewPayload preview_of(std::uint8_t kind, std::string text);

}  // namespace velmar::velmar_client
