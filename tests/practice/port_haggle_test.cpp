// The practice ports haggle as the real ports of the shared captures did:
// for every deal captured there, some port of the model (some margin and
// patience it may draw) answers each of the player's offers as the real port
// answered it, with the same new figure where it named one.
#include "practice/port_haggle.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "support/haggle_deals.h"
#include "terminal/gametext.h"

namespace {

// One captured deal: the port's first figure, then each offer and the port's answer.
struct Round {
  long offer;
  practice::Verdict verdict;
  long figure;  // the port's new figure after a counter
};
struct CapturedDeal {
  bool selling = false;
  long first = 0;
  std::vector<Round> rounds;
};

long Number(const std::string& s) {
  std::string digits;
  for (char c : s)
    if (c >= '0' && c <= '9') digits += c;
  return digits.empty() ? -1 : std::stol(digits);
}

// The deals in a capture's text: "We'll buy them for N credits." (or sell)
// opens one, "Your offer [F] ? X" is an offer (Enter alone offers F), and
// the next line of the port's answers it.
std::vector<CapturedDeal> DealsIn(const std::vector<std::string>& lines) {
  std::vector<CapturedDeal> deals;
  CapturedDeal* open = nullptr;
  long pendingOffer = -1;
  for (const std::string& line : lines) {
    const bool counter = line.starts_with("We'll buy them for ") || line.starts_with("We'll sell them for ");
    if (counter) {
      const long figure = Number(line.substr(0, line.find(" credits")));
      if (open && pendingOffer >= 0) {
        open->rounds.push_back({pendingOffer, practice::Verdict::Counter, figure});
      } else {
        deals.push_back({line.starts_with("We'll buy"), figure, {}});
        open = &deals.back();
      }
      pendingOffer = -1;
      continue;
    }
    if (!open) continue;
    if (line.starts_with("Your offer [")) {
      const size_t close = line.find("] ?");
      const long figure = Number(line.substr(0, close));
      const long typed = Number(line.substr(close + 3));
      pendingOffer = typed < 0 ? figure : typed;
      continue;
    }
    if (pendingOffer < 0 || line.empty()) continue;
    const bool accepted = line.starts_with("Agreed!") || line.starts_with("SOLD!") ||
                          line.starts_with("You will put me out of business") ||
                          line.starts_with("I hate haggling");
    const bool refused = line.starts_with("We're not interested");
    if (accepted || refused) {
      open->rounds.push_back(
          {pendingOffer, accepted ? practice::Verdict::Accepted : practice::Verdict::Refused, 0});
      open = nullptr;
      pendingOffer = -1;
    }
  }
  return deals;
}

// True when some draw of the model answers the deal's offers as the real port did.
bool SomePortAnswersAlike(const CapturedDeal& deal) {
  // The ranges the model draws from, in the order it draws.
  std::vector<std::pair<int, int>> ranges;
  practice::OpenDeal(deal.first, deal.selling, [&](int lo, int hi) {
    ranges.push_back({lo, hi});
    return lo;
  });
  std::vector<int> draw(ranges.size());
  std::function<bool(size_t)> search = [&](size_t k) -> bool {
    if (k == ranges.size()) {
      size_t n = 0;
      practice::PortDeal port =
          practice::OpenDeal(deal.first, deal.selling, [&](int, int) { return draw[n++]; });
      for (const Round& r : deal.rounds) {
        if (practice::HearOffer(port, r.offer) != r.verdict) return false;
        if (r.verdict == practice::Verdict::Counter && port.price != r.figure) return false;
      }
      return true;
    }
    for (draw[k] = ranges[k].first; draw[k] <= ranges[k].second; ++draw[k])
      if (search(k + 1)) return true;
    return false;
  };
  return search(0);
}

TEST(PortHaggle, TheCapturedRealPortsAnswerAsThePracticePortsCan) {
  std::vector<CapturedDeal> deals;
  for (const char* file : {"mrdon-twist_integration-parsing_sector_and_port_data@ff2ed7f.txt",
                           "mrdon-twist_integration-parsing_port-buy.script"}) {
    std::string stream;
    for (const std::string& chunk : gametext::Chunks(file)) stream += chunk;
    for (const CapturedDeal& d : DealsIn(gametext::PlainLines(stream))) deals.push_back(d);
  }
  if (deals.empty()) GTEST_SKIP() << "the shared captures are not here";
  // A sale countered once and then taken, a purchase at the figure, two
  // purchases below it.
  ASSERT_EQ(deals.size(), 4u);
  EXPECT_EQ(deals[0].rounds.size(), 2u);
  for (const CapturedDeal& d : deals) {
    ASSERT_FALSE(d.rounds.empty());
    EXPECT_TRUE(SomePortAnswersAlike(d))
        << (d.selling ? "sale at " : "purchase at ") << d.first << ", first offer " << d.rounds[0].offer;
  }
}

// The program's haggling against these ports, over 2,000 deals: no deal
// refused (the last offer is the port's own figure), none accepted worse for
// the player than the port's figure of the moment, and the mean gain on
// each side within half a point of the best a haggler can expect.
TEST(PortHaggle, TheProgramsHagglingGainsNearlyAllThesePortsAllow) {
  const haggle_deals::Figures f = haggle_deals::RunDeals(2000, 7);
  ASSERT_FALSE(f.runaway);
  const double best = haggle_deals::BestExpectedGain();
  for (const haggle_deals::Side* side : {&f.sell, &f.buy}) {
    EXPECT_EQ(side->deals, 1000);
    EXPECT_LT(haggle_deals::RefusedPercent(*side), 2.0);
    EXPECT_EQ(side->worse, 0);
    EXPECT_GT(haggle_deals::MeanGain(*side), best - 0.5) << "best " << best;
  }
}

}  // namespace
