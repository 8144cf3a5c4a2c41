#pragma once
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class AudioSource;

class TweenAnimation;

// The cosmetics shop: three pages (pins, balls, special) where the next locked item of a page
// is bought for a fixed price, and where unlocked pin heads and ball skins are chosen.
// Everything it shows follows the stored progress keys.
class GUI_Shop : public Component {
 public:
  Link<GameObject> pinsFrame, ballsFrame, specialFrame;
  Link<GameObject> showPins, showBalls;
  // The special page's preview: entry 0 a showcase of the page, entry k its item k (1 to 9),
  // shown while the page is up and until an item is chosen there. Optional.
  Link<GameObject> showSpecial;
  std::vector<Link<GameObject>> specialsToShow;
  Link<GameObject> unlockPinsButton, unlockBallsButton, unlockRandomButton;
  Link<GameObject> videoADPins, videoADBalls, videoADRandom;
  std::vector<Link<GameObject>> pinsToShow, ballsToShow;
  std::vector<Link<GameObject>> pinSelections, ballSelections;
  std::vector<Link<GameObject>> pinLocks, ballLocks, specialLocks;
  std::vector<Link<TweenAnimation>> pinsAnimations, ballsAnimations, specialAnimations;
  Link<AudioSource> revealSound;  // heard as a bought item is revealed (optional)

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
  // Chooses special item k (1 to 9) once it is unlocked; `Special01` … `Special09` are the
  // same with k fixed.
  void SelectSpecial(int item);
  template <int K>
  void Special() {
    SelectSpecial(K);
  }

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
  void ShowSpecialPreview();
};

}  // namespace pf
