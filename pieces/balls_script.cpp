#include "pieces/balls_script.hpp"

#include "engine/audio/audio_source.hpp"
#include "engine/core/instance.hpp"
#include "engine/physics/physics.hpp"
#include "pieces/board_events.hpp"
#include "pieces/hazard_record.hpp"
#include "pieces/tags.hpp"
#include "sound/audio_manager.hpp"

namespace pf {

PF_REGISTER_COMPONENT(BallsScript, [](auto& t) {
  t.field("smokeExplosion", &BallsScript::smokeExplosion);
  t.field("burstingExplosion", &BallsScript::burstingExplosion);
  t.field("lavaExplosion", &BallsScript::lavaExplosion);
  t.field("thisBallCollisionSound", &BallsScript::thisBallCollisionSound);
});

namespace {
// What touching a tagged object does to a ball: the effect it leaves, the cue it plays and
// the cause the player is told. Checked in this order; the first tag that matches decides.
enum class Cue { None, Acid, Pop, PopIfSilent };
struct Hazard {
  const Tag& tag;
  Link<GameObject> BallsScript::*effect;
  Cue cue;
  FailCause cause;
};
const Hazard kOnContact[] = {
    {tags::Poison, &BallsScript::smokeExplosion, Cue::Acid, FailCause::Poison},
    {tags::BurstingSpikes, &BallsScript::burstingExplosion, Cue::Pop, FailCause::Spikes},
    // Balls bursting on a blade together are heard once; spikes restart the cue each time.
    {tags::Blade, &BallsScript::burstingExplosion, Cue::PopIfSilent, FailCause::Blade},
    {tags::Lava, &BallsScript::lavaExplosion, Cue::None, FailCause::Lava},
};
const Hazard kOnTrigger[] = {
    {tags::Drum, &BallsScript::smokeExplosion, Cue::Acid, FailCause::Acid},
};

template <size_t N>
const Hazard* Find(const Hazard (&table)[N], const GameObject& other) {
  for (const Hazard& h : table)
    if (other.CompareTag(h.tag)) return &h;
  return nullptr;
}
}  // namespace

FailCause BallHazardCause(const GameObject& by) {
  const Hazard* h = Find(kOnContact, by);
  if (!h) h = Find(kOnTrigger, by);
  return h ? h->cause : FailCause::None;
}

// Every hazard fails the level: the ball leaves its effect, is gone, and the game hears of it.
void BallsScript::Die(const Link<GameObject>& effect, int cue) {
  GameObject* fx = scene()->Instantiate(*effect, transform().position());
  scene()->Destroy(fx, 0.5f);
  gameObject()->SetActive(false);
  BoardEvents::Require().OnBallDied();
  Cue c = static_cast<Cue>(cue);
  if (c == Cue::None) return;
  AudioManager& audio = RequireInstance(AudioManager::Instance, "AudioManager");
  AudioSource& source = c == Cue::Acid ? *audio.deathByAcid : *audio.ballsPop;
  if (c == Cue::PopIfSilent && source.isPlaying()) return;
  source.Play();
}

void BallsScript::Update() {
  BoardEvents* game = BoardEvents::Current ? BoardEvents::Current() : nullptr;
  Bounds2D area;
  if (!game || !game->BoardInPlayArea(&area)) return;
  // Most balls are on the board: their centre is inside, which settles it cheaply.
  Vec3 p = transform().position();
  if (p.x >= area.min.x && p.x <= area.max.x && p.y >= area.min.y) return;
  auto* body = GetComponent<Rigidbody2D>();
  auto* shape = GetComponent<Collider2D>();
  if (!body || !shape) return;
  Bounds2D b = shape->bounds();
  Vec2 v = body->velocity();
  bool gone = (b.min.x > area.max.x && v.x >= 0) || (b.max.x < area.min.x && v.x <= 0) ||
              (b.max.y < area.min.y && v.y <= 0);
  if (gone) gameObject()->SetActive(false);
}

void BallsScript::OnCollisionEnter2D(const Collision2D& collision) {
  LoggedAndRaised("BallsScript.OnCollisionEnter2D", [&] {
    GameObject* other = collision.gameObject;
    if (const Hazard* h = Find(kOnContact, *other)) {
      RecordHazard("ball", *other);
      Die(this->*(h->effect), static_cast<int>(h->cue));
    } else if (other->CompareTag(tags::Bricks)) {
      if (!thisBallCollisionSound->isPlaying()) thisBallCollisionSound->Play();
    }
  });
}

void BallsScript::OnTriggerEnter2D(Collider2D* other) {
  LoggedAndRaised("BallsScript.OnTriggerEnter2D", [&] {
    if (const Hazard* h = Find(kOnTrigger, *other->gameObject())) {
      RecordHazard("ball", *other->gameObject());
      Die(this->*(h->effect), static_cast<int>(h->cue));
    }
  });
}

}  // namespace pf
