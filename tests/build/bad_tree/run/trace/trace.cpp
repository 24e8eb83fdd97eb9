// A run tool reaching into a host, and SDL outside the window host.
#include <SDL.h>

#include "platform/hosts/host_headless.hpp"
#include "game/hra.hpp"
