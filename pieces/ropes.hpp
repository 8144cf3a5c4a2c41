#pragma once
#include "engine/engine.hpp"

namespace pf {

class Rigidbody2D;
class HingeJoint2D;
class Weights;

// A chain of links built at start from a link template and hinge joints, hanging from a
// hook with a weight at its lower end.
class Ropes : public Component {
 public:
  Link<Rigidbody2D> hook;
  Link<GameObject> linkPrefab;
  Link<Weights> weigth;
  int links = 7;
  Link<HingeJoint2D> hingeToBreak;  // the first link's joint, filled while building

  void Start() override;
  void GenerateRopes();
  void BreakLink();
};

}  // namespace pf
