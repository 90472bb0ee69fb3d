#pragma once

class QWidget;

// The one listener that sets kept interface fonts and lengths again at a new scale.
namespace tuvo::refit {

// Connects the listener once; every keeper calls it before it keeps anything.
void followInterfaceScale();
// Each sets the view's kept values at the current scale, when it has any.
void refitFont(QWidget &view);
void refitLengths(QWidget &view);
void refitStyleSheet(QWidget &view);

}  // namespace tuvo::refit
