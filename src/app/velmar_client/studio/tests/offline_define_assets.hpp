#pragma once
// An offline asset slot that holds nothing and opens nothing: a test overrides what it asks of.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/velmar_client/studio/define_section.hpp"

namespace velmar::velmar_client {

struct OfflineDefineAssets : DefineAssets {
    bool live() const override { return false; }  // the built-in catalogue stands in for the world
    bool editor_available() const override { return false; }
    bool exists(std::string_view) const override { return false; }
    void open_editor(const std::string&) override {}
    void open_viewer(const std::string&, std::optional<std::uint64_t>) override {}
    void request_preview(const std::string&, std::optional<std::uint64_t>, std::uint64_t) override {}
    std::optional<std::string> lookup(std::string_view) const override { return std::nullopt; }
};

}  // namespace velmar::velmar_client
