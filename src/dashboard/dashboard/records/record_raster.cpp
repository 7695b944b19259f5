#include "dashboard/dashboard/records/record_raster.hpp"

#include <typeinfo>

namespace velmar::dashboard {
namespace {

// The record content of a raster, if that is what it carries. The class is final, so its exact
// type stands for the cast: a ring's draw asks this of every panel each frame.
const RecordRaster* record_content(const RasterContent* content) {
    return content != nullptr && typeid(*content) == typeid(RecordRaster) ? static_cast<const RecordRaster*>(content)
                                                                           : nullptr;
}

}  // namespace

const RasterHandle& RecordHandle::of(const SharedRecord& record) {
    if (!record) {
        release();
        return handle_;
    }
    if (record.get() != record_ || record->generation != generation_ || !handle_) {
        record_ = record.get();
        generation_ = record->generation;
        handle_ = RasterHandle::make(std::make_unique<RecordRaster>(record));
    }
    return handle_;
}

void RecordHandle::release() {
    handle_ = {};
    record_ = nullptr;
}

std::shared_ptr<const Retained> record_of(const RasterHandle& raster) {
    const RecordRaster* content = record_content(raster.content());
    return content ? content->record() : nullptr;
}

const Retained* record_in(const RasterHandle& raster) {
    const RecordRaster* content = record_content(raster.content());
    return content ? content->record_in() : nullptr;
}

SharedRecord sole_record(std::unique_ptr<RasterContent> content) {
    auto* raster = dynamic_cast<RecordRaster*>(content.get());
    if (raster == nullptr) return nullptr;
    SharedRecord record = std::move(*raster).take_record();
    content.reset();
    return record.use_count() == 1 ? std::move(record) : nullptr;
}

}  // namespace velmar::dashboard
