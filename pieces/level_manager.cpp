/*
 * Works the parts of a level board through its links: it switches the ball blocker and the
 * completion effect, and tints the pipe heads. The start and end counters call the tint methods as
 * balls, poison or lava arrive. Each tint simply overwrites the colour, so the last call wins:
 * poison reaching the cup after the last ball turns the end heads from blueColor to redColor.
 */
#include "pieces/level_manager.hpp"

#include <nlohmann/json.hpp>

#include "engine/platform/trace.hpp"
#include "engine/render/sprite_renderer.hpp"

namespace pf {

PF_REGISTER_COMPONENT(LevelManager, [](auto& t) {
  t.field("startMultiple", &LevelManager::startMultiple);
  t.field("endMultiple", &LevelManager::endMultiple);
  t.field("defaultColor", &LevelManager::defaultColor);
  t.field("blueColor", &LevelManager::blueColor);
  t.field("redColor", &LevelManager::redColor);
  t.field("startPipeHead", &LevelManager::startPipeHead);
  t.field("endPipeHead", &LevelManager::endPipeHead);
  t.field("startPipeHead2", &LevelManager::startPipeHead2);
  t.field("endPipeHead2", &LevelManager::endPipeHead2);
  t.field("thisLevelPosition", &LevelManager::thisLevelPosition);
  t.field("ballsBlocker", &LevelManager::ballsBlocker);
  t.field("startPosition", &LevelManager::startPosition);
  t.field("completionEffect", &LevelManager::completionEffect);
  t.op("ReleaseBalls", &LevelManager::ReleaseBalls);
  t.op("ChangePins", &LevelManager::ChangePins);
  t.op("ShowCompletionEffect", &LevelManager::ShowCompletionEffect);
  t.op("ChangeStartColor", &LevelManager::ChangeStartColor);
  t.op("ChangeEndColorPositive", &LevelManager::ChangeEndColorPositive);
  t.op("ChangeEndColorNegative", &LevelManager::ChangeEndColorNegative);
  t.op("ResetColors", &LevelManager::ResetColors);
});

void LevelManager::ReleaseBalls() { ballsBlocker->SetActive(false); }

// The string has to stay equal to the op name that PinScript registers, since nothing ties the two
// together at compile time.
void LevelManager::ChangePins() { gameObject()->BroadcastMessage("ChangePinHeads"); }

void LevelManager::ShowCompletionEffect() { completionEffect->SetActive(true); }

void LevelManager::ChangeStartColor() {
  startPipeHead->color = blueColor;
  // The second head is touched only when startMultiple is set, so a board with one start pipe can
  // leave startPipeHead2 unlinked.
  if (startMultiple) startPipeHead2->color = blueColor;
}

void LevelManager::ChangeEndColorPositive() {
  endPipeHead->color = blueColor;
  if (endMultiple) endPipeHead2->color = blueColor;
}

void LevelManager::ChangeEndColorNegative() {
  endPipeHead->color = redColor;
  if (endMultiple) endPipeHead2->color = redColor;
}

void LevelManager::ResetColors() {
  endPipeHead->color = defaultColor;
  startPipeHead->color = defaultColor;
  if (startMultiple) startPipeHead2->color = defaultColor;
  if (endMultiple) endPipeHead2->color = defaultColor;
}

void LevelManager::OnDestroy() {
  // A board whose levelNumber is still 0 leaves no trace record when it is destroyed.
  if (levelNumber > 0)
    Trace::Record("board", {{"action", "destroy"}, {"level", levelNumber}, {"y", transform().position().y}});
}

}  // namespace pf
