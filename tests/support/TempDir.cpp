/*
 * Creates a uniquely named folder and deletes it with its owner; a separate check scans a folder
 * for leftover writer files.
 */
#include "tests/support/TempDir.h"

#include <cstdlib>
#include <filesystem>
#include <stdexcept>

TempDir::TempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "relaytest-XXXXXX").string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("mkdtemp failed");
    path_ = pattern + "/";
}

TempDir::~TempDir() {
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

bool TemporaryLeftBeside(const std::string& path) {
    const std::filesystem::path target(path);
    const std::string prefix = target.filename().string() + ".", suffix = ".tmp~";
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        const std::string name = entry.path().filename().string();
        // The strict comparison demands a non-empty unique part: for "a", "a.1.tmp~" counts,
        // "a..tmp~" does not.
        if (name.size() > prefix.size() + suffix.size() && name.starts_with(prefix) &&
            name.ends_with(suffix))
            return true;
    }
    return false;
}
