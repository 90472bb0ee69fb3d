/*
 * Defines the function its header declares; it returns the constant 1.
 */
#include "core/value.h"

int coreValue() { return 1; }
