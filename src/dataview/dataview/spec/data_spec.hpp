#pragma once
// The data part of a specification: which data type, for which user, with which property values.
// A property value comes with no tag: the reader tries the named forms in a fixed order on the
// whole value and keeps anything else unchanged as `PropertyValue::Other`, so a property value
// never makes a read fail.
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/json/json.hpp"
#include "dataview/dataview/spec/forms.hpp"

namespace velmar::dataview {

class PropertyValue {
public:
    struct DateRange {
        std::string date_from;
        std::string date_to;
        friend bool operator==(const DateRange&, const DateRange&) = default;
    };
    struct Date {
        std::string as_of_date;
        friend bool operator==(const Date&, const Date&) = default;
    };
    struct Year {
        std::string year;  // text, never a number
        friend bool operator==(const Year&, const Year&) = default;
    };
    struct List {
        std::vector<std::string> values;
        friend bool operator==(const List&, const List&) = default;
    };
    struct Vanilla {
        std::string value;
        friend bool operator==(const Vanilla&, const Vanilla&) = default;
    };
    struct Other {  // any other JSON value, numbers as written, members in the order given
        json::Value value;
    };
    using Form = std::variant<DateRange, Date, Year, List, Vanilla, Other>;

    PropertyValue() : form_(Other{}) {}
    template <class F>
        requires std::is_constructible_v<Form, F&&>
    PropertyValue(F&& form) : form_(std::forward<F>(form)) {}  // NOLINT: forms convert

    // From JSON text: a repeated key makes a named form refuse the object.
    static json::Result<PropertyValue> from_json(std::string_view text);
    static PropertyValue from_value(const json::Value& value);  // never fails
    json::Value to_json() const;
    void to_text(std::string& out) const;  // compact, as `to_json` writes it

    const Form& form() const { return form_; }
    template <class F>
    const F* get() const { return std::get_if<F>(&form_); }

    // Other values compare as JSON: members in any order, numbers as written.
    friend bool operator==(const PropertyValue& a, const PropertyValue& b);

private:
    Form form_;
};

using PropertyMap = std::map<std::string, PropertyValue>;  // ascending byte order of the ids

// The JSON form of a property value (buffered, then tried form by form).
struct PropertyValueForm {
    static json::Result<PropertyValue> read(json::Reader& in);
    static json::Result<PropertyValue> read(const json::Value& value, const json::TreeOptions&);
};

// An object of property values; a repeated id keeps the later value.
struct PropertyMapForm {
    static json::Result<PropertyMap> read(json::Reader& in);
    static json::Result<PropertyMap> read(const json::Value& value,
                                          const json::TreeOptions& options);
};

struct DataSpec {
    std::string type;
    std::optional<std::string> user_id;
    PropertyMap properties;

    // The object form from the reader; the properties through `read_properties`.
    static json::Result<DataSpec> from_text(json::Reader& in);
    // An object of property values; a repeated id keeps the later value.
    static json::Result<PropertyMap> read_properties(json::Reader& in);
    json::Value to_json() const;
    void to_text(std::string& out) const;  // compact, the same members in the same order
    // A copy with the value stored under `id` (replacing any earlier one), or without `id` when
    // no value is given.
    DataSpec with_property(std::string_view id, std::optional<PropertyValue> value) const;
    friend bool operator==(const DataSpec& a, const DataSpec& b);
};

// The same type (byte for byte), the same user or both none, and the same property ids with
// equal values.
bool data_spec_eq(const DataSpec& a, const DataSpec& b);

// The client's record of one property of a data type, as the catalogue lists it: the type word
// always present (empty when the service gave none) and the offered values as texts.
struct PropertySpec {
    std::string id;
    std::string name;
    std::string type;
    std::vector<std::string> values;
    std::optional<std::string> description;
    friend bool operator==(const PropertySpec&, const PropertySpec&) = default;
};

// The text route of a DataSpec field: `DataSpec::from_text`.
struct DataSpecForm {
    static json::Result<DataSpec> read(json::Reader& in) { return DataSpec::from_text(in); }
    static json::Result<DataSpec> read(const json::Value& value, const json::TreeOptions& options);
};

constexpr auto json_fields(json::Tag<DataSpec>) {
    return json::record("DataSpec", json::field("type", &DataSpec::type).required(),
                        json::field("userId", &DataSpec::user_id).required_in_array(),
                        json::field<PropertyMapForm>("properties", &DataSpec::properties));
}

}  // namespace velmar::dataview
