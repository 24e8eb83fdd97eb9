// SDL's header quoted: no file of the tree, so a system header, and SDL is the window host's alone.
#include <cstdint>

#include "SDL2/SDL.h"
