#pragma once
#include <array>
#include <string_view>

#include "engine/core/tag.hpp"

namespace pf::tags {

// Every object tag the game reacts to, declared once. `pinflow lint` holds the content to
// this list, so a misspelt tag is a content fault rather than a piece that never reacts.
inline const Tag Balls{"Balls"};
inline const Tag Pin{"Pin"};
inline const Tag RotationPipe{"RotationPipe"};
inline const Tag Poison{"Poision"};  // the content's spelling
inline const Tag Lava{"Lava"};
inline const Tag BurstingSpikes{"BurstingSpikes"};
inline const Tag Blade{"Blade"};
inline const Tag Bricks{"Bricks"};
inline const Tag Drum{"Drum"};
inline const Tag Bomb{"Bomb"};
inline const Tag IceBar{"IceBar"};
inline const Tag Link{"Link"};
inline const Tag EndPortal{"End Portal"};

// Their spellings, for lint (the list counts itself).
inline constexpr auto kAll = std::to_array<std::string_view>({"Balls", "Pin", "RotationPipe", "Poision", "Lava",
                                                             "BurstingSpikes", "Blade", "Bricks", "Drum", "Bomb",
                                                             "IceBar", "Link", "End Portal"});

}  // namespace pf::tags
