#pragma once
// One game on a board from a restart of that board, driven by script lines and watched for
// the level's outcome. The solver, the report and the checks all play through it.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace pf {
class Scene;
}

namespace pf::app {

class Session;
class ScriptExecutor;

enum class PlayOutcome {
  Won,        // the cup counted every ball
  Failed,     // the game failed the level (a hazard, poison or lava in the cup)
  Open,       // the board came to rest without either
  Unsettled,  // the board did not come to rest in time
  NoStart,    // the balls never all entered the start pipe
  Lost,       // a ball left the board other than through its cup
};
const char* PlayOutcomeName(PlayOutcome o);

class BoardRun {
 public:
  // A completion stands once the complete panel is up (2 s later); a ball dying before then
  // takes it back.
  static constexpr double kWinHoldSeconds = 2.2;
  static constexpr double kMaxGameSeconds = 180;
  static constexpr double kFrameDt = 1.0 / 60.0;  // the headless default: solutions replay at it
  // The frame step every run of this process plays at (`solve --frame-dt`); set before any run
  // starts, read by every run (threads and forks alike).
  static void SetFrameDt(double seconds);
  static double FrameDt();
  // How long a run watches once its script is played: a bomb's 2 s fuse, a ball still rolling in.
  static constexpr double kGraceSeconds = 2.5;

  // Builds the game with the stored progress at `level` - 1 (so that start-up builds that
  // board) and queues the restart prelude. `keepTrace`: keep every trace line (tests).
  BoardRun(const std::string& contentDir, int level, uint64_t seed, bool keepTrace = false);
  ~BoardRun();
  BoardRun(const BoardRun&) = delete;
  BoardRun& operator=(const BoardRun&) = delete;

  // The next lines to play, after the ones queued before are done.
  void Script(const std::vector<std::string>& lines);
  // Steps the script and the frames until an outcome is decided, or until the script is done
  // and `grace` seconds have passed with none (Open). A completion still inside its hold keeps
  // the run going. With no grace it returns Open between the script's last step and the next
  // frame, so that lines queued then start in the same frame as they would in one script.
  PlayOutcome Run(double grace);
  // After an outcome: drops what is left of the script for these lines and forgets the outcome,
  // so that the same game plays on (a skip or restart from the failure panel). With `level`,
  // only that level's outcomes count from then on.
  void PlayOn(const std::vector<std::string>& lines, int level = 0);

  // Called after every frame while the run goes (empty: nothing).
  std::function<void()> probe;

  Scene& scene();
  double gameTime() const;
  const std::vector<std::string>& errors() const { return errors_; }
  // The trace's `hazard` records up to the level's failure (the first few): what the failure
  // came through.
  struct Hazard {
    std::string event, tag, path, with;
  };
  const std::vector<Hazard>& hazards() const { return hazards_; }
  // The trace lines so far (with `keepTrace`).
  std::vector<std::string> traceLines() const;

 private:
  bool ballLost();
  std::string dataDir_;
  std::unique_ptr<Session> session_;
  std::unique_ptr<ScriptExecutor> script_;
  int observer_ = 0;
  double wonAt_ = -1;
  bool failed_ = false;
  int watchLevel_ = 0;
  std::vector<std::string> errors_;
  std::vector<Hazard> hazards_;
};

}  // namespace pf::app
