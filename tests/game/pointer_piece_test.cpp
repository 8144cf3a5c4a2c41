// Tappable pieces are found through their kinds: the frame input offers each kind the pointer
// and the solver lists each kind's actions, so a new kind is seen by both without naming it.
#include <gtest/gtest.h>

#include "app/solve.hpp"
#include "app/state_dump.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "pieces/pointer_piece.hpp"
#include "tests/support/game_fixture.hpp"

namespace pf::test {
namespace {

// A kind only this test's boards have: an object named "Probe" with a collider.
class ProbeKind : public PointerPiece {
 public:
  mutable int frames = 0;
  mutable bool lastOpen = false;
  int order() const override { return 1000; }
  void OnFrame(bool tapsOpen) const override {
    ++frames;
    lastOpen = tapsOpen;
  }
  void ListActions(const GameObject& board, std::vector<PieceAction>& out) const override {
    for (auto& ch : board.children())
      if (ch->name() == "Probe") out.push_back({"probe", ch.get(), 3, 2, "Probe"});
  }
};

PF_REGISTER_POINTER_PIECE(ProbeKind);

TEST(PointerPieces, TheKindsComeInTheirOrder) {
  std::vector<int> orders;
  for (const PointerPiece* k : PointerPiece::All()) orders.push_back(k->order());
  EXPECT_EQ(orders, (std::vector<int>{10, 20, 30, 1000})) << "pins, rotating pipes, ropes, then this test's";
}

class PointerPieceTest : public GameTest {};

TEST_F(PointerPieceTest, ANewKindIsOfferedThePointerAndListedForTheSolver) {
  GameManager::restartGame = false;
  Start();
  Press("Canvas/MenuPanel/PlayButton");
  for (int i = 0; i < 600 && !GameManager::Instance->gameplayPanel->activeInHierarchy(); ++i) Frames(1);
  Seconds(0.2);
  const int before = kPointerPieceProbeKind.frames;
  Frames(3);
  EXPECT_EQ(kPointerPieceProbeKind.frames, before + 3);
  EXPECT_TRUE(kPointerPieceProbeKind.lastOpen);
  GameManager::Instance->levelFailedPanel->SetActive(true);
  Frames(1);
  EXPECT_FALSE(kPointerPieceProbeKind.lastOpen) << "no new tap on the board while a result panel is up";
  GameManager::Instance->levelFailedPanel->SetActive(false);

  GameObject* board = app::BoardInPlay(engine().scene());
  ASSERT_NE(board, nullptr);
  GameObject* probe = engine().scene().CreateObject("Probe", board);
  probe->transform.setPosition({board->transform.position().x + 40, board->transform.position().y, 0});
  probe->AddComponent<BoxCollider2D>();
  Frames(1);
  auto actions = app::BoardActionsIn(engine().scene());
  ASSERT_FALSE(actions.empty());
  EXPECT_EQ(actions.front().kind, "tap") << "the pins first";
  EXPECT_EQ(actions.back().kind, "probe");
  EXPECT_EQ(actions.back().target, "board:Probe");
  EXPECT_EQ(actions.back().frames, 3);
  EXPECT_EQ(actions.back().uses, 2);
}

}  // namespace
}  // namespace pf::test
