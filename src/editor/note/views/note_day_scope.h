#pragma once

#include "model/records/note_day_store.h"

#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;

namespace tuvo {

// Hands the note day store down to every view below the widget it is installed on. A view
// finds it through its parents; none when no scope is above it.
class NoteDayScope final : public QObject {
  Q_OBJECT

public:
  static NoteDayScope *install(QWidget &root, NoteDayStore &store);
  [[nodiscard]] static NoteDayScope *of(const QWidget *view);
  [[nodiscard]] static const NoteDayStore *storeOf(const QWidget *view);

  [[nodiscard]] const NoteDayStore *store() const { return m_store.data(); }
  // Runs `rebuild` on every change of the store while the view lives.
  void watch(QWidget &view, std::function<void()> rebuild);

private:
  NoteDayScope(QWidget &root, NoteDayStore &store);

  QPointer<NoteDayStore> m_store;
};

}  // namespace tuvo
