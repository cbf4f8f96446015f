#include "install/item.h"

namespace install {

std::array<console::Text, 9> DefaultPath;

void ShowItem(const console::Text&) {}

}  // namespace install
