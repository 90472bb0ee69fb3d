/*
 * Declares one function and passes model/record.h on to every includer.
 */
#pragma once

#include "model/record.h"

int coreValue();
