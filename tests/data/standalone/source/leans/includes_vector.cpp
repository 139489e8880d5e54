/*
 * Defines a global vector and includes <vector> for it itself.
 */
#include <vector>

std::vector<int> kept;
