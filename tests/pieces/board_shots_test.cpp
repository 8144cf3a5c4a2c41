// Pictures of the piece fixture boards for a person to look at (not run by default):
//   build/tests/test_pieces --gtest_also_run_disabled_tests --gtest_filter=*BoardShots*
// writes PNGs to $PINFLOW_SHOTS (default /tmp/pinflow_piece_shots).
#include <cstdlib>

#include "engine/render/camera.hpp"
#include "engine/render/screenshot.hpp"
#include "tests/pieces/pieces_fixture.hpp"

using namespace pf;
using namespace pf::test;

namespace {

class BoardShots : public PiecesGame, public ::testing::WithParamInterface<const char*> {};

TEST_P(BoardShots, DISABLED_Render) {
  StartWithBoard(GetParam());
  Camera::main()->transform().localPosition.y = board()->transform.position().y;
  for (int i = 0; i < 6; ++i) Drop(i, {-3.0f + 1.2f * static_cast<float>(i), 15.0f});
  Seconds(1.2);
  scene().Find("Canvas/MenuPanel")->SetActive(false);
  const char* dir = std::getenv("PINFLOW_SHOTS");
  std::string path = std::string(dir ? dir : "/tmp/pinflow_piece_shots") + "/" + GetParam() + ".png";
  std::string error;
  ASSERT_TRUE(RenderSceneToPng(scene(), 540, 960, path, error)) << error;
  // The menu with its rope-held hopper.
  if (std::string(GetParam()) == "hazards") {
    Camera::main()->transform().localPosition.y = 0;
    ASSERT_TRUE(RenderSceneToPng(scene(), 540, 960, std::string(dir ? dir : "/tmp/pinflow_piece_shots") + "/menu.png", error));
  }
}

INSTANTIATE_TEST_SUITE_P(Pieces, BoardShots, ::testing::Values("hazards", "bomb", "portal", "poison", "rope", "heart"),
                         [](const auto& info) { return std::string(info.param); });

}  // namespace
