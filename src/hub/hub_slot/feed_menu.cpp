/*
 * Builds the menu in three groups: a publish entry per view, a show entry per publishing feed,
 * then one changes entry per distinct feed name. The last group merges three sources through a
 * map, so a name found in several of them appears once, and the entries come out sorted by name.
 */
#include "hub/hub_slot/feed_menu.hpp"

#include <map>

#include <fmt/format.h>

namespace velmar::hub_slot {
namespace {

std::string key_of(std::initializer_list<std::string_view> parts) {
    std::string key;
    for (const std::string_view part : parts) {
        if (!key.empty()) key += kKeySeparator;
        key += part;
    }
    return key;
}

std::string changes_label(std::string_view name, std::size_t events) {
    return events >= 2 ? fmt::format("Show changes · {}", name) : fmt::format("Show changes · {} — two events needed", name);
}

}  // namespace

std::vector<hub::MenuExtra> feed_menu_entries(const FeedMenuInputs& inputs) {
    std::vector<hub::MenuExtra> entries;
    for (const auto& [id, title] : inputs.views)
        entries.push_back({key_of({"publish", id}), fmt::format("Publish signal · {}", title), true});
    for (const auto& [channel, title] : inputs.publishing)
        entries.push_back({key_of({"show", channel, title}), fmt::format("Show on dashboard · {}", title), true});

    // By name: the live index first, then a seeded view with more events, then the pairs' titles.
    std::map<std::string, std::pair<std::size_t, std::string>> changes;
    for (const hub::FeedTopic& topic : inputs.indexed) changes[topic.topic] = {topic.items, topic.label};
    for (const auto& [name, events] : inputs.seeded) {
        // A tie keeps the index's entry: with 2 indexed events, 2 seeded ones change nothing,
        // while 3 replace both the count and the label.
        const auto known = changes.find(name);
        if (known == changes.end() || known->second.first < events) changes[name] = {events, changes_label(name, events)};
    }
    // A title neither source knows enters with zero events, so its entry shows but its last flag
    // is false.
    for (const auto& [channel, title] : inputs.publishing)
        if (!changes.contains(title)) changes[title] = {0, changes_label(title, 0)};
    for (const auto& [name, counted] : changes)
        entries.push_back({key_of({"changes", inputs.channel, name}), counted.second, counted.first >= 2});
    return entries;
}

}  // namespace velmar::hub_slot
