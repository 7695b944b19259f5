/*
 * Turns the control protocol's records into their one-line text form. Each `debug_form` overload
 * builds its text from the forms of its members, so an event nests a description, its panes and
 * their components in one string. Commands and events are variants and go through `std::visit`,
 * while optionals and vectors share the small templates at the top. The code keeps no state and
 * writes nothing out; the caller gets a new string, except from `error_name`, which returns a view
 * of a literal.
 */
#include "app/velmar_client/control/protocol.hpp"

#include <array>

#include <fmt/core.h>

namespace velmar::velmar_client {
namespace {

// `form` runs only when a value is present, so it may take its argument as given. An absent value
// is the bare word None.
template <class T, class Form>
std::string option_form(const std::optional<T>& value, Form form) {
    return value ? "Some(" + form(*value) + ")" : std::string("None");
}

std::string text_option(const std::optional<std::string>& text) {
    return option_form(text, [](const std::string& inner) { return velmar_client::quoted(inner); });
}

template <class T>
std::string list_form(const std::vector<T>& items) {
    std::string out = "[";
    for (const T& item : items) {
        // `out` starts as the one character "[", so a longer string means that an item is already
        // in. Two items give "[x, y]" and an empty vector gives "[]".
        if (out.size() > 1) out += ", ";
        out += debug_form(item);
    }
    return out + "]";
}

// Merges the lambdas into one callable. Without the using-declaration, their call operators would
// sit in separate bases and the call would be ambiguous.
template <class... Ts>
struct Overloaded : Ts... {
    using Ts::operator()...;
};

}  // namespace

std::string_view error_name(ControlError error) {
    // Indexed by the enumerator's number, so the order must follow `ControlError`: kAmbiguous is 2
    // and reads "Ambiguous". The lookup has no bounds check, so the argument must be one of the
    // five enumerators.
    static constexpr std::array<std::string_view, 5> kNames{"NotFound", "NotOpen", "Ambiguous", "Unaddressable",
                                                            "Busy"};
    return kNames[static_cast<std::size_t>(error)];
}

std::string debug_form(ControlError error) { return std::string(error_name(error)); }

std::string debug_form(const Address& address) {
    // In a fmt pattern, doubled braces print one literal brace and a single pair takes an
    // argument.
    return fmt::format("Address {{ dashboard: {}, pane: {}, component: {} }}", debug_form(address.dashboard),
                       option_form(address.pane, [](const PanePath& pane) { return debug_form(pane); }),
                       text_option(address.component));
}

std::string debug_form(const ControlCommand& command) {
    using C = ControlCommand;
    // The visitor must accept every alternative, so a command added to the variant without a
    // lambda here fails to compile.
    return std::visit(
        Overloaded{
            [](const C::ListDashboards&) { return std::string("ListDashboards"); },
            [](const C::Describe& c) { return "Describe(" + debug_form(c.dashboard) + ")"; },
            [](const C::SelectDashboard& c) { return "SelectDashboard(" + debug_form(c.dashboard) + ")"; },
            [](const C::Focus& c) { return "Focus(" + debug_form(c.address) + ")"; },
            [](const C::ClearFocus&) { return std::string("ClearFocus"); },
            [](const C::CycleFocus& c) { return fmt::format("CycleFocus {{ step: {} }}", c.step); },
            [](const C::SetPathOverlay& c) { return fmt::format("SetPathOverlay({})", c.shown); },
        },
        command.value);
}

std::string debug_form(const ComponentInfo& component) {
    return fmt::format("ComponentInfo {{ title: {}, type_id: {}, instance_id: {}, fronted: {} }}",
                       velmar_client::quoted(component.title), text_option(component.type_id), text_option(component.instance_id),
                       component.fronted);
}

std::string debug_form(const PaneInfo& pane) {
    return fmt::format("PaneInfo {{ path: {}, components: {} }}", debug_form(pane.path), list_form(pane.components));
}

std::string debug_form(const DashboardDescription& description) {
    return fmt::format("DashboardDescription {{ dashboard: {}, panes: {} }}", debug_form(description.dashboard),
                       list_form(description.panes));
}

std::string debug_form(const ControlEvent& event) {
    using E = ControlEvent;
    return std::visit(
        Overloaded{
            [](const E::Ack& e) { return "Ack(" + debug_form(e.id) + ")"; },
            [](const E::Rejected& e) {
                return fmt::format("Rejected {{ id: {}, reason: {} }}", debug_form(e.id), error_name(e.reason));
            },
            [](const E::Listed& e) { return fmt::format("Listed({}, {})", debug_form(e.id), list_form(e.dashboards)); },
            [](const E::Described& e) {
                return fmt::format("Described({}, {})", debug_form(e.id), debug_form(e.description));
            },
            [](const E::FocusChanged& e) {
                return fmt::format("FocusChanged {{ focus: {} }}",
                                   option_form(e.focus, [](const Address& focus) { return debug_form(focus); }));
            },
            [](const E::DashboardSelected& e) {
                return fmt::format("DashboardSelected {{ dashboard: {} }}",
                                   option_form(e.dashboard, [](const DashboardRef& ref) { return debug_form(ref); }));
            },
        },
        event.value);
}

}  // namespace velmar::velmar_client
