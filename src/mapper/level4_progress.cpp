#include "mapper/level4_progress.h"

#include <sstream>
#include <vector>

#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"

namespace {

// The line's word and the whole numbers after it; false when a field is no
// number.
bool Fields(std::string_view line, std::string& word, std::vector<long>& numbers) {
  std::istringstream in{std::string(line)};
  numbers.clear();
  if (!(in >> word)) return false;
  for (std::string field; in >> field;) {
    if (field.find_first_not_of("0123456789") != std::string::npos) return false;
    const std::optional<int64_t> n = ReadWholeNumber(field);
    if (!n || *n > 2000000000) return false;
    numbers.push_back(static_cast<long>(*n));
  }
  return true;
}

}  // namespace

std::string Level4ProgressFileName(std::string_view gameName) { return std::string(gameName) + ".LV4"; }

bool ReadLevel4Progress(Qelvar& qv, std::string_view gameName, PlotPlanner::Progress& progress,
                        std::string* error) {
  progress = PlotPlanner::Progress();
  const std::string name = Level4ProgressFileName(gameName);
  if (!qv.platform.host.FileExists(name)) return true;
  LineSource source(qv, name);
  std::string line, word;
  std::vector<long> n;
  while (source.Next(line)) {
    if (!Fields(line, word, n)) continue;
    if (n.size() == 1 && word == "plots") progress.plots = n[0];
    if (n.size() == 1 && word == "warps") progress.revealed = n[0];
    if (n.size() == 1 && word == "limit") progress.limit = n[0];
    if (n.size() == 3 && word == "class") progress.classes.push_back({static_cast<int>(n[0]), n[1], n[2]});
    if (n.size() == 2 && word == "tried")
      progress.tried.push_back({static_cast<int>(n[0]), static_cast<int>(n[1])});
    if (n.size() == 2 && word == "no")
      progress.notWarp.push_back({static_cast<int>(n[0]), static_cast<int>(n[1])});
  }
  if (source.Failed()) {
    progress = PlotPlanner::Progress();
    if (error) *error = source.Error();
    return false;
  }
  return true;
}

bool WriteLevel4Progress(Qelvar& qv, std::string_view gameName, const PlotPlanner::Progress& progress) {
  std::string text = "Level 4 progress";
  text.append(kCrLf);
  auto item = [&](std::string_view word, std::initializer_list<long> numbers) {
    text.append(word);
    for (long n : numbers) text.append(" ").append(std::to_string(n));
    text.append(kCrLf);
  };
  item("plots", {progress.plots});
  item("warps", {progress.revealed});
  item("limit", {progress.limit});
  for (const PlotPlanner::Tally& t : progress.classes) item("class", {t.cls, t.tries, t.hits});
  for (auto [a, b] : progress.tried) item("tried", {a, b});
  for (auto [a, b] : progress.notWarp) item("no", {a, b});
  return ReplaceWholeFile(qv, Level4ProgressFileName(gameName), text);
}
