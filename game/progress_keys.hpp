#pragma once

// The persistent integer keys of the player's progress. Every reader asks the store when it
// needs a value and every writer writes through at once; nothing is cached.
namespace pf::keys {
inline constexpr const char* LevelCompleted = "LevelCompleted";
inline constexpr const char* Coins = "Coins";
inline constexpr const char* SelectedPinNumber = "SelectedPinNumber";
inline constexpr const char* SelectedBall = "SelectedBall";
inline constexpr const char* UnlockPinsCounter = "UnlockPinsCounter";
inline constexpr const char* UnlockBallsCounter = "UnlockBallsCounter";
inline constexpr const char* UnlockRandomCounter = "UnlockRandomCounter";
inline constexpr const char* UnlockLevel10Ball = "UnlockLevel10Ball";
inline constexpr const char* UnlockLevel20Ball = "UnlockLevel20Ball";
inline constexpr const char* UnlockLevel30Ball = "UnlockLevel30Ball";
inline constexpr const char* LastLevelCompleted = "LastLevelCompleted";
inline constexpr const char* TutorialDone = "TutorialDone";  // the first-play hand has been followed
}  // namespace pf::keys
