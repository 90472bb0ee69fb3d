#pragma once

#include "ui/sharing/share_dialog_model.h"
#include "ui/sharing/share_pieces.h"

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
class ShareEmailField;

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
  void addGroupSections(QVBoxLayout &column, const QString &spaceId);
  void openMenu(QWidget *anchor, const QList<ShareMenuEntry> &entries, std::function<void(QString)> chosen);

  std::unique_ptr<ShareDialogModel> m_model;
  // The join requests are fetched once per opening, not at every rebuild.
  bool m_requestsFetched = false;
  QLabel *m_title = nullptr;
  QLabel *m_subtitle = nullptr;
  QWidget *m_headButton = nullptr;
  QWidget *m_headSlot = nullptr;
  QScrollArea *m_scroll = nullptr;
  QWidget *m_body = nullptr;
  QWidget *m_above = nullptr;  // what the body shows above the e-mail field
  QWidget *m_below = nullptr;
  ShareEmailField *m_emailField = nullptr;
  QLineEdit *m_email = nullptr;
  QWidget *m_footer = nullptr;
  bool m_rebuilding = false;
  bool m_rebuildAgain = false;
  std::function<void()> m_closeAction;
};

// The choices under `anchor`; `chosen` gets the value of the one taken, while `owner` (the anchor
// when null) lives: a dialog that rebuilds its rows replaces the anchor under an open menu.
void openShareMenu(QWidget *anchor, const QList<ShareMenuEntry> &entries, std::function<void(QString)> chosen,
                   QObject *owner = nullptr);
// Opens the share dialog over the window of `context`, in its dialog form.
QPointer<PopoverRoute> showShareDialogFor(QWidget *context, const Note &note, ShareDialogPorts ports);
// A sharing panel over the window as a route of its own; `content` is made with ports whose
// `close` ends the route.
QPointer<PopoverRoute> showSharePanel(QWidget *context, const QString &routeName, ShareDialogPorts ports,
                                      std::function<QWidget *(const ShareDialogPorts &, QWidget *panel)> content);

}  // namespace tuvo
