#pragma once
// The simulator's advertising bridge: the script sets the outcome of the next rewarded showing.
namespace game {
void installSimAds();
void setNextRewardedOutcome(bool watched);
}
