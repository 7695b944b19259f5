#pragma once
// The stage's GLSL programs are put together from the files beside the renderer (a shared
// uniform block, then the entry). Each file gets its own source number, so a compile error's
// "N:line" names the file and line; the error names the shader too.
#include <cstdint>
#include <expected>
#include <initializer_list>
#include <string>
#include <string_view>

namespace velmar::dashboard_gfx {

struct ShaderFile {
    const char* name;  // the file name, as the error shows it
    std::string_view text;
};

// Needs the GL context current. `defines` go right after the version line.
std::expected<std::uint32_t, std::string> build_stage_program(std::string_view label,
                                                              std::initializer_list<ShaderFile> vertex,
                                                              std::initializer_list<ShaderFile> fragment,
                                                              std::string_view defines = {});

}  // namespace velmar::dashboard_gfx
