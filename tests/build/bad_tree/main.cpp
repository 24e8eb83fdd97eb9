// The program's files include each other: allowed.
#include "make_host.hpp"
