#pragma once
// Bounds how many REST replies of one pool are past their headers and not yet taken by the
// owner (being read, decoded, or waiting in the completed list). A worker asks for admission
// before reading a body; the permit travels with the completion and is given back when the
// owner takes it.
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <expected>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace velmar::session {

class ResponseGate;

// One slot of a gate; dropping it releases the slot.
class AdmissionPermit {
public:
    AdmissionPermit() = default;
    explicit AdmissionPermit(std::shared_ptr<ResponseGate> gate) : gate_(std::move(gate)) {}
    AdmissionPermit(AdmissionPermit&&) noexcept = default;
    AdmissionPermit& operator=(AdmissionPermit&& other) noexcept;
    AdmissionPermit(const AdmissionPermit&) = delete;
    AdmissionPermit& operator=(const AdmissionPermit&) = delete;
    ~AdmissionPermit();

private:
    std::shared_ptr<ResponseGate> gate_;
};

inline constexpr std::string_view kAdmissionTimedOut = "response admission timed out";
inline constexpr std::string_view kAdmissionShutDown = "client shut down while waiting for response admission";

class ResponseGate : public std::enable_shared_from_this<ResponseGate> {
public:
    // A limit of 0 is a broken invariant.
    static std::shared_ptr<ResponseGate> create(std::size_t limit);

    // Waits for a slot until the deadline (none: no limit). A deadline already passed fails
    // even when a slot is free.
    std::expected<AdmissionPermit, std::string> admit(std::optional<std::chrono::steady_clock::time_point> deadline);
    void release();
    void close();  // every waiter and later caller fails with the shut-down text

    std::size_t in_use() const;
    std::size_t waiting() const;  // callers held in admit() now
    std::size_t limit() const noexcept { return limit_; }

private:
    explicit ResponseGate(std::size_t limit) : limit_(limit) {}

    const std::size_t limit_;
    mutable std::mutex lock_;
    std::condition_variable changed_;
    std::size_t in_use_ = 0;
    std::size_t waiting_ = 0;
    bool closed_ = false;
};

}  // namespace velmar::session
