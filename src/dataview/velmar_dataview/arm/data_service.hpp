#pragma once
// The data-service interface that every backend arm implements (live, replay, HTTP replay, mock),
// with the ids, events and data replies all arms share. Callers ask, keep the returned
// `RequestId`, pump the arm once a client pump and match what they take by that id.
//
//   RequestId asked = arm.request_data("view-7", spec);
//   arm.pump();
//   for (DataReply& reply : arm.take_replies()) if (reply.id == asked) show(std::move(reply));
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::velmar_dataview {

using dataview::DataSpec;
using dataview::DataViewSpec;
using dataview::FieldSpec;

// The number of one request, fresh for every request an arm is asked; answers carry it back.
struct RequestId {
    std::uint64_t value = 0;
    friend auto operator<=>(const RequestId&, const RequestId&) = default;
};
std::string debug_text(RequestId id);  // "RequestId(7)"

using dataview::PropertySpec;

// A catalogue or value answer.
struct DataViewEvent {
    struct Types {
        std::vector<DataTypeDto> types;
    };
    struct Fields {
        std::string data_type;
        std::vector<FieldSpec> fields;
    };
    struct Properties {
        std::string data_type;
        std::vector<PropertySpec> properties;
    };
    struct Roles {
        std::string data_type;
        std::vector<RoleSpecDto> roles;
    };
    struct DefaultSpecs {
        std::string data_type;
        std::string role;
        std::vector<DataViewSpec> specs;
    };
    struct Values {
        std::string field;
        std::vector<std::string> values;
    };
    struct Failed {
        std::string message;
    };
    using Form = std::variant<Types, Fields, Properties, Roles, DefaultSpecs, Values, Failed>;

    Form form;
    RequestId id;
};

// The answer to one data request: a tree, a pivot or a failure.
struct DataReply {
    struct Tree {
        dataview::TreeAnswer answer;
        std::vector<std::string> warnings;
    };
    struct Pivot {
        dataview::PivotAnswer answer;
        std::vector<std::string> warnings;
    };
    // The service's top-level errors and its metadata's error messages stay apart; a failure the
    // client makes itself has its one message in `errors`.
    struct Failed {
        std::vector<std::string> errors;
        std::vector<std::string> error_messages;
        std::vector<std::string> warnings;
    };
    using Form = std::variant<Tree, Pivot, Failed>;

    Form form;
    RequestId id;

    bool failed() const { return std::holds_alternative<Failed>(form); }
};

// Catalogue and value questions. Every asking operation returns at once; its answer comes later
// through take_events, oldest first.
class CatalogueArm {
public:
    virtual ~CatalogueArm() = default;
    virtual RequestId available_types() = 0;
    virtual RequestId available_fields(std::string_view data_type) = 0;
    virtual RequestId available_properties(std::string_view data_type) = 0;
    virtual RequestId available_roles(std::string_view data_type) = 0;
    virtual RequestId default_specs(std::string_view data_type, std::string_view role) = 0;
    virtual RequestId distinct_values(const DataSpec& data_spec, std::string_view field) = 0;
    virtual void pump() = 0;  // the arm's transport work; the same step as DataRequestArm::pump
    virtual std::vector<DataViewEvent> take_events() = 0;
};

// Data requests in lanes named by a request key: a newer request under a key cancels the older
// ones, and nothing is returned for a cancelled request, even when its reply was on the way.
class DataRequestArm {
public:
    virtual ~DataRequestArm() = default;
    virtual RequestId request_data(std::string_view key, const DataViewSpec& spec) = 0;
    virtual void cancel(std::string_view key) = 0;
    virtual void pump() = 0;
    virtual std::vector<DataReply> take_replies() = 0;
};

// Both halves on one object; an arm handed out as this can be handed on as a DataRequestArm.
class DataServiceArm : public CatalogueArm, public DataRequestArm {
public:
    // One pump, whichever half it is reached through.
    void pump() override = 0;
};

}  // namespace velmar::velmar_dataview
