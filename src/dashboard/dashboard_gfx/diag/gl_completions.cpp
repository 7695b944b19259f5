/*
 * Times submitted GPU work with a first-in, first-out queue of OpenGL timestamp queries. Each
 * hand-in takes a query name from the spare list, or generates one, and queues it with a clock
 * reading and the callback; a poll works from the oldest entry, calls back with milliseconds and
 * returns the name to the spare list. The calls that reach GL, the destructor's included, need the
 * context current.
 */
#include "dashboard/dashboard_gfx/diag/gl_completions.hpp"

#include <deque>
#include <vector>

#include <epoxy/gl.h>

namespace velmar::dashboard_gfx {
namespace {

class GlCompletions final : public GpuCompletions {
public:
    ~GlCompletions() override {
        // Callbacks still waiting are dropped uncalled; only their query names are recovered for
        // the delete.
        for (const Pending& pending : pending_) spare_.push_back(pending.query);
        if (!spare_.empty()) glDeleteQueries(static_cast<GLsizei>(spare_.size()), spare_.data());
    }

    std::string backend_name() const override { return "Gl"; }
    bool polls_off_thread() const override { return false; }

    void on_work_done(Completion completion) override {
        GLuint query = 0;
        if (spare_.empty()) {
            glGenQueries(1, &query);
        } else {
            query = spare_.back();
            spare_.pop_back();
        }
        GLint64 now = 0;
        glGetInteger64v(GL_TIMESTAMP, &now);
        glQueryCounter(query, GL_TIMESTAMP);
        pending_.push_back({query, now, std::move(completion)});
    }

    std::optional<std::string> poll() override {
        // Queries land in submission order, so the first one still out stops the walk.
        while (!pending_.empty()) {
            Pending& front = pending_.front();
            GLint available = 0;
            glGetQueryObjectiv(front.query, GL_QUERY_RESULT_AVAILABLE, &available);
            if (!available) break;
            GLuint64 done = 0;
            glGetQueryObjectui64v(front.query, GL_QUERY_RESULT, &done);
            const auto elapsed = static_cast<std::int64_t>(done) - front.submitted;
            // Both readings are in ns: 5,000,000 at the submit and 21,600,000 at the finish give
            // 16.6 ms. A finish that reads earlier counts as 0.
            const float gpu_ms = static_cast<float>(std::max<std::int64_t>(elapsed, 0)) / 1'000'000.0f;
            // Moved out before the pop destroys its entry. It runs last, with the queue consistent
            // again.
            Completion completion = std::move(front.completion);
            spare_.push_back(front.query);
            pending_.pop_front();
            completion(gpu_ms);
        }
        return std::nullopt;
    }

private:
    struct Pending {
        GLuint query = 0;
        GLint64 submitted = 0;  // the GPU clock at the submit, in ns
        Completion completion;
    };
    std::deque<Pending> pending_;
    std::vector<GLuint> spare_;
};

}  // namespace

std::shared_ptr<GpuCompletions> gl_completions() {
    GLint bits = 0;
    glGetQueryiv(GL_TIMESTAMP, GL_QUERY_COUNTER_BITS, &bits);
    if (bits <= 0) return nullptr;
    return std::make_shared<GlCompletions>();
}

}  // namespace velmar::dashboard_gfx
