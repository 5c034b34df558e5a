#include "data/FileUtil.h"
// Filled in with the packaged-file access.
