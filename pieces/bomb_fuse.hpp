#pragma once
// A lit bomb shows its time: the cord burns down to the bomb with a spark at its tip, a ring
// round the bomb runs down and the bomb flashes faster as the blast nears; the explosion
// picture pops only at the blast, with a shock ring thrown out to the blast's reach. It only reads the bomb (lit when its explosion object is
// switched on, blown when its picture is switched off), so the bomb's timing is its own.
#include <vector>

#include "engine/engine.hpp"

namespace pf {

class ShapeRenderer;
class SpriteRenderer;

class BombFuse : public Component {
 public:
  Link<GameObject> explosion;        // the bomb's, switched on when it is lit
  Link<GameObject> bombSprite;       // the bomb's picture, switched off at the blast
  Link<ShapeRenderer> cord;          // a polyline, rewritten as it burns
  Link<GameObject> spark;            // rides the burning tip
  Link<ShapeRenderer> ring;          // a polyline arc that runs down
  Link<ShapeRenderer> ringTrack;     // the faint full circle behind it
  Link<GameObject> shock;            // optional: a ring (a circle shape) thrown out to the blast's reach
  Vec2 cordStart{0, 0}, cordBend{0, 0}, cordEnd{0, 0};  // a curve from the bomb's cap outwards
  float ringRadius = 0.8f;
  float popSeconds = 0.6f;           // the explosion picture grows and fades over this
  float shockSeconds = 0.4f;         // the shock ring runs out to full size and fades over this

  void Awake() override;
  void Update() override;

  // The share of the fuse still to burn: 1 until lit, 0 at the blast.
  float left() const { return left_; }

 private:
  void Shape(float left);
  float litAt_ = -1;
  float blownAt_ = -1;
  float left_ = 1;
  Vec3 explosionScale_{1, 1, 1};
  Color shockFill_{}, shockEdge_{};
  void Shock(float since);
};

}  // namespace pf
