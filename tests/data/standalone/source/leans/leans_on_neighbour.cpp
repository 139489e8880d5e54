// Defines a global vector; <vector> must already be included above it.
std::vector<int> borrowed;
