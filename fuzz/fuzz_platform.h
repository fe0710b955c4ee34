// The platform every fuzz target runs on: the test platform, whose exit does
// not end the fuzzer, with a keyboard that is used up. Every wait for a key
// then ends at once, as it does when a key script has run out, so no input
// can make a target wait for a player who is not there.
#pragma once

#include <memory>

#include "platform/platform.h"

namespace fuzz {

inline Platform& FuzzPlatform() {
  static std::unique_ptr<Platform> platform = [] {
    auto p = MakeTestPlatform();
    p->exit = [](int) {};
    auto keys = std::make_unique<QueueKeyboard>();
    keys->endWhenEmpty = true;
    p->keyboard = std::move(keys);
    return p;
  }();
  return *platform;
}

}  // namespace fuzz
