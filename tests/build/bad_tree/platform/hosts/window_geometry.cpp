// A host helper that is not the window host's own reaching for SDL.
#include <SDL.h>

#include "platform/hosts/window_geometry.hpp"
