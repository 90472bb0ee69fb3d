#pragma once

// Precompiled for the whole-app test programs: the application and its in-process test set-up.
#include "app/views/testdata/in_process_app.h"

#include <QApplication>
#include <QTest>
