#include "agents/agent/sections.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "base/unicode.hpp"

namespace velmar::agent {
namespace {

bool blank(std::string_view text) { return unicode::trim(text).empty(); }

// A blank value, whitespace included, adds no section, so callers can pass empty text without
// checking. add_block differs only in the flag it sets.
void add_line(std::vector<SectionSource>& out, std::string caption, const std::string& value) {
    if (!blank(value)) out.push_back({std::move(caption), value, false});
}
void add_block(std::vector<SectionSource>& out, std::string caption, const std::string& value) {
    if (!blank(value)) out.push_back({std::move(caption), value, true});
}

std::string joined(const std::vector<std::string>& parts, std::string_view separator) {
    std::string text;
    for (std::size_t index = 0; index < parts.size(); ++index) {
        if (index > 0) text += separator;
        text += parts[index];
    }
    return text;
}

// Sorted by key so that the text does not depend on the order in the document. The pointers lead
// into `object`, which must outlive them.
std::vector<const json::Member*> sorted_members(const json::Object& object) {
    std::vector<const json::Member*> members;
    for (const json::Member& member : object) members.push_back(&member);
    std::stable_sort(members.begin(), members.end(),
                     [](const json::Member* a, const json::Member* b) { return a->key < b->key; });
    return members;
}

}  // namespace

// The order of the calls is the order on screen. The seeded session 2 gets 12 sections: seven
// about the session, two for its input, two for its output and the closing flow control. Session 3
// gets 13, since its flow control is also listed before the channels.
std::vector<SectionSource> overview_sections(const AgentSession& row) {
    std::vector<SectionSource> out;
    add_line(out, "Delivery", "worker");
    if (row.inline_prompt) add_block(out, "Inline prompt", *row.inline_prompt);
    // Three cases: unset means no restriction, an empty list means none, and otherwise the names
    // are listed.
    add_line(out, "Tools", !row.tools ? "All tools" : row.tools->empty() ? "No tools" : joined(*row.tools, ", "));
    add_line(out, "Configuration", row.session_configuration.value_or("(default)"));
    std::vector<std::string> lines;
    for (const auto& [name, value] : row.parameters) lines.push_back(name + "=" + value);
    // With no parameters the joined text is empty and the section is dropped; the channel lists
    // below work the same way.
    add_block(out, "Parameters", joined(lines, "\n"));
    lines.clear();
    // One line a channel with the raw type names, such as "ops/inbox [Input, EmailReceived]"; the
    // readable labels come later, from channel_sections.
    for (const ChannelSubscription& input : row.input_subscriptions)
        lines.push_back(input.event_types.empty()
                            ? input.channel_name
                            : fmt::format("{} [{}]", input.channel_name, joined(input.event_types, ", ")));
    add_block(out, "Input channels", joined(lines, "\n"));
    lines.clear();
    for (const ChannelSubscription& output : row.output_subscriptions) lines.push_back(output.channel_name);
    add_line(out, "Output channels", joined(lines, ", "));
    if (row.flow_control) add_line(out, "Flow control", yaml_text(*row.flow_control));
    for (const ChannelSubscription& input : row.input_subscriptions) channel_sections("Input", input, out);
    for (const ChannelSubscription& output : row.output_subscriptions) channel_sections("Output", output, out);
    // Closes the column whether or not the row has flow control, so its absence is stated.
    const std::string flow = row.flow_control ? yaml_text(*row.flow_control) : std::string();
    out.push_back({"Flow control", blank(flow) ? "none" : flow, row.flow_control.has_value()});
    return out;
}

// Adds two sections even when there is nothing to restrict: no event types reads "all events" and
// no filter reads "none". The filter's flag is set only for real filter text, so the word "none"
// is not marked as a block.
void channel_sections(std::string_view label, const ChannelSubscription& subscription, std::vector<SectionSource>& out) {
    out.push_back({fmt::format("{} events \u00b7 {}", label, subscription.channel_name),
                   event_types_text(subscription.event_types), false});
    const std::string filter = subscription.filter ? yaml_text(*subscription.filter) : std::string();
    const bool shown = !blank(filter);
    out.push_back({fmt::format("{} filter \u00b7 {}", label, subscription.channel_name), shown ? filter : "none", shown});
}

std::string event_types_text(const std::vector<std::string>& event_types) {
    if (event_types.empty()) return "all events";
    std::vector<std::string> labels;
    for (const std::string& type : event_types) labels.push_back(event_type_label(type));
    return joined(labels, ", ");
}

// Known types get a readable name with the raw one in brackets; others pass through unchanged.
std::string event_type_label(std::string_view event_type) {
    if (event_type == "Input") return "Std Input (Input)";
    if (event_type == "EmailReceived") return "Email (EmailReceived)";
    if (event_type == "ScheduledMcpComplete") return "API (ScheduledMcpComplete)";
    return std::string(event_type);
}

// write_yaml ends each value with a line break; trimming the end removes the last one, so a single
// scalar stays on one line.
std::string yaml_text(const json::Value& value) {
    std::string out;
    write_yaml(value, 0, false, out);
    return std::string(unicode::trim_end(out));
}

// `level` counts indents of two spaces. `first_inline` says the cursor already stands after "- ",
// so the first key is written without an indent: [{"a": 1, "b": 2}] gives "- a: 1" and then "  b:
// 2". Empty arrays and objects skip both loops and are written at the end as "[]" and "{}".
void write_yaml(const json::Value& value, std::size_t level, bool first_inline, std::string& out) {
    const std::string indent(level * 2, ' ');
    if (const json::Array* array = value.as_array(); array != nullptr && !array->empty()) {
        for (const json::Value& element : *array) {
            out += indent + "- ";
            // A list inside a list starts on a new line, one level deeper, because its own "- "
            // marks carry an indent.
            if (element.is_array() && !element.as_array()->empty()) {
                out += '\n';
                write_yaml(element, level + 1, false, out);
            } else {
                write_yaml(element, level + 1, element.is_object(), out);
            }
        }
        return;
    }
    if (const json::Object* object = value.as_object(); object != nullptr && !object->empty()) {
        bool first = true;
        for (const json::Member* member : sorted_members(*object)) {
            const std::string prefix = first && first_inline ? std::string() : indent;
            first = false;
            const json::Value& inner = member->value;
            const json::Object* inner_object = inner.as_object();
            const bool nested_array = inner.is_array() && !inner.as_array()->empty();
            const bool nested_object =
                inner_object != nullptr && std::any_of(inner_object->begin(), inner_object->end(),
                                                       [](const json::Member& m) { return !m.value.is_null(); });
            // The list keeps the level of its key, so its dashes line up under the key's first
            // letter; YAML allows this.
            if (nested_array) {
                out += prefix + member->key + ":\n";
                write_yaml(inner, level, false, out);
            } else if (nested_object) {
                out += prefix + member->key + ":\n";
                write_yaml(inner, level + 1, false, out);
            } else {
                // Scalars and empty containers are written without an indent and finish the key's
                // line.
                out += prefix + member->key + ": ";
                write_yaml(inner, level + 1, false, out);
            }
        }
        return;
    }
    // Strings are written as they are, without quotes or escapes, so the text is meant for
    // reading; other scalars take their JSON form.
    if (const auto text = value.as_string()) {
        out += *text;
    } else if (value.is_array()) {
        out += "[]";
    } else if (value.is_object()) {
        out += "{}";
    } else {
        out += json::write(value);
    }
    out += '\n';
}

}  // namespace velmar::agent
