// Checks the quoted includes of a source tree against the layers; fails on any broken rule.
#include "IncludeRules.h"

#include <cstdio>
#include <exception>

// Reads every source file under the one root given as argument, checks the quoted includes against
// the layer rules, and prints each broken rule, then a count. The exit code is 0 when every rule
// holds, 1 when any is broken, and 2 for a wrong argument count or for any exception thrown while
// reading or checking, which is printed after the root.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <source root>\n", argv[0]);
        return 2;
    }
    try {
        const layers::SourceTree tree = layers::ReadTree(argv[1]);
        const std::vector<layers::Violation> violations = layers::Check(tree);
        for (const layers::Violation& violation : violations)
            std::printf("%s\n", layers::Describe(violation).c_str());
        if (!violations.empty()) {
            std::printf("include rules broken: %zu\n", violations.size());
            return 1;
        }
        std::printf("include rules hold over %zu files\n", tree.size());
        return 0;
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.what());
        return 2;
    }
}
