#pragma once
// A retained record carried in a scene as raster content, so the renderer finds the records of
// the stage it draws: the viewer wraps each published record once per generation, the renderer
// reads it back with `record_of`, and when it lets go of the last scene that carried it,
// `sole_record` hands the record back for the pool.
#include <cstdint>
#include <memory>

#include "dashboard/dashboard/records/retained.hpp"
#include "dashboard/dashboard/scene/raster.hpp"

namespace velmar::dashboard {

class RecordRaster final : public RasterContent {
public:
    explicit RecordRaster(SharedRecord record) : record_(std::move(record)) {}
    const void* buffer() const override { return record_.get(); }
    std::shared_ptr<const Retained> record() const { return record_; }
    const Retained* record_in() const noexcept { return record_.get(); }
    SharedRecord take_record() && { return std::move(record_); }

private:
    SharedRecord record_;
};

// One record's raster handle, made again only when the record behind it changes.
class RecordHandle {
public:
    const RasterHandle& of(const SharedRecord& record);
    // The handle `of` made last; empty once released. An owner that releases the handle before
    // each rewrite of its record may take this instead of `of`, which reads the record.
    const RasterHandle& held() const { return handle_; }
    // Lets go of the handle's reference to its record, so the record's slot can tell whether a
    // renderer still holds it. The next `of` makes the handle again.
    void release();

private:
    const Retained* record_ = nullptr;
    std::uint64_t generation_ = 0;
    RasterHandle handle_;
};

// The record a raster carries; null for an empty handle, an alias or other content.
std::shared_ptr<const Retained> record_of(const RasterHandle& raster);
// The same record without a share of it, for a reader done with it before the raster goes.
const Retained* record_in(const RasterHandle& raster);

// The record of released raster content when nothing else holds it (ready for
// `RetainedPool::give_back`); null for other content or a record still shared.
SharedRecord sole_record(std::unique_ptr<RasterContent> content);

}  // namespace velmar::dashboard
