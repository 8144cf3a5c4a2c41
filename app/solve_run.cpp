#include "app/solve_run.hpp"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include "app/script.hpp"
#include "app/session.hpp"
#include "app/solve.hpp"
#include "app/solve_watch.hpp"
#include "app/state_dump.hpp"
#include "app/trace_writer.hpp"
#include "engine/core/scene.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/prefs/store.hpp"
#include "game/game_manager.hpp"

namespace pf::app {

namespace fs = std::filesystem;

namespace {

// A data directory for the sessions of this run (the store itself is kept in memory),
// removed at exit by the process that made it.
struct Scratch {
  std::string dir;
  pid_t owner = getpid();
  Scratch() {
    std::string base = (fs::temp_directory_path() / "pinflow-solve-XXXXXX").string();
    if (!mkdtemp(base.data())) throw std::runtime_error("cannot make a temporary directory");
    dir = base;
  }
  ~Scratch() {
    std::error_code ec;
    if (getpid() == owner) fs::remove_all(dir, ec);
  }
};

}  // namespace

namespace {
std::atomic<double> frameDt{BoardRun::kFrameDt};
}

void BoardRun::SetFrameDt(double seconds) { frameDt.store(seconds); }
double BoardRun::FrameDt() { return frameDt.load(std::memory_order_relaxed); }

const std::string& SolveScratchDir() {
  static Scratch scratch;
  return scratch.dir;
}

const char* PlayOutcomeName(PlayOutcome o) {
  switch (o) {
    case PlayOutcome::Won: return "won";
    case PlayOutcome::Failed: return "failed";
    case PlayOutcome::Open: return "stuck";
    case PlayOutcome::Unsettled: return "never settles";
    case PlayOutcome::NoStart: return "balls never entered";
    case PlayOutcome::Lost: return "ball lost";
  }
  return "?";
}

BoardRun::BoardRun(const std::string& contentDir, int level, uint64_t seed, bool keepTrace) {
  RunOptions o;
  o.headless = true;
  o.seed = seed;
  o.contentDir = contentDir;
  // Each game its own folder (games run side by side on threads and in forks): the session
  // locks it and opens a store file there before the memory store replaces it.
  static std::atomic<int> serial{0};
  dataDir_ = (fs::path(SolveScratchDir()) / (std::to_string(getpid()) + "-" + std::to_string(++serial))).string();
  o.dataDir = dataDir_;
  o.memoryStore = true;
  // Start-up builds the board of the stored level; level 1 is where a fresh store starts.
  o.startLevel = level > 1 ? level : 0;
  session_ = std::make_unique<Session>(o);
  session_->trace()->KeepLines(keepTrace);
  observer_ = session_->trace()->Observe([this](const TraceWriter::Record& r) {
    const std::string type = r.value("type", "");
    if (type == "level") {
      // A board left behind can still report its failure (a second ball into its hazard).
      if (watchLevel_ > 0 && r.value("level", 0) != watchLevel_) return;
      const std::string event = r.value("event", "");
      if (event == "completed" && wonAt_ < 0) wonAt_ = gameTime();
      if (event == "failed") failed_ = true;
    } else if (type == "hazard" && !failed_ && hazards_.size() < 8) {
      hazards_.push_back({r.value("event", ""), r.value("tag", ""), r.value("path", ""), r.value("with", "")});
    } else if (type == "log" && r.value("level", "") == "error") {
      errors_.push_back(r.value("text", ""));
    }
  }, {"level", "hazard", "log"});  // only these: a contact's sound is not built for nothing
  session_->Start();
  // The board this run plays is read as part of start-up, not in its first frame: the runner
  // is measured from there, and the solver's workers keep the read board between runs.
  // A board that fails to read is left to the first frame, which reports it as it always has.
  if (GameManager* gm = GameManager::Instance) {
    size_t i = static_cast<size_t>(std::max(level, 1));
    if (i < gm->levels.size()) try {
        gm->levels[i].get();
      } catch (const std::exception&) {
      }
  }
}

BoardRun::~BoardRun() {
  script_.reset();
  session_->trace()->Unobserve(observer_);
  session_.reset();
  PlayerPrefs::Use(std::make_shared<MemoryStore>());
  std::error_code ec;
  fs::remove_all(dataDir_, ec);
}

void BoardRun::Script(const std::vector<std::string>& lines) {
  if (script_ && script_->state() == ScriptExecutor::State::Running)
    throw std::logic_error("BoardRun: new lines before the last ones are done");
  std::vector<std::string> all;
  if (!script_) all = RestartPrelude();
  all.insert(all.end(), lines.begin(), lines.end());
  std::vector<ScriptAction> actions;
  for (size_t i = 0; i < all.size(); ++i) actions.push_back(ParseScriptLine(all[i], static_cast<int>(i) + 1));
  // A hold is written in frames of the game's own step (a turn's 45 frames are 0.75 s); at
  // another frame step it lasts as long, as a player's finger would.
  if (const double dt = FrameDt(); dt != kFrameDt)
    for (ScriptAction& a : actions)
      if (a.kind == "hold") a.frames = std::max(1, static_cast<int>(std::lround(a.frames * kFrameDt / dt)));
  script_ = std::make_unique<ScriptExecutor>(*session_, std::move(actions));
}

void BoardRun::PlayOn(const std::vector<std::string>& lines, int level) {
  watchLevel_ = level;
  std::vector<ScriptAction> actions;
  for (size_t i = 0; i < lines.size(); ++i) actions.push_back(ParseScriptLine(lines[i], static_cast<int>(i) + 1));
  script_ = std::make_unique<ScriptExecutor>(*session_, std::move(actions));
  wonAt_ = -1;
  failed_ = false;
  hazards_.clear();
}

PlayOutcome BoardRun::Run(double grace) {
  if (!script_) Script({});
  double doneAt = -1;
  for (;;) {
    script_->Step();
    const double now = gameTime();
    if (failed_) return PlayOutcome::Failed;
    if (wonAt_ >= 0 && now >= wonAt_ + kWinHoldSeconds) return PlayOutcome::Won;
    if (ballLost()) return PlayOutcome::Lost;
    if (script_->state() == ScriptExecutor::State::WaitTimeout)
      return StartFilled(scene()) ? PlayOutcome::Unsettled : PlayOutcome::NoStart;
    if (script_->state() != ScriptExecutor::State::Running && wonAt_ < 0) {
      if (doneAt < 0) doneAt = now;
      if (now >= doneAt + grace) return PlayOutcome::Open;
    }
    if (now >= kMaxGameSeconds) return PlayOutcome::Unsettled;
    session_->Frame(FrameDt());
    if (probe) probe();
  }
}

Scene& BoardRun::scene() { return session_->engine().scene(); }
double BoardRun::gameTime() const { return Time::unscaledTimeD; }

std::vector<std::string> BoardRun::traceLines() const {
  session_->trace()->Flush();
  return session_->trace()->lines();
}

// A ball outside the board in play (below its bottom edge or beyond its sides): it fell
// through a gap in the walls and will never reach the cup.
bool BoardRun::ballLost() {
  GameObject* board = BoardInPlay(scene());
  if (!board || !GameManager::Instance) return false;
  const Vec3 c = board->transform.position();
  for (auto& link : GameManager::Instance->_balls) {
    GameObject* ball = link.get();  // one look-up a ball: this runs every frame
    if (!ball || !ball->activeInHierarchy()) continue;
    Vec3 p = ball->transform.position();
    if (p.y < c.y - 19.6f || p.x < -11.2f || p.x > 11.2f) return true;
  }
  return false;
}

}  // namespace pf::app
