#include "pieces/balls_script.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/physics/physics.hpp"
#include "game/game_manager.hpp"
#include "ui/audio_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BallsScript, [](auto& t) {
  t.field("smokeExplosion", &BallsScript::smokeExplosion);
  t.field("burstingExplosion", &BallsScript::burstingExplosion);
  t.field("lavaExplosion", &BallsScript::lavaExplosion);
  t.field("thisBallCollisionSound", &BallsScript::thisBallCollisionSound);
});
PF_REGISTER_COMPONENT(AcidDrumScript, [](auto&) {});
PF_REGISTER_COMPONENT(BladeScript, [](auto&) {});

namespace {
const Tag kPoison("Poision");
const Tag kSpikes("BurstingSpikes");
const Tag kBlade("Blade");
const Tag kLava("Lava");
const Tag kBricks("Bricks");
const Tag kDrum("Drum");
}  // namespace

void BallsScript::Die(const Link<GameObject>& effect, Cue cue) {
  GameObject* fx = scene()->Instantiate(*effect, transform().position());
  scene()->Destroy(fx, 0.5f);
  gameObject()->SetActive(false);
  RequireInstance(GameManager::Instance, "GameManager").LevelFailed();
  if (cue == Cue::None) return;
  AudioManager& audio = RequireInstance(AudioManager::Instance, "AudioManager");
  AudioSource& source = cue == Cue::Acid ? *audio.deathByAcid : *audio.ballsPop;
  // Balls bursting on a blade together are heard once; spikes restart the cue each time.
  if (cue == Cue::PopIfSilent && source.isPlaying()) return;
  source.Play();
}

void BallsScript::OnCollisionEnter2D(const Collision2D& collision) {
  try {
    GameObject* other = collision.gameObject;
    if (other->CompareTag(kPoison)) {
      Die(smokeExplosion, Cue::Acid);
    } else if (other->CompareTag(kSpikes)) {
      Die(burstingExplosion, Cue::Pop);
    } else if (other->CompareTag(kBlade)) {
      Die(burstingExplosion, Cue::PopIfSilent);
    } else if (other->CompareTag(kLava)) {
      Die(lavaExplosion, Cue::None);
    } else if (other->CompareTag(kBricks)) {
      if (!thisBallCollisionSound->isPlaying()) thisBallCollisionSound->Play();
    }
  } catch (const std::exception& e) {
    Log::Error(std::string("BallsScript.OnCollisionEnter2D: ") + e.what());
    throw;
  }
}

void BallsScript::OnTriggerEnter2D(Collider2D* other) {
  try {
    if (other->gameObject()->CompareTag(kDrum)) Die(smokeExplosion, Cue::Acid);
  } catch (const std::exception& e) {
    Log::Error(std::string("BallsScript.OnTriggerEnter2D: ") + e.what());
    throw;
  }
}

void AcidDrumScript::OnTriggerEnter2D(Collider2D* other) {
  if (other->gameObject()->CompareTag(kPoison)) other->gameObject()->SetActive(false);
}

void BladeScript::Update() { transform().Rotate(5); }

}  // namespace pf
