#pragma once
#include "engine/engine.hpp"

namespace pf {

class SpriteRenderer;

enum class StartPosition : int { Left = 0, Right = 1, Middle = 2 };
template <>
struct EnumNames<StartPosition> {
  static constexpr const char* const list[] = {"Left", "Right", "Middle"};
  static constexpr const char* const* names = list;
  static constexpr int count = 3;
};

// The descriptor on the root of every level board.
class LevelManager : public Component {
 public:
  bool startMultiple = false;
  bool endMultiple = false;
  Color defaultColor, blueColor, redColor;
  Link<SpriteRenderer> startPipeHead, endPipeHead, startPipeHead2, endPipeHead2;
  StartPosition thisLevelPosition = StartPosition::Left;
  Link<GameObject> ballsBlocker;
  Link<GameObject> startPosition;
  Link<GameObject> completionEffect;

  int levelNumber = 0;  // which level this copy is, for the trace; 0 in templates

  void ReleaseBalls();
  void ChangePins();
  void ShowCompletionEffect();
  void ChangeStartColor();
  void ChangeEndColorPositive();
  void ChangeEndColorNegative();
  void ResetColors();
  void OnDestroy() override;
};

}  // namespace pf
