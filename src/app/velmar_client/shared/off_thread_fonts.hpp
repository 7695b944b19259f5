#pragma once
// The one font system that measures text away from the frame thread: the column fits of the
// data-view tables run on the "dataview-pipeline" pool and share it under one lock, so only one
// measures at a time. It is built on first use (the pool's warm-up job usually gets there first)
// with the embedded families and the Plex pair, installs another pair only when a measurement asks
// for one, and lives until the process ends. The frame thread keeps its own font system.
//
//   pool.submit({}, "", [] { warm_off_thread_fonts(); });
//   table::FitResult widths = measure_columns_off_thread(platform::FontPair::plex(), request);
#include "platform/fonts.hpp"
#include "ui/table/paint_step/frame_paint.hpp"

namespace velmar::velmar_client {

table::FitResult measure_columns_off_thread(const platform::FontPair& pair, const table::FitRequest& request);
void warm_off_thread_fonts();

}  // namespace velmar::velmar_client
