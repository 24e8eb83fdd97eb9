// The painter writing PNGs.
#include <png.h>

#include "run/png.hpp"
