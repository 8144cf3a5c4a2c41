/*
 * Looks up the ad service; an unset hook counts as no instance.
 */
#include "game/ad_requests.hpp"

#include "engine/core/instance.hpp"

namespace pf {

AdRequests& AdRequests::Require() { return RequireInstance(Current ? Current() : nullptr, "TovrinAdsManager"); }

}  // namespace pf
