// The source tree's layers: no file includes a layer above its own, and no
// include circles. The checks run on the tree itself, and on small made-up
// trees that show they find what they look for.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Lowest first. A file may include its own folder's files and those of a
// lower layer; the program's own folders are one layer, which sees only the
// services below it (it calls no platform type).
struct Layer {
  const char *folder;
  int rank;
};
constexpr int kProgram = 4;
const Layer kLayers[] = {
    {"platform", 0},  // the folder's own files: the palette
    {"catalogue", 0},  // the rows of what users see, which every layer reads
    {"platform/graphics", 0}, {"platform/keyboard", 0}, {"platform/runtime", 0},
    {"platform/host", 1},     {"platform/dos", 1},
    {"platform/posix", 2},
    {"platform/terminal", 3}, {"platform/window", 3},  {"platform/web", 3},
    {"world", kProgram},      {"render", kProgram},    {"input", kProgram}, {"app", kProgram},
    {"session", 5},
    {"study", 6},
    {"catalogue/formats", 6},  // the files written from the rows and the program's definitions
    {"tools", 7},
};
// Outside the layers: they may include anything.
const char *const kOutside[] = {"tests", "bench", "dist", "docs", "web"};

using Includes = std::map<std::string, std::vector<std::string>>;  // file -> the tree's files it includes

// The layer of a file: its longest folder in kLayers; null when none.
const Layer *layer_of(const std::string &file) {
  const Layer *found = nullptr;
  std::size_t longest = 0;
  for (const Layer &l : kLayers) {
    const std::string folder = std::string(l.folder) + "/";
    const bool direct = file.rfind(folder, 0) == 0;
    if (direct && folder.size() > longest) found = &l, longest = folder.size();
  }
  return found;
}

bool outside(const std::string &file) {
  return std::any_of(std::begin(kOutside), std::end(kOutside),
                     [&](const char *f) { return file.rfind(std::string(f) + "/", 0) == 0; });
}

// "a includes b: ..." for each include that reaches up, or across to another
// folder of the same layer (the program's folders aside), or from a folder
// with no layer.
std::vector<std::string> upward_includes(const Includes &tree) {
  std::vector<std::string> found;
  for (const auto &[file, includes] : tree) {
    if (outside(file)) continue;
    const Layer *from = layer_of(file);
    if (!from) {
      found.push_back(file + ": its folder has no layer (tests/house/layers_test.cpp)");
      continue;
    }
    for (const std::string &inc : includes) {
      const Layer *to = layer_of(inc);
      if (to == from) continue;
      const bool program_folders = from->rank == kProgram && to && to->rank == kProgram;
      const bool below = to && to->rank < from->rank && (from->rank != kProgram || to->rank == 0);
      if (!program_folders && !below) found.push_back(file + " includes " + inc);
    }
  }
  return found;
}

// One circle of includes, as "a -> b -> a"; empty when there is none.
std::string include_circle(const Includes &tree) {
  std::map<std::string, int> state;  // 1: on the path, 2: done
  std::vector<std::string> path;
  std::string circle;
  auto visit = [&](auto &&self, const std::string &file) -> void {
    state[file] = 1;
    path.push_back(file);
    auto it = tree.find(file);
    if (it != tree.end()) {
      for (const std::string &inc : it->second) {
        if (!circle.empty()) break;
        if (state[inc] == 1) {
          for (auto p = std::find(path.begin(), path.end(), inc); p != path.end(); ++p) circle += *p + " -> ";
          circle += inc;
        } else if (state[inc] == 0) {
          self(self, inc);
        }
      }
    }
    path.pop_back();
    state[file] = 2;
  };
  for (const auto &entry : tree)
    if (circle.empty() && state[entry.first] == 0) visit(visit, entry.first);
  return circle;
}

// Every source file of the tree with the tree's files it includes, by their
// path from the root ("dir/file.h", or beside the including file).
Includes read_tree(const fs::path &root) {
  Includes tree;
  const std::regex include_line(R"(^\s*#\s*include\s*"([^"]+)\")");
  for (auto it = fs::recursive_directory_iterator(root); it != fs::recursive_directory_iterator(); ++it) {
    const std::string name = it->path().filename().string();
    if (it->is_directory() && (name.rfind("build", 0) == 0 || name[0] == '.' || name == "node_modules")) {
      it.disable_recursion_pending();
      continue;
    }
    const std::string ext = it->path().extension().string();
    if (!it->is_regular_file() || (ext != ".h" && ext != ".cpp" && ext != ".S")) continue;
    const std::string file = fs::relative(it->path(), root).generic_string();
    std::vector<std::string> &includes = tree[file];
    std::ifstream in(it->path());
    std::smatch m;
    for (std::string line; std::getline(in, line);) {
      if (!std::regex_search(line, m, include_line)) continue;
      const std::string inc = m[1];
      const fs::path beside = fs::path(file).parent_path() / inc;
      if (fs::exists(root / inc)) includes.push_back(inc);
      else if (fs::exists(root / beside)) includes.push_back(beside.lexically_normal().generic_string());
    }
  }
  return tree;
}

TEST(Layers, TheCheckFindsAnIncludeUpwardOrAcrossAndAFolderWithoutALayer) {
  const Includes tree = {
      {"platform/host/pages.cpp", {"platform/graphics/surface.h", "app/app.h"}},  // up
      {"platform/window/a.cpp", {"platform/terminal/b.h"}},                        // across
      {"render/view.cpp", {"world/world.h", "platform/host/host.h"}},              // the program sees only services
      {"input/keys.cpp", {"app/app.h", "platform/keyboard/services.h"}},           // fine
      {"tests/x_test.cpp", {"tools/egascene/options.h"}},                          // outside the layers
      {"newfolder/x.cpp", {}},
  };
  EXPECT_EQ(upward_includes(tree), (std::vector<std::string>{
                       "newfolder/x.cpp: its folder has no layer (tests/house/layers_test.cpp)",
                       "platform/host/pages.cpp includes app/app.h",
                       "platform/window/a.cpp includes platform/terminal/b.h",
                       "render/view.cpp includes platform/host/host.h",
                   }));
}

TEST(Layers, TheCheckFindsACircle) {
  EXPECT_EQ(include_circle({{"a.h", {"b.h"}}, {"b.h", {"c.h"}}, {"c.h", {"a.h"}}, {"d.h", {"a.h"}}}),
            "a.h -> b.h -> c.h -> a.h");
  EXPECT_EQ(include_circle({{"a.h", {"b.h", "c.h"}}, {"b.h", {"c.h"}}, {"c.h", {}}}), "");
}

TEST(Layers, NoFileOfTheTreeIncludesALayerAboveItsOwn) {
  const Includes tree = read_tree(EGASCENE_SOURCE_DIR);
  ASSERT_GT(tree.count("app/main.cpp"), 0u) << "the tree is not where it was looked for";
  const std::vector<std::string> found = upward_includes(tree);
  std::string all;
  for (const std::string &f : found) all += "\n  " + f;
  EXPECT_TRUE(found.empty()) << all;
}

TEST(Layers, TheTreeHasNoIncludeCircle) {
  EXPECT_EQ(include_circle(read_tree(EGASCENE_SOURCE_DIR)), "");
}

}  // namespace
