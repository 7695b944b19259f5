#pragma once
// A retained record carried in a scene as raster content, so the renderer finds the records of
// the stage it draws: the viewer wraps each published record once per generation, the renderer
// reads it back with `record_of`.
#include <cstdint>
#include <memory>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/raster.hpp"

namespace velmar::dashboard {

class RecordRaster final : public RasterContent {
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
    const RasterHandle& of(std::shared_ptr<const Retained> record);

private:
    const Retained* record_ = nullptr;
    std::uint64_t generation_ = 0;
    RasterHandle handle_;
};

// The record a raster carries; null for an empty handle, an alias or other content.
std::shared_ptr<const Retained> record_of(const RasterHandle& raster);

}  // namespace velmar::dashboard
