#pragma once

// The Shared page of the settings: the invitations waiting for the account, the people it
// shares with, the invitations it sent, joining by link or code and the blocked people.
// Rebuilt at every change of the sharing controller and the sync engine; operations run one
// at a time, each failure shown under the section it started in.
#include "sharing/share_group.h"
#include "sharing/sharing_request.h"
#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/shared_overview.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QLineEdit;
class QVBoxLayout;

namespace tuvo {


struct SharingPageInputs {
  ShareDialogPorts ports;
  // Opens the dialog of a share link typed into the join field; completes when it closes.
  std::function<QCoro::Task<void>(QString token)> openShareLink;
  std::optional<SharingRequest> request;
  // The service's contact address, for the report note.
  QString contactAddress = QStringLiteral("support@tuvonotes.app");
  // Closes the settings and opens the note in the workspace; none when the settings were not
  // opened from there.
  std::function<void(QString noteId)> openNote;
  // A stored time in the chosen time zone.
  std::function<QDateTime(const QDateTime &)> inTimeZone;
};

class SharingPage final : public QWidget {
  Q_OBJECT

public:
  explicit SharingPage(SharingPageInputs inputs, QWidget *parent = nullptr);
  ~SharingPage() override;

  [[nodiscard]] bool canAct() const;
  [[nodiscard]] std::optional<QString> sectionError(const QString &section) const;
  [[nodiscard]] const std::optional<QString> &selectedPerson() const { return m_selectedPerson; }
  void selectPerson(const QString &key);
  void showOverview();
  void rebuild();
  // True when the operation went through.
  QCoro::Task<bool> runSharingAction(QString section, std::function<QCoro::Task<void>()> operation,
                                     std::optional<QString> success = std::nullopt,
                                     std::function<QCoro::Task<QString>()> undo = {});

private:
  void addSectionError(QVBoxLayout &column, const QString &section);
  void fetchJoinRequests();
  void addGroups(QVBoxLayout &column, const sharing::SharingController &controller);
  void buildPerson(QVBoxLayout &column, const SharedPersonRow &row);
  QCoro::Task<void> stopSharingWith(sharing::KnownPerson person);
  // The menus of the page's rows; each runs its choice through runSharingAction.
  void invitationMenu(QWidget *anchor, const sharing::ReceivedInvite &invite);
  void accessMenu(QWidget *anchor, const Note &note, const sharing::KnownPerson &person, sharing::SpaceRole role,
                  bool invited);
  void receivedMenu(QWidget *anchor, const Note &note, const sharing::KnownPerson &person);
  void personMenu(QWidget *anchor, const SharedPersonRow &row);
  QCoro::Task<void> blockInviter(sharing::ReceivedInvite invite);
  QCoro::Task<void> stopSharingNote(Note note, sharing::KnownPerson person, sharing::SpaceRole role);
  QCoro::Task<void> changeNoteRole(Note note, sharing::KnownPerson person, sharing::SpaceRole role);
  QCoro::Task<void> leaveNote(Note note, sharing::KnownPerson person);
  QCoro::Task<void> blockPerson(sharing::KnownPerson person);
  QCoro::Task<void> unblock(QString email);
  [[nodiscard]] QDateTime local(const QDateTime &at) const;
  [[nodiscard]] bool isHereNow(const SharedPersonRow &row) const;
  // Rebuilds only when someone shown turned up or went away.
  void followPresence();
  [[nodiscard]] qsizetype visibleNotesIn(const QString &spaceId) const;
  QCoro::Task<void> joinFromField();
  // The share-with-someone sheet; its result as a toast.
  QCoro::Task<void> openSharePicker(std::optional<sharing::KnownPerson> person);

  SharingPageInputs m_in;
  bool m_busy = false;
  bool m_joinOpen = false;
  bool m_blockedOpen = false;
  std::optional<QString> m_selectedPerson;
  std::optional<std::pair<QString, QString>> m_error;
  QString m_joinText;
  QWidget *m_body = nullptr;
  bool m_gone = false;
  // Each person shown with a here-now dot or without, as asked while building.
  struct ShownPresence {
    SharedPersonRow row;
    bool here = false;
  };
  mutable QList<ShownPresence> m_shownPresence;
};

// The Sharing section: the sentence of what the account still needs while there is no sharing
// controller, the page once there is one, swapped as the session changes.
class SharingReadiness final : public QWidget {
  Q_OBJECT

public:
  using Controller = std::function<QObject *()>;
  using Make = std::function<QWidget *(QWidget *parent)>;
  SharingReadiness(QPointer<Observable> session, Controller controller, Make sentence, Make page,
                   QWidget *parent = nullptr);

  [[nodiscard]] QWidget *shown() const { return m_shown; }

private:
  void follow();

  Controller m_controller;
  Make m_sentence;
  Make m_page;
  QPointer<QObject> m_for;
  QWidget *m_shown = nullptr;
  bool m_showsPage = false;
};

}  // namespace tuvo
