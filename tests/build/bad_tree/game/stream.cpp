// A rule writing to a stream: the rules do no I/O.
#include <iostream>
