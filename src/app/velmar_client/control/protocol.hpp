#pragma once
// The records of the control protocol: the commands the control host carries out on the open
// dashboards, the events it answers with, the reasons of a refusal and the description of a
// dashboard's layout. Their one outward form is the text form (`debug_form`), which is what the
// host writes to standard error; there is no JSON or byte form.
//
//   ControlCommand command{ControlCommand::CycleFocus{-1}};
//   debug_form(command);  // "CycleFocus { step: -1 }"
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "app/velmar_client/app/debug_forms.hpp"

namespace velmar::velmar_client {

// A pane or a component of one dashboard; a component decides the pane when both are given.
struct Address {
    DashboardRef dashboard;
    std::optional<PanePath> pane;
    std::optional<std::string> component;  // a tab's instance id
    bool operator==(const Address&) const = default;
};

struct ControlCommand {
    struct ListDashboards {
        bool operator==(const ListDashboards&) const = default;
    };
    struct Describe {
        DashboardRef dashboard;
        bool operator==(const Describe&) const = default;
    };
    struct SelectDashboard {
        DashboardRef dashboard;
        bool operator==(const SelectDashboard&) const = default;
    };
    struct Focus {
        Address address;
        bool operator==(const Focus&) const = default;
    };
    struct ClearFocus {
        bool operator==(const ClearFocus&) const = default;
    };
    struct CycleFocus {
        std::int32_t step = 0;
        bool operator==(const CycleFocus&) const = default;
    };
    struct SetPathOverlay {
        bool shown = false;
        bool operator==(const SetPathOverlay&) const = default;
    };
    std::variant<ListDashboards, Describe, SelectDashboard, Focus, ClearFocus, CycleFocus, SetPathOverlay> value;
    bool operator==(const ControlCommand&) const = default;
};

// kBusy is kept for the protocol's sake; no command produces it.
enum class ControlError : std::uint8_t { kNotFound = 0, kNotOpen, kAmbiguous, kUnaddressable, kBusy };
std::string_view error_name(ControlError error);

struct ComponentInfo {
    std::string title;
    std::optional<std::string> type_id;  // "dataview.v1", "hub.v1", ...
    std::optional<std::string> instance_id;
    bool fronted = false;  // the pane's front tab
    bool operator==(const ComponentInfo&) const = default;
};

struct PaneInfo {
    PanePath path;
    std::vector<ComponentInfo> components;  // tab order
    bool operator==(const PaneInfo&) const = default;
};

struct DashboardDescription {
    DashboardInfo dashboard;
    std::vector<PaneInfo> panes;  // layout order, a split's first child first
    bool operator==(const DashboardDescription&) const = default;
};

// One answer per command, in queue order; FocusChanged and DashboardSelected are notices that
// answer no command.
struct ControlEvent {
    struct Ack {
        RequestId id;
        bool operator==(const Ack&) const = default;
    };
    struct Rejected {
        RequestId id;
        ControlError reason = ControlError::kNotFound;
        bool operator==(const Rejected&) const = default;
    };
    struct Listed {
        RequestId id;
        std::vector<DashboardInfo> dashboards;
        bool operator==(const Listed&) const = default;
    };
    struct Described {
        RequestId id;
        DashboardDescription description;
        bool operator==(const Described&) const = default;
    };
    struct FocusChanged {
        std::optional<Address> focus;  // none: nothing is lit
        bool operator==(const FocusChanged&) const = default;
    };
    struct DashboardSelected {
        std::optional<DashboardRef> dashboard;  // none: nothing is selected
        bool operator==(const DashboardSelected&) const = default;
    };
    std::variant<Ack, Rejected, Listed, Described, FocusChanged, DashboardSelected> value;
    bool operator==(const ControlEvent&) const = default;
};

std::string debug_form(const Address& address);
std::string debug_form(const ControlCommand& command);
std::string debug_form(ControlError error);
std::string debug_form(const ComponentInfo& component);
std::string debug_form(const PaneInfo& pane);
std::string debug_form(const DashboardDescription& description);
std::string debug_form(const ControlEvent& event);

}  // namespace velmar::velmar_client
