#include "analysis/ports_to_rob.h"

#include <vector>

#include "analysis/analysis_common.h"
#include "core/qelvar.h"
#include "core/text.h"
#include "database/db_files.h"
#include "database/line_reader.h"
#include "ui/screen.h"

namespace {

constexpr size_t kListSize = 500;
constexpr int kEntryWidth = 9;

}  // namespace

bool PortsToRobReport(Qelvar& qv, std::string_view gameName, std::string& text, size_t* listed) {
  std::string portFile = std::string(gameName) + ".PRT";
  std::vector<std::string> ports;
  if (qv.platform.host.FileExists(portFile)) {
    BarText(qv, 176, "Please wait while data is processed!", 15, 9);
    const SectorLayout layout = Sectors(qv);
    LineSource lines(qv, portFile);
    std::string line;
    while (lines.Next(line)) {
      // Lines without a sector number (blank or text lines) are no ports.
      if (ReadLineSector(qv, line).kind != LineSector::kSector) continue;
      // The equipment field's sign is blank when the port sells it.
      std::string stock = Mid(line, layout.PercentColumn(2), 3);
      // A port known by its class alone (from a sector display) has no
      // stock figure yet: nothing says it is worth robbing.
      if (Trim(stock).empty()) continue;
      if (Mid(line, layout.ProductColumn(2), 1) != " " || !(stock < " 86")) continue;
      if (ports.size() >= kListSize) continue;
      ports.push_back(Left(line, layout.width) + (stock < " 50" ? "*" : ""));
    }
    if (lines.Failed()) {
      ShowMessage(qv, UnreadableFileMessage(lines.Name(), lines.Error()), 1);
      return false;
    }
  }
  text = ReportDate(qv) + "\r\n";
  text += "Best Ports For Robbing Credits    (* denotes a first choice)\r\n";
  text += " \r\n";
  if (ports.empty()) text += "   No ports qualified.\r\n";
  for (size_t i = 0; i < ports.size(); i += 3) {
    std::string line = std::string(7, ' ');
    for (size_t k = i; k < i + 3 && k < ports.size(); ++k) line += PadRight(ports[k], kEntryWidth);
    text += line + "\r\n";
  }
  if (listed) *listed = ports.size();
  return true;
}

void PortsToRob(Qelvar& qv, std::string_view gameName) {
  std::string report;
  size_t listed = 0;
  if (!PortsToRobReport(qv, gameName, report, &listed)) return;
  const std::string game(gameName);
  if (!ReplaceWholeFile(qv, game + ".BST", report)) return;
  ClearMessageBar(qv);
  if (listed > 0)
    ShowMessage(qv, std::to_string(listed) + (listed == 1 ? " port" : " ports") + " to rob written to " +
                        game + ".BST");
  else if (!qv.platform.host.FileExists(game + ".PRT"))
    ShowMessage(qv, "No " + game + ".PRT to read: no ports qualified (written to " + game + ".BST)");
  else
    ShowMessage(qv, "No ports qualified (written to " + game + ".BST)");
}
