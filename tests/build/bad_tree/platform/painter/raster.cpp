// The painter writing PNGs.
#include <png.h>

#include "run/images/png.hpp"
