#include "database/traders.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "core/qelvar.h"
#include "core/sectors.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/screen.h"

namespace {

constexpr size_t kEntryCapacity = 100;
constexpr size_t kOneDayCapacity = 20;
constexpr std::string_view kHeader = "Trader Log for past 24 hours. Ending Stardate:";

std::string TwoDigits(long n) {
  std::string s = std::to_string(n < 0 ? -n : n);
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return (n < 0 ? "-" : "") + s;
}

// Sorts by the time text (the last 11 characters) the way the program always
// has: a quicksort without recursion whose partition compares the two ends of
// the range, swaps them when the left one is greater and then moves the other
// end; the meeting place splits the range. Entries with equal times keep the
// order this gives, which is what the report blocks have always shown.
void SortByTime(std::vector<std::string>& entries) {
  auto key = [](const std::string& e) { return Right(e, 11); };
  std::vector<std::pair<int, int>> stack;
  if (entries.size() > 1) stack.push_back({0, static_cast<int>(entries.size()) - 1});
  while (!stack.empty()) {
    auto [lo, hi] = stack.back();
    stack.pop_back();
    int i = lo, j = hi;
    bool moveRight = true;  // the right end moves while the pivot is at the left
    while (i < j) {
      if (key(entries[i]) > key(entries[j])) {
        std::swap(entries[i], entries[j]);
        moveRight = !moveRight;
      }
      if (moveRight)
        --j;
      else
        ++i;
    }
    // The smaller part is sorted first, so the stack stays shallow.
    std::pair<int, int> left{lo, i - 1}, right{i + 1, hi};
    if (left.second - left.first > right.second - right.first) std::swap(left, right);
    if (right.first < right.second) stack.push_back(right);
    if (left.first < left.second) stack.push_back(left);
  }
}

// The time and date of a commerce report header in today's layout: after
// the first ": " the time ("10:54:42 PM"), the weekday, the month's name, the
// day, a comma and the year.
struct CommerceHeader {
  std::string time;  // 11 characters, "hh:mm:ss AM"
  std::string date;  // "mm/dd/yyyy"
};

std::optional<CommerceHeader> TodaysCommerceHeader(std::string_view line) {
  int colon = InStr(line, ": ");
  if (colon == 0) return std::nullopt;
  std::string rest = RTrim(Mid(line, colon + 2));
  auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
  // The hour may come with one digit or two.
  if (!rest.empty() && isDigit(rest[0]) && rest.size() > 1 && rest[1] == ':') rest.insert(0, "0");
  if (rest.size() < 11 || !isDigit(rest[0]) || !isDigit(rest[1]) || rest[2] != ':' || !isDigit(rest[3]) ||
      !isDigit(rest[4]) || rest[5] != ':' || !isDigit(rest[6]) || !isDigit(rest[7]) || rest[8] != ' ' ||
      (Mid(rest, 10, 2) != "AM" && Mid(rest, 10, 2) != "PM"))
    return std::nullopt;
  CommerceHeader header{rest.substr(0, 11), ""};
  // " Sat Jul 18, 2054"
  std::string date = Mid(rest, 12);
  if (date.size() < 15 || date[0] != ' ' || date[4] != ' ' || date[8] != ' ') return std::nullopt;
  static const char* const kMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  std::string monthName = Mid(date, 6, 3);
  int month = 0;
  for (int m = 0; m < 12; ++m)
    if (monthName == kMonths[m]) month = m + 1;
  size_t at = 9;
  std::string day;
  while (at < date.size() && isDigit(date[at]) && day.size() < 2) day += date[at++];
  if (month == 0 || day.empty() || Mid(date, static_cast<int>(at) + 1, 2) != ", ") return std::nullopt;
  std::string year = Mid(date, static_cast<int>(at) + 3, 4);
  if (year.size() != 4 || !std::all_of(year.begin(), year.end(), isDigit)) return std::nullopt;
  header.date = TwoDigits(month) + "/" + PadLeft(day, 2) + "/" + year;
  std::replace(header.date.begin(), header.date.end(), ' ', '0');
  return header;
}

}  // namespace

std::string DockingTime(std::string_view reportTime, std::string_view traderLine) {
  // Hours of the 12-hour clock: the game shows noon and midnight as 12 (and
  // midnight sometimes as 0), so the hour counts modulo 12 before PM adds 720.
  long t = (ParseInt(Mid(reportTime, 1, 2)) % 12) * 60 + ParseInt(Mid(reportTime, 4, 2));
  if (Right(reportTime, 2) == "PM") t += 720;
  std::string seconds = PadRight(Mid(reportTime, 7, 2), 2);
  long elapsed = 0;
  if (InStr(traderLine, "hours") > 0) {
    int docked = InStr(traderLine, "docked ");
    if (docked > 0) {
      int at = docked + 7;
      int digits = Mid(traderLine, at + 1, 1) != " " ? 2 : 1;
      elapsed = ParseInt(Mid(traderLine, at, digits)) * 60L;
    }
  }
  int minutes = InStr(traderLine, "minutes");
  if (minutes >= 3) {
    bool one = minutes < 4 || Mid(traderLine, minutes - 3, 1) == " ";
    elapsed += one ? ParseInt(Mid(traderLine, minutes - 2, 1)) : ParseInt(Mid(traderLine, minutes - 3, 2));
  }
  long d = t - elapsed;
  d %= 1440;
  if (d < 0) d += 1440;
  std::string half = d > 719 ? "PM" : "AM";
  long h = d / 60;
  long m = d - 60 * h;
  if (h > 12) h -= 12;
  return TwoDigits(h) + ":" + TwoDigits(m) + ":" + seconds + " " + half;
}

void ScanTraderReports(Qelvar& qv, std::string_view logFileName) {
  std::vector<std::string> entries, oneDay;
  std::string currentSector, stardate, commerceDate, reportTime;
  // The sector of an entry stands in the game's sector width.
  const int width = SectorWidth(qv);
  LineSource log(qv, logFileName);
  std::string line;
  for (;;) {
    if (!log.Next(line)) break;
    // Today's servers write a fighter report over the prompt the player was
    // at (CR, erase to the end of the line, then the report), and the log
    // keeps the prompt in front of it: the report's columns count from
    // where its own text begins.
    if (int received = InStr(line, "Received from Deployed"); received > 1) line.erase(0, received - 1);
    if (Left(line, 9) == "Sector  :") {
      int blank = InStr(line, " ", 11);
      currentSector = PadLeft(blank > 0 ? Mid(line, 11, blank - 11) : Mid(line, 11), width);
      continue;
    }
    if (Left(line, 22) == "Received from Deployed") {
      std::string time = PadRight(Mid(line, 36, 11), 11);
      stardate = Mid(line, 52, 8) + "  " + time;
      if (!log.Next(line)) break;
      int apostrophe = InStr(line, "'s");
      int colon = InStr(line, ":");
      if (apostrophe > 0 && colon > 17) {
        currentSector = PadLeft(Mid(line, 17, colon - 17), width);
        std::string name = Mid(line, colon + 2, std::max(0, apostrophe - colon - 2));
        if (entries.size() < kEntryCapacity)
          entries.push_back(currentSector + " " + PadRight(Left(name, 15), 15) + "  " + time);
      }
      if (Left(line, 8) != "Commerce") continue;
    }
    if (Left(line, 8) == "Commerce") {
      std::string commerce = line;
      // Today's servers put the time after the name and the date after it
      // ("Commerce report for NAME: 10:54:42 PM Sat Jul 18, 2054"), and the
      // docking log's line stands third after the header, not fourth.
      std::optional<CommerceHeader> today = TodaysCommerceHeader(commerce);
      if (today) {
        reportTime = today->time;
        if (commerceDate.empty()) commerceDate = " " + today->date;
      } else {
        if (Right(RTrim(commerce), 1) == "M") reportTime = PadRight(Right(RTrim(commerce), 11), 11);
        if (commerceDate.empty()) commerceDate = Mid(commerce, InStr(commerce, ":") + 1, 9);
      }
      stardate = commerceDate + "  " + reportTime;
      bool ended = false;
      for (int skip = 0; skip < (today ? 3 : 4) && !ended; ++skip) ended = !log.Next(line);
      if (ended) break;
      std::string trimmed = RTrim(line);
      // A blank line there is no trader: today's servers leave one after the
      // trading table when nobody has docked.
      if (trimmed.empty() || Left(line, 10) == "No current" || Left(line, 9) == "C  Shield" ||
          Right(trimmed, 5) == "left." || Left(line, 8) == " -----  ") {
        continue;
      }
      int days = InStr(line, "day(s)");
      if (days > 0) {
        if (days > 2 && Mid(line, days - 2, 1) == "1" && oneDay.size() < kOneDayCapacity)
          oneDay.push_back(currentSector + " " + line);
        continue;
      }
      reportTime = today ? today->time : PadRight(Right(RTrim(commerce), 11), 11);
      int docked = InStr(line, " docked");
      std::string name = docked > 0 && docked <= 15 ? Left(line, docked) : Left(line, 15);
      if (entries.size() < kEntryCapacity)
        entries.push_back(PadLeft(currentSector, width) + " " + PadRight(name, 15) + "  " +
                          DockingTime(reportTime, line));
    }
  }
  if (log.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(logFileName, log.Error()), 1);
    return;
  }
  SortByTime(entries);
  if (stardate.empty()) {
    ShowMessage(qv, "No Data Found", 1);
    return;
  }
  std::string out(kHeader);
  out.append(stardate).append(kCrLf);
  for (const std::string& l : oneDay) out.append(l).append(kCrLf);
  for (int pm = 0; pm < 2; ++pm)
    for (auto it = entries.rbegin(); it != entries.rend(); ++it)
      if ((Right(*it, 2) == "PM") == (pm == 1)) out.append(*it).append(kCrLf);
  std::string name(logFileName);
  size_t dot = name.rfind('.');
  if (dot != std::string::npos) name.erase(dot);
  name += ".TRD";
  if (!qv.platform.host.AppendFile(qv.platform.host.Resolve(name), out))
    ShowMessage(qv, "Unable to write " + name, 1);
}

void AddTraderReminder(Qelvar& qv, std::string_view gameName) {
  BarText(qv, 7, "Enter Reminder: ", 14, 9);
  std::string text = EditField(qv, 60, 43, 18, 137, 132);
  if (!text.empty()) {
    std::string name = std::string(gameName) + ".TRD";
    if (!qv.platform.host.AppendFile(qv.platform.host.Resolve(name), text + std::string(kCrLf)))
      ShowMessage(qv, "Unable to write " + name, 1);
  }
  ClearMessageBar(qv);
}

void TrimTraderFile(Qelvar& qv, std::string_view gameName) {
  std::string name = std::string(gameName) + ".TRD";
  if (!qv.platform.host.FileExists(name)) {
    ShowMessage(qv, name + " - Not found in current directory.", 1);
    return;
  }
  BarText(qv, 16, "How far back do you wish to save (all previous reports will be erased):", 14, 9);
  std::string answer = EditField(qv, 2, 43, 76, 137, 600);
  if (answer.empty()) {
    ClearMessageBar(qv);
    return;
  }
  int days = ParseInt(answer);
  std::vector<std::string> lines;
  LineSource trd(qv, name);
  std::string line;
  while (trd.Next(line)) lines.push_back(line);
  if (trd.Failed()) {
    ShowMessage(qv, UnreadableFileMessage(name, trd.Error()), 1);
    return;
  }
  // The game keeps a calendar of its own (today's servers are in the 2050s),
  // so the days are counted back from the newest report in the file, and each
  // report's date is the one the scan wrote into its header.
  std::optional<float> newest;
  for (const std::string& l : lines)
    if (std::optional<float> date = ReportDate(l); date && (!newest || *date > *newest)) newest = date;
  if (days == 0) {
    qv.platform.host.Remove(qv.platform.host.Resolve(name));
  } else if (days > 0 && newest) {
    float cutoff = *newest - static_cast<float>(days);
    auto first = std::find_if(lines.begin(), lines.end(), [&](const std::string& l) {
      std::optional<float> date = ReportDate(l);
      return date && *date > cutoff;
    });
    std::string out;
    for (auto it = first; it != lines.end(); ++it) out.append(*it).append(kCrLf);
    ReplaceWholeFile(qv, name, out);
  }
  // A negative answer, or a file without a single report, leaves it as it is.
  ClearMessageBar(qv);
}

std::optional<float> ReportDate(std::string_view line) {
  if (line.substr(0, kHeader.size()) != kHeader) return std::nullopt;
  std::string rest = LTrim(line.substr(kHeader.size()));
  // mm/dd/yy or mm/dd/yyyy; a two-digit year is one of 2000..2099.
  auto digits = [&](size_t& at, size_t most) {
    size_t start = at;
    while (at < rest.size() && at - start < most && rest[at] >= '0' && rest[at] <= '9') ++at;
    return at - start;
  };
  size_t at = 0;
  size_t mLen = digits(at, 2);
  if (mLen == 0 || at >= rest.size() || rest[at] != '/') return std::nullopt;
  size_t dStart = ++at;
  size_t dLen = digits(at, 2);
  if (dLen == 0 || at >= rest.size() || rest[at] != '/') return std::nullopt;
  size_t yStart = ++at;
  size_t yLen = digits(at, 4);
  if ((yLen != 2 && yLen != 4) || (at < rest.size() && rest[at] >= '0' && rest[at] <= '9'))
    return std::nullopt;
  int month = std::stoi(rest.substr(0, mLen));
  int day = std::stoi(rest.substr(dStart, dLen));
  int year = std::stoi(rest.substr(yStart, yLen));
  if (yLen == 2) year += 2000;
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1901 || year > 2099) return std::nullopt;
  return DayNumber(TwoDigits(month) + "-" + TwoDigits(day) + "-" + std::to_string(year));
}

float DayNumber(std::string_view date) {
  double m = ParseInt(Mid(date, 1, 2));
  double d = ParseInt(Mid(date, 4, 2));
  double y = ParseInt(Mid(date, 7, 4));
  double t = y + (m - 2.85) / 12.0;
  double u = std::floor(367.0 * t) - std::floor(t) - 0.75 * std::floor(t) + d;
  return static_cast<float>(std::floor(std::floor(u) - 1.5) + 1721115.0);
}

std::string DateFromDayNumber(float dayNumber) {
  double j = std::clamp(static_cast<double>(dayNumber), -1e8, 1e8) - 1721117.0;
  double yr = std::floor((j - 0.2) / 365.25);
  double r = j - std::floor(365.25 * yr);
  double mo = std::floor((r - 0.5) / 30.6);
  double day = std::floor(r - 30.6 * mo + 0.5);
  long year = static_cast<long>(yr), month = static_cast<long>(mo);
  if (mo > 9) {
    year += 1;
    month -= 9;
  } else {
    month += 3;
  }
  std::string y = std::to_string(year < 0 ? -year : year);
  if (y.size() < 4) y.insert(0, 4 - y.size(), '0');
  return TwoDigits(month) + "-" + TwoDigits(static_cast<long>(day)) + "-" + (year < 0 ? "-" : "") + y;
}

std::string DaysBefore(std::string_view date, int days) { return DateFromDayNumber(DayNumber(date) - days); }
