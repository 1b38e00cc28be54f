#pragma once
// The one driver object of the GVK programmable AC source, built when the
// program starts and kept until it ends. The System Setup page's supply
// buttons and the measurement thread's lamp switching use it, one at a time;
// each sets its port first. It starts on "COM1", address "27", 2400 baud,
// with the parameter group: channel 1, 45.0 to 65.0 Hz, 50.0 Hz, 0 to 250.0 V,
// 220.0 V, 2.0 A, 500.0 W, output flag 1, range 1.
#include "rvzcomm/RVZ1010MComm.h"

extern CRVZ1010MComm g_GVKSupply;
