#pragma once

// One process-wide switch for every interface animation. While it is off, animated changes
// jump to their end at once (tests switch it off; reduced motion may too).
namespace Animations {

void setEnabled(bool enabled);
bool enabled();

}  // namespace Animations
