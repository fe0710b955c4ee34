// A visit to a port, question by question: the routines dock, ask to trade
// and then answer whatever the port asks, in the order it asks it (which
// products it buys and sells, and how much of each, differ from port to
// port and from visit to visit), haggling over every price, until the game
// is back at its prompt.
#include <optional>
#include <string>

#include "core/qelvar.h"
#include "core/text.h"
#include "macros/haggling.h"
#include "macros/routine_steps.h"
#include "terminal/terminal.h"

namespace {

const char* const kNoPort = "There is no port in this sector!";
// "P" in the StarDock's sector lands on the StarDock, whose prompt this is.
const char* const kStarDockPrompt = "Where to? (?=Help)? ";
// A port that asks more than this in one visit is not trading as ports do.
constexpr int kMostQuestions = 60;

// "How many holds of Fuel Ore do you want to sell [75]? "
struct Quantity {
  int product = -1;
  bool sell = false;
  int64_t amount = 0;
};

std::optional<Quantity> QuantityQuestion(std::string_view line) {
  const size_t at = line.find("How many holds of");
  if (at == std::string_view::npos) return std::nullopt;
  const std::string_view rest = line.substr(at);
  const size_t sell = rest.find(" sell"), buy = rest.find(" buy");
  if (sell == std::string_view::npos && buy == std::string_view::npos) return std::nullopt;
  Quantity q;
  q.product = ProductIn(rest);
  q.sell = sell < buy;
  const size_t open = rest.rfind('[');
  if (open != std::string_view::npos) q.amount = NumberIn(rest.substr(open + 1));
  return q;
}

// The number after `lead` on the newest line since `mark` that has it:
// "You have 12,345 credits and 75 empty cargo holds." gives 75 after "and ".
std::optional<int64_t> NumberAfter(const Qelvar& qv, uint64_t mark, std::string_view line,
                                   std::string_view lead, std::string_view tail) {
  auto read = [&](const std::string& text) -> std::optional<int64_t> {
    if (text.find(line) == std::string::npos) return std::nullopt;
    const size_t at = text.find(lead, text.find(line));
    if (at == std::string::npos) return std::nullopt;
    std::string digits;
    for (size_t i = at + lead.size(); i < text.size() && (text.compare(i, tail.size(), tail) != 0); ++i)
      if (text[i] >= '0' && text[i] <= '9') digits += text[i];
    return ReadWholeNumber(digits);
  };
  const uint64_t completed = qv.term.lineNumber - std::min(mark, qv.term.lineNumber);
  const int count =
      static_cast<int>(std::min<uint64_t>(completed, static_cast<uint64_t>(qv.term.historyCount)));
  for (int k = 0; k < count; ++k)
    if (auto n = read(HistoryLine(qv, qv.term.historyCount - k))) return n;
  return std::nullopt;
}

// The port did not take the last offer of a product: it refused, the
// player could not pay, or no offer was made.
bool OfferFailed(const Qelvar& qv, uint64_t mark) {
  return SaidSince(qv, mark, "We're not interested") || SaidSince(qv, mark, "don't have that many credits") ||
         SaidSince(qv, mark, "won't make an offer");
}

}  // namespace

std::string VisitEnds(const Qelvar& qv, const VisitResult& v) {
  const std::string here = Trim(qv.term.PromptTable[18]);
  switch (v.outcome) {
    case Visit::Traded:
      return v.lowStock ? "Port low on stock at sector " + here : std::string();
    case Visit::NothingToTrade:
      return "Nothing to trade at sector " + here;
    case Visit::NoPort:
      return "No port here";
    case Visit::OutOfTurns:
      return "Out of turns";
    case Visit::Refused:
      return "Port refused";
    case Visit::GaveUp:
      return "Port kept haggling: gave up";
    case Visit::Stopped:
      break;
  }
  return {};
}

VisitResult VisitPort(Qelvar& qv, const TradePolicy& policy, const std::string& promptTail) {
  VisitResult r;
  const uint64_t mark = LineMark(qv);
  int end = RunUntil(qv, "{send p}{T] ?}", {kNoPort, kStarDockPrompt});
  if (end < 0) return r;
  if (end == 1) {
    r.outcome = AwaitPrompt(qv, promptTail) ? Visit::NoPort : Visit::Stopped;
    return r;
  }
  if (end == 2) {
    // Back from the StarDock to the ship: there is nothing to trade here.
    r.outcome = Run(qv, "{send q}{%0}") ? Visit::Stopped : Visit::NothingToTrade;
    return r;
  }
  // The prompt comes first: a Stop-in prompt's "[N] ? " would otherwise
  // read as an offer prompt.
  const std::vector<std::string> ends = {promptTail, "] ?"};
  std::string answer = "t";
  bool refused = false, traded = false;
  // The product being dealt in: its question, and whether an offer for it
  // was made (the first offer, or a later one) and when.
  Quantity dealing;
  bool dealOpen = false, offered = false;
  uint64_t offerMark = 0;
  auto closeDeal = [&] {
    if (dealOpen && offered) {
      if (SaidSince(qv, offerMark, "We're not interested")) {
        refused = true;
      } else if (!OfferFailed(qv, offerMark)) {
        traded = true;
        (dealing.sell ? r.sold : r.bought) += static_cast<int>(dealing.amount);
      }
    }
    dealOpen = offered = false;
  };
  for (int questions = 0;; ++questions) {
    if (questions == kMostQuestions) {
      r.outcome = Visit::GaveUp;
      return r;
    }
    end = RunUntil(qv, "{send " + answer + "}{]?}", ends);
    if (end < 0) return r;
    const std::string line = qv.term.LineBuffer;
    if (end == 1) {
      closeDeal();
      if (!AwaitPrompt(qv, promptTail)) return r;
      ReadRunFigures(qv, mark);
      if (refused)
        r.outcome = Visit::Refused;
      else if (traded)
        r.outcome = Visit::Traded;
      else if (OutOfTurnsSince(qv, mark))
        r.outcome = Visit::OutOfTurns;
      else
        r.outcome = Visit::NothingToTrade;
      return r;
    }
    if (end == 0) {
      closeDeal();
      const std::optional<Quantity> q = QuantityQuestion(line);
      const bool want =
          !refused && q && q->amount > 0 && q->product >= 0 &&
          (q->sell ? policy.sell && policy.sell(q->product) : policy.buy && policy.buy(q->product));
      if (!want) {
        answer = "0;";
        continue;
      }
      dealing = *q;
      dealOpen = true;
      if (!q->sell) {
        // Less offered than the holds free, for the port had no more.
        const auto empty = NumberAfter(qv, mark, "You have ", " and ", " empty");
        const auto stock = NumberAfter(qv, mark, "We are selling up to", "up to", ".");
        if (empty && stock && q->amount < *empty && *stock < *empty) r.lowStock = true;
      }
      answer = ";";
      continue;
    }
    // An offer prompt: the first offer of the product, or the next.
    if (!dealOpen || refused) {
      answer = "0;";
      continue;
    }
    if (!offered) {
      FirstOffer(qv, dealing.sell ? "+" : "-", line);
    } else if (!NextOffer(qv, line)) {
      // The port kept asking: the game is left at its question.
      r.outcome = Visit::GaveUp;
      return r;
    }
    offered = true;
    offerMark = LineMark(qv);
    answer = "%17;";
  }
}
