// The benchmark build's pixel counter is the painter's one file that may write.
#include <cstdio>
