#pragma once
// Value-axis arithmetic of the chart: the "nice" tick increment for a range and a wanted tick
// count, the tick values, and the text of a tick label. Pure functions in 64-bit floats.
//   nice_ticks(0, 100, 5)            // 0, 20, 40, 60, 80, 100
//   tick_label(1234567, 1e6)         // "1,234,567"
//   axis_label(0.25, 0.05, true)     // "25%"
#include <cstdint>
#include <string>
#include <vector>

namespace velmar::chart {

// The signed increment for start < stop and count >= 1: a positive value is the distance between
// ticks; a negative value -m stands for the distance 1/m, so that decimal ticks are computed as
// k / m and come out as the nearest doubles (0.3, not 0.30000000000000004).
double tick_increment(double start, double stop, std::uint64_t count);
// The positive distance between ticks (start below stop).
double tick_step(double start, double stop, std::uint64_t count);
// Tick values in increasing order, never outside [start, stop]; empty for a count of 0, a
// backwards or NaN range, or an unusable increment; start alone when start equals stop.
std::vector<double> nice_ticks(double start, double stop, std::uint64_t count);
// Fixed-point text with as many decimals as the step needs and "," between thousands.
std::string tick_label(double value, double step);
// A tick's label on a value axis; a percent axis shows value and step times 100 and a "%".
std::string axis_label(double value, double step, bool percent);

}  // namespace velmar::chart
