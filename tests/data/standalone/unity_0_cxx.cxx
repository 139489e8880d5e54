/* A unity batch: the second file uses std::vector and compiles only after the first. */

#include "source/leans/includes_vector.cpp"

#include "source/leans/leans_on_neighbour.cpp"

#include "source/leans/uses_brought.cpp"
