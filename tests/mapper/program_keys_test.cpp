// The whole program against the practice game: Ctrl-C fetches the reports
// into the sector and port files, and F6 runs the mapper from the computer
// prompt the scan left the game at.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "practice/practice_client.h"
#include "support/core_fixture.h"
#include "support/whole_run.h"

namespace {

class ProgramKeys : public CoreFixture {
 protected:
  void Write(const std::string& name, const std::string& text) {
    std::ofstream(dir() / name, std::ios::binary) << text;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir() / name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }
  int Run(int port, const std::string& keys) {
    return RunQelvar(dir(), "TRIP --connect 127.0.0.1:" + std::to_string(port), keys);
  }
};

TEST_F(ProgramKeys, CtrlCScansAndF6MapsLevelOne) {
  practice_test::PracticeServer game({"--known", "20", "--truth", (dir() / "TRUTH").string()});
  ASSERT_GT(game.port(), 0) << game.firstLine();
  // A game seen before, so start-up goes straight to the terminal.
  Write("TRIP.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
  ASSERT_EQ(Run(game.port(),
                "<Enter><until (?=Help)? :><Ctrl-C><until ENDINTERROG><until (?=Help)? >"
                "<F6>1<until ENDINTERROG><until (?=Help)? ><shown Level 1 - All Done!>"),
            0)
      << Read("err.txt");
  const std::string sectors = Read("TRIP.SCT");
  // A fifth of the universe, a line for each sector the trader knows.
  int lines = 0;
  for (size_t at = 0; at < sectors.size();) {
    size_t end = sectors.find("\r\n", at);
    if (end == std::string::npos) break;
    if (std::atoi(sectors.substr(at, std::min<size_t>(4, end - at)).c_str()) > 0) ++lines;
    at = end + 2;
  }
  EXPECT_EQ(lines, 200) << sectors.substr(0, 200);
  EXPECT_FALSE(Read("TRIP.PRT").empty());
  const std::string routes = Read("TRIP.LD");
  EXPECT_TRUE(routes.starts_with("Level 1\r\n]1 > ")) << routes.substr(0, 200);
}

}  // namespace
