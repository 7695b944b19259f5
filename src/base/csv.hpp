#pragma once
// CSV as spreadsheets read it, for every writer of CSV text (the SQL pane's export, the data
// view's Copy CSV).
//
//   csv::field("a,b")            // "\"a,b\"": quoted, with inner quotes doubled, only when it
//                                // holds a comma, a quote or a line break
//   csv::text_cell("=SUM(A1)")   // "'=SUM(A1)": a text a spreadsheet would run as a formula
#include <string>
#include <string_view>

namespace velmar::csv {

std::string field(std::string_view text);
// A text cell that would start a formula (a first "=", "+", "-", "@", tab or carriage return, or
// the full-width and small forms of the four signs) gets a leading "'", which spreadsheets show
// as text; any other text stays as it is. Numbers are written as they are, never through this.
std::string formula_safe(std::string_view text);
// `field` of `formula_safe`: the whole rule for one text cell.
std::string text_cell(std::string_view text);

}  // namespace velmar::csv
