#pragma once
// The personal half of a dashboard (`DashboardViewState`) and the user's workspace record
// (`DashboardUserState`, the file "workspace.json"): open dashboards with their pins, satellite
// windows, the viewer's arrangement and look, and the personal half of every dashboard opened.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/files.hpp"
#include "dashboard/dashboard_persist/doc.hpp"

namespace velmar::dashboard_persist {

using DashboardDocId = std::string;

// Latest, or pinned to a version number (versions count from 1).
struct VersionRef {
    std::optional<std::uint32_t> pinned;

    static VersionRef latest() { return {}; }
    static VersionRef pin(std::uint32_t version) { return {version}; }
    bool is_latest() const { return !pinned; }
    friend bool operator==(const VersionRef&, const VersionRef&) = default;
};

struct OpenRef {
    DashboardDocId id;
    VersionRef pin;
    friend bool operator==(const OpenRef&, const OpenRef&) = default;
};

// A dashboard open in a window of its own, with the window's frame.
struct SatelliteRef {
    OpenRef open;
    float x = 0, y = 0, w = 0, h = 0;
    friend bool operator==(const SatelliteRef&, const SatelliteRef&) = default;
};

// A component's personal values as it produced them (normally one JSON value). Shared between
// the record and the viewer's tabs, never changed in place.
using PersonalText = std::shared_ptr<const std::string>;
inline PersonalText personal_text(std::string text) { return std::make_shared<const std::string>(std::move(text)); }
// The same shared text, or the same bytes.
inline bool same_personal(const PersonalText& a, const PersonalText& b) {
    return a == b || (a && b && *a == *b);
}

template <class V>
using TextMap = std::map<std::string, V, std::less<>>;

struct DashboardViewState {
    TextMap<float> fractions;           // pane path to the user's own divider position
    TextMap<std::string> selected;      // pane path to the selected tab's instance id
    TextMap<PersonalText> component;    // instance id to the component's personal half

    bool empty() const { return fractions.empty() && selected.empty() && component.empty(); }
    friend bool operator==(const DashboardViewState& a, const DashboardViewState& b);
};

struct StoreLoadError {
    enum class Kind : std::uint8_t { kIo, kCorrupt };
    Kind kind = Kind::kIo;
    std::error_code io;  // kIo
    std::string text;    // kCorrupt: the reader's error with line and column
    std::string message() const;
    // The form the host's lines print: Io(Os { code: 2, message: "No such file or directory" })
    // or Corrupt("<the reader's error>").
    std::string describe() const;
};

struct DashboardUserState {
    std::vector<OpenRef> open;
    std::vector<SatelliteRef> satellites;
    std::optional<DashboardDocId> selected;
    bool grid = false;
    std::optional<std::string> theme;
    std::optional<std::string> size;
    std::optional<std::string> font;
    std::optional<std::string> motion;
    TextMap<DashboardViewState> overlays;  // by dashboard document id
    JsonMap extra;                         // keys of newer clients, kept

    // A missing file (or folder) is the empty record.
    static std::expected<DashboardUserState, StoreLoadError> load(const std::filesystem::path& file);
    // Replaces the file with the durable replace of base/files.
    static std::expected<void, FileReplaceError> save(const std::filesystem::path& file,
                                                      const DashboardUserState& record);

    static json::Result<DashboardUserState> from_json(std::string_view text);
    std::string to_json() const;

    const DashboardViewState* view_of(std::string_view id) const;

    friend bool operator==(const DashboardUserState& a, const DashboardUserState& b);
};

// The folder joined with "workspace.json".
std::filesystem::path workspace_file(const std::filesystem::path& folder);
// <local data>/VELMAR_<env>/dashboards/<sub>, or none without a local data folder.
std::optional<std::filesystem::path> dashboards_dir(std::string_view environment,
                                                    const std::filesystem::path& sub);
// The folder name of a user's record: the id itself when it is a plain name, else an escaped
// form, so that no id can climb out of the store folder and no two ids share one.
std::string user_folder_name(std::string_view user_id);

}  // namespace velmar::dashboard_persist
