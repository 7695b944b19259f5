#pragma once
// The configure dialog's requests and the feed adapter's replies. The dialog never reaches the
// service: each frame its host hands the queued requests to the configured view's adapter, which
// answers from what it holds or asks the service, and hands the replies back.
//
//   for (DialogRequest& request : dialog.take_requests()) adapter.handle_dialog_request(std::move(request));
//   for (DialogReply& reply : adapter.take_dialog_replies()) dialog.on_reply(std::move(reply));
#include <expected>
#include <string>
#include <variant>
#include <vector>

#include "dataview/dataview/model/view_data.hpp"
#include "dataview/dataview/spec/view_spec.hpp"
#include "dataview/velmar_dataview/records/catalogue_records.hpp"

namespace velmar::dataview_feed {

struct DialogRequest {
    struct Begin {};  // the dialog opened anew: what an earlier opening asked is dropped
    struct Types {};
    struct Properties {
        std::string data_type;
    };
    struct Fields {
        std::string data_type;
    };
    struct Roles {
        std::string data_type;
    };
    struct DefaultViews {
        std::string data_type;
        std::string role;
        bool silent = false;
    };
    struct PreviewData {
        dataview::DataViewSpec spec;
    };
    struct LocalValues {  // from the rows the view already holds
        std::string field;
    };
    struct Values {  // from the data service
        std::string field;
        dataview::DataSpec query;
    };
    using Form = std::variant<Begin, Types, Properties, Fields, Roles, DefaultViews, PreviewData, LocalValues, Values>;
    Form form;
};

struct DialogReply {
    struct Types {
        std::vector<velmar_dataview::DataTypeDto> types;
    };
    struct Properties {  // the list, or the failure's message
        std::expected<std::vector<dataview::PropertySpec>, std::string> properties;
    };
    struct Fields {
        std::string data_type;
        std::vector<dataview::FieldSpec> fields;
    };
    struct Roles {
        std::vector<velmar_dataview::RoleSpecDto> roles;
    };
    struct DefaultViews {
        std::string role;
        std::vector<dataview::DataViewSpec> specs;
        bool silent = false;
    };
    struct Notice {
        std::string text;
    };
    struct LocalValues {
        std::string field;
        std::vector<std::string> values;
    };
    struct Values {
        std::string field;
        std::vector<std::string> values;
    };
    struct ValuesFailed {
        std::string field;
        std::string message;
    };
    struct PreviewRows {
        dataview::SharedViewData data;
        dataview::DataViewSpec spec;
    };
    struct PreviewFailed {
        std::string message;
        dataview::DataViewSpec spec;
    };
    using Form = std::variant<Types, Properties, Fields, Roles, DefaultViews, Notice, LocalValues, Values,
                              ValuesFailed, PreviewRows, PreviewFailed>;
    Form form;
};

}  // namespace velmar::dataview_feed
