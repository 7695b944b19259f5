#pragma once
// Folder and file helpers shared by the base tests.
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

namespace velmar::testing_files {

// An empty folder under the test's temporary folder, named after the caller and the case.
inline std::filesystem::path fresh_folder(const std::string& prefix, const std::string& name) {
    const std::filesystem::path folder = std::filesystem::path(testing::TempDir()) / (prefix + name);
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

inline std::string read_all(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace velmar::testing_files
