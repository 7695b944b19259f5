#pragma once
// The stage's records as the scene the renderer draws: each record travels as a shared raster
// whose identity stays the same while the record does, so an unchanged stage yields an equal
// scene signature and publishes nothing new.
#include <memory>

#include "dashboard/dashboard/scene/raster.hpp"
#include "dashboard/dashboard_view/records/retained.hpp"

namespace velmar::dashboard_view {

// A retained record seen as raster content.
class RecordRaster final : public dashboard::RasterContent {
public:
    explicit RecordRaster(std::shared_ptr<const Retained> record) : record_(std::move(record)) {}
    const void* buffer() const override { return record_.get(); }
    const std::shared_ptr<const Retained>& record() const { return record_; }

private:
    std::shared_ptr<const Retained> record_;
};

// One record's raster handle, made again only when the record behind it changes.
class RecordHandle {
public:
    const dashboard::RasterHandle& of(std::shared_ptr<const Retained> record);

private:
    const Retained* record_ = nullptr;
    std::uint64_t generation_ = 0;
    dashboard::RasterHandle handle_;
};

}  // namespace velmar::dashboard_view
