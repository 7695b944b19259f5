/*
 * Adapts the App's asset slot to the interface the Define section works with. State such as the
 * arm is read from the slot at each call and nothing is cached here. Previews and version lists
 * are asked for through the slot and collected later as answers, matched by asset and caller.
 */
#include "app/velmar_client/studio/slot_assets.hpp"

namespace velmar::velmar_client {

bool SlotAssets::live() const { return slot_.handle()->read("SlotAssets::live")->arm == FeedArm::kLive; }

bool SlotAssets::editor_available() const {
    return slot_.handle()->read("SlotAssets::editor_available")->editor_available;
}

bool SlotAssets::exists(std::string_view id) const { return slot_.opens(id); }

void SlotAssets::open_viewer(const std::string& id, std::optional<std::uint64_t> version) {
    // A missing version is passed to the slot as 0, here and in `request_preview`.
    slot_.open_viewer(id, version.value_or(0), true);
}

void SlotAssets::request_preview(const std::string& id, std::optional<std::uint64_t> version, std::uint64_t generation) {
    slot_.request(id, version.value_or(0), true, generation);
}

// Kinds without a case, 0 and 4 among them, fall to plain text, so the text is still shown.
explorer::PreviewPayload preview_of(std::uint8_t kind, std::string text) {
    switch (kind) {
        case 1: return explorer::MarkdownPreview{std::move(text)};
        case 2: return explorer::YamlPreview{std::move(text)};
        case 3: return explorer::JsonPreview{std::move(text)};
        case 5: return explorer::NoticePreview{std::move(text)};
        default: return explorer::PlainTextPreview{std::move(text)};
    }
}

std::vector<DefineAnswer> SlotAssets::take_answers() {
    std::vector<DefineAnswer> answers;
    for (AssetHostAsk& ask : slot_.take_host_asks()) {
        if (auto* preview = std::get_if<PreviewAsk>(&ask)) {
            answers.push_back(DefinePreviewAnswer{preview->asset, preview->caller, preview_of(preview->kind, std::move(preview->text))});
        } else if (auto* versions = std::get_if<VersionsAsk>(&ask)) {
            std::vector<explorer_view::VersionRow> rows;
            for (VersionRow& row : versions->rows) rows.push_back({std::move(row.label), row.version});
            answers.push_back(DefineVersionsAnswer{versions->asset, versions->caller, std::move(rows)});
        } else {
            // This branch takes whatever the two above did not match for a refresh; another
            // alternative in the variant would make std::get throw.
            answers.push_back(DefineChanged{std::get<RefreshAsk>(ask).asset});
        }
    }
    return answers;
}

}  // namespace velmar::velmar_client
