#include "foundation/HVUtilities.h"
