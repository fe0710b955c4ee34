// A known game started online over an in-memory line, every text drawn
// kept: the fixture of the tests that drive the main loop and its keys.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/startup.h"
#include "platform/memory_line.h"
#include "support/core_fixture.h"

inline void WriteFile(const std::string& name, const std::string& text) {
  std::ofstream(name, std::ios::binary) << text;
}

inline const char* kDefaultCfg = " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n";

// A known game started online, with every text drawn kept.
class Dispatch : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    WriteFile("qelvar.gfx", "");
    WriteFile("ALPHA.cfg", kDefaultCfg);
    platform().options.gameName = "ALPHA";
    MemoryLine line = MakeMemoryLine();
    platform().line.SetTransport(std::move(line.transport));
    peer = line.peer;
    ASSERT_TRUE(StartUp(qv()));
    peer->TakeSent();
    platform().display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      drawn.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
  }
  void Keys(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) TestKeys(platform()).Push(k);
  }
  bool Drew(const std::string& line) const {
    return std::find(drawn.begin(), drawn.end(), line) != drawn.end();
  }
  std::vector<uint8_t> Rect(int x1, int y1, int x2, int y2) {
    std::vector<uint8_t> out;
    const uint8_t* p = platform().display.Pixels(0);
    for (int y = y1; y <= y2; ++y) out.insert(out.end(), p + y * 640 + x1, p + y * 640 + x2 + 1);
    return out;
  }
  std::shared_ptr<MemoryPeer> peer;
  std::vector<std::string> drawn;
};

inline std::string Ext(int scan) { return std::string(1, '\0') + static_cast<char>(scan); }
