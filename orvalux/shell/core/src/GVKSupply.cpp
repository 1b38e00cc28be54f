#include "GVKSupply.h"

// The construction defaults of the driver class are the starting values.
CRVZ1010MComm g_GVKSupply;
