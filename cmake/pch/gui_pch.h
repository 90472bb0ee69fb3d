// Precompiled for view targets and widget tests.
#pragma once
#include "core_pch.h"
#include <QPainter>
#include <QWidget>
