/*
 * Derives the model's value by adding one to the core value.
 */
#pragma once

#include "core/value.h"

inline int modelValue() { return coreValue() + 1; }
