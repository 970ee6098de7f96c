// The one-way dependencies between the source folders, read from the quoted includes:
// which folder may include which, and no cycle between folders.
#pragma once

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace layers {

// Source files by their path from the source root ("platform/ui/Messages.h"), with text.
using SourceTree = std::map<std::string, std::string>;

struct Violation
{
    std::string file; // path from the source root; empty for a cycle
    int line = 0;
    std::string message;
    bool operator==(const Violation&) const = default;
};

// The quoted includes of one file, with their 1-based line numbers.
std::vector<std::pair<int, std::string>> QuotedIncludes(std::string_view text);

// The folder a file belongs to for the rules: the top folder, or its first sub-folder
// inside platform/ and driver/, whose sub-folders are separate libraries.
std::string FolderOf(std::string_view path);

// Every .h and .cpp under the code folders of `root`. Tests, benchmarks, fuzz targets,
// scripts and build trees are hosts of the code, not part of its layers.
SourceTree ReadTree(const std::filesystem::path& root);

// Every broken rule, ordered by file and line; cycles last.
std::vector<Violation> Check(const SourceTree& tree);

std::string Describe(const Violation& violation);

} // namespace layers
