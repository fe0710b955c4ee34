// Trader reports: the GAME.TRD file of traders seen, and the date arithmetic.
#pragma once

#include <optional>
#include <string>
#include <string_view>

struct Qelvar;

// Appends one report block built from the log's fighter hits and commerce
// reports to the log's name with ".TRD"; "No Data Found" when there is none.
void ScanTraderReports(Qelvar& qv, std::string_view logFileName);
// Asks for a reminder on the message bar and appends it to GAME.TRD.
void AddTraderReminder(Qelvar& qv, std::string_view gameName);
// Asks how many days to keep and drops older report blocks from GAME.TRD:
// the days count back from the newest report in the file; 0 deletes the file.
void TrimTraderFile(Qelvar& qv, std::string_view gameName);
// The date of a report header the scan wrote (its "Ending Stardate:" text,
// mm/dd/yy or mm/dd/yyyy) as a day number; nothing for any other line.
std::optional<float> ReportDate(std::string_view line);

// Dates are "mm-dd-yyyy".
float DayNumber(std::string_view date);
std::string DateFromDayNumber(float dayNumber);
std::string DaysBefore(std::string_view date, int days);

// The docking time of a trader line of a commerce report whose report time
// (11 characters, "hh:mm:ss AM") is given.
std::string DockingTime(std::string_view reportTime, std::string_view traderLine);
