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

// The walk, as the figures "walk bytes NAME", "walk bound NAME", "walk line
// ms NAME" and "walk line bound ms NAME" (each prefixed), for every screen,
// "M to the menu" (the line only) and "whole walk" (the bytes only).
// `screens`, when given, gets the terminal as each screen left it.
void Walk(const Setup& setup, const WalkTerminal& terminal, const Program& program,
          std::vector<Vt>* screens = nullptr);

// The cells that show differently in two terminals (Vt::Shows).
int CellsDiffering(const Vt& one, const Vt& other);

}  // namespace bench
