#pragma once

// Sharing several notes with one person at once, from the Shared page: a known person, or
// someone new by address. Shares note by note and closes with a one-line result; a failure
// on the way keeps the sheet open with only the notes not yet shared still chosen.
#include "sharing/share_group.h"
#include "sharing/sharing_records.h"
#include "ui/sharing/share_dialog_model.h"

#include <QPointer>
#include <QSet>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace tuvo {

class ShareWithPersonSheet final : public QWidget {
  Q_OBJECT

public:
  ShareWithPersonSheet(ShareDialogPorts ports, std::optional<sharing::KnownPerson> person,
                       std::function<void(std::optional<QString>)> done, QWidget *parent = nullptr);

  // The notes that may be shared, newest edit first.
  [[nodiscard]] QList<Note> pickable() const;
  [[nodiscard]] const QSet<QString> &selected() const { return m_selected; }
  [[nodiscard]] const std::optional<QString> &error() const { return m_error; }
  void toggle(const QString &noteId);
  QCoro::Task<void> share();

private:
  void rebuild();

  ShareDialogPorts m_ports;
  std::optional<sharing::KnownPerson> m_person;
  std::function<void(std::optional<QString>)> m_done;
  QString m_email;
  QString m_find;
  QSet<QString> m_selected;
  sharing::SpaceRole m_role = sharing::SpaceRole::member;
  bool m_busy = false;
  bool m_closed = false;
  std::optional<QString> m_error;
  QWidget *m_list = nullptr;
  QWidget *m_foot = nullptr;
};

// The sheet over the window; its result is the sentence the page shows as a toast.
QCoro::Task<std::optional<QString>> showShareWithPersonSheet(QPointer<QWidget> context, ShareDialogPorts ports,
                                                             std::optional<sharing::KnownPerson> person);

}  // namespace tuvo
