#pragma once

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

namespace tuvo {

// Keeps the keyboard focus of one window where the person can go on typing when the view that
// held it goes away: a popup, dialog or panel that ends, a screen switched away, a row rebuilt
// under the pointer. The toolkit would pass the focus to the next control in the tab chain, or
// to nothing; here it goes back to the control with the same key in the rebuilt view, else to
// the latest earlier holder on show in the same layer (the note's caret), else to that layer's
// first text field, else to the open dialog, else to the window's resting place.
class FocusReturn final : public QObject {
  Q_OBJECT

public:
  // Watches `window` from now on (once; later calls return the same watcher).
  static FocusReturn *watch(QWidget *window);
  // The watcher of the window of `context`, or null.
  [[nodiscard]] static FocusReturn *of(const QWidget *context);

  // Puts the focus where the rule says, for the layer on top now; false when no control fits.
  bool returnFocus(const QWidget *leaving = nullptr);

private:
  explicit FocusReturn(QWidget *window);
  void focusChanged(QWidget *old, QWidget *now);
  void settle();
  bool place(QWidget *scope, const QWidget *leaving);
  [[nodiscard]] QWidget *layerTop() const;
  [[nodiscard]] bool isPlaceholder(const QWidget *widget) const;
  [[nodiscard]] bool usable(const QWidget *widget, const QWidget *scope, const QWidget *leaving) const;
  [[nodiscard]] QWidget *sameKeyAs(const QString &key, const char *className, QWidget *scope) const;
  [[nodiscard]] QWidget *firstTextField(QWidget *scope, const QWidget *leaving) const;

  QWidget *m_window;
  QList<QPointer<QWidget>> m_history;  // newest last
  // The holder that went away and where the toolkit put the focus instead, until settled.
  QPointer<QWidget> m_lost;
  QString m_lostKey;
  QByteArray m_lostClass;
  QPointer<QWidget> m_stray;
  QPointer<QWidget> m_lostScope;  // the dialog it was in, or the window
  bool m_settling = false;
};

// Presses anywhere in `region` (a field's box with its chips and buttons) give the keyboard
// focus to `field`, never to the region's controls or the view around it.
void keepFocusInField(QWidget *region, QWidget *field);

}  // namespace tuvo
