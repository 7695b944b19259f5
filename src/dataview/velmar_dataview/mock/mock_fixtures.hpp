#pragma once
// The table of demo-data operations behind the mock data service. The built-in table forwards to
// the fixtures (fixtures.hpp) and keeps no state; another fixture set can stand behind the same
// table, which is how tests give the mock rows of their own.
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "dataview/velmar_dataview/arm/data_service.hpp"
#include "dataview/velmar_dataview/mock/cells.hpp"

namespace velmar::velmar_dataview {

class MockFixtures {
public:
    virtual ~MockFixtures() = default;

    virtual std::vector<DataTypeDto> types() const = 0;
    // None where the type has no fields; the arm answers that as a type it does not offer.
    virtual std::optional<std::vector<FieldSpec>> fields(std::string_view type) const = 0;
    virtual std::optional<std::vector<PropertySpec>> properties(std::string_view type) const = 0;
    virtual std::vector<RoleSpecDto> roles(std::string_view type) const = 0;
    virtual std::vector<DataViewSpec> default_views(std::string_view type, std::string_view role) const = 0;
    // Objections to a request as a whole; the built-in table has none.
    virtual std::vector<std::string> objections(const DataViewSpec& spec) const = 0;
    // The rows of a request for the demo today, or the messages of the failed property checks.
    virtual std::expected<std::vector<DataRow>, std::vector<std::string>> rows(const DataSpec& data_spec,
                                                                               std::string_view today) const = 0;

    static std::shared_ptr<const MockFixtures> built_in();
};

}  // namespace velmar::velmar_dataview
