#include "info/start_screens.h"

namespace info {

void ShowHowToUse() {}
void ShowOffers() {}

}  // namespace info
