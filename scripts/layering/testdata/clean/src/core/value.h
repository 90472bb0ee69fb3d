/*
 * Declares a single function that takes no arguments and returns an int.
 */
#pragma once

int coreValue();
