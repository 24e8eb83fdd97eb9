// The input reaching the lists, which it knows nothing of.
#include "lists/seznam.hpp"
#include "objects/bod.hpp"
