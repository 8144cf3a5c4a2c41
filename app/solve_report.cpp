/*
 * Measures boards by playing them and turns the results into a table, a JSON file and a list of
 * broken level rules. For a board and seed, MeasureBoardSeed plays the stored solution, the
 * untouched board and many orders of the controls in forked copies of one built game.
 * SummariseBoard merges the seeds of a board and AssignFamilies compares the layouts.
 * CheckLevelRules and ReportTable read only the finished report, so a saved one can be checked
 * again without playing. The stages are tied together by JSON keys and outcome names such as "won"
 * and "stuck", which have to agree on both sides.
 */
#include "app/solve_report.hpp"

#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include "app/solve.hpp"
#include "app/solve_orders.hpp"
#include "app/state_dump.hpp"
#include "engine/core/log.hpp"
#include "engine/core/scene.hpp"
#include "engine/core/tree_walk.hpp"
#include "engine/physics/physics.hpp"
#include "engine/render/sprite_renderer.hpp"
#include "game/game_manager.hpp"
#include "pieces/level_manager.hpp"
#include "pieces/pin_script.hpp"
#include "pieces/pointer_piece.hpp"

namespace pf::app {

namespace fs = std::filesystem;
using json = nlohmann::json;

namespace {

constexpr double kGrace = BoardRun::kGraceSeconds;
// The grid step for tap areas. A finer step measures gaps more exactly, but the number of points
// tested grows with the square of it.
constexpr double kCell = 0.04;      // world units: 2 px of the reference canvas
constexpr size_t kMaxFamily = 5;   // boards a layout family may serve
constexpr double kHeadPass = 1.2;   // world units: a ball this near a pipe head passes through it
// Paired by index with kPaceNames. A pace of 0 keeps the waits of the stored script.
const double kPaces[] = {0, 1.5, 3};  // the stored solution: at rest, 1.5 s, 3 s between actions
// These names are keys of the "solution" object in a report. RunReport also spells them out in its
// progress line, so a renamed pace has to change there too.
const char* const kPaceNames[] = {"settled", "1.5s", "3s"};

// What every board has round its puzzle: the start pipe, the cup and its outlet, the side
// walls and the funnel onto the cup.
bool isFrame(const std::string& name) {
  // Matched as prefixes, so Cup covers CupCounter as well. A puzzle piece whose name begins with
  // one of these words would drop out of the machinery share, the piece objects and the layout.
  static const char* const kFrame[] = {"StartPipe", "StartCounter", "StartPosition", "Cup",    "Blocker",
                                       "EndPipe",   "Outlet",       "CompletionEffect", "Frame", "Funnel",
                                       "Shoulder"};
  for (const char* f : kFrame)
    if (name.rfind(f, 0) == 0) return true;
  return false;
}

}  // namespace

// Turns each control's tap area into cells of a grid: cells shared by two controls mean an
// overlap, and the distance between the areas' edges gives the smallest gap. The board is then
// walked for the height of its machinery and the centres of its hazards. Results in pixels are
// relative to the board's origin, with y growing upward. Throws when a control's object or its
// kind of pointer piece cannot be found.
BoardGeometry MeasureGeometry(const GameObject& boardObject, const std::vector<SolveAction>& actions) {
  BoardGeometry g;
  const GameObject* board = &boardObject;
  // "board:A/B" names the object by its names from the board down.
  auto resolve = [&](const std::string& target) -> const GameObject* {
    // A target without the prefix is also read as a path from the board. Of several children with
    // the same name, the first that is not destroyed is followed, and a step that matches nothing
    // gives null.
    std::string rest = target.rfind("board:", 0) == 0 ? target.substr(6) : target;
    const GameObject* o = board;
    while (o && !rest.empty()) {
      size_t cut = rest.find('/');
      std::string name = rest.substr(0, cut);
      rest = cut == std::string::npos ? "" : rest.substr(cut + 1);
      const GameObject* next = nullptr;
      for (auto& ch : o->children())
        if (ch->name() == name && !ch->isDestroyed()) {
          next = ch.get();
          break;
        }
      o = next;
    }
    return o;
  };
  const Vec2 origin = board->transform.position().xy();
  auto px = [&](Vec2 w) { return std::pair<double, double>((w.x - origin.x) * kPixelsPerUnit, (w.y - origin.y) * kPixelsPerUnit); };

  // Each control's cells of a grid over its tap colliders.
  std::vector<std::set<std::pair<int, int>>> cells(actions.size());
  std::vector<std::vector<std::pair<int, int>>> rims(actions.size());
  // Which control claimed a cell first; a later claim by another control is an overlap.
  std::map<std::pair<int, int>, int> owner;
  for (size_t i = 0; i < actions.size(); ++i) {
    const SolveAction& a = actions[i];
    const GameObject* aim = resolve(a.target);
    if (!aim) throw std::runtime_error("cannot find " + a.target);
    // What the piece's kind says a press there counts on (docs/architecture.md).
    const PointerPiece* kind = PointerPiece::OfKind(a.kind);
    if (!kind) throw std::runtime_error("no pointer piece does \"" + a.kind + "\" (" + a.label + ")");
    const TapArea area = kind->TapAreaOf(*aim);
    const auto& cols = area.colliders;
    // The centre a finger aims at: the kind's (a pin's head), else the spot the solver taps.
    std::optional<Vec2> centre = area.aimPoint;
    // Falls back in steps: the kind's aim point, then the centre of the collider, then the
    // object's own position. Each control thus gets exactly one centre, and g.centres stays
    // parallel to `actions`.
    if (!centre) centre = ColliderCentre(*aim);
    g.centres.push_back(px(centre.value_or(aim->transform.position().xy())));
    auto addCell = [&](int ix, int iy) {
      // A cell this control already has came from its finger radius or another of its colliders,
      // so it is no clash.
      if (!cells[i].insert({ix, iy}).second) return;
      auto [it, fresh] = owner.emplace(std::pair{ix, iy}, static_cast<int>(i));
      // Only the first clash is named in `closest`. Once `overlap` is set, the gap search further
      // down leaves that name alone.
      if (!fresh && it->second != static_cast<int>(i) && !g.overlap) {
        g.overlap = true;
        g.closest = actions[static_cast<size_t>(it->second)].label + " / " + a.label;
      }
    };
    // A pin also takes the taps within its finger radius of the head.
    if (area.aimPoint && area.radius > 0) {
      const Vec2 h = *area.aimPoint;
      const float r = area.radius;
      // Cells stand for the points ix * kCell, iy * kCell. Floor and ceil take in the whole box
      // round the circle, and the distance test then drops its corners.
      for (int ix = static_cast<int>(std::floor((h.x - r) / kCell)); ix <= static_cast<int>(std::ceil((h.x + r) / kCell)); ++ix)
        for (int iy = static_cast<int>(std::floor((h.y - r) / kCell)); iy <= static_cast<int>(std::ceil((h.y + r) / kCell));
             ++iy) {
          const double dx = ix * kCell - h.x, dy = iy * kCell - h.y;
          if (dx * dx + dy * dy <= static_cast<double>(r) * r) addCell(ix, iy);
        }
    }
    for (const Collider2D* c : cols) {
      Bounds2D b = c->bounds();
      // The bounds only limit the search. OverlapPoint decides, so a round or turned collider does
      // not count with its whole box.
      for (int ix = static_cast<int>(std::floor(b.min.x / kCell)); ix <= static_cast<int>(std::ceil(b.max.x / kCell)); ++ix)
        for (int iy = static_cast<int>(std::floor(b.min.y / kCell)); iy <= static_cast<int>(std::ceil(b.max.y / kCell));
             ++iy) {
          Vec2 p{static_cast<float>(ix * kCell), static_cast<float>(iy * kCell)};
          if (c->OverlapPoint(p)) addCell(ix, iy);
        }
    }
    // A cell with all four neighbours present lies inside the area and cannot be the nearest one
    // to a separate area. Keeping only the rim makes the pairwise search below compare outlines
    // instead of full areas.
    for (auto& c : cells[i]) {
      auto [x, y] = c;
      if (!cells[i].count({x + 1, y}) || !cells[i].count({x - 1, y}) || !cells[i].count({x, y + 1}) ||
          !cells[i].count({x, y - 1}))
        rims[i].push_back(c);
    }
  }
  for (size_t i = 0; i < actions.size(); ++i)
    for (size_t j = i + 1; j < actions.size(); ++j) {
      double dc = std::hypot(g.centres[i].first - g.centres[j].first, g.centres[i].second - g.centres[j].second);
      if (g.minCentrePx < 0 || dc < g.minCentrePx) g.minCentrePx = dc;
      // The distance between two rims, in cells. A best of 4 cells leaves a gap of 3, which is 6
      // px at 2 px a cell. A control without cells leaves this at -1, and the pair is then passed
      // over.
      double best = -1;
      for (auto& a : rims[i])
        for (auto& b : rims[j]) {
          double d = std::hypot(a.first - b.first, a.second - b.second);
          if (best < 0 || d < best) best = d;
        }
      // Cells are centres: neighbouring cells of two areas stand one cell apart with no gap.
      double gap = best < 0 ? -1 : std::max(0.0, (best - 1) * kCell * kPixelsPerUnit);
      // Areas can share cells while their rims stand apart, as when one lies inside the other, so
      // a shared cell makes the gap 0 whatever the rims say.
      bool shared = false;
      for (auto& c : cells[i])
        if (cells[j].count(c)) {
          shared = true;
          break;
        }
      if (shared) gap = 0;
      if (gap >= 0 && (g.minGapPx < 0 || gap < g.minGapPx)) {
        g.minGapPx = gap;
        if (!g.overlap) g.closest = actions[i].label + " / " + actions[j].label;
      }
    }

  // The machinery: the controls, the hazards and every piece that acts or moves (triggers,
  // bodies that are not static; balls aside), between the start pipe's mouth and the cup.
  const Tag ballTag("Balls");
  static const char* const kPieceTags[] = {"Pin",    "RotationPipe", "Link",       "Blade",  "BurstingSpikes", "Lava",
                                           "Poision", "Drum",        "Bomb",       "IceBar", "Bricks",         "End Portal"};
  static const char* const kHazardTags[] = {"Blade", "BurstingSpikes", "Lava", "Poision", "Drum", "Bomb"};
  // Start values for boards without these objects. The colliders of StartPipe can only lower the
  // mouth from here, while the collider of CupCounter replaces the cup's top outright.
  double mouth = origin.y + 12.5, cupTop = origin.y - 8.2;
  // Reversed on purpose: as long as no machinery is found, hi stays below lo and the share is not
  // computed.
  float lo = 1e9f, hi = -1e9f;
  for (auto& top : board->children()) {
    const std::string& name = top->name();
    const bool frame = isFrame(name);
    if (name == "StartPipe")
      WalkTree(top.get(), [&](const GameObject* o) {
        if (auto* c = o->GetComponent<Collider2D>()) mouth = std::min<double>(mouth, c->bounds().min.y);
      });
    if (name == "CupCounter")
      if (auto* c = top->GetComponent<Collider2D>()) cupTop = c->bounds().max.y;
    if (frame) continue;
    WalkTree(top.get(), [&](const GameObject* o) {
      if (!o->activeInHierarchy() || o->CompareTag(ballTag)) return;
      bool piece = false, hazard = false;
      for (const char* t : kPieceTags) piece = piece || o->CompareTag(Tag(t));
      for (const char* t : kHazardTags) hazard = hazard || o->CompareTag(Tag(t));
      for (auto& c : o->components()) {
        auto* col = dynamic_cast<const Collider2D*>(c.get());
        if (!col) continue;
        Rigidbody2D* rb = col->attachedRigidbody();
        bool moves = rb && rb->bodyType() != RigidbodyType2D::Static;
        // A static, solid collider without a piece tag, such as a plain wall, does not count
        // towards the height.
        if (!(piece || col->isTrigger() || moves)) continue;
        Bounds2D b = col->bounds();
        lo = std::min(lo, b.min.y);
        hi = std::max(hi, b.max.y);
        // One point for each collider, so a hazard made of three colliders adds three.
        if (hazard) g.hazards.push_back(px(b.center()));
      }
    });
  }
  // The span is cut to the stretch between the cup and the mouth. With the cup at -8.2 and the
  // mouth at 12.5 that stretch is 20.7, so machinery from -4 to 8.42 has a share of 12.42 / 20.7 =
  // 0.6.
  if (hi > lo && mouth > cupTop) {
    double span = std::min<double>(hi, mouth) - std::max<double>(lo, cupTop);
    g.machineryShare = std::clamp(span / (mouth - cupTop), 0.0, 1.0);
  }
  return g;
}

// Sets the order in which kinds are listed and which kinds CheckLevelRules wants on six boards.
// PiecesOn drops a kind that is not in this list, so a new one has to be added here as well as to
// the tag tables.
const std::vector<std::string> kPieceKinds = {"pin",   "rotating pipe", "rope",   "poison", "lava",      "spikes", "blade",
                                              "bomb",  "ice",           "acid drum", "portal", "bricks", "heart",
                                              "second pipe heads"};

// Walks the whole board, controls included, and gives each kind once however many objects have it.
// Inactive objects do not count. A heart is known by its script instead of a tag, and second pipe
// heads by the flags of LevelManager.
std::vector<std::string> PiecesOn(const GameObject& board) {
  static const std::pair<const char*, const char*> kByTag[] = {
      {"Pin", "pin"},        {"RotationPipe", "rotating pipe"}, {"Link", "rope"},   {"Poision", "poison"},
      {"Lava", "lava"},      {"BurstingSpikes", "spikes"},      {"Blade", "blade"}, {"Bomb", "bomb"},
      {"IceBar", "ice"},     {"Drum", "acid drum"},             {"End Portal", "portal"}, {"Bricks", "bricks"}};
  std::set<std::string> found;
  WalkTree(&board, [&](const GameObject* o) {
    if (!o->activeInHierarchy()) return;
    for (auto& [tag, kind] : kByTag)
      if (o->CompareTag(Tag(tag))) found.insert(kind);
    if (o->GetComponent("HeartScript")) found.insert("heart");
  });
  if (auto* lm = board.GetComponent<LevelManager>(); lm && (lm->startMultiple || lm->endMultiple))
    found.insert("second pipe heads");
  std::vector<std::string> out;
  for (auto& k : kPieceKinds)
    if (found.count(k)) out.push_back(k);
  return out;
}

// The kinds withoutEach takes off the board to see what changes. HazardKind has no entry for ice
// or bricks, so this test is how they can earn a role.
const std::vector<std::string> kRouteKinds = {"portal", "ice", "bricks"};

// Maps each kind to the names of the board's top-level objects that hold such a piece at any
// depth. HazardsMet cuts its paths down to the same names, and withoutEach looks for them when it
// switches a piece off. Controls, the frame and inactive objects are left out. Two top-level
// objects with the same name give one entry.
std::map<std::string, std::vector<std::string>> PieceObjects(const GameObject& board) {
  static const std::pair<const char*, const char*> kByTag[] = {
      {"Poision", "poison"},   {"Lava", "lava"},   {"BurstingSpikes", "spikes"}, {"Blade", "blade"},
      {"Bomb", "bomb"},        {"IceBar", "ice"},  {"Drum", "acid drum"},        {"End Portal", "portal"},
      {"Bricks", "bricks"}};
  std::map<std::string, std::vector<std::string>> out;
  for (auto& top : board.children()) {
    if (!top->activeInHierarchy() || isFrame(top->name())) continue;
    std::set<std::string> kinds;
    WalkTree(top.get(), [&](const GameObject* o) {
      if (!o->activeInHierarchy()) return;
      for (auto& [tag, kind] : kByTag)
        if (o->CompareTag(Tag(tag))) kinds.insert(kind);
      if (o->GetComponent("HeartScript")) kinds.insert("heart");
      // A portal counts with either the tag or the script, and the set keeps one that has both
      // from counting twice.
      if (o->GetComponent("PortalScript")) kinds.insert("portal");
    });
    for (auto& k : kinds) {
      auto& names = out[k];
      if (std::find(names.begin(), names.end(), top->name()) == names.end()) names.push_back(top->name());
    }
  }
  return out;
}

// Describes the solid, still part of the puzzle as coarse cells measured from the board's origin,
// so that boards compare alike wherever they stand. Colliders are sampled at points 0.2 apart, and
// a cell is kept once one point falls into it. The set leaves the cells sorted and free of
// duplicates.
LayoutCells LayoutOf(const GameObject& boardObject) {
  const GameObject* board = &boardObject;
  const Vec2 origin = board->transform.position().xy();
  constexpr double kStep = 0.2;  // world units between the points sampled inside a collider
  constexpr double kLeft = -10.8, kBottom = -8.2, kTop = 12.5;  // the cup's rim to the pipe's mouth
  std::set<std::pair<int, int>> cells;
  for (auto& top : board->children()) {
    if (isFrame(top->name())) continue;
    WalkTree(top.get(), [&](const GameObject* o) {
      if (!o->activeInHierarchy()) return;
      for (auto& c : o->components()) {
        auto* col = dynamic_cast<const Collider2D*>(c.get());
        if (!col || col->isTrigger() || !col->enabled()) continue;
        Rigidbody2D* rb = col->attachedRigidbody();
        if (rb && rb->bodyType() == RigidbodyType2D::Dynamic) continue;  // balls, drops, bombs, ropes
        Bounds2D b = col->bounds();
        // The small tolerance keeps a last point that falls on the far edge, which rounding in the
        // repeated sums could otherwise push just past it.
        for (double x = b.min.x; x <= b.max.x + 1e-9; x += kStep)
          for (double y = b.min.y; y <= b.max.y + 1e-9; y += kStep) {
            const double lx = x - origin.x, ly = y - origin.y;
            if (ly < kBottom || ly > kTop || lx < kLeft || lx > -kLeft) continue;
            if (!col->OverlapPoint({static_cast<float>(x), static_cast<float>(y)})) continue;
            cells.insert({static_cast<int>(std::floor((lx - kLeft) / kLayoutCell)),
                          static_cast<int>(std::floor((ly - kBottom) / kLayoutCell))});
          }
      }
    });
  }
  return LayoutCells(cells.begin(), cells.end());
}

// The share of cells, counted over both layouts, that have a cell of the other no more than one
// step away, diagonals included. If all 10 cells of one match and 10 of the other's 30 do, the
// score is 20 / 40 = 0.5, so a small layout inside a large one is no full match. The better of the
// plain and the mirrored comparison is returned, from 0 to 1.
double LayoutLikeness(const LayoutCells& a, const LayoutCells& b) {
  if (a.empty() && b.empty()) return 1;
  if (a.empty() || b.empty()) return 0;
  const int columns = static_cast<int>(std::ceil(2 * 10.8 / kLayoutCell));
  auto near = [](const std::set<std::pair<int, int>>& in, std::pair<int, int> c) {
    for (int dx = -1; dx <= 1; ++dx)
      for (int dy = -1; dy <= 1; ++dy)
        if (in.count({c.first + dx, c.second + dy})) return true;
    return false;
  };
  auto score = [&](const LayoutCells& other) {
    std::set<std::pair<int, int>> sa(a.begin(), a.end()), so(other.begin(), other.end());
    size_t matched = 0;
    for (auto& c : a) matched += near(so, c);
    for (auto& c : other) matched += near(sa, c);
    return static_cast<double>(matched) / static_cast<double>(a.size() + other.size());
  };
  LayoutCells mirrored;
  // Swaps left and right over the full width: column 0 changes places with column `columns` - 1.
  for (auto [x, y] : b) mirrored.push_back({columns - 1 - x, y});
  return std::max(score(b), score(mirrored));
}

// Goes through the layouts once and compares each with the first member of the families found so
// far, joining the first family that is close enough. Two later members may therefore be less
// alike than `likeness`, and the result depends on the order of the list. family[i] is the index
// of its family's first layout, which is i itself for a new family.
std::vector<size_t> LayoutFamilies(const std::vector<LayoutCells>& layouts, double likeness) {
  std::vector<size_t> family(layouts.size());
  std::vector<size_t> firsts;
  for (size_t i = 0; i < layouts.size(); ++i) {
    family[i] = i;
    for (size_t f : firsts)
      if (LayoutLikeness(layouts[f], layouts[i]) >= likeness) {
        family[i] = f;
        break;
      }
    if (family[i] == i) firsts.push_back(i);
  }
  return family;
}

// Builds its orders from the positions of the controls and hazards alone, without playing. The
// lowest control has the smallest second coordinate, as y grows upward. The stable sort leaves
// controls at equal positions in board order, so the same board gives the same orders each time.
std::vector<std::pair<std::string, std::vector<int>>> RulesOfThumb(const BoardGeometry& g) {
  const int n = static_cast<int>(g.centres.size());
  std::vector<int> idx(static_cast<size_t>(n));
  for (int i = 0; i < n; ++i) idx[static_cast<size_t>(i)] = i;
  auto sorted = [&](auto less) {
    std::vector<int> o = idx;
    std::stable_sort(o.begin(), o.end(), less);
    return o;
  };
  auto c = [&](int i) { return g.centres[static_cast<size_t>(i)]; };
  std::vector<std::pair<std::string, std::vector<int>>> out;
  out.push_back({"lowest first", sorted([&](int a, int b) { return c(a).second < c(b).second; })});
  out.push_back({"highest first", sorted([&](int a, int b) { return c(a).second > c(b).second; })});
  out.push_back({"left first", sorted([&](int a, int b) { return c(a).first < c(b).first; })});
  out.push_back({"right first", sorted([&](int a, int b) { return c(a).first > c(b).first; })});
  // With a single control this rule would only repeat the others. Of two controls equally near a
  // hazard, the lower index is taken.
  if (!g.hazards.empty() && n > 1) {
    auto near = [&](int i) {
      double best = 1e18;
      for (auto& h : g.hazards) best = std::min(best, std::hypot(h.first - c(i).first, h.second - c(i).second));
      return best;
    };
    int nearest = 0;
    for (int i = 1; i < n; ++i)
      if (near(i) < near(nearest)) nearest = i;
    // Builds on out[0], so "lowest first" has to stay the first rule. If that order is 2, 0, 1 and
    // control 0 is nearest to a hazard, the result is 2, 1, 0.
    std::vector<int> o = out[0].second;  // the rest lowest first
    o.erase(std::find(o.begin(), o.end(), nearest));
    o.push_back(nearest);
    out.push_back({"hazard's neighbour last", o});
  }
  return out;
}

// Reads the order of the controls back from the tap and hold lines of a stored script. A target
// that is not among `actions`, or a control used twice, cannot be written as a permutation. The
// result is then empty, and the caller leaves it out.
std::vector<int> SolutionOrder(const std::vector<std::string>& lines, const std::vector<SolveAction>& actions) {
  std::vector<int> order;
  std::vector<bool> used(actions.size(), false);
  for (auto& l : lines) {
    json j = json::parse(l, nullptr, false);
    if (!j.is_object()) continue;
    const std::string what = j.value("do", "");
    if (what != "tap" && what != "hold") continue;
    const std::string target = j.value("target", "");
    auto it = std::find_if(actions.begin(), actions.end(), [&](const SolveAction& a) { return a.target == target; });
    if (it == actions.end()) return {};
    const size_t i = static_cast<size_t>(it - actions.begin());
    if (used[i]) return {};
    used[i] = true;
    order.push_back(static_cast<int>(i));
  }
  if (order.empty()) return {};
  // Controls the solution does without follow in board order: with three controls and a script
  // that taps 2 and then 0, the order is 2, 0, 1. ExploreOrders needs all its orders to have the
  // same length.
  for (size_t i = 0; i < actions.size(); ++i)
    if (!used[i]) order.push_back(static_cast<int>(i));
  return order;
}

// Replaces the waits for a settled board with a fixed pause, 90 frames for a gap of 1.5 and 180
// for 3. Waits before the first action stay, so that play starts on the same board as in the
// stored script. Waits for anything else, such as the completion, stay too.
std::vector<std::string> PacedSolution(const std::vector<std::string>& lines, double gap) {
  if (gap <= 0) return lines;
  std::vector<std::string> out;
  bool acted = false;
  for (auto& l : lines) {
    json j = json::parse(l, nullptr, false);
    const std::string what = j.is_object() ? j.value("do", "") : "";
    if (what == "tap" || what == "hold") acted = true;
    if (acted && what == "wait_until" && j.value("until", "") == "settled") {
      // The pointer held off the board marks the time.
      out.push_back(json{{"do", "hold"}, {"world", {100, 100}}, {"frames", static_cast<int>(std::lround(gap * 60))}}.dump());
      continue;
    }
    out.push_back(l);
  }
  return out;
}

namespace {

// How close the balls have come to each second pipe head the board has (-1: none so far).
void closestToSecondHeads(BoardRun& run, std::vector<double>& closest) {
  GameObject* board = BoardInPlay(run.scene());
  auto* lm = board ? board->GetComponent<LevelManager>() : nullptr;
  if (!lm || !GameManager::Instance) return;
  std::vector<Vec2> heads;
  if (lm->startMultiple && lm->startPipeHead2) heads.push_back(lm->startPipeHead2->transform().position().xy());
  if (lm->endMultiple && lm->endPipeHead2) heads.push_back(lm->endPipeHead2->transform().position().xy());
  // Adds -1 for new entries only, so the distances from earlier calls are kept and can only
  // shrink.
  closest.resize(heads.size(), -1);
  for (auto& ball : GameManager::Instance->_balls) {
    // Balls that are gone or inactive are passed over; if none is left, the distances stay as they
    // were.
    if (!ball || !ball->activeInHierarchy()) continue;
    const Vec2 b = ball->transform.position().xy();
    for (size_t i = 0; i < heads.size(); ++i) {
      const double d = std::hypot(b.x - heads[i].x, b.y - heads[i].y);
      if (closest[i] < 0 || d < closest[i]) closest[i] = d;
    }
  }
}

// Each portal, ice bar and brick wall taken off the board at rest (in a copy of the game), and
// a few orders played again: the first that wins and the first two that fail. A piece whose
// absence changes how one of them ends has a role on the route.
json withoutEach(BoardRun& run, const std::vector<SolveAction>& actions, const std::vector<std::vector<int>>& orders,
                 const Exploration& ex, const std::map<std::string, std::vector<std::string>>& objects,
                 const std::string& res) {
  // ex.ends[i] belongs to orders[i], so each chosen order is stored beside the outcome it had with
  // all pieces in place. The counters below go up only on their own outcome, because && stops
  // before them otherwise.
  std::vector<std::vector<int>> again;
  std::vector<std::string> before;
  int wins = 0, fails = 0;
  for (size_t i = 0; i < orders.size(); ++i) {
    const std::string& out = ex.ends[i].outcome;
    if ((out == "won" && wins++ < 1) || (out == "failed" && fails++ < 2)) {
      again.push_back(orders[i]);
      before.push_back(out);
    }
  }
  json out = json::array();
  if (again.empty()) return out;
  for (const std::string& kind : kRouteKinds) {
    auto it = objects.find(kind);
    if (it == objects.end()) continue;
    for (const std::string& name : it->second) {
      // Removed first, so that a copy that dies before writing cannot have the ends of the piece
      // before it read as its own.
      fs::remove(res);
      // The piece is switched off in the copy alone, and the caller's board keeps it for the next
      // round. ExploreOrders then forks further copies from this one.
      int st = InCopy([&] {
        GameObject* board = BoardInPlay(run.scene());
        // Switches off all top-level objects with this name, as PieceObjects lists a shared name
        // once.
        for (auto& top : board->children())
          if (top->name() == name) top->SetActive(false);
        Exploration ax = ExploreOrders(run, actions, again, ExploreOptions{});
        std::ofstream f(res);
        for (auto& e : ax.ends) f << e.outcome << "\n";
      });
      std::ifstream in(res);
      json ends = json::array();
      // A copy that died counts as a change, and so does an order without a line, which reads as
      // crashed. If won, failed, failed becomes failed, failed, failed, the first order alone is
      // enough to mark the piece.
      bool changed = st != 0;
      for (size_t k = 0; k < again.size(); ++k) {
        std::string got;
        if (!std::getline(in, got)) got = "crashed";
        ends.push_back(got);
        changed = changed || got != before[k];
      }
      out.push_back({{"kind", kind}, {"object", name}, {"changed", changed}, {"orders", again}, {"before", before},
                     {"after", ends}});
    }
  }
  fs::remove(res);
  return out;
}

}  // namespace

namespace {

// The board skipped to from a failure on the board before it: the set comes back to the start
// from wherever that failure left it (rolling, falling, taken by a hazard) and, left alone, the
// board must wait for the player. A restart from the failure panel goes the same way.
std::string IdleAfterSkip(const ReportSettings& s, int level, int seed) {
  // Plays the board before to its stored failure, goes on to `level` in the same game and watches
  // it untouched. SummariseBoard relies on the wording: it ignores results that begin with "not
  // skipped" and takes "stuck" as the good end. `level` has to be above 1.
  std::vector<std::string> failing;
  try {
    failing = ReadScriptLines(SolutionPath(s.contentDir, level - 1, false));
  } catch (const std::exception&) {
    return "not skipped: no failing sequence stored for the board before";
  }
  try {
    BoardRun run(s.contentDir, level - 1, static_cast<uint64_t>(seed));
    run.Script(failing);
    if (PlayOutcome f = run.Run(kGrace); f != PlayOutcome::Failed)
      return std::string("not skipped: the board before does not fail (") + PlayOutcomeName(f) + ")";
    run.PlayOn(SkipAfterFailure(), level);
    return PlayOutcomeName(run.Run(kGrace));
  } catch (const std::exception& e) {
    return std::string("crashed: ") + e.what();
  }
}

}  // namespace

// One game is built and moved forward just twice, through the restart and then until the balls
// rest. The tests on it run in copies, so they do not disturb each other. An exception is stored
// under "error" beside the keys set until then, which is why SummariseBoard asks what a seed
// contains before reading it.
json MeasureBoardSeed(const ReportSettings& s, int level, int seed) {
  auto t0 = std::chrono::steady_clock::now();
  json r = {{"level", level}, {"seed", seed}, {"error", ""}};
  try {
    BoardRun run(s.contentDir, level, static_cast<uint64_t>(seed));
    PlayOutcome out = run.Run(0);  // the restart of the board
    if (out != PlayOutcome::Open) throw std::runtime_error(std::string("the restart ends ") + PlayOutcomeName(out));

    // The stored solution at each pace, each from a copy of the restarted game.
    json sol = json::object();
    // Stays empty when the script cannot be read, and each pace is then reported as "missing"
    // instead of ending the measuring.
    std::vector<std::string> solution;
    try {
      solution = ReadScriptLines(SolutionPath(s.contentDir, level, true));
    } catch (const std::exception&) {
    }
    // Named after the process, so that jobs running side by side do not write to the same file. It
    // is used again for the idle run and by withoutEach, and so is removed before each use.
    const std::string res = (fs::path(SolveScratchDir()) / ("pace-" + std::to_string(getpid()))).string();
    for (size_t p = 0; p < std::size(kPaces); ++p) {
      if (solution.empty()) {
        sol[kPaceNames[p]] = "missing";
        continue;
      }
      fs::remove(res);
      int st = InCopy([&] {
        // As stored, it also shows whether the balls pass the second pipe heads on their way.
        std::vector<double> closest;
        // Set in the copy only, so the probe does not run in the later tests.
        if (p == 0) run.probe = [&] { closestToSecondHeads(run, closest); };
        run.Script(PacedSolution(solution, kPaces[p]));
        // The stream closes when the lambda returns. That has to come before the _exit in InCopy,
        // which would not write out what is still buffered.
        std::ofstream out(res);
        out << PlayOutcomeName(run.Run(kGrace)) << "\n";
        for (double d : closest) out << d << "\n";
      });
      std::ifstream in(res);
      std::string got;
      std::getline(in, got);
      // An outcome needs both an exit status of 0 and a line in the file.
      sol[kPaceNames[p]] = st == 0 && !got.empty() ? got : std::string("crashed");
      if (p == 0 && st == 0) {
        json heads = json::array();
        for (double d; in >> d;) heads.push_back(d);
        r["secondHeads"] = heads;
      }
    }
    r["solution"] = sol;
    // Leaves before the orders are played, so the result has no "ends", and SummariseBoard gives
    // such a board little more than its solution counts.
    if (s.solutionsOnly) {
      r["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
      return r;
    }

    run.Script(SequenceScript({}, false));  // the balls in, the board at rest
    out = run.Run(0);
    if (out != PlayOutcome::Open)
      throw std::runtime_error(std::string("before any action the board ") + PlayOutcomeName(out));
    // Left alone, the board must neither win nor fail nor stall silently: the player is to act.
    {
      fs::remove(res);
      // Watches the untouched board for the grace time. SummariseBoard expects "stuck" here,
      // meaning that nothing ended the run, and lists another outcome as an idle end.
      int st = InCopy([&] { std::ofstream(res) << PlayOutcomeName(run.Run(kGrace)); });
      std::string got;
      std::getline(std::ifstream(res) >> std::ws, got);
      r["idle"] = st == 0 ? got : "crashed";
    }
    fs::remove(res);

    // Orders, rules and roles are all made of indices into this list, so they mean nothing without
    // it. It goes into the report as "controls" in the same order.
    std::vector<SolveAction> actions = BoardActionsIn(run.scene());
    json controls = json::array();
    for (auto& a : actions) controls.push_back({{"kind", a.kind}, {"label", a.label}, {"target", a.target}});
    r["controls"] = controls;
    GameObject* board = BoardInPlay(run.scene());
    if (!board) throw std::runtime_error("no board in play");
    BoardGeometry g = MeasureGeometry(*board, actions);
    r["geometry"] = {{"centres", g.centres},     {"minCentrePx", g.minCentrePx}, {"minGapPx", g.minGapPx},
                     {"overlap", g.overlap},     {"closest", g.closest},         {"machinery", g.machineryShare},
                     {"hazards", g.hazards.size()}};
    r["pieces"] = PiecesOn(*board);
    const auto objects = PieceObjects(*board);
    r["pieceObjects"] = objects;
    r["layout"] = LayoutOf(*board);
    auto rules = RulesOfThumb(g);
    std::vector<std::vector<int>> extra;
    for (auto& [name, o] : rules) extra.push_back(o);
    // A sample of many controls seldom meets the few orders that win soonest: the stored
    // solution's order goes in with the rules, so that the shortest win is measured.
    if (std::vector<int> o = SolutionOrder(solution, actions); !o.empty()) extra.push_back(o);
    // With few enough controls the set holds every permutation, `extra` is not used and set.extra
    // stays 0. Otherwise the rules and the solution stand at the front.
    OrderSet set = OrdersOf(static_cast<int>(actions.size()), level, s.maxComplete, s.sample, extra);
    ExploreOptions eo;
    auto started = std::chrono::steady_clock::now();
    auto lastSaid = started;
    eo.progress = [&](int done, int of) {
      // A line now and then on the boards that take long.
      auto now = std::chrono::steady_clock::now();
      if (done == of || now - lastSaid < std::chrono::seconds(10)) return;
      lastSaid = now;
      std::printf("%s seed %d: orders of %d of %d first actions played (%.0f s)\n", LevelName(level).c_str(), seed, done,
                  of, std::chrono::duration<double>(now - started).count());
      std::fflush(stdout);
    };
    Exploration ex = ExploreOrders(run, actions, set.orders, eo);
    json ends = json::array();
    // Stored by position: PieceRoles and SummariseBoard read the outcome as e[0], the number of
    // actions used as e[1] and the causes as e[2].
    for (auto& e : ex.ends) ends.push_back({e.outcome, e.used, e.causes});
    r["orders"] = set.orders;
    r["complete"] = set.complete;
    r["ruleOrders"] = set.extra;
    r["ends"] = ends;
    r["runs"] = ex.runs;
    // Has to follow the exploration, as it picks its orders by how they ended there, and needs
    // `run` still at rest before the first action.
    r["without"] = withoutEach(run, actions, set.orders, ex, objects, res);
    json ruleOrders = json::object();
    for (auto& [name, o] : rules) ruleOrders[name] = o;
    r["rules"] = ruleOrders;
    // The errors of this process's own run come first, then those logged in the copies, each text
    // once.
    std::vector<std::string> errs = run.errors();
    for (auto& e : ex.errors)
      if (std::find(errs.begin(), errs.end(), e) == errs.end()) errs.push_back(e);
    r["gameErrors"] = errs;
  } catch (const std::exception& e) {
    r["error"] = e.what();
  }
  // It builds a game of its own: once a board, on the first seed.
  if (level > 1 && seed == 1 && r.value("error", std::string()).empty()) r["idleAfterSkip"] = IdleAfterSkip(s, level, seed);
  r["seconds"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  return r;
}

namespace {

// Which pieces of a board have a role the orders show (docs/levels.md, "Piece roles").
void PieceRoles(json& b, const std::vector<const json*>& ok) {
  // The first seed's list names the controls for all seeds, so an index has to mean the same
  // control in each of them.
  const json& list = ok.front()->at("controls");
  const size_t nc = list.size();
  // Three counts for each control, summed over the seeds: wins that used it, failures that used it
  // and failures that came right after it.
  std::vector<int> inWins(nc, 0), failsIn(nc, 0), failsLast(nc, 0);
  int wins = 0;
  std::map<std::string, std::vector<std::string>> roles;
  auto add = [&](const std::string& kind, const std::string& what) {
    auto& v = roles[kind];
    if (std::find(v.begin(), v.end(), what) == v.end()) v.push_back(what);
  };
  for (const json* s : ok) {
    const json& ends = (*s)["ends"];
    for (size_t i = 0; i < ends.size(); ++i) {
      const json& e = ends[i];
      const auto order = (*s)["orders"][i].get<std::vector<int>>();
      const std::string out = e[0];
      // Only actions that were played count. If 2>0>1 won after 2 actions, controls 2 and 0 are
      // credited and 1 is not.
      const size_t used = std::min<size_t>(e[1].get<size_t>(), order.size());
      if (out == "won") {
        ++wins;
        for (size_t k = 0; k < used; ++k) ++inWins[static_cast<size_t>(order[k])];
      } else if (out == "failed") {
        for (size_t k = 0; k < used; ++k) ++failsIn[static_cast<size_t>(order[k])];
        if (used > 0) ++failsLast[static_cast<size_t>(order[used - 1])];
        // The causes HazardsMet recorded give a hazard its role: it has made at least one order
        // fail.
        if (e.size() > 2)
          for (auto& c : e[2]) add(c[0].get<std::string>(), c[1].get<std::string>());
      }
    }
    for (auto& w : s->value("without", json::array()))
      if (w["changed"].get<bool>()) add(w["kind"].get<std::string>(), w["object"].get<std::string>());
    // Second pipe heads mark a way in or out when the balls of the stored solution pass
    // through each of them.
    const json heads = s->value("secondHeads", json::array());
    bool passed = !heads.empty();
    // A distance of -1 means that no ball was measured, and it fails the test just as one above
    // 1.2 does. One head missed is enough to deny the role.
    for (auto& d : heads) passed = passed && d.get<double>() >= 0 && d.get<double>() <= kHeadPass;
    if (passed) add("second pipe heads", "heads");
  }
  json controlRoles = json::object();
  for (size_t c = 0; c < nc; ++c) {
    // Uses the wording of kPieceKinds, so that a control's role also counts for its kind.
    const std::string kind = list[c]["kind"] == "tap" ? "pin" : list[c]["kind"] == "turn" ? "rotating pipe" : "rope";
    const std::string label = list[c]["label"];
    // Needed: no win without it. A trap: using it is what loses (the failure comes on it, or
    // no order that used it ever won). Optional: some wins use it, and using it loses nothing.
    const char* role = wins > 0 && inWins[c] == wins                       ? "needed"
                       : failsLast[c] > 0 || (inWins[c] == 0 && failsIn[c] > 0) ? "trap"
                       : inWins[c] > 0                                      ? "optional"
                                                                            : "idle";
    // The test for "needed" comes first: a control in all 10 of 10 wins is needed even if some
    // failures came on it. One that is in 4 of the 10 and was the last action of a failure is a
    // trap.
    controlRoles[label] = role;
    if (std::string(role) == "needed" || std::string(role) == "trap") add(kind, label);
  }
  b["controlRoles"] = controlRoles;
  json r = json::object();
  for (auto& [kind, what] : roles) r[kind] = what;
  b["roles"] = r;
  // Kinds present on the board that got no role from a control, a failure, a removal or the pipe
  // heads.
  json without = json::array();
  for (auto& k : b.value("pieces", json::array()))
    if (!roles.count(k.get<std::string>())) without.push_back(k);
  b["withoutRole"] = without;
}

}  // namespace

// Merges the results of one board's seeds, of which there must be at least one. Times and runs are
// added up, and a game error seen on several seeds is listed once. If no seed got as far as
// "ends", the result stops after the solution and idle figures. Readers recognise that by the
// missing "orders" key.
json SummariseBoard(const std::vector<json>& seeds) {
  json b = {{"level", seeds.at(0).at("level")}, {"seeds", seeds.size()}};
  std::vector<std::string> errors;
  double seconds = 0;
  int runs = 0;
  for (auto& s : seeds) {
    seconds += s.value("seconds", 0.0);
    runs += s.value("runs", 0);
    if (!s.value("error", std::string()).empty())
      errors.push_back("seed " + std::to_string(s.value("seed", 0)) + ": " + s["error"].get<std::string>());
    for (auto& e : s.value("gameErrors", json::array()))
      if (std::find(errors.begin(), errors.end(), "game error: " + e.get<std::string>()) == errors.end())
        errors.push_back("game error: " + e.get<std::string>());
  }
  b["errors"] = errors;
  b["seconds"] = seconds;
  b["runs"] = runs;

  // Seeds that measured the board all saw the same controls and orders.
  std::vector<const json*> ok;
  for (auto& s : seeds)
    if (s.contains("ends")) ok.push_back(&s);
  json sol = json::object();
  for (const char* p : kPaceNames) {
    int won = 0, played = 0;
    for (auto& s : seeds)
      if (s.contains("solution")) {
        // A seed that broke off before its solutions were stored is not counted in `of`; its error
        // is listed instead.
        ++played;
        if (s["solution"].value(p, "") == "won") ++won;
      }
    sol[p] = {{"won", won}, {"of", played}};
  }
  b["solution"] = sol;
  json idle = json::array();
  for (auto& s : seeds) {
    if (s.contains("idle") && s["idle"] != "stuck") idle.push_back({{"seed", s["seed"]}, {"outcome", s["idle"]}});
    // Only a board that really was skipped to counts: the board before's stored failure may
    // not fail on every seed.
    if (s.contains("idleAfterSkip") && s["idleAfterSkip"] != "stuck" && !s["idleAfterSkip"].get<std::string>().starts_with("not skipped"))
      idle.push_back({{"seed", s["seed"]}, {"outcome", s["idleAfterSkip"]}, {"after", "a skip from a failure"}});
  }
  b["idleEnds"] = idle;
  if (ok.empty()) return b;

  const json& first = *ok.front();
  b["controls"] = first["controls"].size();
  b["controlList"] = first["controls"];
  b["pieces"] = first.value("pieces", json::array());
  b["geometry"] = first["geometry"];
  b["pieceObjects"] = first.value("pieceObjects", json::object());
  b["layout"] = first.value("layout", json::array());
  b["complete"] = first["complete"];
  const size_t n = first["orders"].size();
  b["orders"] = n;
  double shareSum = 0;
  int shortest = -1, shortestAny = -1, stuck = 0;
  json stalls = json::array();
  // Stays true for an order only if it wins on each seed that was measured.
  std::vector<bool> wonEverywhere(n, true);
  // The share of a sample is of its random orders: the rules of thumb at its front were picked
  // because they often win.
  const size_t ruled = std::min(n, static_cast<size_t>(first.value("ruleOrders", 0)));
  // Of 246 orders with 6 at the front, the share is taken over the other 240. If the front makes
  // up the whole list, all orders count, which also keeps the divisor from being 0.
  const size_t drawn = ruled < n ? n - ruled : n;
  for (const json* s : ok) {
    int won = 0;
    for (size_t i = 0; i < n; ++i) {
      const json& e = (*s)["ends"][i];
      const std::string out = e[0];
      const int used = e[1];
      if (out == "won") {
        if (i >= ruled || drawn == n) ++won;
        if (shortestAny < 0 || used < shortestAny) shortestAny = used;
      } else {
        wonEverywhere[i] = false;
      }
      // Takes in crashed copies as well as stuck runs. All are counted, but only the first 8 are
      // kept as examples.
      if (out != "won" && out != "failed") {
        ++stuck;
        if (stalls.size() < 8) stalls.push_back({{"seed", (*s)["seed"]}, {"order", (*s)["orders"][i]}, {"outcome", out}, {"used", used}});
      }
    }
    // Seeds weigh the same: 60 and 84 wins of 240 give 0.25 and 0.35, and so a win share of 0.30.
    shareSum += n ? static_cast<double>(won) / static_cast<double>(drawn) : 0;
  }
  for (size_t i = 0; i < n; ++i)
    if (wonEverywhere[i]) {
      // Takes the number of actions from the first measured seed, though the same order may win
      // after a different number on another.
      const int used = (*ok.front())["ends"][i][1];
      if (shortest < 0 || used < shortest) shortest = used;
    }
  b["winShare"] = shareSum / static_cast<double>(ok.size());
  // Prefers orders that win on every seed. If there are none, the shortest win on a single seed is
  // used, and -1 means that no order won at all.
  b["shortestWin"] = shortest >= 0 ? shortest : shortestAny;
  b["stuckRuns"] = stuck;
  b["stalls"] = stalls;
  json rulesWon = json::array();
  for (auto& [name, order] : first["rules"].items()) {
    // Finds the rule by comparing whole orders. It is credited with the board only if that order
    // wins on every measured seed.
    auto it = std::find(first["orders"].begin(), first["orders"].end(), order);
    if (it == first["orders"].end()) continue;
    size_t i = static_cast<size_t>(it - first["orders"].begin());
    if (wonEverywhere[i]) rulesWon.push_back(name);
  }
  b["rulesWon"] = rulesWon;
  PieceRoles(b, ok);
  return b;
}

namespace {

// Boards without the key, such as those that could not be measured, are left out of the mean.
// `any` tells an empty range from a true average of 0, which would otherwise look like a broken
// rule on the shortest win.
double average(const json& boards, int from, const char* key, bool* any = nullptr) {
  double sum = 0;
  int count = 0;
  for (auto& b : boards)
    if (b["level"].get<int>() >= from && b.contains(key)) {
      sum += b[key].get<double>();
      ++count;
    }
  if (any) *any = count > 0;
  return count ? sum / count : 0;
}

std::string fmt(const char* f, double v) {
  char buf[64];
  std::snprintf(buf, sizeof buf, f, v);
  return buf;
}

}  // namespace

// Boards without a layout take no part, so `measured` leads from an index in `layouts` back to its
// board. The pointers hold because the array of boards does not grow here. A family goes by the
// level of its first board.
void AssignFamilies(json& report) {
  std::vector<LayoutCells> layouts;
  std::vector<json*> measured;
  for (auto& b : report["boards"])
    if (b.contains("layout") && !b["layout"].empty()) {
      layouts.push_back(b["layout"].get<LayoutCells>());
      measured.push_back(&b);
    }
  const std::vector<size_t> family = LayoutFamilies(layouts);
  for (size_t i = 0; i < measured.size(); ++i) (*measured[i])["family"] = (*measured[family[i]])["level"];
}

// Returns one line of text for each broken rule, and an empty list when all are met. The rules for
// single boards come first, then those that need averages or counts over many boards. `ciOnly`
// leaves out the machinery share, the piece kinds, the layout families and the rules of thumb.
std::vector<std::string> CheckLevelRules(const json& report, bool ciOnly) {
  std::vector<std::string> v;
  const json& boards = report.at("boards");
  auto say = [&](int level, const std::string& s) { v.push_back("board " + std::to_string(level) + ": " + s); };
  std::map<std::string, int> ruleWins;
  for (auto& b : boards) {
    const int n = b["level"];
    for (auto& e : b["errors"]) say(n, e.get<std::string>());
    for (auto& e : b["idleEnds"])
      say(n, "left alone" + (e.contains("after") ? " after " + e["after"].get<std::string>() : std::string()) +
                 " it ends " + e["outcome"].get<std::string>() + " (seed " + std::to_string(e["seed"].get<int>()) + ")");
    // A board without orders has nothing more to test here, but its errors and idle ends above and
    // its solution below still count.
    if (!b.contains("orders")) continue;
    if (b["stuckRuns"].get<int>() > 0) {
      std::string ex;
      // Spells out the first stall only, with the labels of its controls in the form "A > B".
      for (auto& st : b["stalls"]) {
        std::string order;
        for (int i : st["order"]) {
          if (!order.empty()) order += " > ";
          order += b["controlList"][static_cast<size_t>(i)]["label"].get<std::string>();
        }
        ex = "seed " + std::to_string(st["seed"].get<int>()) + ": " + order + " ends " + st["outcome"].get<std::string>() +
             " after " + std::to_string(st["used"].get<int>());
        break;
      }
      say(n, std::to_string(b["stuckRuns"].get<int>()) + " runs neither win nor fail (" + ex + ")");
    }
    const int controls = b["controls"];
    if (n >= 11 && controls < 3) say(n, std::to_string(controls) + " controls, under 3");
    if (n >= 61 && controls < 4) say(n, std::to_string(controls) + " controls, under 4");
    if (n >= 11 && b["winShare"].get<double>() >= 1) say(n, "every order wins");
    if (b["shortestWin"].get<int>() < 0) say(n, "no order wins");
    const json& g = b["geometry"];
    if (g["overlap"].get<bool>()) say(n, "tap areas overlap (" + g["closest"].get<std::string>() + ")");
    // The value is negative when there were not two controls to compare, and the rule then does
    // not apply.
    if (g["minCentrePx"].get<double>() >= 0 && g["minCentrePx"].get<double>() < 120)
      say(n, "tap centres " + fmt("%.0f", g["minCentrePx"].get<double>()) + " px apart, under 120");
    if (!ciOnly && g["machinery"].get<double>() < 0.6)
      say(n, "the machinery spans " + fmt("%.0f", 100 * g["machinery"].get<double>()) + "% of the height, under 60%");
    for (auto& rule : b["rulesWon"]) ++ruleWins[rule.get<std::string>()];
  }
  for (auto& b : boards) {
    const int n = b["level"];
    for (auto& [pace, w] : b["solution"].items()) {
      // Integer division sets the allowance: 2 seeds need 2 wins, 29 need 29, 30 need 29 and 60
      // need 58.
      const int won = w["won"], of = w["of"];
      // One miss in thirty seeds is allowed; on fewer seeds every one must win.
      if (won < of - of / 30)
        say(n, "the stored solution (" + pace + " between actions) wins on " + std::to_string(won) + " of " +
                   std::to_string(of) + " seeds");
    }
  }
  bool any = false;
  // These limits hold for averages, so a single board may pass them. `any` keeps a report without
  // boards in the range from breaking them.
  double a11 = average(boards, 11, "winShare", &any);
  if (any && a11 > 1.0 / 3) v.push_back("boards 11 on: winning orders " + fmt("%.2f", a11) + " on average, over 1/3");
  double a31 = average(boards, 31, "shortestWin", &any);
  if (any && a31 < 3) v.push_back("boards 31 on: shortest win " + fmt("%.2f", a31) + " actions on average, under 3");
  double a61 = average(boards, 61, "winShare", &any);
  if (any && a61 > 1.0 / 6) v.push_back("boards 61 on: winning orders " + fmt("%.2f", a61) + " on average, over 1/6");
  // Ten by ten from board 11 the curve rises: fewer winning orders, longer shortest wins.
  std::map<int, std::pair<double, double>> tens;  // first board -> sums of share, shortest win
  std::map<int, int> tensCount;
  for (auto& b : boards)
    if (b.contains("winShare") && b["level"].get<int>() >= 11) {
      // Levels 11 to 20 go to 11 and 21 to 30 go to 21; for level 20, 19 / 10 * 10 + 1 = 11.
      int first = (b["level"].get<int>() - 1) / 10 * 10 + 1;
      tens[first].first += b["winShare"].get<double>();
      tens[first].second += b["shortestWin"].get<double>();
      ++tensCount[first];
    }
  const std::pair<double, double>* before = nullptr;
  int beforeFirst = 0;
  std::map<int, std::pair<double, double>> avg;
  for (auto& [first, sums] : tens) avg[first] = {sums.first / tensCount[first], sums.second / tensCount[first]};
  for (auto& [first, a] : avg) {
    auto range = [](int f) { return std::to_string(f) + "-" + std::to_string(f + 9); };
    // Each ten is held against the one before it in the report, which need not be the adjacent ten
    // if boards were left out. The slack of 1e-9 lets equal averages pass despite rounding.
    if (before && a.first > before->first + 1e-9)
      v.push_back("boards " + range(first) + ": winning orders " + fmt("%.2f", a.first) + " on average, more than " +
                  fmt("%.2f", before->first) + " on boards " + range(beforeFirst));
    if (before && a.second < before->second - 1e-9)
      v.push_back("boards " + range(first) + ": shortest win " + fmt("%.2f", a.second) + " on average, less than " +
                  fmt("%.2f", before->second) + " on boards " + range(beforeFirst));
    before = &a;
    beforeFirst = first;
  }
  // Each kind of piece on six boards at least, each time with a role, once the report covers
  // every board.
  if (!ciOnly && report.value("allBoards", false) && !report.value("solutionsOnly", false)) {
    // Counts boards, not pieces: each kind appears once in a board's list. A kind that no board
    // has comes out as 0 and is reported too.
    std::map<std::string, int> on, withRole;
    for (auto& b : boards) {
      for (auto& k : b.value("pieces", json::array())) ++on[k.get<std::string>()];
      const json roles = b.value("roles", json::object());
      for (auto& [k, what] : roles.items()) ++withRole[k];
    }
    for (auto& k : kPieceKinds)
      if (withRole[k] < 6)
        v.push_back(k + ": on " + std::to_string(on[k]) + " boards, with a role on " + std::to_string(withRole[k]) +
                    ", under 6");
  }
  // No layout family on more than five boards.
  std::map<int, std::vector<int>> families;
  for (auto& b : boards)
    if (b.contains("family")) families[b["family"].get<int>()].push_back(b["level"].get<int>());
  for (auto& [first, members] : families)
    if (!ciOnly && members.size() > kMaxFamily) {
      std::string list;
      for (int m : members) list += (list.empty() ? "" : ", ") + std::to_string(m);
      v.push_back("layout family of board " + std::to_string(first) + ": " + std::to_string(members.size()) +
                  " boards (" + list + "), over " + std::to_string(kMaxFamily));
    }
  // A fifth of all boards in the report, measured or not: with 100 boards, a rule may win 20 but
  // not 21.
  const size_t count = boards.size();
  for (auto& [rule, wins] : ruleWins)
    if (!ciOnly && static_cast<double>(wins) > static_cast<double>(count) / 5)
      v.push_back("the rule \"" + rule + "\" wins " + std::to_string(wins) + " of " + std::to_string(count) +
                  " boards, over a fifth");
  return v;
}

// Gives a row for each board, then the count of boards for each kind of piece, the pieces without
// a role and the averages by ten. In a row, * marks a sample instead of all orders and ! marks
// overlapping tap areas. The solution column holds wins out of seeds for each pace. A
// solutions-only report ends after the rows.
std::string ReportTable(const json& report) {
  std::ostringstream o;
  char buf[512];
  std::snprintf(buf, sizeof buf, "%-6s %4s %6s %5s %5s %5s %-17s %6s %6s %5s %6s %6s %s\n", "board", "ctrl", "orders",
                "win", "short", "stuck", "solution s/1.5/3", "centre", "gap", "span", "family", "time", "rules that win");
  if (report.value("solutionsOnly", false)) std::snprintf(buf, sizeof buf, "%-6s %s\n", "board", "solution s/1.5/3");
  o << buf;
  for (auto& b : report["boards"]) {
    std::string sol;
    for (const char* p : kPaceNames) {
      if (!sol.empty()) sol += " ";
      sol += std::to_string(b["solution"][p]["won"].get<int>()) + "/" + std::to_string(b["solution"][p]["of"].get<int>());
    }
    // A board without orders gets a short row with its first error or, in a solutions-only report,
    // the solution counts.
    if (!b.contains("orders")) {
      std::snprintf(buf, sizeof buf, "%-6d %s\n", b["level"].get<int>(),
                    !b["errors"].empty()                  ? b["errors"][0].get<std::string>().c_str()
                    : report.value("solutionsOnly", false) ? ("solution " + sol).c_str()
                                                          : "no measure");
      o << buf;
      continue;
    }
    const json& g = b["geometry"];
    std::string rules;
    for (auto& r : b["rulesWon"]) rules += (rules.empty() ? "" : ", ") + r.get<std::string>();
    // Shares its column widths with the heading line above, so a changed column has to change in
    // both. snprintf cuts off what does not fit into the buffer.
    std::snprintf(buf, sizeof buf, "%-6d %4d %5d%s %5.0f%% %5d %5d %-17s %6.0f %5.0f%s %4.0f%% %6s %5.1fs %s\n",
                  b["level"].get<int>(), b["controls"].get<int>(), b["orders"].get<int>(),
                  b["complete"].get<bool>() ? " " : "*", 100 * b["winShare"].get<double>(), b["shortestWin"].get<int>(),
                  b["stuckRuns"].get<int>(), sol.c_str(), g["minCentrePx"].get<double>(), g["minGapPx"].get<double>(),
                  g["overlap"].get<bool>() ? "!" : " ", 100 * g["machinery"].get<double>(),
                  b.contains("family") ? std::to_string(b["family"].get<int>()).c_str() : "-", b["seconds"].get<double>(),
                  rules.c_str());
    o << buf;
  }
  // The curve ten by ten.
  std::map<int, std::vector<const json*>> tens;
  for (auto& b : report["boards"])
    if (b.contains("winShare")) tens[(b["level"].get<int>() - 1) / 10 * 10 + 1].push_back(&b);
  std::map<std::string, int> on;
  for (auto& b : report["boards"])
    for (auto& k : b.value("pieces", json::array())) ++on[k.get<std::string>()];
  std::map<std::string, int> withRole;
  for (auto& b : report["boards"]) {
    const json roles = b.value("roles", json::object());
    for (auto& [k, what] : roles.items()) ++withRole[k];
  }
  if (report.value("solutionsOnly", false)) return o.str();
  o << "\nboards with each kind of piece (with a role):";
  for (size_t i = 0; i < kPieceKinds.size(); ++i)
    o << (i ? ", " : " ") << kPieceKinds[i] << " " << on[kPieceKinds[i]] << " (" << withRole[kPieceKinds[i]] << ")";
  o << "\n";
  // What a designer would change first: the pieces that are there for nothing.
  std::string idle;
  for (auto& b : report["boards"]) {
    std::string here;
    for (auto& k : b.value("withoutRole", json::array())) here += (here.empty() ? "" : ", ") + k.get<std::string>();
    const json controlRoles = b.value("controlRoles", json::object());
    // Controls are judged one by one, so a pin can be listed here although the kind "pin" has a
    // role through another pin.
    for (auto& [label, role] : controlRoles.items())
      if (role != "needed" && role != "trap") here += (here.empty() ? "" : ", ") + label + " " + role.get<std::string>();
    if (!here.empty()) idle += "  " + std::to_string(b["level"].get<int>()) + ": " + here + "\n";
  }
  if (!idle.empty()) o << "\npieces without a role (kinds; controls optional or idle):\n" << idle;
  if (!tens.empty()) o << "\nten by ten: winning orders, shortest win, controls (averages)\n";
  for (auto& [first, bs] : tens) {
    double share = 0, shortest = 0, controls = 0;
    for (const json* b : bs) {
      share += (*b)["winShare"].get<double>();
      shortest += (*b)["shortestWin"].get<double>();
      controls += (*b)["controls"].get<double>();
    }
    const double n = static_cast<double>(bs.size());
    std::snprintf(buf, sizeof buf, "  %3d-%-3d %5.0f%% %5.2f %5.2f\n", first, first + 9, 100 * share / n, shortest / n,
                  controls / n);
    o << buf;
  }
  return o.str();
}

namespace {

// Every (board, seed) on the shared process pool.
std::vector<json> runItems(const std::vector<std::pair<int, int>>& items, int jobs,
                           const std::function<json(int, int)>& work) {
  // Each board and seed has a process of its own, so a crash costs that one result. What takes its
  // place has only a level, a seed and an error, which is enough for SummariseBoard to list it.
  return RunInProcesses(
      items.size(), jobs, [&](size_t i) { return work(items[i].first, items[i].second); },
      [&](size_t i) { return LevelName(items[i].first); },
      [&](size_t i, int status) {
        return json{{"level", items[i].first},
                    {"seed", items[i].second},
                    {"error", "the solver process ended without a result (status " + std::to_string(status) + ")"}};
      });
}

}  // namespace

namespace {

// Returns 1 only when the rules that were asked for are broken; without checkRules it prints
// nothing and returns 0.
int finish(const ReportSettings& settings, const json& report) {
  int code = 0;
  if (settings.checkRules) {
    auto v = CheckLevelRules(report, settings.ciRules);
    std::printf("\nlevel rules%s: %s\n", settings.ciRules ? " (CI's)" : "",
                v.empty() ? "every rule met" : (std::to_string(v.size()) + " broken").c_str());
    for (auto& s : v) std::printf("  %s\n", s.c_str());
    if (!v.empty()) code = 1;
    if (settings.ciRules) {
      // The design rules beyond CI's are reported, not held to.
      std::vector<std::string> design;
      // Runs the full check again and takes out the lines already printed, comparing their text.
      // What remains is printed but leaves the exit code alone.
      for (auto& s : CheckLevelRules(report, false))
        if (std::find(v.begin(), v.end(), s) == v.end()) design.push_back(s);
      if (!design.empty()) std::printf("\nnot checked here, the design rules also broken: %zu\n", design.size());
      for (auto& s : design) std::printf("  %s\n", s.c_str());
    }
  }
  return code;
}

}  // namespace

// With fromPath, shows and checks a saved report without playing. Otherwise it checks the levels
// against the content, measures each with each seed in the process pool, and then summarises,
// prints and saves the result. Returns 1 for unusable input, a report that could not be written or
// a broken rule.
int RunReport(const ReportSettings& settings) {
  if (!settings.fromPath.empty()) {
    std::ifstream in(settings.fromPath);
    json report = json::parse(in, nullptr, false);
    if (!in.is_open() || report.is_discarded() || !report.is_object() || !report.contains("boards") ||
        !report["boards"].is_array()) {
      std::fprintf(stderr, "pinflow solve: %s is not a report\n", settings.fromPath.c_str());
      return 1;
    }
    // A file can have a list of boards and still hold values of other types. The JSON library's
    // exceptions then become a message and exit code 1.
    try {
      std::printf("%s", ReportTable(report).c_str());
      return finish(settings, report);
    } catch (const json::exception& e) {
      std::fprintf(stderr, "pinflow solve: %s is not a report of this version: %s\n", settings.fromPath.c_str(), e.what());
      return 1;
    }
  }
  SolveScratchDir();  // made before any fork, removed by the parent alone
  Log::SetQuiet(true);
  const int count = CountLevels(settings.contentDir);
  if (count == 0) {
    std::fprintf(stderr, "pinflow solve: no level boards under %s/levels\n", settings.contentDir.c_str());
    return 1;
  }
  std::vector<int> levels = settings.levels;
  if (levels.empty())
    for (int n = 1; n <= count; ++n) levels.push_back(n);
  for (int n : levels)
    if (n < 1 || n > count) {
      std::fprintf(stderr, "pinflow solve: there is no level %d (the content has %d)\n", n, count);
      return 1;
    }
  const int seeds = std::max(1, settings.seeds), jobs = std::max(1, settings.jobs);
  // Seeds count from 1, and MeasureBoardSeed does its test after a skip only on seed 1.
  std::vector<std::pair<int, int>> items;
  for (int n : levels)
    for (int s = 1; s <= seeds; ++s) items.push_back({n, s});
  auto t0 = std::chrono::steady_clock::now();
  auto elapsed = [&] { return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count(); };
  std::printf("pinflow solve --report: %zu board(s) x %d seed(s), %d job(s), frames of %.6g s\n", levels.size(), seeds,
              jobs, BoardRun::FrameDt());
  // This runs in a process of the pool: it prints its own progress line, and only the returned
  // JSON reaches the parent.
  auto results = runItems(items, jobs, [&](int level, int seed) {
    json r = MeasureBoardSeed(settings, level, seed);
    int won = 0;
    for (auto& e : r.value("ends", json::array()))
      if (e[0] == "won") ++won;
    if (!r["error"].get<std::string>().empty())
      std::printf("%s seed %d: %s\n", LevelName(level).c_str(), seed, r["error"].get<std::string>().c_str());
    else if (settings.solutionsOnly)
      std::printf("%s seed %d: solution %s, %s, %s (%.1f s)\n", LevelName(level).c_str(), seed,
                  r["solution"]["settled"].get<std::string>().c_str(), r["solution"]["1.5s"].get<std::string>().c_str(),
                  r["solution"]["3s"].get<std::string>().c_str(), r["seconds"].get<double>());
    else
      std::printf("%s seed %d: %zu orders, %d won, %d runs, solution %s (%.1f s)\n", LevelName(level).c_str(), seed,
                  r["ends"].size(), won, r["runs"].get<int>(), r["solution"]["settled"].get<std::string>().c_str(),
                  r["seconds"].get<double>());
    std::fflush(stdout);
    return r;
  });

  // The set counts a level given twice only once, so "allBoards" is true only if every board is
  // covered. The rule on piece kinds applies only then.
  json report = {{"content", settings.contentDir}, {"seeds", seeds}, {"jobs", jobs},
                 {"allBoards", static_cast<int>(std::set<int>(levels.begin(), levels.end()).size()) == count},
                 {"maxComplete", settings.maxComplete}, {"sample", settings.sample},
                 {"solutionsOnly", settings.solutionsOnly}, {"frameDt", BoardRun::FrameDt()}};
  json boards = json::array();
  // The map puts the boards in ascending order however the levels were given, so a layout family
  // goes by its lowest level in the report.
  std::map<int, std::vector<json>> by;
  for (auto& r : results) by[r["level"].get<int>()].push_back(r);
  for (auto& [level, rs] : by) boards.push_back(SummariseBoard(rs));
  report["boards"] = boards;
  // Compares the boards with each other, so all of them have to be in the report by now. The table
  // and the rule check read the families and have to come later.
  AssignFamilies(report);
  report["wallSeconds"] = elapsed();
  // Adds up the time of all jobs, which can come to more than the time on the clock.
  double cpu = 0;
  for (auto& b : boards) cpu += b["seconds"].get<double>();
  report["boardSeconds"] = cpu;

  std::printf("\n%s", ReportTable(report).c_str());
  std::printf("\n%zu board(s), %d seed(s): %.1f s of solver time, %.1f s on the clock with %d job(s)\n", levels.size(),
              seeds, cpu, elapsed(), jobs);
  int code = 0;
  if (!settings.jsonPath.empty()) {
    std::ofstream out(settings.jsonPath, std::ios::trunc);
    out << report.dump(1) << "\n";
    if (!out) {
      std::fprintf(stderr, "pinflow solve: cannot write %s\n", settings.jsonPath.c_str());
      code = 1;
    } else {
      std::printf("wrote %s\n", settings.jsonPath.c_str());
    }
  }
  // The rules are checked and printed even if the file could not be written.
  const int rules = finish(settings, report);
  return code ? code : rules;
}

}  // namespace pf::app
