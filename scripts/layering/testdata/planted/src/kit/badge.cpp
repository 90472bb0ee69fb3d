/*
 * Defines one function that returns the sum of modelValue() and paneValue().
 */
#include "core/value.h"
#include "model/record.h"

#include <QWidget>

#include "ui/home/pane.h"

int kitValue() { return modelValue() + paneValue(); }
