// A rule that reaches the window's library and a host: both must stop the build.
#include <SDL.h>

#include "platform/hosts/host_sdl.hpp"
#include "platform/graph.hpp"
