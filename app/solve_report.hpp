#pragma once
// `pinflow solve --report`: the level designer's measuring tool. For each board and seed it
// plays every order of the board's controls (a fixed sample of them on big boards), replays
// the stored solution at three paces, and measures the tap areas and the machinery; then it
// sums the seeds up per board, prints the table, writes it as JSON and checks the level rules.
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace pf {
class GameObject;
}

namespace pf::app {

struct SolveAction;

struct ReportSettings {
  std::string contentDir;
  std::vector<int> levels;   // empty: every board
  int seeds = 2;             // seeds 1..seeds
  int jobs = 1;
  int maxComplete = 6;       // every order up to this many controls
  int sample = 240;          // orders sampled above it
  std::string jsonPath;      // where the report goes (empty: nowhere)
  std::string fromPath;      // read a report written before instead of measuring
  bool checkRules = false;
  bool ciRules = false;        // with checkRules: CI's rules only (CheckLevelRules)
  bool solutionsOnly = false;  // replay the stored solutions only (the robustness figures)
};

// Reference canvas pixels per world unit (1920 over the camera's 38.4).
constexpr double kPixelsPerUnit = 50;

// Where the player's fingers go on a board, and how much of its height the puzzle fills.
struct BoardGeometry {
  std::vector<std::pair<double, double>> centres;  // tap centre of each control, px from the board centre
  double minCentrePx = -1;                         // closest two centres (-1: fewer than two)
  double minGapPx = -1;                            // closest two tap areas (0 when they overlap)
  bool overlap = false;
  std::string closest;  // the pair of the smallest gap, by label
  double machineryShare = 0;  // of the height between the start pipe's mouth and the cup
  std::vector<std::pair<double, double>> hazards;  // px from the board centre
};
// `board`: the board's root; the actions' targets name objects under it.
BoardGeometry MeasureGeometry(const GameObject& board, const std::vector<SolveAction>& actions);

// The kinds of piece on a board ("pin", "rotating pipe", "rope", "poison", ... "second pipe
// heads"), each once, in the order of kPieceKinds.
extern const std::vector<std::string> kPieceKinds;
std::vector<std::string> PiecesOn(const GameObject& board);

// The board's own objects (its top-level children, the frame aside) that hold each kind of
// piece other than the controls: kind -> object names, in board order.
std::map<std::string, std::vector<std::string>> PieceObjects(const GameObject& board);
// Kinds whose role shows by taking them away (the others by failures through them, or as
// controls by the orders).
extern const std::vector<std::string> kRouteKinds;

// A board's layout: the cells (kLayoutCell world units) that its static walls and pins cover
// between the cup and the start pipe's mouth, the frame aside, as (column, row).
constexpr double kLayoutCell = 1.2;
using LayoutCells = std::vector<std::pair<int, int>>;
LayoutCells LayoutOf(const GameObject& board);
// How alike two layouts are, 0..1: the share of covered cells that have a covered cell of the
// other layout at most one cell away; the better of the two layouts as they are and mirrored.
double LayoutLikeness(const LayoutCells& a, const LayoutCells& b);
// Layout families in board order: each board joins the first family whose first board it is
// at least `likeness` like, else starts one. Returns, for each board, its family's first board
// (an index into `layouts`).
constexpr double kFamilyLikeness = 0.9;
std::vector<size_t> LayoutFamilies(const std::vector<LayoutCells>& layouts, double likeness = kFamilyLikeness);

// Simple rules a player might try, as orders of the controls: lowest first, highest first,
// left first, right first, and "leave the control nearest a hazard for last".
std::vector<std::pair<std::string, std::vector<int>>> RulesOfThumb(const BoardGeometry& g);

// The order of the controls a stored solution plays (the controls it leaves out follow in
// board order); empty when it names something that is not one of `actions`.
std::vector<int> SolutionOrder(const std::vector<std::string>& lines, const std::vector<SolveAction>& actions);

// One board on one seed (run in a job of its own); the JSON that `SummariseBoard` reads.
nlohmann::json MeasureBoardSeed(const ReportSettings& s, int level, int seed);
// The seeds of one board summed up.
nlohmann::json SummariseBoard(const std::vector<nlohmann::json>& seeds);
// Gives each measured board of a report its layout family ("family": the family's first board).
void AssignFamilies(nlohmann::json& report);
// Every rule the boards break, one line each (empty: all met). `ciOnly`: only the rules CI holds
// the boards to (no stuck run or game error, the curve, the tap areas, the stored solutions),
// not the design figures (machinery span, rules of thumb, piece roles, layout families).
std::vector<std::string> CheckLevelRules(const nlohmann::json& report, bool ciOnly = false);
// The table, as printed.
std::string ReportTable(const nlohmann::json& report);

// The whole command: 0 when it ran (and, with checkRules, every rule is met).
int RunReport(const ReportSettings& settings);

// A stored solution replayed with `gap` seconds between its actions in place of waiting for
// the board to rest (0: unchanged).
std::vector<std::string> PacedSolution(const std::vector<std::string>& lines, double gap);

}  // namespace pf::app
