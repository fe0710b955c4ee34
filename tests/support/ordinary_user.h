// Runs a stretch of a test without root's power to read every file, so that a
// file made unreadable (mode 000) is unreadable to the program too, as it is
// for a player. Under root the scratch folder is handed to an ordinary user
// and the effective user changed for the guard's lifetime; otherwise nothing
// changes.
#pragma once

#include <gtest/gtest.h>
#include <sys/types.h>
#include <unistd.h>

#include <filesystem>

class AsOrdinaryUser {
 public:
  static constexpr uid_t kNobody = 65534;

  explicit AsOrdinaryUser(const std::filesystem::path& dir) {
    if (geteuid() != 0) return;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(dir))
      EXPECT_EQ(lchown(entry.path().c_str(), kNobody, kNobody), 0) << entry.path();
    EXPECT_EQ(lchown(dir.c_str(), kNobody, kNobody), 0);
    switched_ = setegid(kNobody) == 0 && seteuid(kNobody) == 0;
    EXPECT_TRUE(switched_) << "cannot run as an ordinary user";
  }
  ~AsOrdinaryUser() {
    if (!switched_) return;
    EXPECT_EQ(seteuid(0), 0);
    EXPECT_EQ(setegid(0), 0);
  }
  AsOrdinaryUser(const AsOrdinaryUser&) = delete;
  AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

 private:
  bool switched_ = false;
};
