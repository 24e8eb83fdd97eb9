// An object that reads a file through the OS and knows the game state.
#include <unistd.h>

#include "game/hra.hpp"
#include "objects/bod.hpp"
