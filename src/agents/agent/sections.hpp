#pragma once
// The captioned sections of the selected agent's overview (delivery, prompt, tools,
// configuration, parameters, channels with their event types and filters, flow control), and the
// YAML-like text in which JSON values show there. Pure.
#include <string>
#include <string_view>
#include <vector>

#include "agents/agent/backend.hpp"

namespace velmar::agent {

struct SectionSource {
    std::string caption;
    std::string value;
    bool block = false;  // a wrapped text block that keeps its line breaks

    friend bool operator==(const SectionSource&, const SectionSource&) = default;
};

std::vector<SectionSource> overview_sections(const AgentSession& row);
void channel_sections(std::string_view label, const ChannelSubscription& subscription, std::vector<SectionSource>& out);
std::string event_types_text(const std::vector<std::string>& event_types);
std::string event_type_label(std::string_view event_type);
std::string yaml_text(const json::Value& value);
void write_yaml(const json::Value& value, std::size_t level, bool first_inline, std::string& out);

}  // namespace velmar::agent
