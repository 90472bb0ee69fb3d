#include "core/value.h"
#include "ui/home/pane.h"
