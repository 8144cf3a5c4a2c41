#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class TweenAnimation;

// The cosmetics shop: three pages (pins, balls, special) where the next locked item of a page
// is bought for a fixed price, and where unlocked pin heads and ball skins are chosen.
// Everything it shows follows the stored progress keys.
class GUI_Shop : public Component {
 public:
  Link<GameObject> pinsFrame, ballsFrame, specialFrame;
  Link<GameObject> showPins, showBalls;
  Link<GameObject> unlockPinsButton, unlockBallsButton, unlockRandomButton;
  Link<GameObject> videoADPins, videoADBalls, videoADRandom;
  std::vector<Link<GameObject>> pinsToShow, ballsToShow;
  std::vector<Link<GameObject>> pinSelections, ballSelections;
  std::vector<Link<GameObject>> pinLocks, ballLocks, specialLocks;
  std::vector<Link<TweenAnimation>> pinsAnimations, ballsAnimations, specialAnimations;

  // A page's purchase sweep is playing: its buy button is not interactable and a second
  // purchase is refused until the sweep has ended.
  bool pinsSweepRunning = false, ballsSweepRunning = false, specialSweepRunning = false;

  void OnEnable() override;

  void SelectPinsCategory();
  void SelectBallsCategory();
  void SelectSpecialCategory();
  void ShowPinHeads(int number);
  void ShowBalls(int number);
  void ShowSelectionPinHeads(int number);
  void ShowSelectionBalls(int number);
  void ResetPinLocks();
  void ResetBalls();
  void ResetSpecial();
  void RefreshLocks();

  void UnlockRandomPinHead();
  void UnlockRandomBall();
  void UnlockRandomSpecial();
  void UnlockPinsTweenFinished();
  void UnlockBallsTweenFinished();
  void UnlockSpecialTweenFinished();

  void SelectPin(int pinNumber);
  void SelectBall(int ballNumber);
  void Special01();
  void Special02();
  void Special03();
  void Special04();
  void Special05();
  void Special06();
  void Special07();
  void Special08();
  void Special09();

  static constexpr const char* kNotEnoughCoins = "Not enough coins, Please Try Again later ...";

 private:
  struct Page;
  Page pinsPage();
  Page ballsPage();
  Page specialPage();
  void Buy(const Page& page);
  void SweepFinished(const Page& page);
  void ResetLocks(const Page& page);
  void ChoosePin(int pinNumber);
  void ChooseBall(int ballNumber);
};

}  // namespace pf
