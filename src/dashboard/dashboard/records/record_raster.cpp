#include "dashboard/dashboard/records/record_raster.hpp"

namespace velmar::dashboard {

const RasterHandle& RecordHandle::of(std::shared_ptr<const Retained> record) {
    if (!record) {
        handle_ = {};
        record_ = nullptr;
        return handle_;
    }
    if (record.get() != record_ || record->generation != generation_ || !handle_) {
        record_ = record.get();
        generation_ = record->generation;
        handle_ = RasterHandle::make(std::make_unique<RecordRaster>(std::move(record)));
    }
    return handle_;
}

std::shared_ptr<const Retained> record_of(const RasterHandle& raster) {
    const auto* content = dynamic_cast<const RecordRaster*>(raster.content());
    return content ? content->record() : nullptr;
}

}  // namespace velmar::dashboard
