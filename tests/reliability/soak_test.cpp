// The soak: the whole game played at random for many levels on the real store: taps on the
// board and its pins, every button a player could press at that moment, pauses, restarts,
// homes, skips, shop purchases and rewards. It must log no error, keep its resident memory
// flat after the first levels, and end with a store that agrees with the trace: every key
// holds its last traced value, and the coins are what was earned minus what was spent.
// PINFLOW_SOAK_LEVELS sets the length (CI: 50; the figure in the README: 500).
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <map>
#include <random>

#include "app/trace_writer.hpp"
#include "engine/core/time.hpp"
#include "engine/platform/platform.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/sqlite_store.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "pieces/pin_script.hpp"
#include "tests/reliability/program.hpp"
#include "tests/support/game_fixture.hpp"

using namespace pf;
using pf::reliability::EnvInt;
using nlohmann::json;

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

long residentKb() {
  std::ifstream in("/proc/self/statm");
  long pages = 0, resident = 0;
  in >> pages >> resident;
  return resident * (::sysconf(_SC_PAGESIZE) / 1024);
}

struct StoreWrite {
  std::string key;
  int value;
  long frame;
};

// What each counter's purchase costs.
const std::map<std::string, int> kPrices = {
    {keys::UnlockPinsCounter, 1000}, {keys::UnlockBallsCounter, 1000}, {keys::UnlockRandomCounter, 2000}};

class Soak : public test::GameTest {};

TEST_F(Soak, RandomPlayOverManyLevels) {
  const int levels = EnvInt("PINFLOW_SOAK_LEVELS", 50);
  const unsigned seedValue = static_cast<unsigned>(EnvInt("PINFLOW_SOAK_SEED", 7));
  sqliteStore = true;
  hour = 12;
  seed = seedValue;
  // Links open no browser here.
  Platform::SetOpenUrlHandler([](const std::string&) { return true; });
  session().trace()->KeepLines(false);  // the soak's own memory must stay flat too
  std::vector<StoreWrite> writes;
  session().trace()->Observe([&](const app::TraceWriter::Record& r) {
    if (r["type"] == "store") writes.push_back({r["key"], r["value"], r["frame"]});
  });
  Start();
  ASSERT_NE(GameManager::Instance, nullptr);
  Seconds(3);

  std::mt19937 rng(seedValue);
  auto chance = [&](double p) { return std::bernoulli_distribution(p)(rng); };
  auto uniform = [&](double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); };

  // Everything a player could press right now.
  auto pressable = [&] {
    std::vector<std::string> paths;
    for (auto* b : scene().FindObjectsOfType<ui::Button>())
      if (b->interactable && b->isActiveAndEnabled()) paths.push_back(b->gameObject()->path());
    return paths;
  };
  auto pins = [&] {
    std::vector<std::string> paths;
    if (GameObject* board = Find("board:"))
      for (auto& c : board->children())
        if (c->activeInHierarchy() && c->GetComponent<PinScript>()) paths.push_back("board:" + c->name());
    return paths;
  };
  auto pick = [&](const std::vector<std::string>& v) { return v[std::uniform_int_distribution<size_t>(0, v.size() - 1)(rng)]; };
  auto settle = [&] {
    for (int guard = 0; actions().pointerBusy() && guard < 1000; ++guard) Frames(1);
  };

  int done = 0, lastLevel = GameManager::Instance->currentLevelNumber;
  double sinceProgress = 0;
  long warmKb = 0, peakKb = 0;
  int steps = 0, presses = 0, taps = 0, forced = 0;
  while (done < levels) {
    ++steps;
    double r = uniform(0, 1);
    if (r < 0.35) {
      auto p = pins();
      if (!p.empty() && actions().Tap(pick(p))) ++taps;
    } else if (r < 0.45) {
      actions().TapWorld({static_cast<float>(uniform(-10, 10)), GameManager::Instance->levelSpawnLocation + 38.4f +
                                                                     static_cast<float>(uniform(-19, 19))});
    } else if (r < 0.80) {
      auto p = pressable();
      if (!p.empty() && actions().Press(pick(p))) ++presses;
    } else if (r < 0.86) {
      actions().SetApplicationPaused(true);
      Frames(2);
      actions().SetApplicationPaused(false);
    } else if (r < 0.92) {
      actions().Ad(chance(0.8) ? "earn" : "close");
    } else {
      actions().Key(KeyCode::Escape);
    }
    settle();
    double wait = uniform(0.05, 1.5);
    Seconds(wait);
    sinceProgress += wait;

    int level = GameManager::Instance ? GameManager::Instance->currentLevelNumber : lastLevel;
    if (level != lastLevel) {
      lastLevel = level;
      sinceProgress = 0;
      ++done;
      long kb = residentKb();
      if (done == std::min(10, levels / 2)) warmKb = kb;
      peakKb = std::max(peakKb, kb);
    } else if (sinceProgress > 30) {
      // A board the random taps did not solve: its balls reach the cup. (Panels on screen are
      // left to the random presses, as a player would close them.)
      GameManager& gm = *GameManager::Instance;
      if (gm.gameplayPanel->activeInHierarchy() && !gm.levelCompletedPanel->activeInHierarchy() &&
          !gm.levelFailedPanel->activeInHierarchy() && Time::timeScale > 0) {
        ++forced;
        Call("GameManager", "LevelComplete");
      }
      sinceProgress = 25;
    }
  }
  Seconds(5);  // let sequences and sweeps end

  std::vector<std::string> errors;
  for (const auto& l : LogLines())
    if (l.rfind("error:", 0) == 0) errors.push_back(l);
  std::string shown;
  for (size_t i = 0; i < errors.size() && i < 5; ++i) shown += "\n  " + errors[i];
  EXPECT_TRUE(errors.empty()) << errors.size() << " errors:" << shown;

  // Coins: every decrease is one purchase (its price, its counter up by one in the same
  // transaction); the end value is the start plus what was earned minus what was spent.
  std::map<std::string, int> last;
  int coins = 0, earned = 0, spent = 0, purchases = 0;
  std::map<std::string, int> bought;
  for (size_t i = 0; i < writes.size(); ++i) {
    const auto& w = writes[i];
    if (w.key == keys::Coins) {
      int delta = w.value - coins;
      coins = w.value;
      if (delta > 0) earned += delta;
      if (delta < 0) {
        ASSERT_LT(i + 1, writes.size());
        const auto& counter = writes[i + 1];
        auto price = kPrices.find(counter.key);
        ASSERT_TRUE(price != kPrices.end() && counter.frame == w.frame && -delta == price->second &&
                    counter.value == last[counter.key] + 1)
            << "coins fell by " << -delta << " at frame " << w.frame << " without a purchase";
        spent -= delta;
        ++purchases;
        ++bought[counter.key];
      }
    }
    last[w.key] = w.value;
  }
  EXPECT_EQ(coins, earned - spent);
  for (const auto& [key, n] : bought) EXPECT_EQ(last[key], n) << key;

  // The store on disk, reopened after the session, holds the last traced value of each key.
  actions();  // (keeps the runner alive until here)
  PlayerPrefs::Use(nullptr);
  auto store = SqliteStore::Open(dataDir().string());
  auto items = store->List();
  EXPECT_EQ((std::map<std::string, int>(items.begin(), items.end())), last);

  std::cout << "soak: " << done << " levels, " << steps << " steps (" << presses << " presses, " << taps
            << " pin taps), " << forced << " forced completions, " << purchases << " purchases, coins earned " << earned
            << ", spent " << spent << "; resident " << warmKb / 1024 << " MB after the first levels, peak "
            << peakKb / 1024 << " MB\n";
  if (!kSanitized && levels >= 20) {
    // Flat: what the first levels reached, plus room for caches that fill once.
    EXPECT_LT(peakKb - warmKb, 16 * 1024) << "resident memory grew from " << warmKb << " KB to " << peakKb << " KB";
  }
}

}  // namespace
