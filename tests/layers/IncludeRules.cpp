// Reading the quoted includes of the source folders and checking them against the layers.
#include "IncludeRules.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <functional>
#include <optional>
#include <set>
#include <sstream>

namespace layers {
namespace {

// Lower ranks are included by higher ones, never the other way; folders of one rank
// do not include each other, except that the panel folders share their Qt-free rules.
// The driver stands apart from the program entirely.
struct Layer
{
    std::string_view folder;
    int rank;
    std::string_view rule; // why this folder may include nothing of its rank or above
};
constexpr int kDriverRank = -1;
// Panel folders may share their Qt-free rules with each other, never their widgets.
constexpr int kPanelRank = 5;
constexpr std::string_view kPanelRule
    = "a panel folder reaches another's widgets only through the services app/ binds";
constexpr std::array kLayers {
    Layer {"resources", 0, "the resources know nothing of the program or the platform"},
    Layer {"platform", 1, "the platform layer knows nothing of the program"},
    Layer {"controls", 2, "the controls know only the platform layer and the resources"},
    Layer {"picture", 3, "the picture engine knows only the controls and the layers below them"},
    Layer {"services", 4, "the interfaces between the panels know no panel folder"},
    Layer {"camera", kPanelRank, kPanelRule},
    Layer {"browse", kPanelRank, kPanelRule},
    Layer {"imaging", kPanelRank, kPanelRule},
    Layer {"measuring", kPanelRank, kPanelRule},
    Layer {"app", 6, "nothing includes the application"},
    Layer {"driver", kDriverRank, "the driver includes nothing outside driver/"},
};
// Folders that host the code (tests, benchmarks, fuzz targets) or hold no code of it.
constexpr std::array<std::string_view, 5> kHostFolders {
    "tests", "bench", "fuzz", "scripts", "cmake"};

// The includes of one kind ("..." or <...>) with their 1-based line numbers.
std::vector<std::pair<int, std::string>> IncludesBetween(
    std::string_view text, char open, char close)
{
    std::vector<std::pair<int, std::string>> includes;
    int lineNumber = 0;
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view {} : text.substr(end + 1);
        ++lineNumber;
        const auto skipBlanks = [&line] {
            while (!line.empty() && (line.front() == ' ' || line.front() == '\t'))
                line.remove_prefix(1);
        };
        skipBlanks();
        if (!line.starts_with('#'))
            continue;
        line.remove_prefix(1);
        skipBlanks();
        if (!line.starts_with("include"))
            continue;
        line.remove_prefix(7);
        skipBlanks();
        if (!line.starts_with(open))
            continue;
        const size_t last = line.find(close, 1);
        if (last != std::string_view::npos && last > 1)
            includes.emplace_back(lineNumber, std::string(line.substr(1, last - 1)));
    }
    return includes;
}

const Layer* LayerOf(std::string_view folder)
{
    const std::string_view top = folder.substr(0, folder.find('/'));
    for (const Layer& layer : kLayers) {
        if (layer.folder == top)
            return &layer;
    }
    return nullptr;
}

bool IsSource(const std::filesystem::path& path)
{
    const std::string ext = path.extension().string();
    return ext == ".h" || ext == ".hpp" || ext == ".cpp" || ext == ".cc" || ext == ".c";
}

std::string Normal(const std::filesystem::path& path)
{
    return path.lexically_normal().generic_string();
}

// Where the compiler finds a quoted include: beside the including file first, then on
// the include paths. The driver's own roots come first for its files; for every other
// file they are tried last, so an include of a driver header is still seen.
std::optional<std::string> Resolve(
    const SourceTree& tree, const std::string& from, const std::string& spelled)
{
    const std::filesystem::path dir = std::filesystem::path(from).parent_path();
    std::vector<std::filesystem::path> candidates {dir / spelled};
    const std::array<std::filesystem::path, 2> driverRoots {"driver/src", "driver/include"};
    const bool inDriver = from.starts_with("driver/");
    if (!inDriver)
        candidates.emplace_back(spelled);
    for (const auto& root : driverRoots)
        candidates.push_back(root / spelled);
    if (inDriver)
        candidates.emplace_back(spelled);
    for (const auto& candidate : candidates) {
        const std::string path = Normal(candidate);
        if (!path.starts_with("..") && tree.contains(path))
            return path;
    }
    return std::nullopt;
}

bool IsQtHeader(const std::string& spelled)
{
    return spelled.size() > 1 && spelled[0] == 'Q'
        && (std::isupper(static_cast<unsigned char>(spelled[1])) || spelled[1] == 't');
}

// Whether a file reaches Qt, itself or through the quoted includes it resolves. A Qt
// header is one spelled <Q...> or <Qt...>.
bool ReachesQt(const SourceTree& tree, const std::string& file)
{
    std::set<std::string> visited {file};
    std::vector<std::string> pending {file};
    while (!pending.empty()) {
        const std::string current = std::move(pending.back());
        pending.pop_back();
        const std::string& text = tree.at(current);
        for (const auto& [line, spelled] : IncludesBetween(text, '<', '>')) {
            if (IsQtHeader(spelled))
                return true;
        }
        for (const auto& [line, spelled] : QuotedIncludes(text)) {
            const std::optional<std::string> target = Resolve(tree, current, spelled);
            if (target && visited.insert(*target).second)
                pending.push_back(*target);
        }
    }
    return false;
}

// The rule `from` breaks by including `to`, or nothing when the include is allowed.
// One panel folder may use another's rules, the headers that reach no Qt.
std::optional<std::string> BrokenRule(
    const SourceTree& tree, const std::string& from, const std::string& to)
{
    const Layer* source = LayerOf(from);
    const Layer* target = LayerOf(to);
    if (source == nullptr || target == nullptr || source == target)
        return std::nullopt;
    if (source->rank == kDriverRank)
        return std::string(source->rule);
    if (target->rank == kDriverRank)
        return "the program reaches cameras only through the camera manager";
    if (target->rank < source->rank)
        return std::nullopt;
    if (source->rank == kPanelRank && target->rank == kPanelRank && !ReachesQt(tree, to))
        return std::nullopt;
    return std::string(source->rule);
}

// Folders that include one another, directly or around a longer loop (Tarjan).
std::vector<std::vector<std::string>> Cycles(
    const std::map<std::string, std::set<std::string>>& edges)
{
    std::map<std::string, int> index, low;
    std::vector<std::string> stack;
    std::set<std::string> onStack;
    std::vector<std::vector<std::string>> cycles;
    int next = 0;
    std::function<void(const std::string&)> visit = [&](const std::string& node) {
        index[node] = low[node] = next++;
        stack.push_back(node);
        onStack.insert(node);
        if (const auto it = edges.find(node); it != edges.end()) {
            for (const std::string& to : it->second) {
                if (!index.contains(to)) {
                    visit(to);
                    low[node] = std::min(low[node], low[to]);
                } else if (onStack.contains(to)) {
                    low[node] = std::min(low[node], index[to]);
                }
            }
        }
        if (low[node] != index[node])
            return;
        std::vector<std::string> component;
        std::string member;
        do {
            member = stack.back();
            stack.pop_back();
            onStack.erase(member);
            component.push_back(member);
        } while (member != node);
        if (component.size() > 1) {
            std::sort(component.begin(), component.end());
            cycles.push_back(std::move(component));
        }
    };
    for (const auto& [node, targets] : edges) {
        if (!index.contains(node))
            visit(node);
    }
    std::sort(cycles.begin(), cycles.end());
    return cycles;
}

} // namespace

std::vector<std::pair<int, std::string>> QuotedIncludes(std::string_view text)
{
    return IncludesBetween(text, '"', '"');
}

std::string FolderOf(std::string_view path)
{
    const size_t first = path.find('/');
    if (first == std::string_view::npos)
        return {};
    const std::string_view top = path.substr(0, first);
    if (top != "platform" && top != "driver")
        return std::string(top);
    const size_t second = path.find('/', first + 1);
    return std::string(second == std::string_view::npos ? top : path.substr(0, second));
}

SourceTree ReadTree(const std::filesystem::path& root)
{
    namespace fs = std::filesystem;
    SourceTree tree;
    for (const fs::directory_entry& top : fs::directory_iterator(root)) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.starts_with('.')
            || std::find(kHostFolders.begin(), kHostFolders.end(), name) != kHostFolders.end())
            continue;
        // A build tree holds generated code of every folder; it is no folder of its own.
        const auto isBuildTree
            = [](const fs::path& dir) { return fs::exists(dir / "CMakeCache.txt"); };
        if (isBuildTree(top.path()))
            continue;
        for (auto it = fs::recursive_directory_iterator(top.path()); it != fs::end(it); ++it) {
            if (it->is_directory()) {
                if (isBuildTree(it->path()) || it->path().filename().string().starts_with('.'))
                    it.disable_recursion_pending();
                continue;
            }
            if (!it->is_regular_file() || !IsSource(it->path()))
                continue;
            std::ifstream in(it->path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            tree.emplace(fs::relative(it->path(), root).generic_string(), text.str());
        }
    }
    return tree;
}

std::vector<Violation> Check(const SourceTree& tree)
{
    std::vector<Violation> violations;
    std::set<std::string> unplaced;
    std::map<std::string, std::set<std::string>> edges;
    for (const auto& [file, text] : tree) {
        const std::string folder = FolderOf(file);
        if (LayerOf(folder) == nullptr) {
            const std::string top = folder.substr(0, folder.find('/'));
            if (unplaced.insert(top).second)
                violations.push_back({top + "/", 0,
                    "folder has no place in the layers; give it one in the include rules"});
            continue;
        }
        for (const auto& [line, spelled] : QuotedIncludes(text)) {
            const std::optional<std::string> target = Resolve(tree, file, spelled);
            if (!target)
                continue; // generated or outside the code folders; the compiler judges those
            const std::string targetFolder = FolderOf(*target);
            if (LayerOf(targetFolder) == nullptr)
                continue;
            if (const auto rule = BrokenRule(tree, file, *target))
                violations.push_back({file, line, "includes " + *target + " (" + *rule + ")"});
            if (targetFolder != folder)
                edges[folder].insert(targetFolder);
        }
    }
    for (const std::vector<std::string>& cycle : Cycles(edges)) {
        std::string names;
        for (const std::string& folder : cycle)
            names += (names.empty() ? "" : ", ") + folder;
        violations.push_back({"", 0, "folders include each other: " + names});
    }
    return violations;
}

std::string Describe(const Violation& violation)
{
    if (violation.file.empty())
        return violation.message;
    if (violation.line == 0)
        return violation.file + ": " + violation.message;
    return violation.file + ":" + std::to_string(violation.line) + ": " + violation.message;
}

} // namespace layers
