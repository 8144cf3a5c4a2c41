/*
 * Each frame reads the spawner's fill colour, shifts its alpha one step and writes it back.
 */
#include "pieces/alpha_channel_picker.hpp"

#include "engine/physics/liquid.hpp"

namespace pf {

PF_REGISTER_COMPONENT(AlphaChannelPicker, [](auto& t) {
  t.field("WSpawner", &AlphaChannelPicker::WSpawner);
  t.field("color", &AlphaChannelPicker::color);
  t.field("wise", &AlphaChannelPicker::wise);
});

void AlphaChannelPicker::Update() {
  Color c = WSpawner->GetFillColor();
  float a = c.a + static_cast<float>(wise) * 0.01f;
  color = {c.r, c.g, c.b, a};
  // The step that reaches 0 or 1 is still written; only the next one turns back.
  if (a >= 1 || a <= 0) wise = -wise;
  WSpawner->SetFillColor({c.r, c.g, c.b, a});
}

}  // namespace pf
