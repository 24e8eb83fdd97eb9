// The painter climbing out of its folder to a host, through "..".
#include "platform/painter/raster.hpp"
#include "platform/painter/../hosts/host_sdl.hpp"
#include "../hosts/host_sdl.hpp"
