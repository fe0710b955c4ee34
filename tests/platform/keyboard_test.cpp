// Key codes, key-script reading and the queued keyboard.
#include "platform/keyboard.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

std::string X(int scan) { return ExtendedKey(scan); }

// Every bracketed name of the key script, and the BIOS key it must give.
TEST(KeyCodes, EveryScriptNameGivesItsBiosCode) {
  struct Case {
    std::string name;
    std::string key;
  };
  std::vector<Case> cases = {
      {"Enter", "\r"},
      {"Esc", "\x1b"},
      {"Tab", "\t"},
      {"Backspace", "\b"},
      {"Up", X(72)},
      {"Down", X(80)},
      {"Left", X(75)},
      {"Right", X(77)},
      {"Home", X(71)},
      {"End", X(79)},
      {"PgUp", X(73)},
      {"PgDn", X(81)},
      {"Ins", X(82)},
      {"Del", X(83)},
      {"lt", "<"},
      {"key 59", X(59)},
      {"key 0", X(0)},
      {"enter", "\r"},
      {"ctrl-x", "\x18"},
      {"Alt-1", X(120)},
      {"Alt-8", X(127)},
      // Keys of their own beside the BIOS's: the game still gets plain PgUp and PgDn.
      {"Shift-PgUp", X(201)},
      {"Shift-PgDn", X(209)},
      {"Shift-Ins", X(210)},
      {"Alt-Enter", X(28)},
  };
  for (int f = 1; f <= 10; ++f) {
    cases.push_back({"F" + std::to_string(f), X(58 + f)});
    cases.push_back({"Shift-F" + std::to_string(f), X(83 + f)});
  }
  for (char c = 'A'; c <= 'Z'; ++c)
    cases.push_back({std::string("Ctrl-") + c, std::string(1, char(c - 'A' + 1))});
  // The BIOS numbers Alt-letters along the keyboard's letter rows.
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  int first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i]; ++i) cases.push_back({std::string("Alt-") + rows[r][i], X(first[r] + i)});
  }
  for (const Case& c : cases) {
    std::string key;
    EXPECT_TRUE(KeyForName(c.name, &key)) << c.name;
    EXPECT_EQ(key, c.key) << c.name;
  }
  for (const char* bad : {"Alt-9", "Alt-0", "Ctrl-1", "Shift-A", "Shift-Up", "Shift-Del", "Alt-Esc",
                          "Shift-F12", "F11", "F0", "key 256", "key", "Space", "", "A"}) {
    std::string key;
    EXPECT_FALSE(KeyForName(bad, &key)) << bad;
  }
}

// The window's key presses: the same codes with the modifiers held.
TEST(KeyCodes, PressesWithModifiers) {
  struct Case {
    const char* name;
    bool shift, ctrl, alt;
    std::string key;
  } cases[] = {
      {"A", false, false, false, "a"},      {"A", true, false, false, "A"},
      {"C", false, true, false, "\x03"},    {"Q", false, false, true, X(16)},
      {"M", true, false, true, X(50)},      {"3", false, false, true, X(122)},
      {"9", false, false, true, ""},        {"F1", true, false, false, X(84)},
      {"F10", false, false, false, X(68)},  {"Up", true, false, false, X(72)},
      {"Enter", false, true, false, "\r"},  {"Esc", false, false, false, "\x1b"},
      {"PgUp", true, false, false, X(201)}, {"PgDn", true, false, false, X(209)},
      {"Ins", true, false, false, X(210)},  {"PgUp", false, false, false, X(73)},
      {"Enter", false, false, true, X(28)}, {"Del", true, false, false, X(83)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(KeyForPress(c.name, c.shift, c.ctrl, c.alt), c.key) << c.name << c.shift << c.ctrl << c.alt;
  }
}

// The mouse names stand for the middle of their text cell; the clipboard text
// takes escapes for what a script line cannot hold.
TEST(KeyScript, MouseAndClipboardSteps) {
  QueueKeyboard keys;
  std::vector<std::string> clipboard;
  int fullScreens = 0;
  keys.clipboard = [&](const std::string& text) { clipboard.push_back(text); };
  keys.fullScreen = [&] { ++fullScreens; };
  std::string error;
  ASSERT_TRUE(
      keys.PushScript("a<Mouse-Down 1 1><mouse-drag 10 3><Mouse-Drag 80 43>b<Mouse-Up 80 43>"
                      "<Double-Click 5 2><Middle-Click 2 2><Wheel-Up><wheel-down>"
                      "<clipboard caf\xC3\xA9\\nline 2\\t\\\\\\x41><Alt-Enter>c",
                      &error))
      << error;
  using M = MouseEvent;
  std::vector<std::string> read;
  std::vector<MouseEvent> mice;
  for (int i = 0; i < 40 && !keys.Empty(); ++i) {
    std::string key = keys.Read();
    if (!key.empty()) read.push_back(key);
    // The main loop takes each event as its turn comes, before the next key.
    for (MouseEvent m; keys.ReadMouse(&m);) {
      mice.push_back(m);
      read.push_back("mouse");
    }
  }
  EXPECT_EQ(read, (std::vector<std::string>{"a", "mouse", "mouse", "mouse", "b", "mouse", "mouse", "mouse",
                                            "mouse", "mouse", "c"}));
  EXPECT_EQ(mice, (std::vector<MouseEvent>{{M::Press, 4, 4},
                                           {M::Drag, 76, 20},
                                           {M::Drag, 636, 340},
                                           {M::Release, 636, 340},
                                           {M::DoubleClick, 36, 12},
                                           {M::MiddleClick, 12, 12},
                                           {M::WheelUp, 0, 0},
                                           {M::WheelDown, 0, 0}}));
  EXPECT_EQ(clipboard, (std::vector<std::string>{"caf\xC3\xA9\nline 2\t\\A"}));
  EXPECT_EQ(fullScreens, 1);  // Alt-Enter is the window's, never read as a key

  for (const char* bad : {"<Mouse-Down 0 1>", "<Mouse-Down 81 1>", "<Mouse-Up 5>", "<Mouse-Drag a b>",
                          "<Wheel-Up 3 4>", "<clipboard bad \\q>", "<clipboard \\x4>"}) {
    QueueKeyboard other;
    EXPECT_FALSE(other.PushScript(bad, &error)) << bad;
    EXPECT_TRUE(other.Empty()) << bad;
  }
}

// A mouse that moves while nobody reads keeps only where it is now.
TEST(KeyScript, DragsInARowKeepTheNewest) {
  QueueKeyboard keys;
  ASSERT_TRUE(keys.PushScript("<Mouse-Drag 1 1><Mouse-Drag 2 1><Mouse-Drag 3 1><Mouse-Up 3 1>"));
  for (int i = 0; i < 4; ++i) keys.Read();
  std::vector<MouseEvent::Kind> kinds;
  MouseEvent m;
  while (keys.ReadMouse(&m)) kinds.push_back(m.kind);
  EXPECT_EQ(kinds, (std::vector<MouseEvent::Kind>{MouseEvent::Drag, MouseEvent::Release}));
}

std::vector<std::string> ReadAll(QueueKeyboard& keys) {
  std::vector<std::string> out;
  for (std::string k = keys.Read(); !k.empty(); k = keys.Read()) out.push_back(k);
  return out;
}

TEST(KeyScript, TextAndNamesComeOneKeyPerRead) {
  QueueKeyboard keys;
  std::string error;
  ASSERT_TRUE(keys.PushScript("M1<Enter>\r\n<lt>x\n<F1><key 77>", &error)) << error;
  EXPECT_EQ(ReadAll(keys), (std::vector<std::string>{"M", "1", "\r", "<", "x", X(59), X(77)}));
  EXPECT_FALSE(keys.Exhausted());  // the test keyboard waits for more
  keys.endWhenEmpty = true;
  EXPECT_TRUE(keys.Exhausted());
}

TEST(KeyScript, BadScriptsNameTheLineAndNothingIsQueued) {
  struct Case {
    const char* script;
    const char* message;
  } cases[] = {
      {"abc\nde<Foo>", "line 2: unknown key name <Foo>"},
      {"\n\n<Enter><Ctrl-1>", "line 3: unknown key name <Ctrl-1>"},
      {"x<Enter", "line 1: <Enter has no closing >"},
      {"<wait soon>", "line 1: <wait soon> needs a time in milliseconds"},
      {"<until>", "line 1: <until> needs the text to wait for"},
      {"<shown >", "line 1: <shown > needs the text to wait for"},
      {"<shot >", "line 1: <shot > needs a file name"},
  };
  for (const Case& c : cases) {
    QueueKeyboard keys;
    std::string error;
    EXPECT_FALSE(keys.PushScript(c.script, &error)) << c.script;
    EXPECT_EQ(error, c.message);
    EXPECT_TRUE(keys.Empty());
  }
}

TEST(KeyScript, WaitHoldsTheNextKeyForRealTime) {
  QueueKeyboard keys;
  ASSERT_TRUE(keys.PushScript("a<wait 80>b"));
  auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(keys.Read(), "a");
  std::string key;
  while ((key = keys.Read()).empty()) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  EXPECT_EQ(key, "b");
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(80));
}

TEST(KeyScript, UntilWaitsForTheTextWithoutEscapeSequences) {
  QueueKeyboard keys;
  ASSERT_TRUE(keys.PushScript("<until Command [TL>1<until Sector>2"));
  auto feed = [&](std::string_view bytes) {
    keys.Received(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
  };
  EXPECT_EQ(keys.Read(), "");
  // Colour changes inside the text and a sequence split across two reads.
  feed("\x1b[1;33mComm\x1b[");
  EXPECT_EQ(keys.Read(), "");
  feed("0mand \x1b[32m[TL=00:00]");
  EXPECT_EQ(keys.Read(), "1");
  // A text that arrived before its <until> was reached still counts, but text
  // used up by the first <until> does not satisfy a later one.
  feed("Sector  : 1");
  EXPECT_EQ(keys.Read(), "2");
}

// <shown> waits for a text the program drew in one piece: a message on the
// bar, never the terminal's characters one at a time, and never a match that
// runs from one drawn text into the next.
TEST(KeyScript, ShownWaitsForATextTheProgramDrew) {
  QueueKeyboard keys;
  ASSERT_TRUE(keys.PushScript("<shown Line dropped>1<shown All Done>2"));
  EXPECT_EQ(keys.Read(), "");
  for (char c : std::string("Line dropped")) keys.Drawn(std::string(1, c));
  keys.Drawn("Line");
  keys.Drawn(" dropped");
  EXPECT_EQ(keys.Read(), "");
  keys.Drawn("Line dropped - Ctrl-R reconnects");
  EXPECT_EQ(keys.Read(), "1");
  // Text received from the line is not something the program showed.
  const std::string received = "All Done";
  keys.Received(reinterpret_cast<const uint8_t*>(received.data()), received.size());
  EXPECT_EQ(keys.Read(), "");
  keys.Drawn("Level 1 - All Done!");
  EXPECT_EQ(keys.Read(), "2");
}

TEST(KeyScript, UntilGivesUpAndEndsTheScript) {
  QueueKeyboard keys;
  keys.endWhenEmpty = true;
  keys.untilLimitMs = 30;
  std::string failure;
  keys.failed = [&](const std::string& message) { failure = message; };
  ASSERT_TRUE(keys.PushScript("<until never>abc"));
  auto start = std::chrono::steady_clock::now();
  while (failure.empty() && std::chrono::steady_clock::now() - start < std::chrono::seconds(5)) {
    EXPECT_EQ(keys.Read(), "");
  }
  EXPECT_NE(failure.find("\"never\" did not arrive"), std::string::npos) << failure;
  EXPECT_TRUE(keys.Exhausted());
}

TEST(KeyScript, ShotAsksForTheScreenshotInOrder) {
  QueueKeyboard keys;
  std::vector<std::string> events;
  keys.shot = [&](const std::string& path) { events.push_back("shot " + path); };
  ASSERT_TRUE(keys.PushScript("a<shot one.png>b"));
  for (int i = 0; i < 3; ++i) events.push_back(keys.Read());
  EXPECT_EQ(events, (std::vector<std::string>{"a", "shot one.png", "b", ""}));
}

}  // namespace
