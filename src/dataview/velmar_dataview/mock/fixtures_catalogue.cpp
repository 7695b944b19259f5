/*
 * Answers the catalogue questions of the demo data source: which data types exist, and which
 * roles, fields and properties each of them offers. The two field tables are compile-time rows
 * that fields_of turns into FieldSpec objects through catalogue_field, while property specs are
 * built on each call through property. A type id other than the two known ones gives an empty
 * list, which BuiltInFixtures turns into none for fields and properties. The field ids are the
 * keys that generate_rows writes into its rows, so a field added here needs a matching cell there.
 */
#include "dataview/velmar_dataview/mock/fixtures.hpp"

namespace velmar::velmar_dataview::fixtures {

using dataview::ValueType;

namespace {

// generate_rows and default_views spell both ids out as literals of their own, and
// check_properties spells out the second, so a renamed type has to change there too.
constexpr std::string_view kPosition = "Position";
constexpr std::string_view kDailyPnl = "DailyPnl";
// The desk member whose own risk views the Position catalogue offers.
constexpr std::string_view kDeskMember = "Nadia";

// One line of a field table, held as views of string literals so that the tables can be constexpr.
struct FieldRow {
    std::string_view id;
    std::string_view name;
    // The row generators must agree with this flag: they store a double under an id marked true
    // and a text under one marked false.
    bool value;  // a number field ("Values") rather than a key text ("Keys")
    // Set for a key field whose cells are day texts such as 20260816. It changes only the field
    // type; the return type stays string.
    bool date = false;
};

// Position rows also carry Position.fund and Instrument.assetClass, which this table does not
// list.
constexpr FieldRow kPositionFields[] = {
    {"Position.fundId", "Fund", false},
    {"Position.strategy", "Strategy", false},
    {"Position.instrument", "Instrument", false},
    {"Position.assetClass", "Asset Class", false},
    {"Position.quantity", "Quantity", true},
    {"Position.exposure", "Exposure", true},
    {"Position.marketValue", "Market Value", true},
    {"Instrument.ticker", "Ticker", false},
    {"Instrument.currency", "Currency", false},
    {"Instance.valuationDate", "Valuation Date", false, true},
    {"RealtimeRiskPosition.iVol", "iVolatility", true},
    {"RealtimeRiskPosition.iVolCum", "Cumulative Sum of iVol", true},
    {"RealtimeRiskPosition.vol", "Volatility", true},
    {"Benchmark.msciWorld", "MSCI World", true},
    {"PnLDaily.pnl", "PnL Daily", true},
    {"PnLMonthly.pnl", "PnL MTD", true},
    {"PnLYearly.pnl", "PnL YTD", true},
    {"Greeks.delta", "Delta", true},
    {"Greeks.gamma", "Gamma", true},
    {"Greeks.vega", "Vega", true},
    {"Greeks.theta", "Theta", true},
    {"Risk.beta", "Beta", true},
    {"Risk.var95", "VaR 95", true},
    {"Risk.cvar", "CVaR", true},
    {"Position.grossExposure", "Gross Exposure", true},
    {"Position.netExposure", "Net Exposure", true},
    {"Position.notional", "Notional", true},
    {"InstrumentPrice.price", "Price", true},
    {"Financing.borrowCost", "Borrow Cost", true},
    {"Instrument.daysToExpiry", "Days to Expiry", true},
    {"Instrument.adv", "ADV", true},
};

constexpr FieldRow kDailyPnlFields[] = {
    {"DailyPnl.fundId", "Fund", false},
    {"DailyPnl.strategy", "Strategy", false},
    {"DailyPnl.instrument", "Instrument", false},
    {"DailyPnl.valuationDate", "Date", false, true},
    {"DailyPnl.totalPnl", "P&L", true},
    {"DailyPnl.navContrib", "NAV Contribution", true},
};

// Taking the array by reference lets N be deduced from the table, and the result keeps the table's
// order. Position.quantity, for example, has value true and comes out in category Values with a
// double return type.
template <std::size_t N>
std::vector<FieldSpec> fields_of(const FieldRow (&rows)[N]) {
    std::vector<FieldSpec> out;
    out.reserve(N);
    for (const FieldRow& row : rows) {
        FieldSpec field = catalogue_field(row.id, row.name, row.value ? "Values" : "Keys",
                                          row.value ? ValueType::Known::kDouble : ValueType::Known::kString);
        // catalogue_field leaves the type as from_id set it, so the override has to come after
        // that call.
        if (row.date) field.type = "date";
        out.push_back(std::move(field));
    }
    return out;
}

// The viewed texts are copied, while values and description are taken by value and moved in. With
// the defaults the spec has neither, as for includeFx.
PropertySpec property(std::string_view id, std::string_view name, std::string_view type,
                      std::vector<std::string> values = {}, std::optional<std::string> description = {}) {
    return PropertySpec{std::string(id), std::string(name), std::string(type), std::move(values),
                        std::move(description)};
}

std::vector<std::string> fund_universe() {
    return {kFundUniverse.begin(), kFundUniverse.end()};
}

// Shared by both types, because check_properties refuses a request of either one that has no
// fundIds.
PropertySpec funds_property() {
    return property("fundIds", "Funds", "list/fund_id", fund_universe(), "REQUIRED — funds to include");
}

}  // namespace

// Each id listed here has to be known to type_fields and type_properties, since the service
// answers their empty list as an unknown data type.
std::vector<DataTypeDto> data_types() {
    return {
        DataTypeDto{"Position", "Positions", "Point-in-time positions"},
        DataTypeDto{"DailyPnl", "P&L : Daily", "Daily P&L time series"},
    };
}

// PM is the one role that default_views tells apart, and only for DailyPnl, where it gives the
// pivot view.
std::vector<RoleSpecDto> type_roles(std::string_view type) {
    if (type != kPosition && type != kDailyPnl) return {};
    return {
        RoleSpecDto{"Default", "Default", std::nullopt},
        RoleSpecDto{"PM", "Portfolio Manager", "Desk views"},
    };
}

std::vector<FieldSpec> type_fields(std::string_view type) {
    if (type == kPosition) return fields_of(kPositionFields);
    if (type == kDailyPnl) return fields_of(kDailyPnlFields);
    return {};
}

// from_id builds the whole spec first, and the assignments then replace its name, category and
// return type; the other members stay as from_id left them.
FieldSpec catalogue_field(std::string_view id, std::string_view name, std::string_view category,
                          ValueType return_type) {
    FieldSpec field = FieldSpec::from_id(id);
    field.name = std::string(name);
    field.category = std::string(category);
    field.return_type = std::move(return_type);
    return field;
}

// check_properties demands fundIds for both types and dateRange for DailyPnl alone, so the other
// Position properties may stay unset.
std::vector<PropertySpec> type_properties(std::string_view type) {
    if (type == kDailyPnl) {
        return {funds_property(),
                property("dateRange", "Date range", "date_range", {}, "REQUIRED — the P&L window")};
    }
    if (type != kPosition) return {};
    // A std::string rather than the view, because a string_view cannot be joined to a literal with
    // + in the riskOverride values below.
    const std::string member(kDeskMember);
    return {
        funds_property(),
        property("asOfDate", "As-of date", "date", {}, "Valuation date"),
        property("strategies", "Strategies", "list/string", {"Macro", "Equity", "Credit", "Cash"},
                 "Top-level strategies to include"),
        property("pricingSource", "Pricing source", "enum", {"Close", "Mid", "Live"}),
        property("includeFx", "Include FX hedges", "boolean"),
        property("rowLimit", "Row limit", "int", {}, "Pre-grouping row cap"),
        property("minWeight", "Min weight", "double", {}, "Drop positions below this NAV fraction"),
        property("benchmark", "Benchmark", "string"),
        property("extLookthrough", "External Basket Lookthrough", "boolean"),
        property("intLookthrough", "Internal Basket Lookthrough", "boolean"),
        property("fundLookthrough", "Internal Fund Lookthrough", "boolean"),
        property("liveDelta", "Live Delta Adjustment", "boolean"),
        property("riskRedefinition", "Risk Redefinition", "boolean"),
        property("useOfficialAum", "Use Official AUM", "boolean"),
        property("ivarStep", "iVaR Step Size", "double"),
        property("varLookback", "VaR Lookback Window", "int", {}, "Days"),
        property("varPercentile", "VaR Percentile", "int"),
        property("lambda", "Lambda", "list/double", {"0.9937185", "0.995", "0.997"}, "Decay factors"),
        property("riskOverride", "Risk Override", "list/string",
                 {member + "RiskViewsV2", member + "RiskViews", "DeskOverrides"}),
        property("stressTest", "Stress Test", "list/string",
                 {"APRA MSCIxAU 30pct", "Aug 2015", "Black Monday (1987)", "Fall 2008", "GFC Sep 2008",
                  "Rates 2022"},
                 "Historic scenarios"),
        property("correlations", "Correlation matrix", "matrix/correlation", {}, "Server-side matrix config"),
    };
}

// Looks only at the part before the first bar: "Equity|Europe" gives "Equity" and so "Equities".
// Without a bar, find returns npos and substr keeps the whole text. The comparison is
// case-sensitive, and an unmatched or empty path falls through to "Cash".
std::string asset_class_of(std::string_view strategy_path) {
    const std::string_view first = strategy_path.substr(0, strategy_path.find('|'));
    if (first == "Equity") return "Equities";
    if (first == "Credit") return "Credit";
    if (first == "Macro") return "Rates & FX";
    return "Cash";
}

}  // namespace velmar::velmar_dataview::fixtures
