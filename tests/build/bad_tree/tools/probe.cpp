// A folder of src/ that no layer holds.
#include <cstdint>
