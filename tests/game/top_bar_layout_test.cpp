// The gameplay bar laid out around the start pipe.
#include "game/top_bar_layout.hpp"

#include <gtest/gtest.h>

#include <cmath>

namespace pf::test {
namespace {

constexpr std::array<float, 3> kWidths{120, 250, 210};
constexpr float kMargin = 60, kGap = 16;

struct PlanCase {
  const char* name;
  float width, pipeLeft, pipeRight;
  bool clear;
  bool pauseLeft, coinsRight;  // in their corners
};
void PrintTo(const PlanCase& c, std::ostream* os) { *os << c.name; }
class TopBarPlanning : public ::testing::TestWithParam<PlanCase> {};

TEST_P(TopBarPlanning, KeepsThePipeAndTheMarginsClear) {
  const PlanCase& c = GetParam();
  TopBarPlan p = PlanTopBar(c.width, c.pipeLeft, c.pipeRight, kWidths, kMargin, kGap);
  ASSERT_EQ(p.clear, c.clear);
  if (!c.clear) return;
  for (int i = 0; i < 3; ++i) {
    float lo = p.x[i] - kWidths[i] / 2, hi = p.x[i] + kWidths[i] / 2;
    EXPECT_GE(lo, kMargin - 0.01f) << i;
    EXPECT_LE(hi, c.width - kMargin + 0.01f) << i;
    if (c.pipeRight > c.pipeLeft) {
      EXPECT_TRUE(hi <= c.pipeLeft + 0.01f || lo >= c.pipeRight - 0.01f) << "item " << i;
    }
    if (i > 0) {
      EXPECT_GE(lo, p.x[i - 1] + kWidths[i - 1] / 2 + kGap - 0.01f) << "items keep their order and gap";
    }
  }
  EXPECT_EQ(std::fabs(p.x[0] - (kMargin + kWidths[0] / 2)) < 0.01f, c.pauseLeft);
  EXPECT_EQ(std::fabs(p.x[2] - (c.width - kMargin - kWidths[2] / 2)) < 0.01f, c.coinsRight);
}

// The three start pipes of a 1080-unit row (heads 130 wide, 20 kept free each side), no
// pipe, a wide screen, and a row too narrow for anything but overlap.
INSTANTIATE_TEST_SUITE_P(
    Pipes, TopBarPlanning,
    ::testing::Values(PlanCase{"Left", 1080, 155, 325, true, false, true},
                      PlanCase{"Middle", 1080, 455, 625, true, true, true},
                      PlanCase{"Right", 1080, 755, 925, true, true, false},
                      PlanCase{"NoPipe", 1080, INFINITY, -INFINITY, true, true, true},
                      PlanCase{"PipeOffTheRow", 1080, 1100, 1200, true, true, true},
                      PlanCase{"WideScreen", 1440, 335, 505, true, true, true},
                      PlanCase{"TooNarrow", 700, 265, 435, false, true, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TopBarPlanning, TheLevelBlockStaysNearTheMiddle) {
  TopBarPlan p = PlanTopBar(1080, 455, 625, kWidths, kMargin, kGap);
  ASSERT_TRUE(p.clear);
  // Left of a middle pipe, as far right as the pipe lets it.
  EXPECT_NEAR(p.x[1] + kWidths[1] / 2, 455, 0.01f);
  TopBarPlan none = PlanTopBar(1080, INFINITY, -INFINITY, kWidths, kMargin, kGap);
  EXPECT_NEAR(none.x[1], 540, 0.01f);
}

}  // namespace
}  // namespace pf::test
