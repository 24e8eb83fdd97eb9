// The painter printing: it does no I/O.
#include <cstdint>
#include <cstdio>
