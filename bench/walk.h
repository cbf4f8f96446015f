// The walk through the sample disk's screens (walk.cpp).
#pragma once

#include <string>
#include <vector>

#include "bench.h"
#include "bound.h"

namespace bench {

// A terminal the walk runs in: its TERM, how the bench reads it, the bound
// that fits it, and the prefix of its figures' names.
struct WalkTerminal {
  const char* term;
  testkit::Abilities abilities;
  BoundTerminal bound;
  const char* prefix;
};

// The names of the walk's whole-screen paints, in order.
const std::vector<std::string>& WalkScreens();

// The walk, as the figures "walk bytes NAME" and "walk line ms NAME" (each
// prefixed) for every screen, "M to the menu" (the line only) and "whole
// walk" (the bytes only); and their bounds (SettleWalkBounds).
// `screens`, when given, gets the terminal as each screen left it.
void Walk(const Setup& setup, const WalkTerminal& terminal, const Program& program,
          std::vector<Vt>* screens = nullptr);

// Works out the bounds of the screens walked so far, as the figures
// "walk bound NAME" and "walk line bound ms NAME".
void SettleWalkBounds();

// The cells that show differently in two terminals (Vt::Shows).
int CellsDiffering(const Vt& one, const Vt& other);

}  // namespace bench
