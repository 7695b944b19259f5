#pragma once
// What the persistence host keeps per panel and per store operation in flight, and the states
// it reports to the viewer's captions and the workspace menu. Plain values.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

#include "app/velmar_client/persist/asks.hpp"
#include "app/velmar_client/persist/stage.hpp"
#include "dashboard/dashboard_persist/doc.hpp"
#include "dashboard/dashboard_persist/store_reply.hpp"
#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::velmar_client {

// A panel that shows a stored dashboard (or one whose create is in flight: no doc id).
struct PanelRecord {
    std::string owner;
    std::string owner_name;
    std::string name;
    std::optional<StoredDocId> doc_id;
    dashboard_persist::TabRecord stored;   // as loaded or last saved
    dashboard_persist::TabRecord current;  // as the panel shows it, kept by the walk
    std::uint32_t version = 0;
    std::optional<std::uint32_t> pinned;  // opened at this version rather than the latest
    std::uint64_t token = 0;       // shared with the operations started for this record
    std::uint64_t saves_sent = 0;  // the sequence number of the last save sent
    std::uint64_t save_seq = 0;    // the highest sequence number whose save landed
    // "Save" was answered while the create was in flight: the save follows the create.
    bool save_after_create = false;

    bool dirty() const { return dashboard_persist::TabRecord::differs(current, stored); }
};

// A panel with a layout never stored.
struct ScratchRecord {
    dashboard_persist::DefinitionDoc current;
    dashboard_persist::DashboardViewState view;
};

struct PendingOpen {
    StoredDocId id;
    dashboard_persist::VersionRef pin;
    std::optional<WindowFrame> satellite;
};

// A store operation in flight, by job number.
struct PendingJob {
    struct BootListing {};
    struct VisitListing {};
    struct BrowseListing {};
    struct Open {
        StoredDocId id;
        dashboard_persist::VersionRef version;
        std::optional<WindowFrame> satellite;
        // Opened on the host's own account (the workspace record, a first or capture run, a
        // visit, a reload): a failure leaves a placeholder where the user asked for nothing.
        bool recorded = false;
    };
    struct Preview { StoredDocId id; std::uint32_t version = 0; };
    struct History { StoredDocId id; };
    struct MetaEdit {
        enum class Change : std::uint8_t { kRename, kDescribe, kDelete, kVisibility };
        StoredDocId id;
        Change change = Change::kRename;
        std::string text;
    };
    struct Save {
        StoredDocId id;
        dashboard_persist::DefinitionDoc saved;
        std::uint64_t token = 0;
        PanelId panel = 0;
        std::uint64_t seq = 0;
        std::uint32_t base = 0;
    };
    struct Create {
        std::string name;
        NameFlow flow = NameFlow::kSaveAs;
        PanelId panel = 0;
        dashboard_persist::DefinitionDoc doc;  // as sent, the personal fractions folded in
        dashboard_persist::DashboardViewState view;
        dashboard_persist::DefinitionDoc current_at_send;  // tells edits made while the create flew
    };
    struct Replace {
        NameTaken taken;  // its definition is what was sent
    };
    // A restore first loads the old version, then saves it as the newest one.
    struct RestoreFetch {
        StoredDocId id;
        std::string name;
        std::uint32_t latest = 0;  // the latest version when the user asked
    };
    struct RestoreCommit {
        StoredDocId id;
        std::string name;
        std::uint32_t restored = 0;  // the version committed anew
    };

    dashboard_persist::JobId job = 0;
    // What the request was for, with what its reply needs.
    using JobPurpose = std::variant<BootListing, VisitListing, BrowseListing, Preview, History, RestoreFetch, RestoreCommit,
                                    MetaEdit, Open, Save, Create, Replace>;
    JobPurpose purpose;

    // The listing this job asks for, none when it asks for something else.
    std::optional<ListingKind> listing() const;

    // Create, save, replace, metadata change or delete, restore: a flow waits for these.
    bool writes() const;
};

struct PanelStatus {
    enum class Kind : std::uint8_t { kOwn, kForeign, kNoRecord, kPlaceholder };
    enum class Foreign : std::uint8_t { kClean, kFollowed, kDirty };
    Kind kind = Kind::kNoRecord;
    bool dirty = false;  // kOwn
    std::string owner_id, owner_name;
    std::uint32_t version = 0;
    Foreign state = Foreign::kClean;
    friend bool operator==(const PanelStatus&, const PanelStatus&) = default;
};

struct MenuState {
    bool has_record = false, own = false, maybe_dirty = false, saved = false, dirty = false;
    friend bool operator==(const MenuState&, const MenuState&) = default;
};

}  // namespace velmar::velmar_client
