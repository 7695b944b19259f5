/*
 * Reads, writes and compares the data part of a specification. Each read starts either from JSON
 * text or from a parsed tree; both routes try the named forms through `named_form`, so they share
 * one order of precedence. Text is buffered first, because one value may have to be read several
 * times, while a tree can simply be looked at again. Writing also has a tree route and a text
 * route, and for `DataSpec` these are separate code that has to keep the same members, order and
 * conditions.
 */
#include "dataview/dataview/spec/data_spec.hpp"

namespace velmar::dataview {
namespace {

// The named forms as records: every own key required, other keys ignored, a repeated own key
// (from text) refused.
struct DateRangeJson {
    std::string date_from;
    std::string date_to;
};
struct DateJson {
    std::string as_of_date;
};
struct YearJson {
    std::string year;
};
struct ListJson {
    std::vector<std::string> values;
};
struct VanillaJson {
    std::string value;
};

// A failed read of one of these records is no error for the caller: `named_form` looks only at
// whether the read succeeded, drops the message and goes on to the next record.
constexpr auto json_fields(json::Tag<DateRangeJson>) {
    return json::record("variant PropertyValue::DateRange",
                        json::field("dateFrom", &DateRangeJson::date_from).required(),
                        json::field("dateTo", &DateRangeJson::date_to).required());
}
constexpr auto json_fields(json::Tag<DateJson>) {
    return json::record("variant PropertyValue::Date",
                        json::field("asOfDate", &DateJson::as_of_date).required());
}
constexpr auto json_fields(json::Tag<YearJson>) {
    return json::record("variant PropertyValue::Year",
                        json::field("year", &YearJson::year).required());
}
constexpr auto json_fields(json::Tag<ListJson>) {
    return json::record("variant PropertyValue::List",
                        json::field("values", &ListJson::values).required());
}
constexpr auto json_fields(json::Tag<VanillaJson>) {
    return json::record("variant PropertyValue::Vanilla",
                        json::field("value", &VanillaJson::value).required());
}

// One overload for each record, picked in `named_form` by the record's type. A further form needs
// its record, its `json_fields`, its `to_form`, a place in the order of `named_form` and a case in
// the `Writer` of `to_json`.
PropertyValue::Form to_form(DateRangeJson&& json) {
    return PropertyValue::DateRange{std::move(json.date_from), std::move(json.date_to)};
}
PropertyValue::Form to_form(DateJson&& json) { return PropertyValue::Date{std::move(json.as_of_date)}; }
PropertyValue::Form to_form(YearJson&& json) { return PropertyValue::Year{std::move(json.year)}; }
PropertyValue::Form to_form(ListJson&& json) { return PropertyValue::List{std::move(json.values)}; }
PropertyValue::Form to_form(VanillaJson&& json) {
    return PropertyValue::Vanilla{std::move(json.value)};
}

// Tries the named forms in order through `attempt` (which reads one record type); the first
// that accepts gives the form.
template <class Attempt>
std::optional<PropertyValue::Form> named_form(Attempt&& attempt) {
    std::optional<PropertyValue::Form> out;
    const auto one = [&]<class J>(json::Tag<J>) {
        // Once a form is found the remaining calls do nothing, so an earlier record wins even
        // where a later one would accept as well.
        if (out) return;
        if (auto read = attempt(json::Tag<J>{})) out = to_form(std::move(*read));
    };
    // The order decides between overlapping objects, since keys a record does not own are ignored.
    // {"dateFrom":"a","dateTo":"b","value":"c"} becomes a DateRange and its "value" is lost when
    // written back. {"dateFrom":"a","value":"c"} lacks a required key of DateRange, fails the next
    // three as well and ends as Vanilla.
    one(json::Tag<DateRangeJson>{});
    one(json::Tag<DateJson>{});
    one(json::Tag<YearJson>{});
    one(json::Tag<ListJson>{});
    one(json::Tag<VanillaJson>{});
    return out;
}


}  // namespace

json::Result<PropertyValue> PropertyValueForm::read(json::Reader& in) {
    // Takes the whole value off the reader once, so that each attempt below can start again from
    // the same text. A failure here is returned; after this step a value that fits no form is
    // kept, not refused.
    auto buffered = buffer_value(in);
    if (!buffered) return std::unexpected(std::move(buffered.error()));
    // Records also have a positional form (see `FieldSpec::from_positional`), so without this
    // check an array such as ["2024"] could pass for a record with one field.
    if (buffered_is_object(*buffered)) {
        auto form = named_form([&]<class J>(json::Tag<J>) {
            return json::read<J>(buffered->raw.text);
        });
        if (form) return PropertyValue(std::move(*form));
    }
    return PropertyValue(PropertyValue::Other{buffered_to_value(*buffered)});
}

// The caller's options are not used: `from_value` reads with `kSpecTree` and has no error to word.
json::Result<PropertyValue> PropertyValueForm::read(const json::Value& value,
                                                    const json::TreeOptions&) {
    return PropertyValue::from_value(value);
}

json::Result<PropertyValue> PropertyValue::from_json(std::string_view text) {
    json::Reader in(text);
    auto value = PropertyValueForm::read(in);
    if (!value) return value;
    // The end of the text is checked here and not in `PropertyValueForm::read`, which also reads
    // values that sit inside a larger object, where more text rightly follows.
    if (auto end = in.finish(); !end) return std::unexpected(std::move(end.error()));
    return value;
}

PropertyValue PropertyValue::from_value(const json::Value& value) {
    if (value.is_object()) {
        auto form = named_form([&]<class J>(json::Tag<J>) {
            return json::from_value<J>(value, kSpecTree);
        });
        if (form) return PropertyValue(std::move(*form));
    }
    // Holds its own copy, so the result does not depend on the life of the tree it was read from.
    return PropertyValue(Other{value});
}

json::Value PropertyValue::to_json() const {
    // One overload for each form; `std::visit` does not compile if a form has none. The keys must
    // match those in `json_fields` above, or a written value would come back as another form.
    struct Writer {
        json::Value operator()(const DateRange& range) const {
            return json::Value(json::Object{{"dateFrom", range.date_from}, {"dateTo", range.date_to}});
        }
        json::Value operator()(const Date& date) const {
            return json::Value(json::Object{{"asOfDate", date.as_of_date}});
        }
        json::Value operator()(const Year& year) const {
            return json::Value(json::Object{{"year", year.year}});
        }
        json::Value operator()(const List& list) const {
            return json::Value(json::Object{{"values", strings_to_json(list.values)}});
        }
        json::Value operator()(const Vanilla& vanilla) const {
            return json::Value(json::Object{{"value", vanilla.value}});
        }
        json::Value operator()(const Other& other) const { return other.value; }
    };
    return std::visit(Writer{}, form_);
}

bool data_spec_eq(const DataSpec& a, const DataSpec& b) {
    // No user and an empty user id are different here. The maps compare in id order, so the order
    // in which properties were added does not matter.
    return a.type == b.type && a.user_id == b.user_id && a.properties == b.properties;
}

bool operator==(const DataSpec& a, const DataSpec& b) { return data_spec_eq(a, b); }

bool operator==(const PropertyValue& a, const PropertyValue& b) {
    // Values of different forms are unequal even when their texts agree, as with
    // {"asOfDate":"2024"} and {"year":"2024"}. The check also makes the dereference of `b.get`
    // below valid, since both sides then hold Other.
    if (a.form_.index() != b.form_.index()) return false;
    if (const auto* other = a.get<PropertyValue::Other>()) {
        return json::equal_ignoring_order(other->value, b.get<PropertyValue::Other>()->value);
    }
    return a.form_ == b.form_;
}

json::Result<PropertyMap> PropertyMapForm::read(json::Reader& in) { return DataSpec::read_properties(in); }

json::Result<PropertyMap> DataSpec::read_properties(json::Reader& in) {
    if (auto entered = in.enter_object("a map"); !entered) {
        return std::unexpected(std::move(entered.error()));
    }
    PropertyMap out;
    for (;;) {
        // There are three outcomes: an error, an empty optional at the end of the object, or the
        // next key.
        auto key = in.next_key();
        if (!key) return std::unexpected(std::move(key.error()));
        if (!*key) return out;
        // The id becomes a string of its own before the reader moves on to the value.
        std::string id(**key);
        auto value = PropertyValueForm::read(in);
        if (!value) return std::unexpected(std::move(value.error()));
        // A plain insert would keep the first of two equal ids. With "p" given as {"year":"1"} and
        // then as {"year":"2"}, the map ends with year "2".
        out.insert_or_assign(std::move(id), std::move(*value));
    }
}

json::Result<PropertyMap> PropertyMapForm::read(const json::Value& value,
                                                const json::TreeOptions& options) {
    const json::Object* object = value.as_object();
    if (object == nullptr) {
        // The options serve only to word this refusal; the values themselves go through
        // `from_value`, which cannot fail, so a wrong outer type is the one error of this route.
        return std::unexpected(
            json::Error{json::invalid_type_message(json::describe(value, options.found), "a map")});
    }
    PropertyMap out;
    for (const json::Member& member : *object) {
        out.insert_or_assign(member.key, PropertyValue::from_value(member.value));
    }
    return out;
}

json::Result<DataSpec> DataSpec::from_text(json::Reader& in) { return json::Form<DataSpec>::read(in); }

json::Result<DataSpec> DataSpecForm::read(const json::Value& value, const json::TreeOptions& options) {
    return json::Form<DataSpec>::read(value, options);
}

void PropertyValue::to_text(std::string& out) const { json::write(to_json(), out); }

// Must stay in step with `to_json` below. The type is written even when empty, since reading
// requires it; a missing user and an empty map leave out their members. Type "T" with no user and
// property "p" of year 2024 gives {"type":"T","properties":{"p":{"year":"2024"}}}.
void DataSpec::to_text(std::string& out) const {
    out += "{\"type\":";
    json::write_string(type, out);
    if (user_id) {
        out += ",\"userId\":";
        json::write_string(*user_id, out);
    }
    if (!properties.empty()) {
        out += ",\"properties\":{";
        bool first = true;
        for (const auto& [id, value] : properties) {
            if (!first) out += ',';
            first = false;
            json::write_string(id, out);
            out += ':';
            value.to_text(out);
        }
        out += '}';
    }
    out += '}';
}

json::Value DataSpec::to_json() const {
    json::Object object;
    object.insert("type", json::Value(type));
    if (user_id) object.insert("userId", json::Value(*user_id));
    if (!properties.empty()) {
        json::Object map;
        for (const auto& [id, value] : properties) map.insert(id, value.to_json());
        object.insert("properties", json::Value(std::move(map)));
    }
    return json::Value(std::move(object));
}

// The original stays as it was. Giving no value for an id that is not in the map returns an equal
// copy, as erasing an absent key does nothing.
DataSpec DataSpec::with_property(std::string_view id, std::optional<PropertyValue> value) const {
    DataSpec out = *this;
    if (value) {
        out.properties.insert_or_assign(std::string(id), std::move(*value));
    } else {
        out.properties.erase(std::string(id));
    }
    return out;
}

}  // namespace velmar::dataview
