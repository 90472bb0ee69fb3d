#pragma once

// The owner's sections of a space's group dialog: who the space's link lets in, and the
// people who asked to join through it. Each redraws from the poller's caches; its actions
// go through the host's runner, which shows busy, asks for the terms and reports.
#include "ui/sharing/join_link_texts.h"

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QPushButton;
class QVBoxLayout;

namespace tuvo {

struct SharingQuestion;

namespace sharing {
class JoinRequestPoller;
}

// Runs the action with the sentence as its done text.
using SectionRunner = std::function<void(std::function<QCoro::Task<void>()> action, QString sentence)>;

struct SpaceSectionPorts {
  QString spaceId;
  QPointer<sharing::JoinRequestPoller> poller;
  SectionRunner run;
  std::function<QCoro::Task<std::optional<bool>>(SharingQuestion)> ask;
  std::function<void(const QString &)> copyText;
  std::function<void(const QString &)> toast;
};

// "Waiting to join": each request with "Approve" and a decline button, and "Approve all".
class JoinRequestsSheet final : public QWidget {
  Q_OBJECT

public:
  // `fetch`: ask the service for the space's requests at start; a host that rebuilds its sections
  // asks once per opening and lets the later sheets draw from the poller's cache.
  JoinRequestsSheet(SpaceSectionPorts ports, bool enabled, QWidget *parent = nullptr, bool fetch = true);
  void setEnabledInput(bool enabled);

private:
  void rebuild();
  void approve(const QList<sharing::JoinRequest> &chosen);
  QCoro::Task<void> decline(sharing::JoinRequest request);

  SpaceSectionPorts m_ports;
  bool m_enabled;
  QWidget *m_body = nullptr;
};

// "Share with a link": the access menu, "Copy link", the description, the approval switch
// and "Replace link".
class LinkAccessSheet final : public QWidget {
  Q_OBJECT

public:
  // `scopeLine`: the extra sentence under the description, when the link opens several notes.
  LinkAccessSheet(SpaceSectionPorts ports, bool enabled, std::optional<QString> scopeLine, QWidget *parent = nullptr);
  void setEnabledInput(bool enabled);
  // Below this window width "Copy link" goes under the menu.
  static constexpr int kSideBySideWidth = 520;

protected:
  void resizeEvent(QResizeEvent *event) override;

private:
  void rebuild();
  [[nodiscard]] std::optional<sharing::ShareLink> currentLink() const;
  void openMenu();
  void copyLink();
  void placeCopyButton();

  SpaceSectionPorts m_ports;
  bool m_enabled;
  std::optional<QString> m_scopeLine;
  QWidget *m_body = nullptr;
  QPushButton *m_menuButton = nullptr;
  QPushButton *m_copyButton = nullptr;
  QVBoxLayout *m_menuColumn = nullptr;
  bool m_sideBySide = true;
};

// What choosing an access in the link panel's menu runs.
void chooseLinkAccess(const SpaceSectionPorts &ports, LinkAccess access);

// The link's text as it goes on the clipboard.
[[nodiscard]] QString shareLinkText(const sharing::ShareLink &link);

}  // namespace tuvo
