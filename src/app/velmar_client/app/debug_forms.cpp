#include "app/velmar_client/app/debug_forms.hpp"

#include <fmt/core.h>

namespace velmar::velmar_client {

std::string debug_form(const RequestId& id, bool hex) {
    return hex ? fmt::format("RequestId({:x})", id.value) : fmt::format("RequestId({})", id.value);
}

std::string debug_form(const PanePath& path) { return fmt::format("PanePath({:?})", path.path); }

std::string debug_form(const DashboardDocId& id) { return fmt::format("DashboardDocId({:?})", id.id); }

std::string debug_form(const DashboardRef& reference) {
    if (const auto* doc = std::get_if<DashboardRef::Doc>(&reference.value)) return "Doc(" + debug_form(doc->id) + ")";
    return fmt::format("Name({:?})", std::get<DashboardRef::Name>(reference.value).name);
}

std::string debug_form(const DashboardInfo& info, bool alternate) {
    const std::string doc_id = info.doc_id ? "Some(" + debug_form(*info.doc_id) + ")" : "None";
    if (!alternate)
        return fmt::format("DashboardInfo {{ doc_id: {}, name: {:?}, selected: {} }}", doc_id, info.name, info.selected);
    const std::string nested = info.doc_id
                                   ? fmt::format("Some(\n        DashboardDocId(\n            {:?},\n        ),\n    )",
                                                 info.doc_id->id)
                                   : "None";
    return fmt::format("DashboardInfo {{\n    doc_id: {},\n    name: {:?},\n    selected: {},\n}}", nested, info.name,
                       info.selected);
}

}  // namespace velmar::velmar_client
