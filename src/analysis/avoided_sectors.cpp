#include "analysis/avoided_sectors.h"

#include <filesystem>
#include <map>
#include <utility>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "database/width_change.h"
#include "ui/keys.h"
#include "ui/screen.h"

namespace {

// The file's time and size as one number, -1 when there is no file: a file
// changed since it was read is read again.
long long FileStamp(Qelvar& qv, const std::string& name) {
  if (!qv.platform.host.FileExists(name)) return -1;
  std::error_code error;
  const std::string path = qv.platform.host.Resolve(name);
  const auto time = std::filesystem::last_write_time(path, error);
  const auto size = std::filesystem::file_size(path, error);
  if (error) return -2;
  return static_cast<long long>(time.time_since_epoch().count()) * 31 + static_cast<long long>(size);
}

// The list of this game and universe size; with `look` also read again when
// the file changed since (a look at the file costs far more than a route,
// so the searches take the list as the feature that runs them found it).
DatabaseState::Avoided& Current(Qelvar& qv, bool look) {
  DatabaseState::Avoided& a = qv.db.avoided;
  const bool same = a.game == qv.core.GameName && a.universeSize == qv.cfg.UniverseSize;
  if (same && !look) return a;
  const std::string name = AvoidedSectorsFileName(qv.core.GameName);
  const long long stamp = FileStamp(qv, name);
  if (same && a.stamp == stamp) return a;
  a = DatabaseState::Avoided();
  a.game = qv.core.GameName;
  a.universeSize = qv.cfg.UniverseSize;
  a.stamp = stamp;
  a.flags.assign(static_cast<size_t>(std::max(qv.cfg.UniverseSize, 0)) + 1, 0);
  if (stamp == -1) return a;
  LineSource source(qv, name);
  std::string line;
  std::vector<std::string> lines;
  while (source.Next(line)) {
    lines.push_back(line);
    const LineSector s = ReadLineSector(qv, line);
    if (s.kind == LineSector::kSector && !a.flags[static_cast<size_t>(s.number)]) {
      a.flags[static_cast<size_t>(s.number)] = 1;
      ++a.count;
    } else if (s.kind != LineSector::kNone)
      a.kept.push_back(line);
  }
  // A list that cannot be read, or one laid out for the other sector width
  // (its sectors would be taken for others), avoids nothing; the features
  // that compute routes say so (CheckAvoidedSectors).
  a.unreadable = source.Failed();
  a.otherWidth = !a.unreadable && LinesOfOtherWidth(qv, "AVD", lines);
  if (a.unreadable || a.otherWidth) {
    a.flags.assign(a.flags.size(), 0);
    a.count = 0;
    a.kept.clear();
    a.error = source.Error();
  }
  return a;
}

bool Write(Qelvar& qv, DatabaseState::Avoided& a) {
  const std::string name = AvoidedSectorsFileName(qv.core.GameName);
  std::string text;
  for (size_t s = 1; s < a.flags.size(); ++s)
    if (a.flags[s]) text.append(SectorText(qv, static_cast<int64_t>(s))).append(kCrLf);
  for (const std::string& line : a.kept) text.append(line).append(kCrLf);
  bool written = true;
  if (text.empty()) {
    if (qv.platform.host.FileExists(name) && !qv.platform.host.Remove(name)) {
      ShowMessage(qv, "Unable to remove " + name, 1);
      written = false;
    }
  } else {
    written = ReplaceWholeFile(qv, name, text);
  }
  a.stamp = FileStamp(qv, name);
  return written;
}

// The list may change only when the file was read, as it is now, and is
// laid out for the game's sector width (a sector of this width would be
// mixed into a file of the other).
bool Writable(Qelvar& qv) {
  Current(qv, true);
  std::string error;
  const std::string name = AvoidedSectorsFileName(qv.core.GameName);
  if (AvoidedSectorsUnreadable(qv, &error)) {
    ShowMessage(qv, UnreadableFileMessage(name, error), 1);
    return false;
  }
  return !RefuseOtherWidthFile(qv, name, "AVD", true);
}

}  // namespace

std::string AvoidedSectorsFileName(std::string_view gameName) { return std::string(gameName) + ".AVD"; }

const std::vector<uint8_t>& AvoidedSectors(Qelvar& qv) { return Current(qv, false).flags; }

bool AnySectorAvoided(Qelvar& qv) { return Current(qv, false).count > 0; }

std::vector<int> AvoidedSectorList(Qelvar& qv) {
  std::vector<int> list;
  const std::vector<uint8_t>& flags = AvoidedSectors(qv);
  for (size_t s = 1; s < flags.size(); ++s)
    if (flags[s]) list.push_back(static_cast<int>(s));
  return list;
}

void LookAtAvoidedSectors(Qelvar& qv) { Current(qv, true); }

bool CheckAvoidedSectors(Qelvar& qv) {
  const DatabaseState::Avoided& a = Current(qv, true);
  const std::string name = AvoidedSectorsFileName(qv.core.GameName);
  if (a.unreadable)
    ShowPassingMessage(qv, UnreadableFileMessage(name, a.error, "no sector is avoided"), 1);
  else if (a.otherWidth)
    ShowPassingMessage(qv,
                       name + " holds " + std::to_string(Sectors(qv).OtherWidth()) +
                           "-digit sectors, so none is avoided: check the universe size",
                       1);
  return !a.unreadable && !a.otherWidth;
}

bool AvoidedSectorsUnreadable(Qelvar& qv, std::string* error) {
  const DatabaseState::Avoided& a = Current(qv, false);
  if (error) *error = a.error;
  return a.unreadable;
}

bool SetSectorAvoided(Qelvar& qv, int sector, bool avoided) {
  if (!Writable(qv) || !InUniverse(qv, sector)) return false;
  DatabaseState::Avoided& a = Current(qv, false);
  const uint8_t before = a.flags[static_cast<size_t>(sector)];
  const uint8_t now = avoided ? 1 : 0;
  a.flags[static_cast<size_t>(sector)] = now;
  a.count += now - before;
  if (Write(qv, a)) return true;
  a.flags[static_cast<size_t>(sector)] = before;
  a.count -= now - before;
  return false;
}

bool ClearAvoidedSectors(Qelvar& qv) {
  if (!Writable(qv)) return false;
  DatabaseState::Avoided& a = Current(qv, false);
  const std::vector<uint8_t> before = a.flags;
  const long count = a.count;
  a.flags.assign(a.flags.size(), 0);
  a.count = 0;
  if (Write(qv, a)) return true;
  a.flags = before;
  a.count = count;
  return false;
}

std::string AvoidsNote(long lengthened, long blocked) {
  if (lengthened == 0 && blocked == 0) return "";
  std::string note = " Avoided sectors";
  if (lengthened > 0)
    note += " lengthened " + std::to_string(lengthened) + (lengthened == 1 ? " route" : " routes");
  if (lengthened > 0 && blocked > 0) note += ",";
  if (blocked > 0) note += " blocked " + std::to_string(blocked);
  return note + ".";
}

namespace {

// The sector an entry begins with and the distance in its last parentheses.
std::pair<int, int> SectorAndDistance(std::string_view entry) {
  const size_t digit = entry.find_first_of("0123456789");
  const int sector = digit == std::string_view::npos ? 0 : SectorField(entry.substr(digit));
  const size_t open = entry.rfind('(');
  const int distance = open == std::string_view::npos ? 0 : SectorField(entry.substr(open + 1));
  return {sector, distance};
}

}  // namespace

void CompareWithoutAvoids(const std::vector<std::string>& kept, const std::vector<std::string>& plain,
                          long& lengthened, long& blocked) {
  lengthened = blocked = 0;
  std::map<int, int> keptDistance;
  for (const std::string& e : kept) keptDistance.insert(SectorAndDistance(e));
  for (const std::string& e : plain) {
    const auto [sector, distance] = SectorAndDistance(e);
    auto it = keptDistance.find(sector);
    if (it == keptDistance.end())
      ++blocked;
    else if (it->second > distance)
      ++lengthened;
  }
}

void EditAvoidedSectors(Qelvar& qv) {
  CheckAvoidedSectors(qv);
  for (;;) {
    ClearMessageBar(qv);
    // A list that could not be read has no count to show.
    const std::string count = AvoidedSectorsUnreadable(qv) || Current(qv, false).otherWidth
                                  ? "?"
                                  : std::to_string(AvoidedSectorList(qv).size());
    BarText(qv, 56, "Avoided sectors (" + count + "):  A)dd  R)emove  L)ist  C)lear   <ENTER> to return", 14,
            9);
    const std::string key = UpperCase(WaitKey(qv));
    ClearMessageBar(qv);
    if (key.empty() || key == "\r" || key == "\x1b") return;
    if (key == "A" || key == "R") {
      const bool add = key == "A";
      const int sector =
          AskSector(qv, add ? "Sector to avoid: " : "Sector to avoid no more: ", add ? 220 : 188,
                    add ? 46 : 50, add ? 408 : 440, true, true);
      if (sector == 0) return;  // shutting down
      const bool was = AvoidedSectors(qv)[static_cast<size_t>(sector)] != 0;
      if (was == add) {
        ShowMessage(qv,
                    "Sector " + std::to_string(sector) + (add ? " is avoided already" : " was not avoided"));
      } else if (SetSectorAvoided(qv, sector, add)) {
        ShowMessage(qv, "Sector " + std::to_string(sector) + (add ? " avoided" : " avoided no more") + " (" +
                            std::to_string(AvoidedSectorList(qv).size()) + " in the list)");
      }
    } else if (key == "L") {
      const std::vector<int> list = AvoidedSectorList(qv);
      if (list.empty()) {
        ShowMessage(qv, "No sector is avoided");
        continue;
      }
      std::vector<std::string> entries;
      for (int s : list) entries.push_back(SectorShort(SectorText(qv, s)));
      // The list goes again when the player returns, caption and all, so
      // that no later result stands under its caption.
      Display& d = qv.platform.display;
      const Image under = d.GetImage(0, 130, 639, 200);
      auto panel = [&] {
        DrawResultPanel(qv);
        DrawText(qv, "Avoided sectors: no route passes through them", 140, 138, 0, 9);
      };
      panel();
      if (!PrintPagedColumns(qv, entries, 20, 19, panel)) return;
      BarText(qv, 162, "PRESS ANY KEY TO RETURN TO MENU", 15, 9, 10);
      WaitKey(qv);
      d.PutImage(0, 130, under);
    } else if (key == "C") {
      const size_t n = AvoidedSectorList(qv).size();
      if (n == 0) {
        ShowMessage(qv, "No sector is avoided");
        continue;
      }
      BarText(qv, 150, "Avoid no sector any more (" + std::to_string(n) + " now)?  Y/N", 14, 9);
      std::string answer;
      while (answer != "Y" && answer != "N") {
        answer = UpperCase(WaitKey(qv));
        if (answer.empty()) return;
      }
      ClearMessageBar(qv);
      if (answer == "Y" && ClearAvoidedSectors(qv)) ShowMessage(qv, "No sector is avoided now");
    }
  }
}
