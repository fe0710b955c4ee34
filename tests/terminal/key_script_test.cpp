// A key script's <until> against the terminal: the text must have been taken
// by the terminal (drawn, its prompt read), not only have reached the line's
// buffer, before the next key is typed; so a key that needs the game's prompt
// meets it however busy the machine is.
#include <gtest/gtest.h>

#include <filesystem>

#include "core/qelvar.h"
#include "platform/memory_line.h"
#include "support/whole_run.h"
#include "terminal/capture.h"
#include "terminal/line_pump.h"

namespace {

// A headless run's platform with the key script as its keyboard, as
// `qelvar --headless --keys FILE` sets it up, online through a memory line.
struct ScriptedRun {
  explicit ScriptedRun(const std::string& script)
      : previous(std::filesystem::current_path()), folder("qv-keyscript") {
    std::filesystem::current_path(folder.path());
    WriteFile(folder.path() / "keys.txt", script);
    PlatformOptions o;
    o.headless = true;
    o.fastClock = true;
    o.keysFile = (folder.path() / "keys.txt").string();
    std::string error;
    opened = OpenPlatform(platform, o, &error);
    MemoryLine memory = MakeMemoryLine();
    peer = memory.peer;
    platform.line.SetTransport(std::move(memory.transport));
    platform.line.Open(1, 0, 0, 0, 9600, 0, false);
    qv = std::make_unique<Qelvar>(platform);
  }
  ~ScriptedRun() { std::filesystem::current_path(previous); }
  std::filesystem::path previous;
  ScratchFolder folder;
  Platform platform;
  bool opened = false;
  std::shared_ptr<MemoryPeer> peer;
  std::unique_ptr<Qelvar> qv;
};

TEST(KeyScript, UntilIsMetOnceTheTerminalHasTakenTheText) {
  ScriptedRun run("<until (?=Help)? :><Ctrl-C>");
  ASSERT_TRUE(run.opened);
  run.peer->Push("\r\n\x1b[35mCommand [\x1b[1;33mTL\x1b[0;35m=00:00:00]:[1] (?=Help)? : ");
  // A busy machine: the idle wait moved the bytes into the receive buffer,
  // and the program reads the keyboard before it drains them.
  run.platform.line.Pump();
  ASSERT_GT(run.platform.line.Buffered(), 0);
  EXPECT_EQ(run.platform.keyboard->Read(), "");
  EXPECT_EQ(run.qv->term.PromptContext, 0);

  PumpLine(*run.qv);
  EXPECT_EQ(run.qv->term.PromptContext, 1);
  EXPECT_EQ(run.platform.keyboard->Read(), "\x03");
}

TEST(KeyScript, APlayedBackRecordingMeetsUntil) {
  ScriptedRun run("<until Warps to Sector><Ctrl-X>");
  ASSERT_TRUE(run.opened);
  run.peer->HangUp();
  while (run.platform.line.CarrierLost() != 1) run.platform.Idle(5);
  WriteFile(run.folder.path() / "qvrecord.qvt",
            "Sector  : 12 in uncharted space.\r\n\n\r\nWarps to Sector(s) :  7\r\n\n\r\n");
  run.qv->core.GameName = "TRIP";
  RecordToggle(*run.qv);
  ASSERT_EQ(run.qv->term.RecordState, 1);
  std::string key;
  for (int pass = 0; pass < 10 && key.empty(); ++pass) {
    key = run.platform.keyboard->Read();
    if (key.empty()) PlaybackStep(*run.qv);
  }
  EXPECT_EQ(key, "\x18");
  // The key came right after the line that brought the text, not before it.
  EXPECT_EQ(run.qv->term.LineBuffer.substr(0, 8), "Warps to");
}

}  // namespace
