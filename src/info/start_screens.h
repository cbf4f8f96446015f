#pragma once

namespace info {

// The how-to-use screen: waits for one fresh key.
void ShowHowToUse();
// The offers screen: M leaves, P prints the order form and leaves.
void ShowOffers();

}  // namespace info
