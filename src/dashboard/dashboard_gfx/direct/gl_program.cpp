/*
 * Joins shader files into one source per stage and compiles them into a program, returning its id
 * or the error message.
 */
#include "dashboard/dashboard_gfx/direct/gl_program.hpp"

#include <fmt/format.h>

#include "paint/render_core/renderers.hpp"

namespace velmar::dashboard_gfx {

std::expected<std::uint32_t, std::string> build_stage_program(std::string_view label,
                                                              std::initializer_list<ShaderFile> vertex,
                                                              std::initializer_list<ShaderFile> fragment,
                                                              std::string_view defines) {
    // Numbering runs on across both stages: two vertex files get 1 and 2, and the fragment files
    // start at 3.
    int number = 0;
    std::string legend;
    auto assemble = [&](std::initializer_list<ShaderFile> files) {
        // Nothing is added after the defines, so non-empty ones must end with a newline.
        std::string source = fmt::format("#version 330 core\n{}", defines);
        for (const ShaderFile& file : files) {
            ++number;
            source += fmt::format("#line 1 {}\n", number);
            source += file.text;
            // Keeps the next #line directive on its own line when a file lacks a final newline.
            source += '\n';
            legend += fmt::format("{}{} = {}", legend.empty() ? "" : ", ", number, file.name);
        }
        return source;
    };
    const std::string vertex_source = assemble(vertex);
    const std::string fragment_source = assemble(fragment);
    // Built after both assemble calls, because they fill the legend.
    const std::string name = fmt::format("{} (source {})", label, legend);
    auto program = render_core::build_program(name.c_str(), vertex_source.c_str(), fragment_source.c_str());
    if (!program) return std::unexpected(program.error().message);
    return *program;
}

}  // namespace velmar::dashboard_gfx
