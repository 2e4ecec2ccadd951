// The library needs at least one source file; the resource tables are added
// beside it, one file per resource.
#include "resources/ResourceIds.h"
