#pragma once

#include "ui/sharing/share_dialog_model.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

namespace tuvo {

class PopoverRoute;

// The share panel's gap above it in a window this high: high on tall windows, never at the top.
[[nodiscard]] int sharePanelTopGap(int windowHeight);
// The heading of a section of the share screens: 13/18 px on a share page, 12/16 in the dialog.
[[nodiscard]] std::pair<int, int> shareSectionHeaderSize(bool insideSharePage);

// The entries of a person's menu and of an invitation's; what a chosen value runs.
struct ShareMenuEntry {
  QString value;
  QString label;
  bool enabled = true;
  bool divider = false;  // before this entry
};
[[nodiscard]] QList<ShareMenuEntry> memberMenuEntries(sharing::SpaceRole role, bool canChangeRole, bool canRemove,
                                                      const QString &removeLabel);
[[nodiscard]] QList<ShareMenuEntry> invitationMenuEntries();
// "edit", "view", "report", "block"; every other value removes.
enum class MemberChoice { edit, view, report, block, remove };
[[nodiscard]] MemberChoice memberChoiceOf(const QString &value);
// "copy", "resend"; every other value cancels.
enum class InvitationChoice { copy, resend, cancel };
[[nodiscard]] InvitationChoice invitationChoiceOf(const QString &value);

// The share dialog of one note: the share panel's frame around the owner's or the member's
// body, rebuilt from the model at every change.
class ShareDialog final : public QWidget {
  Q_OBJECT

public:
  ShareDialog(Note note, ShareDialogPorts ports, QWidget *parent = nullptr);
  ~ShareDialog() override;

  [[nodiscard]] ShareDialogModel &model() const { return *m_model; }
  [[nodiscard]] QLineEdit *emailField() const { return m_email; }
  void rebuild();
  // Closes the route the dialog is shown in.
  void setCloseAction(std::function<void()> close) { m_closeAction = std::move(close); }

protected:
  bool eventFilter(QObject *watched, QEvent *event) override;

private:
  void build();
  void buildOwnerBody(QVBoxLayout *column);
  void buildMemberBody(QVBoxLayout *column);
  void buildAccessList(QVBoxLayout *column, const sharing::Space &space);
  void openMenu(QPushButton *anchor, const QList<ShareMenuEntry> &entries, std::function<void(QString)> chosen);

  std::unique_ptr<ShareDialogModel> m_model;
  QLabel *m_title = nullptr;
  QLabel *m_subtitle = nullptr;
  QWidget *m_headButton = nullptr;
  QWidget *m_headSlot = nullptr;
  QScrollArea *m_scroll = nullptr;
  QWidget *m_body = nullptr;
  QWidget *m_above = nullptr;  // what the body shows above the e-mail field
  QWidget *m_below = nullptr;
  QLineEdit *m_email = nullptr;
  QWidget *m_footer = nullptr;
  bool m_rebuilding = false;
  bool m_rebuildAgain = false;
  std::function<void()> m_closeAction;
};

// Opens the share dialog over the window of `context`, in its dialog form.
QPointer<PopoverRoute> showShareDialogFor(QWidget *context, const Note &note, ShareDialogPorts ports);

}  // namespace tuvo
