/*
 * Passes the model's value through unchanged, which makes it coreValue() plus one.
 */
#include "core/value.h"
#include "model/record.h"

#include <QWidget>

int kitValue() { return modelValue(); }
