// Small hand-made universes for the analyses: a fresh program state over the
// test platform in a scratch directory, the sector table built from a list of
// warps, and every text drawn recorded.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/qelvar.h"
#include "platform/platform.h"
#include "support/whole_run.h"

struct Drawn {
  int x, y, fg, bg;
  std::string text;
};

class AnalysisTest : public ::testing::Test {
 protected:
  void SetUp() override {
    old_ = std::filesystem::current_path();
    char pattern[] = "/tmp/qvanXXXXXX";
    dir_ = mkdtemp(pattern);
    std::filesystem::current_path(dir_);
    platform_ = MakeTestPlatform();
    platform_->exit = [this](int status) { exitStatus = status; };
    // Every text drawn is kept, and goes to the key script's <shown> as in a run of the program.
    platform_->display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back({x, y, fg, bg, std::string(text)});
      TestKeys(*platform_).Drawn(text);
    };
    qv = std::make_unique<Qelvar>(*platform_);
    qv->cfg.UniverseSize = 1000;
    qv->cfg.sound = 0;
    qv->core.GameName = "G";
    qv->screen.TerminalBottomRow = 40;
    qv->db.BustedFlags.assign(1001, 0);
  }
  void TearDown() override {
    platform_->display.textLog = nullptr;
    qv.reset();
    platform_.reset();
    std::filesystem::current_path(old_);
    std::filesystem::remove_all(dir_);
  }

 public:
  // The record of a sector with these warps and class digit (' ' for no
  // port): 32 characters with 4-character sectors (38 with 5).
  static std::string Record(const std::vector<int>& warps, char cls = ' ', size_t width = 4) {
    std::string r;
    for (int w : warps) r += Pad(w, width) + " ";
    r.resize(6 * (width + 1), ' ');
    if (cls == ' ') return r + "  ";
    return r + "P" + std::string(1, cls);
  }
  // A loaded table of `size` sectors, every sector unexplored but the given
  // ones; above 9,999 sectors the records hold 5-character sectors.
  void Universe(const std::map<int, std::vector<int>>& warps, int size = 1000) {
    const size_t width = size > 9999 ? 5 : 4;
    qv->cfg.UniverseSize = size;
    qv->db.SectorTable.assign(size + 1, Record({0}, ' ', width));
    for (const auto& [s, w] : warps) qv->db.SectorTable[s] = Record(w, ' ', width);
    qv->db.DatabaseLoaded = 1;
    qv->db.BustedFlags.assign(size + 1, 0);
    ++qv->db.TableVersion;
  }
  void SetClass(int sector, char cls) {
    std::string& r = qv->db.SectorTable[sector];
    r.replace(r.size() - 2, 2, cls == ' ' ? std::string("  ") : "P" + std::string(1, cls));
    ++qv->db.TableVersion;
  }
  void Keys(const std::string& script) { ASSERT_TRUE(TestKeys(*platform_).PushScript(script)); }
  // Ends the run when the keys are used up, so a dialogue that asks again
  // cannot wait for ever.
  void EndWhenKeysRunOut() { TestKeys(*platform_).endWhenEmpty = true; }

  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  static bool Exists(const std::string& name) { return std::filesystem::exists(name); }
  // A golden report kept beside the tests, with the report's date standing as
  // "mm-dd-yyyy" so that it does not depend on the day the test runs.
  // With QV_UPDATE_GOLDEN=1 the golden file is written from the actual text.
  std::string Golden(const std::string& name, const std::string& actual) const {
    std::string path = std::string(QV_TEST_DATA_DIR) + "/analysis/golden/" + name;
    const char* update = std::getenv("QV_UPDATE_GOLDEN");
    if (update && std::string(update) == "1") Write(path, actual);
    return Read(path);
  }
  std::string Undated(std::string text) const {
    std::string today = platform_->clock.Date();
    for (size_t at = text.find(today); at != std::string::npos; at = text.find(today, at))
      text.replace(at, today.size(), "mm-dd-yyyy");
    return text;
  }
  // Texts printed through the text cursor at (row, column) of the 8x8 grid.
  std::vector<std::string> PrintedAt(int row, int column) const {
    std::vector<std::string> out;
    for (const auto& d : drawn)
      if (d.x == 8 * (column - 1) && d.y == 8 * (row - 1)) out.push_back(d.text);
    return out;
  }
  std::string LastPrintedAt(int row, int column) const {
    auto all = PrintedAt(row, column);
    return all.empty() ? std::string("(nothing)") : all.back();
  }
  bool Shown(const std::string& text) const {
    for (const auto& d : drawn)
      if (d.text == text) return true;
    return false;
  }
  int ShownCount(const std::string& text) const {
    int n = 0;
    for (const auto& d : drawn) n += d.text == text;
    return n;
  }

  std::unique_ptr<Platform> platform_;
  std::unique_ptr<Qelvar> qv;
  std::vector<Drawn> drawn;
  int exitStatus = -1;
  std::filesystem::path old_, dir_;
};
