// A known game started in a scratch directory with the build's icon sheet,
// so that the feature screens open over the real main screen. Every text
// drawn and every tone is kept; <shot FILE> in a key script takes a picture
// of the shown page.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/startup.h"
#include "support/core_fixture.h"
#include "support/image_compare.h"
#include "support/whole_run.h"
#include "ui/ui_fixture.h"

class MenusTest : public CoreFixture {
 protected:
  void SetUp() override {
    CoreFixture::SetUp();
    std::filesystem::path sheet = std::filesystem::path(QV_BINARY_DIR) / "data" / "qelvar.gfx";
    ASSERT_TRUE(std::filesystem::exists(sheet)) << "the build makes the icon sheet " << sheet;
    std::filesystem::copy_file(sheet, "qelvar.gfx");
    Write("ALPHA.cfg", " 1  1 LPT1\r\n 2  0 Class 0 Class 9\r\n 3  2400  1000 \r\n\r\n");
    platform().options.gameName = "ALPHA";
    platform().clock.Seed(1);
    auto speaker = std::make_unique<RecordingSpeaker>();
    sound = speaker.get();
    platform().speaker = std::move(speaker);
    ASSERT_TRUE(StartUp(qv()));
    sound->events.clear();
    TestKeys(platform()).shot = [this](const std::string& path) { WritePng(platform().display, 0, path); };
    platform().display.textLog = [this](int x, int y, int fg, int bg, std::string_view text) {
      texts.push_back(std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(fg) + " " +
                      std::to_string(bg) + " " + std::string(text));
    };
  }
  void TearDown() override {
    platform().display.textLog = nullptr;
    CoreFixture::TearDown();
  }

  void Keys(const std::string& script) { ASSERT_TRUE(TestKeys(platform()).PushScript(script)); }

 public:
  static void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(name, std::ios::binary) << bytes;
  }
  static std::string Read(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

 protected:
  // A text drawn as "x y fg bg text".
  bool Drew(const std::string& entry) const {
    return std::find(texts.begin(), texts.end(), entry) != texts.end();
  }
  // Some text drawn anywhere holds `part`.
  bool DrewPart(const std::string& part) const {
    return std::any_of(texts.begin(), texts.end(),
                       [&](const std::string& t) { return t.find(part) != t.npos; });
  }
  int Beeps() const {
    return static_cast<int>(std::count(sound->events.begin(), sound->events.end(), "tone 800 4"));
  }
  std::vector<uint8_t> Page(int page) {
    const uint8_t* p = platform().display.Pixels(page);
    return std::vector<uint8_t>(p, p + 640 * 350);
  }
  static int Mode(const std::string& name) {
    struct stat st {};
    stat(name.c_str(), &st);
    return st.st_mode & 0777;
  }

  RecordingSpeaker* sound = nullptr;
  std::vector<std::string> texts;
};
