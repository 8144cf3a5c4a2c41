#pragma once
// The real game with one of the piece fixture boards (tests/pieces/fixtures/) as level 1, and
// helpers to put balls on it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {

class PiecesGame : public GameTest {
 protected:
  // Copies the project's content with the board `name` ("bomb" for bomb_board.json) standing
  // in for level 1, starts the game and runs its first two frames (the board is built in the
  // first, its pieces start in the second).
  void StartWithBoard(const std::string& name) {
    UseBoard(name);
    Start();
    Frames(2);
  }
  // The same content set-up without starting, for runs of the real program.
  void UseBoard(const std::string& name) {
    namespace fs = std::filesystem;
    fs::path dir = tempDir() / "content";
    fs::copy(SourceDir() + "/content", dir, fs::copy_options::recursive);
    fs::copy_file(SourceDir() + "/tests/pieces/fixtures/" + name + "_board.json", dir / "levels" / "level01.json",
                  fs::copy_options::overwrite_existing);
    contentDir = dir.string();
  }

  GameManager& game() { return *GameManager::Instance; }
  GameObject* board() { return game()._currentLevel.get(); }
  GameObject* ball(int i) { return game()._balls.at(static_cast<size_t>(i)).get(); }
  GameObject* onBoard(const std::string& path) {
    GameObject* o = board()->Find(path);
    EXPECT_NE(o, nullptr) << "no '" << path << "' on the board";
    return o;
  }
  // A world point from a point in board coordinates.
  Vec2 at(Vec2 local) {
    Vec3 b = board()->transform.position();
    return {b.x + local.x, b.y + local.y};
  }
  // Puts a ball at a board point with a velocity (it leaves the menu's hopper).
  GameObject* Drop(int i, Vec2 local, Vec2 velocity = {0, 0}) {
    GameObject* b = ball(i);
    Vec2 w = at(local);
    b->transform.setPosition({w.x, w.y, 0});
    b->GetComponent<Rigidbody2D>()->setVelocity(velocity);
    return b;
  }
  // Runs frames until `done` holds (at most `seconds`); false when it never did.
  template <class F>
  bool RunUntil(F done, double seconds = 5) {
    for (int i = 0; i < static_cast<int>(seconds / frameDt) + 1; ++i) {
      if (done()) return true;
      Frames(1);
    }
    return done();
  }
  int Count(const std::string& type, const std::string& key, const std::string& value) const {
    int n = 0;
    for (const auto& r : Records(type))
      if (r.contains(key) && r[key] == value) ++n;
    return n;
  }
  int Failures() const { return LevelRecords("failed"); }
  int Sounds(const std::string& cue) const { return Count("sound", "cue", cue); }
  bool Root(const std::string& name) { return scene().Find(name) != nullptr; }
};

}  // namespace pf::test
