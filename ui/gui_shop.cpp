/*
 * Sells and applies cosmetics on the strength of integer counters in PlayerPrefs. Opening reads
 * the stored choices and counters and sets the previews, markers and locks from them. A purchase
 * goes through Buy, which stores the new balance and counter together and then starts a sweep; the
 * matching TweenFinished operation ends the sweep, reveals the item and hides its lock. Choosing
 * an item checks its counter first, then stores the number and tells GameManager. The three buying
 * pages share one code path through a Page record, which holds what differs between them.
 */
#include "ui/gui_shop.hpp"

#include <algorithm>
#include <iterator>

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/prefs/player_prefs.hpp"
#include "engine/tween/tween.hpp"
#include "engine/ui/ui.hpp"
#include "game/game_manager.hpp"
#include "game/progress_keys.hpp"
#include "services/toast_message.hpp"

namespace pf {

// Registers fields and operations by name, so a name here has to match what the content uses for
// it. The sweep flags are registered along with the links.
PF_REGISTER_COMPONENT(GUI_Shop, [](auto& t) {
  t.field("pinsFrame", &GUI_Shop::pinsFrame);
  t.field("ballsFrame", &GUI_Shop::ballsFrame);
  t.field("specialFrame", &GUI_Shop::specialFrame);
  t.field("showPins", &GUI_Shop::showPins);
  t.field("showBalls", &GUI_Shop::showBalls);
  t.field("showSpecial", &GUI_Shop::showSpecial);
  t.field("specialsToShow", &GUI_Shop::specialsToShow);
  t.field("unlockPinsButton", &GUI_Shop::unlockPinsButton);
  t.field("unlockBallsButton", &GUI_Shop::unlockBallsButton);
  t.field("unlockRandomButton", &GUI_Shop::unlockRandomButton);
  t.field("videoADPins", &GUI_Shop::videoADPins);
  t.field("videoADBalls", &GUI_Shop::videoADBalls);
  t.field("videoADRandom", &GUI_Shop::videoADRandom);
  t.field("pinsToShow", &GUI_Shop::pinsToShow);
  t.field("ballsToShow", &GUI_Shop::ballsToShow);
  t.field("pinSelections", &GUI_Shop::pinSelections);
  t.field("ballSelections", &GUI_Shop::ballSelections);
  t.field("pinLocks", &GUI_Shop::pinLocks);
  t.field("ballLocks", &GUI_Shop::ballLocks);
  t.field("specialLocks", &GUI_Shop::specialLocks);
  t.field("pinsAnimations", &GUI_Shop::pinsAnimations);
  t.field("ballsAnimations", &GUI_Shop::ballsAnimations);
  t.field("specialAnimations", &GUI_Shop::specialAnimations);
  t.field("revealSound", &GUI_Shop::revealSound);
  t.field("pinsSweepRunning", &GUI_Shop::pinsSweepRunning);
  t.field("ballsSweepRunning", &GUI_Shop::ballsSweepRunning);
  t.field("specialSweepRunning", &GUI_Shop::specialSweepRunning);
  t.op("SelectPinsCategory", &GUI_Shop::SelectPinsCategory);
  t.op("SelectBallsCategory", &GUI_Shop::SelectBallsCategory);
  t.op("SelectSpecialCategory", &GUI_Shop::SelectSpecialCategory);
  t.op("ShowPinHeads", &GUI_Shop::ShowPinHeads);
  t.op("ShowBalls", &GUI_Shop::ShowBalls);
  t.op("ShowSelectionPinHeads", &GUI_Shop::ShowSelectionPinHeads);
  t.op("ShowSelectionBalls", &GUI_Shop::ShowSelectionBalls);
  t.op("ResetPinLocks", &GUI_Shop::ResetPinLocks);
  t.op("ResetBalls", &GUI_Shop::ResetBalls);
  t.op("ResetSpecial", &GUI_Shop::ResetSpecial);
  t.op("RefreshLocks", &GUI_Shop::RefreshLocks);
  t.op("UnlockRandomPinHead", &GUI_Shop::UnlockRandomPinHead);
  t.op("UnlockRandomBall", &GUI_Shop::UnlockRandomBall);
  t.op("UnlockRandomSpecial", &GUI_Shop::UnlockRandomSpecial);
  t.op("UnlockPinsTweenFinished", &GUI_Shop::UnlockPinsTweenFinished);
  t.op("UnlockBallsTweenFinished", &GUI_Shop::UnlockBallsTweenFinished);
  t.op("UnlockSpecialTweenFinished", &GUI_Shop::UnlockSpecialTweenFinished);
  t.op("SelectPin", &GUI_Shop::SelectPin);
  t.op("SelectBall", &GUI_Shop::SelectBall);
  t.op("SelectSpecial", &GUI_Shop::SelectSpecial);
  // The template argument fixes the item, so these operations need no parameter: Special03 calls
  // SelectSpecial(3), which is ball 11.
  t.op("Special01", &GUI_Shop::Special<1>);
  t.op("Special02", &GUI_Shop::Special<2>);
  t.op("Special03", &GUI_Shop::Special<3>);
  t.op("Special04", &GUI_Shop::Special<4>);
  t.op("Special05", &GUI_Shop::Special<5>);
  t.op("Special06", &GUI_Shop::Special<6>);
  t.op("Special07", &GUI_Shop::Special<7>);
  t.op("Special08", &GUI_Shop::Special<8>);
  t.op("Special09", &GUI_Shop::Special<9>);
});

namespace {
// An element the content must provide: a clear error naming the array instead of reading
// past it.
template <class T>
T& At(std::vector<Link<T>>& v, int i, const char* field) {
  return *ElementAt(v, i, "GUI_Shop", field);
}

// A stored choice that names no item (only an edited store holds one) shows the default.
int Choice(const char* key, int last) {
  // Both ends of the range are kept: with last 12, a stored 12 is returned as it is, while 13 and
  // -1 both give 0.
  int v = PlayerPrefs::GetInt(key);
  return v < 0 || v > last ? 0 : v;
}

// An object without a Button component is left as it is.
void SetInteractable(GameObject& obj, bool on) {
  if (auto* b = obj.GetComponent<ui::Button>()) b->interactable = on;
}

// The special page, in page order: six items bought there one after the other, then the
// three reward balls. Item k is unlocked once the store's `key` reaches `needs`.
struct SpecialItem {
  bool pin;  // a pin head, else a ball skin
  // The index into the pin or ball preview and marker arrays, not the position on the special
  // page.
  int number;
  const char* key;
  int needs;
};
// The first six rows share one counter with `needs` rising by one, so row order is purchase order.
// A counter of 3 unlocks ball 10, pin 10 and ball 11. The reward balls must stay behind these six:
// specialPage sells indexes 0 to 5 only, and each reward ball depends on its own key.
constexpr SpecialItem kSpecials[] = {
    {false, 10, keys::UnlockRandomCounter, 1}, {true, 10, keys::UnlockRandomCounter, 2},
    {false, 11, keys::UnlockRandomCounter, 3}, {true, 11, keys::UnlockRandomCounter, 4},
    {false, 12, keys::UnlockRandomCounter, 5}, {true, 12, keys::UnlockRandomCounter, 6},
    {false, 13, keys::UnlockLevel10Ball, 1},   {false, 14, keys::UnlockLevel20Ball, 1},
    {false, 15, keys::UnlockLevel30Ball, 1},
};
constexpr int kSpecialCount = static_cast<int>(std::size(kSpecials));
}  // namespace

// One buying page: the values the three pages differ by.
struct GUI_Shop::Page {
  const char* counterKey;
  int lastIndex;  // items 0..lastIndex; the counter runs 0..lastIndex + 1
  int price;
  // A reference into the shop, as are the links below, so a Page is a view built for one call and
  // must not outlive its shop.
  std::vector<Link<GameObject>>& locks;
  // Passed to At so that a missing element is reported under the right array name.
  const char* locksField;
  std::vector<Link<TweenAnimation>>& animations;
  const char* animationsField;
  Link<GameObject>& buyButton;
  Link<GameObject>& videoOffer;
  // Being a reference, the flag can be set even through a const Page.
  bool& sweepRunning;
};

// Nine pin heads at 1000 coins each. They are numbers 1 to 9, as 0 is the default head, so pin n
// has its lock and animation at index n - 1.
GUI_Shop::Page GUI_Shop::pinsPage() {
  return {keys::UnlockPinsCounter, 8, 1000, pinLocks, "pinLocks", pinsAnimations, "pinsAnimations",
          unlockPinsButton, videoADPins, pinsSweepRunning};
}
// Same numbering as the pins. Only ballLocks 0 to 8 belong to the purchases; RefreshLocks handles
// 12 to 14.
GUI_Shop::Page GUI_Shop::ballsPage() {
  return {keys::UnlockBallsCounter, 8, 1000, ballLocks, "ballLocks", ballsAnimations, "ballsAnimations",
          unlockBallsButton, videoADBalls, ballsSweepRunning};
}
// Six items at 2000 coins each, the first six rows of kSpecials.
GUI_Shop::Page GUI_Shop::specialPage() {
  return {keys::UnlockRandomCounter, 5, 2000, specialLocks, "specialLocks", specialAnimations, "specialAnimations",
          unlockRandomButton, videoADRandom, specialSweepRunning};
}

// Items bought on a page. Only an edited store holds a count beyond the page (everything is
// bought) or below 0 (nothing is).
static int BoughtOn(const char* counterKey, int lastIndex) {
  // With lastIndex 8, a stored 12 counts as 9 and a stored -2 as 0, so loops over the result stay
  // inside the page.
  return std::clamp(PlayerPrefs::GetInt(counterKey), 0, lastIndex + 1);
}

// ---- opening and pages ----

void GUI_Shop::OnEnable() {
  // Each opening starts on the pins page, whichever page was up before.
  SelectPinsCategory();
  // Pin numbers run 0 to 12: the default, nine from the pins page and three from the special page.
  int pin = Choice(keys::SelectedPinNumber, 12);
  ShowPinHeads(pin);
  ShowSelectionPinHeads(pin);
  ResetPinLocks();
  // Ball numbers run 0 to 15: the default, nine from the balls page, three bought specials and
  // three reward balls.
  int ball = Choice(keys::SelectedBall, 15);
  ShowBalls(ball);
  ShowSelectionBalls(ball);
  ResetBalls();
  ResetSpecial();
  RefreshLocks();
}

void GUI_Shop::SelectPinsCategory() {
  // The special preview is optional, so it is tested here; the other frames and previews are used
  // without a test and have to be linked.
  if (showSpecial) showSpecial->SetActive(false);
  pinsFrame->SetActive(true);
  ballsFrame->SetActive(false);
  specialFrame->SetActive(false);
  showPins->SetActive(true);
  showBalls->SetActive(false);
}

void GUI_Shop::SelectBallsCategory() {
  if (showSpecial) showSpecial->SetActive(false);
  pinsFrame->SetActive(false);
  ballsFrame->SetActive(true);
  specialFrame->SetActive(false);
  showPins->SetActive(false);
  showBalls->SetActive(true);
}

// Both ordinary previews are hidden, so without a linked showSpecial this page has no preview.
void GUI_Shop::SelectSpecialCategory() {
  pinsFrame->SetActive(false);
  ballsFrame->SetActive(false);
  specialFrame->SetActive(true);
  showPins->SetActive(false);
  showBalls->SetActive(false);
  ShowSpecialPreview();
}

// The page's own preview: the chosen item where it is one of the page's, else the showcase.
void GUI_Shop::ShowSpecialPreview() {
  if (!showSpecial) return;
  int ball = Choice(keys::SelectedBall, 15), pin = Choice(keys::SelectedPinNumber, 12);
  // 0 stands for the showcase; item k of the page is stored as k.
  int shown = 0;
  for (int k = 0; k < kSpecialCount; ++k) {
    const SpecialItem& s = kSpecials[k];
    // A matching ball replaces an earlier match, while a pin counts only if nothing matched before
    // it. With pin 10 and ball 11 chosen, row 1 sets 2 and row 2 then sets 3, so the ball is
    // shown.
    if ((s.pin ? pin : ball) == s.number && (shown == 0 || !s.pin)) shown = k + 1;
  }
  showSpecial->SetActive(true);
  // The bound is inclusive because the showcase comes before the nine items: specialsToShow needs
  // ten entries.
  for (int i = 0; i <= kSpecialCount; ++i) At(specialsToShow, i, "specialsToShow").SetActive(i == shown);
  for (TweenAnimation* t : TweenAnimation::On(showSpecial.get())) t->DORestart();
}

// ---- preview and marker ----

void GUI_Shop::ShowPinHeads(int number) {
  // Everything is hidden first, so exactly one head is left visible whatever was shown before.
  for (int i = 0; i <= 12; ++i) At(pinsToShow, i, "pinsToShow").SetActive(false);
  GameObject& shown = At(pinsToShow, number, "pinsToShow");
  shown.SetActive(true);
  // Restarting replays the animation even when the same head is picked again.
  for (TweenAnimation* t : TweenAnimation::On(&shown)) t->DORestart();
}

void GUI_Shop::ShowBalls(int number) {
  for (int i = 0; i <= 15; ++i) At(ballsToShow, i, "ballsToShow").SetActive(false);
  GameObject& shown = At(ballsToShow, number, "ballsToShow");
  shown.SetActive(true);
  for (TweenAnimation* t : TweenAnimation::On(&shown)) t->DORestart();
}

// The marker shows which item is chosen and is independent of the preview, which switches with the
// page.
void GUI_Shop::ShowSelectionPinHeads(int number) {
  for (int i = 0; i <= 12; ++i) At(pinSelections, i, "pinSelections").SetActive(false);
  At(pinSelections, number, "pinSelections").SetActive(true);
}

void GUI_Shop::ShowSelectionBalls(int number) {
  for (int i = 0; i <= 15; ++i) At(ballSelections, i, "ballSelections").SetActive(false);
  At(ballSelections, number, "ballSelections").SetActive(true);
}

// ---- locks: only ever hidden ----

void GUI_Shop::ResetLocks(const Page& page) {
  // Items are bought strictly in order, so the first `counter` locks are the open ones. A counter
  // of 3 hides locks 0, 1 and 2.
  int counter = BoughtOn(page.counterKey, page.lastIndex);
  for (int i = 0; i < counter; ++i) At(page.locks, i, page.locksField).SetActive(false);
  // The page is sold out, for example at 9 for lastIndex 8, so both ways of getting another item
  // are hidden.
  if (counter == page.lastIndex + 1) {
    page.buyButton->SetActive(false);
    page.videoOffer->SetActive(false);
  }
}

void GUI_Shop::ResetPinLocks() { ResetLocks(pinsPage()); }
void GUI_Shop::ResetBalls() { ResetLocks(ballsPage()); }
void GUI_Shop::ResetSpecial() { ResetLocks(specialPage()); }

// Reward balls 13, 14 and 15 have their locks at number - 1. ResetBalls cannot open them, as it
// stops at index 8.
void GUI_Shop::RefreshLocks() {
  if (PlayerPrefs::GetInt(keys::UnlockLevel10Ball) == 1) At(ballLocks, 12, "ballLocks").SetActive(false);
  if (PlayerPrefs::GetInt(keys::UnlockLevel20Ball) == 1) At(ballLocks, 13, "ballLocks").SetActive(false);
  if (PlayerPrefs::GetInt(keys::UnlockLevel30Ball) == 1) At(ballLocks, 14, "ballLocks").SetActive(false);
}

// ---- buying ----

void GUI_Shop::Buy(const Page& page) {
  int counter = BoughtOn(page.counterKey, page.lastIndex);
  // A sold-out page returns silently, before any message about coins.
  if (counter > page.lastIndex) return;
  // A purchase already in its sweep is not paid for twice.
  if (page.sweepRunning) return;
  // This first reading gives a quick refusal; the one that decides is made inside the transaction.
  int coins = PlayerPrefs::GetInt(keys::Coins);
  if (coins < page.price) {
    RequireInstance(ToastMessage::Instance, "ToastMessage").showToastOnUiThread(kNotEnoughCoins);
    return;
  }
  // The coins and the item change in one transaction, so that closing the game during the
  // sweep loses neither; the sweep and the reveal only show the purchase. The balance is read
  // again inside it: another process may have spent or earned meanwhile.
  const int price = page.price, lastIndex = page.lastIndex;
  // The key is copied into a string so that the lambda captures plain values instead of the Page
  // reference.
  const std::string counterKey = page.counterKey;
  auto bought = PlayerPrefs::Update({keys::Coins, counterKey}, [=](const PrefsValues& now) {
    // A key absent from the store counts as 0.
    auto at = [&](const std::string& k) { return now.count(k) ? now.at(k) : 0; };
    int have = at(keys::Coins), n = std::clamp(at(counterKey), 0, lastIndex + 1);
    // An empty list means no change: neither the balance nor the counter is written.
    if (have < price || n > lastIndex) return PrefsItems{};
    // The order matters, since the counter is read back below as entry 1. With 2500 coins and a
    // pins counter of 3, this stores 1500 and 4.
    return PrefsItems{{keys::Coins, have - price}, {counterKey, n + 1}};
  });
  if (bought.empty()) {
    RequireInstance(ToastMessage::Instance, "ToastMessage").showToastOnUiThread(kNotEnoughCoins);
    return;
  }
  // Back to the index of the item bought: a stored 4 gives 3. It replaces the earlier reading,
  // which may be out of date by now.
  counter = bought[1].second - 1;
  RequireInstance(GameManager::Instance, "GameManager").UpdateCoins();
  // Set only once the purchase has gone through, so a refused one leaves the button usable.
  // SweepFinished clears it.
  page.sweepRunning = true;
  SetInteractable(*page.buyButton, false);
  // The sweep runs over every item that was still locked, the one bought among them.
  for (int a = counter; a <= page.lastIndex; ++a) At(page.animations, a, page.animationsField).DORestartById("10");
}

void GUI_Shop::UnlockRandomPinHead() { Buy(pinsPage()); }
void GUI_Shop::UnlockRandomBall() { Buy(ballsPage()); }
void GUI_Shop::UnlockRandomSpecial() { Buy(specialPage()); }

void GUI_Shop::SweepFinished(const Page& page) {
  page.sweepRunning = false;
  // Enabled before ResetLocks, which hides the button altogether if this was the last item.
  SetInteractable(*page.buyButton, true);
  // The counter was raised by the purchase: the item just bought is the one below it.
  int bought = BoughtOn(page.counterKey, page.lastIndex) - 1;
  // A counter of 0 gives -1: there is nothing to reveal, but the button and flag are still
  // restored.
  if (bought >= 0) {
    At(page.animations, bought, page.animationsField).DOPlayById("0");
    if (revealSound) revealSound->Play();
  }
  // Buy leaves the lock up during the sweep; it goes only now, with the reveal.
  ResetLocks(page);
}

void GUI_Shop::UnlockPinsTweenFinished() { SweepFinished(pinsPage()); }
void GUI_Shop::UnlockBallsTweenFinished() { SweepFinished(ballsPage()); }
void GUI_Shop::UnlockSpecialTweenFinished() { SweepFinished(specialPage()); }

// ---- choosing ----

void GUI_Shop::ChoosePin(int pinNumber) {
  if (showSpecial) showSpecial->SetActive(false);
  // Brings the pin preview forward even when the choice was made on another page.
  showPins->SetActive(true);
  showBalls->SetActive(false);
  ShowPinHeads(pinNumber);
  ShowSelectionPinHeads(pinNumber);
  // Stored before GameManager is told, so the saved choice is already current when OnChangePinHead
  // runs.
  PlayerPrefs::SetInt(keys::SelectedPinNumber, pinNumber);
  GameManager& gm = RequireInstance(GameManager::Instance, "GameManager");
  gm.selectedPinNumber = pinNumber;
  gm.OnChangePinHead();
}

void GUI_Shop::ChooseBall(int ballNumber) {
  if (showSpecial) showSpecial->SetActive(false);
  showPins->SetActive(false);
  showBalls->SetActive(true);
  ShowBalls(ballNumber);
  ShowSelectionBalls(ballNumber);
  // Unlike a pin, the ball number is not also set on GameManager here; it is stored before
  // OnBallsChanged is called.
  PlayerPrefs::SetInt(keys::SelectedBall, ballNumber);
  RequireInstance(GameManager::Instance, "GameManager").OnBallsChanged();
}

void GUI_Shop::SelectPin(int pinNumber) {
  // With a counter of 3, pins 1 to 3 pass and pin 4 is refused. The default 0 passes even at a
  // counter of 0, since -1 is below it.
  if (pinNumber - 1 >= PlayerPrefs::GetInt(keys::UnlockPinsCounter)) return;  // still locked
  ChoosePin(pinNumber);
}

void GUI_Shop::SelectBall(int ballNumber) {
  // Balls 10 to 15 are chosen through SelectSpecial, which tests their own keys; buying on the
  // balls page raises this counter to 9 at most.
  if (ballNumber - 1 >= PlayerPrefs::GetInt(keys::UnlockBallsCounter)) return;  // still locked
  ChooseBall(ballNumber);
}

void GUI_Shop::SelectSpecial(int item) {
  if (item < 1 || item > kSpecialCount) return;  // no such item on the page
  const SpecialItem& s = kSpecials[item - 1];
  // Item 4 is row 3, pin 11: it needs the shared counter at 4 or more.
  if (PlayerPrefs::GetInt(s.key) < s.needs) return;  // still locked
  if (s.pin) ChoosePin(s.number);
  else ChooseBall(s.number);
}

}  // namespace pf
