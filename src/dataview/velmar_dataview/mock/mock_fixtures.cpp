/*
 * Puts the stateless fixture functions behind the MockFixtures interface, so that the service can
 * work with any fixture set. Most calls are plain forwards; rows joins two steps, checking the
 * properties and then generating from the resolved ones.
 */
#include "dataview/velmar_dataview/mock/mock_fixtures.hpp"

#include "dataview/velmar_dataview/mock/fixtures.hpp"

namespace velmar::velmar_dataview {

namespace {

// The fixtures report an unknown type as an empty list, while the interface promises none for it.
template <class T>
std::optional<std::vector<T>> none_when_empty(std::vector<T> list) {
    if (list.empty()) return std::nullopt;
    return list;
}

class BuiltInFixtures final : public MockFixtures {
public:
    std::vector<DataTypeDto> types() const override { return fixtures::data_types(); }
    std::optional<std::vector<FieldSpec>> fields(std::string_view type) const override {
        return none_when_empty(fixtures::type_fields(type));
    }
    std::optional<std::vector<PropertySpec>> properties(std::string_view type) const override {
        return none_when_empty(fixtures::type_properties(type));
    }
    std::vector<RoleSpecDto> roles(std::string_view type) const override { return fixtures::type_roles(type); }
    std::vector<DataViewSpec> default_views(std::string_view type, std::string_view role) const override {
        return fixtures::default_views(type, role);
    }
    std::vector<std::string> objections(const DataViewSpec&) const override { return {}; }
    std::expected<std::vector<DataRow>, std::vector<std::string>> rows(const DataSpec& data_spec,
                                                                       std::string_view today) const override {
        // The check has to come first, since the generators use the funds and days it resolves.
        // Its messages are passed on unchanged.
        auto resolved = fixtures::check_properties(data_spec, today);
        if (!resolved) return std::unexpected(std::move(resolved.error()));
        return fixtures::generate_rows(data_spec.type, *resolved, today);
    }
};

}  // namespace

std::shared_ptr<const MockFixtures> MockFixtures::built_in() {
    // Created on the first call, which C++ makes thread-safe for a local static, and then shared
    // by all callers.
    static const auto table = std::make_shared<const BuiltInFixtures>();
    return table;
}

}  // namespace velmar::velmar_dataview
