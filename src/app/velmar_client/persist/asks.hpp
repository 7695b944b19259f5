#pragma once
// The vocabulary of the persistence host's flows: what the user is doing (`ExitIntent`), the
// questions it queues (`PersistAsk`), the meanings of their buttons (`DialogAnswer`) and why a name is
// asked (`NameFlow`). Plain values.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dashboard/dashboard_persist/user_state.hpp"

namespace velmar::velmar_client {

using PanelId = std::uint64_t;
// A stored dashboard's document id (the debug forms have a record of that name of their own).
using StoredDocId = dashboard_persist::DashboardDocId;

struct ExitIntent {
    struct Switch { std::string user_id; };
    struct Quit {};
    struct Close { std::vector<PanelId> panels; };
    struct View { std::string user_id; std::string display_name; };
    struct Home {};
    std::variant<Switch, Quit, Close, View, Home> kind;

    // A close covers only its panels; every other flow covers all of them.
    bool covers(PanelId panel) const;
    // "Switch(\"bob\")", "Quit", "Close([3, 4])", "View(UserId(\"bob\"), \"Bob\")", "Home".
    std::string debug() const;
};

enum class NameFlow : std::uint8_t { kFork, kScratchCreate, kSaveAs };
std::string_view name_flow_name(NameFlow flow);

// One byte a button; a name prompt's byte is its flow's (0 .. 2), and 5 is never used.
enum class DialogAnswer : std::uint8_t {
    kRetry = 3, kSaveVersion = 4, kNamePrompt = 0, kDiscard = 6, kCancelFlow = 7, kProceedClose = 8,
    kAcknowledge = 9, kCommitName = 10, kReload = 11, kReplace = 12, kRename = 13, kCommitMeta = 14,
    kConfirmDelete = 15, kConfirmRestore = 16, kGateUndo = 17, kConfirmView = 18,
};
std::string_view answer_name(DialogAnswer answer);

// A button's meaning; `NamePrompt` carries the flow it asks a name for.
struct ButtonMeaning {
    DialogAnswer answer = DialogAnswer::kAcknowledge;
    NameFlow flow = NameFlow::kSaveAs;
    friend bool operator==(const ButtonMeaning&, const ButtonMeaning&) = default;
    // The variant name; a name prompt's is followed by its flow: "NamePrompt(Fork)".
    std::string debug() const;
};

// Which listing a failed listing was, so that a retry asks for the same kind. A capture run's
// listing is the start-up listing of a host that runs a capture.
enum class ListingKind : std::uint8_t { kBootListing, kBrowseListing, kVisitListing };

inline constexpr std::string_view kSaveFailedTitle = "Could not save changes";
struct WriteFailed { std::string text; std::string title{kSaveFailedTitle}; };
// What Retry asks again: a listing of that kind, or one dashboard at its pin.
struct RetryTarget {
    struct Dashboard {
        StoredDocId id;
        dashboard_persist::VersionRef pin;
    };
    std::variant<ListingKind, Dashboard> target = ListingKind::kBrowseListing;
};
// The Retry notice: a listing or one dashboard failed to load.
struct RetryNotice {
    std::string title;
    std::string message;
    RetryTarget retry;
};
// kind: 0 a layout never stored, 1 own, 2 another user's.
struct DirtyGate { std::string name; std::string who; PanelId panel = 0; std::uint8_t kind = 1; };
struct CloseAll { std::size_t dashboards = 0; std::size_t in_satellites = 0; std::size_t asks = 0; };
struct ForkGate { std::string name; std::string owner_name; PanelId panel = 0; };
struct NamePrompt { std::string proposed; PanelId panel = 0; NameFlow flow = NameFlow::kSaveAs; };
struct Conflict { std::string name; PanelId panel = 0; std::uint32_t base = 0; std::uint32_t latest = 0; };
struct EditDetails { StoredDocId doc_id; std::string current; bool describe = false; std::string name; };
struct Delete { StoredDocId doc_id; std::string name; };
struct Restore {
    StoredDocId doc_id;
    std::string name;
    std::uint32_t version = 0;
    std::uint32_t latest = 0;  // when the user asked; the restored content becomes latest + 1
};
struct Visit { std::string user_id; std::string name; };
// Carries what the clashing create sent, so that Replace writes the layout the user named.
struct NameTaken {
    std::string chosen;
    StoredDocId existing_id;
    std::uint32_t latest = 0;
    PanelId panel = 0;
    dashboard_persist::DefinitionDoc definition;
    dashboard_persist::DashboardViewState view;
    NameFlow flow = NameFlow::kSaveAs;
};
struct OneVisit { std::string text; };
// unreadable: a format this build cannot read; otherwise a layout it cannot show.
struct CannotOpen { std::string name; bool unreadable = false; };

using PersistAsk = std::variant<WriteFailed, RetryNotice, DirtyGate, CloseAll, ForkGate, NamePrompt, Conflict, NameTaken,
                                EditDetails, Delete, Restore, CannotOpen, Visit, OneVisit>;

// The panel an ask is about, for the asks that have one.
std::optional<PanelId> ask_panel(const PersistAsk& ask);
struct OpenDialog;

using DialogQueue = std::deque<PersistAsk>;

}  // namespace velmar::velmar_client
