// Placeholder until the save files are built.
#include "savefiles.h"
