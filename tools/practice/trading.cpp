// Ports: the port menu, trading with haggling, robbing and stealing, and the
// StarDock with its shops and tavern.
#include <algorithm>
#include <cmath>

#include "session.h"
#include "text.h"

namespace practice {

void Session::PortMenu(std::function<void()> done) {
  Port* port = u_.PortAt(me_.sector);
  if (!port) {
    Line();
    Line("\x1b[1;31mThere is no port in this sector!");
    done();
    return;
  }
  Line();
  Line("\x1b[35m<\x1b[32mA\x1b[35m>\x1b[32m Attack this Port");
  // Robbing is not on the menu; the port still hears an R.
  Line("\x1b[35m<\x1b[32mT\x1b[35m>\x1b[32m Trade at this Port");
  Line("\x1b[35m<\x1b[32mQ\x1b[35m>\x1b[32m Quit, nevermind");
  Line();
  AskKey("\x1b[35mEnter your choice \x1b[1;33m[T] \x1b[0;35m? ", [this, done](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (k == 'T' || k == '\r') {
      Line();
      Trade(done);
    } else if (k == 'R') {
      Line("R");
      RobMenu(done);
    } else if (k == 'Q' || k == 'A') {
      Line(std::string(1, k));
      done();
    }
  });
}

void Session::CommerceReport(const Port& port) {
  Line("\x1b[1;33mCommerce report for \x1b[36m" + port.name + "\x1b[33m: " + ClockTime() + " " + GameDate());
  Line();
  Line("\x1b[35m-=-=-        Docking Log        -=-=-");
  bool logged = false;
  for (const auto& other : world_.players) {
    if (other.get() == &me_ || other->sector != port.sector) continue;
    Line("\x1b[32m" + other->name + " docked 1 hours 5 minutes ago.");
    logged = true;
    break;
  }
  if (!logged) Line("\x1b[32mNo current ship docking log on file.");
  Line();
  Line("\x1b[32m Items     Status  Trading % of max OnBoard");
  Line("\x1b[35m -----     ------  ------- -------- -------");
  for (int k = 0; k < 3; ++k) {
    Line("\x1b[1;36m" + PadRight(kProductNames[k], 9) + "\x1b[0;32m  " +
         (port.Buys(k) ? "Buying " : "Selling") + " \x1b[1;36m" + PadLeft(std::to_string(port.amount[k]), 6) +
         "\x1b[0;32m    " + PadLeft(std::to_string(port.Percent(k)), 3) + "\x1b[1;31m% \x1b[0;36m" +
         PadLeft(std::to_string(me_.cargo[k]), 7));
  }
}

void Session::Trade(std::function<void()> done) {
  Port* port = u_.PortAt(me_.sector);
  // Ports make and use up goods between visits: a tenth of the way back to
  // full (or to the share of it that --stock leaves them).
  for (int k = 0; k < 3; ++k) {
    port->amount[k] += (port->maxAmount[k] - port->amount[k]) / 10;
    port->amount[k] = std::min(port->amount[k], port->maxAmount[k] * world_.stockPercent / 100);
  }
  Line("\x1b[1;44m<Port>");
  Line();
  if (me_.turns < 1) {
    Line(std::string("\x1b[1;31m") + kNoTurnsLeft);
    done();
    return;
  }
  Line("\x1b[1;5;31mDocking...");
  --me_.turns;
  Line("\x1b[1;33mOne turn deducted, \x1b[36m" + std::to_string(me_.turns) + "\x1b[33m turns left.");
  Line();
  CommerceReport(*port);
  Line();
  if (port->cls == 0 || port->cls == 9) {
    Line("\x1b[32mThis port does not trade in these goods with the likes of you.");
    done();
    return;
  }
  // Sales first, in product order, then purchases.
  auto buys = [this, done] {
    TradeProduct(0, false, [this, done] {
      TradeProduct(1, false, [this, done] {
        // Every deal already ended with the credits line, as in the real game.
        TradeProduct(2, false, done);
      });
    });
  };
  bool any = false;
  for (int k = 0; k < 3; ++k)
    if ((port->Buys(k) && me_.cargo[k] > 0) ||
        (!port->Buys(k) && me_.EmptyHolds() > 0 && port->amount[k] > 0))
      any = true;
  if (!any) {
    Line("\x1b[32mYou don't have anything they want, and they don't have anything you can buy.");
    Line();
    Line("\x1b[32mYou have \x1b[1;33m" + Commas(me_.credits) + "\x1b[0;32m credits and \x1b[1;33m" +
         std::to_string(me_.EmptyHolds()) + "\x1b[0;32m empty cargo holds.");
    done();
    return;
  }
  Line("\x1b[32mYou have \x1b[1;33m" + Commas(me_.credits) + "\x1b[0;32m credits and \x1b[1;33m" +
       std::to_string(me_.EmptyHolds()) + "\x1b[0;32m empty cargo holds.");
  TradeProduct(0, true,
               [this, buys] { TradeProduct(1, true, [this, buys] { TradeProduct(2, true, buys); }); });
}

void Session::TradeProduct(int product, bool selling, std::function<void()> next) {
  Port* port = u_.PortAt(me_.sector);
  if (!port || port->Buys(product) != selling) {
    next();
    return;
  }
  int most = selling ? std::min(me_.cargo[product], port->amount[product])
                     : std::min({me_.EmptyHolds(), port->amount[product],
                                 static_cast<int>(me_.credits / std::max(1.0, port->UnitPrice(product)))});
  if (most <= 0) {
    next();
    return;
  }
  Line();
  Line(std::string("\x1b[35mWe are ") + (selling ? "buying" : "selling") + " up to \x1b[1;33m" +
       std::to_string(port->amount[product]) + "\x1b[0;35m.  You have \x1b[1;33m" +
       std::to_string(me_.cargo[product]) + "\x1b[0;35m in your holds.");
  AskLine(
      "\x1b[35mHow many holds of \x1b[1;36m" + std::string(kProductNames[product]) +
          "\x1b[0;35m do you want to " + (selling ? "sell" : "buy") + " [\x1b[1;33m" + std::to_string(most) +
          "\x1b[0;35m]? ",
      [this, product, selling, most, next](const std::string& text) {
        Line();
        int quantity = text.empty() ? most : std::atoi(text.c_str());
        if (quantity <= 0) {
          next();
          return;
        }
        if (quantity > most) {
          Line("\x1b[1;31mYou can't " + std::string(selling ? "sell" : "buy") + " that many!");
          quantity = most;
        }
        Line("\x1b[1;36mAgreed, \x1b[33m" + std::to_string(quantity) + "\x1b[36m units.");
        Port* p = u_.PortAt(me_.sector);
        Deal deal;
        deal.product = product;
        deal.quantity = quantity;
        // A good haggler wins some, a greedy one loses the deal now and then.
        deal.port = OpenDeal(std::max(1L, std::lround(quantity * p->UnitPrice(product))), selling,
                             [this](int lo, int hi) { return rng_.Between(lo, hi); });
        if (world_.patience >= 0) deal.port.patience = world_.patience;
        Haggle(deal, next);
      },
      6);
}

void Session::Haggle(Deal deal, std::function<void()> next) {
  const PortDeal& port = deal.port;
  Line();
  Line(std::string("\x1b[32mWe'll ") + (port.selling ? "buy" : "sell") + " them for \x1b[1;33m" +
       Commas(port.price) + "\x1b[0;32m credits.");
  AskLine(
      "\x1b[35mYour offer [\x1b[1;33m" + Commas(port.price) + "\x1b[0;35m] ? ",
      [=, this](const std::string& text) {
        Line();
        long offer = deal.port.price;
        if (!text.empty()) {
          std::string digits;
          for (char c : text)
            if (c >= '0' && c <= '9') digits += c;
          offer = digits.empty() ? 0 : std::atol(digits.substr(0, 9).c_str());
        }
        if (offer <= 0) {
          Line("\x1b[1;31mWell, if you won't make an offer, we're done here.");
          next();
          return;
        }
        const bool selling = deal.port.selling;
        if (!selling && offer > me_.credits) {
          Line("\x1b[1;31mYou don't have that many credits!");
          next();
          return;
        }
        Deal heard = deal;
        const long figure = deal.port.price;
        switch (HearOffer(heard.port, offer)) {
          case Verdict::Accepted:
            break;
          case Verdict::Refused:
            Line("\x1b[1;31mWe're not interested.");
            next();
            return;
          case Verdict::Counter:
            Haggle(heard, next);
            return;
        }
        Port* p = u_.PortAt(me_.sector);
        const int k = deal.product;
        if (selling) {
          Line("\x1b[35mAgreed! We'll purchase them!");
          me_.cargo[k] -= deal.quantity;
          me_.credits += offer;
          p->credits = std::max(0L, p->credits - offer);
        } else {
          if (offer >= figure)
            Line("\x1b[32mSOLD!  Come back anytime!");
          else
            Line(rng_.Below(2) ? "\x1b[32mYou will put me out of business, I'll take your offer."
                               : "\x1b[32mI hate haggling, they're all yours.");
          me_.cargo[k] += deal.quantity;
          me_.credits -= offer;
          p->credits += offer;
        }
        p->amount[k] = std::max(0, p->amount[k] - deal.quantity);
        Line("\x1b[32mFor your good trading you receive \x1b[1;33m1\x1b[0;32m experience point(s).");
        Line();
        Line("\x1b[32mYou have \x1b[1;33m" + Commas(me_.credits) + "\x1b[0;32m credits and \x1b[1;33m" +
             std::to_string(me_.EmptyHolds()) + "\x1b[0;32m empty cargo holds.");
        ++me_.experience;
        next();
      },
      9);
}

void Session::RobMenu(std::function<void()> done) {
  Port* port = u_.PortAt(me_.sector);
  Line();
  Line("\x1b[1;44m<Thievery>");
  Line();
  if (me_.busted[me_.sector]) {
    Line("\x1b[1;31mThe guards recognise you from your last visit and keep you away.");
    done();
    return;
  }
  AskKey("\x1b[35m[Pause]", [this, port, done](char) {
    Line();
    Line();
    AskKey("\x1b[35m(R)ob this port, (S)teal product \x1b[1;33m(?=Help)\x1b[0;35m? \x1b[0m",
           [this, port, done](char key) {
             char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
             if (k == 'R') {
               Line("R");
               Line();
               // The figure must start in column 56, where the players' tools read it.
               std::string lead = PadRight("The Trade Journals say this port has in excess of", 55);
               Line(lead + Commas(port->credits) + " creds.");
               AskLine(
                   "\x1b[35mHow many credits do you want to try to rob (Q=Quit)\x1b[0m ",
                   [this, port, done](const std::string& text) {
                     Line();
                     long amount = std::atol(text.c_str());
                     if (amount <= 0) {
                       done();
                       return;
                     }
                     // Greed gets noticed: more than the journals say, or bad luck.
                     if (amount > port->credits || rng_.Below(100) < 10) {
                       Bust(done);
                       return;
                     }
                     port->credits -= amount;
                     me_.credits += amount;
                     Line("\x1b[1;32mSuccess!\x1b[0;32m You make off with \x1b[1;33m" + Commas(amount) +
                          "\x1b[0;32m credits.");
                     done();
                   },
                   9);
             } else if (k == 'S') {
               Line("S");
               AskKey("\x1b[35mWhich product? \x1b[1;33m(1=Fuel Ore 2=Organics 3=Equipment Q=Quit) ? \x1b[0m",
                      [this, port, done](char which) {
                        if (which < '1' || which > '3') {
                          Line();
                          done();
                          return;
                        }
                        int product = which - '1';
                        Line(std::string(1, which));
                        int most = std::min(me_.EmptyHolds(), port->amount[product]);
                        AskLine(
                            "\x1b[35mHow many holds of " + std::string(kProductNames[product]) +
                                " do you want to steal [" + std::to_string(most) + "]? ",
                            [this, port, product, most, done](const std::string& text) {
                              Line();
                              int amount = text.empty() ? most : std::atoi(text.c_str());
                              if (amount <= 0) {
                                done();
                                return;
                              }
                              if (amount > most || rng_.Below(100) < 10) {
                                Bust(done);
                                return;
                              }
                              port->amount[product] -= amount;
                              me_.cargo[product] += amount;
                              Line("\x1b[1;32mSuccess!\x1b[0;32m You load \x1b[1;33m" +
                                   std::to_string(amount) + "\x1b[0;32m holds of " + kProductNames[product] +
                                   " into your ship.");
                              done();
                            },
                            6);
                      });
             } else {
               Line(std::string(1, k));
               done();
             }
           });
  });
}

void Session::Bust(std::function<void()> done) {
  me_.busted[me_.sector] = true;
  Line("\x1b[1;31mSuddenly you're Busted!");
  Line("\x1b[31mThe port Guards catch you in the act and take you to the port authorities.");
  long fine = std::min(me_.credits, 5000L);
  me_.credits -= fine;
  Line("\x1b[31mYou are fined \x1b[1;33m" + Commas(fine) + "\x1b[0;31m credits and lose some experience.");
  me_.experience = std::max(0, me_.experience - 5);
  done();
}

// The StarDock's main prompt; its areas each have their own.
void Session::StarDockPrompt() {
  Line();
  AskKey("\x1b[1;33m<StarDock> \x1b[0;35mWhere to? (?=Help)\x1b[0m? ", [this](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    switch (k) {
      case 'H':
        Line("H");
        HardwarePrompt();
        return;
      case 'T':
        Line("T");
        TavernPrompt();
        return;
      case 'U':
        Line("U");
        Underground();
        return;
      case 'S':
      case 'B':
      case 'G':
      case 'P':
      case 'C':
        Line(std::string(1, k));
        Line();
        Line("\x1b[1;44m<" +
             std::string(k == 'S'   ? "Shipyards"
                         : k == 'B' ? "Singles Bar"
                         : k == 'G' ? "Galactic Bank"
                         : k == 'P' ? "Police HQ"
                                    : "Cineplex") +
             ">");
        Line("\x1b[32mThis part of the StarDock is closed to practice pilots.");
        StarDockPrompt();
        return;
      case 'Q':
        Line("Q");
        Line();
        Line("\x1b[1;33mYou return to your ship.");
        MainPrompt();
        return;
      case '?':
        Line("?");
        Line(
            "\x1b[1;33m<H> Hardware Emporium  <T> Lost Traders Tavern  <U> Underground  <S> Shipyards  <Q> "
            "Leave");
        StarDockPrompt();
        return;
      default:
        return;
    }
  });
}

void Session::HardwarePrompt() {
  Line();
  AskKey("\x1b[1;33m<Hardware Emporium> \x1b[0;35mSo what are you looking for (?) ? ", [this](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    struct Item {
      char key;
      const char* name;
      int price;
      int* count;
    } items[] = {{'E', "Ether Probes", 3000, &me_.probes},
                 {'P', "Photon Missiles", 12000, &me_.photons},
                 {'S', "Mine Disruptors", 6000, &me_.disruptors},
                 {'M', "Armid Mines", 1000, &me_.armids},
                 {'L', "Limpet Mines", 2000, &me_.limpets}};
    if (k == 'Q') {
      Line("Q");
      StarDockPrompt();
      return;
    }
    if (k == 'W' || k == 'F') {
      Line(std::string(1, k));
      bool& owned = k == 'W' ? me_.transWarp : me_.planetScanner;
      long price = k == 'W' ? 50000 : 25000;
      if (!owned && me_.credits >= price) {
        owned = true;
        me_.credits -= price;
        Line(std::string("\x1b[32mYour ship now has a ") +
             (k == 'W' ? "TransWarp drive." : "Planet Scanner."));
      } else {
        Line("\x1b[1;31mYou can't buy that now.");
      }
      HardwarePrompt();
      return;
    }
    for (auto& item : items) {
      if (item.key != k) continue;
      Line(std::string(1, k));
      int most = static_cast<int>(std::min(99L, me_.credits / item.price));
      AskLine(
          "\x1b[35mHow many " + std::string(item.name) + " do you want (Max " + std::to_string(most) +
              ") [0]? ",
          [this, item, most](const std::string& text) {
            Line();
            int n = std::clamp(std::atoi(text.c_str()), 0, most);
            *item.count += n;
            me_.credits -= static_cast<long>(n) * item.price;
            if (n)
              Line("\x1b[32mDone. You now have \x1b[1;33m" + std::to_string(*item.count) + "\x1b[0;32m " +
                   item.name + ".");
            HardwarePrompt();
          },
          3);
      return;
    }
  });
}

void Session::TavernPrompt() {
  Line();
  AskKey("\x1b[1;33m<Tavern> \x1b[0;35mWhat'll it be (?) ? ", [this](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (k == 'Q') {
      Line("Q");
      StarDockPrompt();
    } else if (k == 'T') {
      Line("T");
      Line();
      Line("\x1b[32mThe grimy trader looks up from his drink.");
      AskLine(
          "> ",
          [this](const std::string& text) {
            Line();
            if (text.find("Underground") != std::string::npos ||
                text.find("underground") != std::string::npos) {
              GrimyTraderDeal();
              return;
            }
            if (!text.empty()) {
              Line("\x1b[32mThe grimy trader frowns at your words.");
              if (text.find("shit") != std::string::npos) --me_.alignment;
            }
            AskLine("> ", [this](const std::string&) {
              Line();
              TavernPrompt();
            });
          },
          60);
    } else if (k == '?') {
      Line("?");
      Line("\x1b[1;33m<T> Talk to the Grimy Trader  <Q> Leave the Tavern");
      TavernPrompt();
    }
  });
}

// The grimy trader sells the Underground's password of the day.
void Session::GrimyTraderDeal() {
  auto yes = [](char key) { return key == 'y' || key == 'Y'; };
  AskKey("\x1b[32mThe grimy trader grins. \"So you want to know about it?\"\x1b[0m ", [this, yes](char a) {
    Line(yes(a) ? "Yes" : "No");
    if (!yes(a)) {
      TavernPrompt();
      return;
    }
    AskKey("\x1b[32m\"Are you sure you want in?\"\x1b[0m ", [this, yes](char b) {
      Line(yes(b) ? "Yes" : "No");
      if (!yes(b)) {
        TavernPrompt();
        return;
      }
      AskKey("\x1b[32mThat will cost you \x1b[1;33m2,000\x1b[0;32m credits. Will you pay?\x1b[0m ",
             [this, yes](char c) {
               Line(yes(c) ? "Yes" : "No");
               if (yes(c) && me_.credits >= 2000) {
                 me_.credits -= 2000;
                 Line("\x1b[32mHe slips you a greasy note.");
                 Line("The password for today is: " + UndergroundPassword() + ".");
               } else {
                 Line("\x1b[32m\"Then get lost.\"");
               }
               AskLine("> ", [this](const std::string&) {
                 Line();
                 TavernPrompt();
               });
             });
    });
  });
}

std::string Session::UndergroundPassword() const {
  static const char* const kWords[] = {"NEBULA", "QUASAR", "PULSAR", "ZENITH", "COMET"};
  return std::string(kWords[u_.stardock % 5]) + std::to_string(u_.stardock % 97);
}

// Kal Durak's Underground: a password at the door, then a new one to leave
// behind for the next visit.
void Session::Underground() {
  Line();
  Line("\x1b[32mA burly guard blocks the way to Kal Durak's Underground.");
  AskLine(
      "\x1b[35mWhat is the password? Give your reply :\x1b[0m ",
      [this](const std::string&) {
        Line();
        AskKey("\x1b[35mIs that your final word?\x1b[0m ", [this](char key) {
          if (key != 'y' && key != 'Y') {
            Line("No");
            StarDockPrompt();
            return;
          }
          Line("Yes");
          Line();
          Line("\x1b[1;33m<Underground>");
          AskLine(
              "\x1b[35mLeave a new password for your friends, or \"?\" >\x1b[0m ",
              [this](const std::string&) {
                Line();
                UndergroundPrompt();
              },
              60);
        });
      },
      40);
}

void Session::UndergroundPrompt() {
  AskKey("\x1b[35mWhat do you want here (?)\x1b[0m ", [this](char key) {
    char k = static_cast<char>(std::toupper(static_cast<unsigned char>(key)));
    if (k == 'Q') {
      Line("Q");
      StarDockPrompt();
    } else if (k == '?') {
      Line("?");
      Line("\x1b[1;33m<Q> Back to the StarDock");
      UndergroundPrompt();
    }
  });
}

}  // namespace practice
