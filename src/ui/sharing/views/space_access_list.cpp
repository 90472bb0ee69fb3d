/*
 * Builds the list of people and invitations that have access to a space, once, from rows the
 * caller has already worked out. The constructor picks what a row ends in, a plain role text or a
 * chip that opens a menu, and hands it to accessRow, which lays out face, texts and ending. A
 * choice in a menu comes back as a string, is turned into a member or invitation choice and goes
 * to the matching callback in the actions. Nothing here changes the space itself or updates a row
 * afterwards.
 */
#include "ui/sharing/views/space_access_list.h"

#include "ui/sharing/views/share_dialog.h"
#include "ui/sharing/views/share_section_header.h"
#include "ui/sharing/views/share_widgets.h"

#include "kit/theme/ui_theme.h"
#include "kit/theme/views/interface_lengths.h"
#include "sharing/sharing_text.h"
#include "ui/sidebar/views/avatar_views.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

constexpr int kAccessFace = 28;
constexpr int kPresenceDot = 10;

// The accent dot of someone here now, over the face's bottom-right corner.
class PresenceDot final : public QWidget {
public:
  explicit PresenceDot(QWidget *parent) : QWidget(parent) {
    setObjectName(QStringLiteral("presence-dot"));
    // The dot covers part of the face, so mouse events have to pass through to what lies below.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setScaledFixedSize(*this, kPresenceDot, kPresenceDot);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // Looked up at paint time, so a repaint after a theme change uses the new accent.
    painter.setBrush(currentUiTheme(this).accent.toQColor());
    painter.drawEllipse(QRectF(rect()));
  }
};

}  // namespace

QWidget *accessRow(const AccessRowData &data, QWidget *trailing, QWidget *parent) {
  const UiTheme &ui = currentUiTheme(parent);
  auto *row = new QWidget(parent);
  row->setObjectName(data.key);
  setScaledMinimumHeight(*row, 44);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  PersonAvatar::Inputs face;
  face.name = data.name;
  face.invitationFace = data.invitation;
  face.size = kAccessFace;
  // An invitation, or a row without a member, has no user id to give, so its face is drawn from
  // the name alone.
  if (!data.invitation && data.member)
    face.person = PersonAvatar::Person{data.key, data.name, data.member->userId, data.picture};
  // The dot stands 2 px beyond the face's corner.
  auto *faceBox = new QWidget(row);
  setScaledFixedSize(*faceBox, kAccessFace + 2, kAccessFace + 2);
  auto *avatar = new PersonAvatar(face, faceBox);
  avatar->setObjectName(data.invitation ? u"invite-face"_s : QString());
  avatar->move(0, 0);
  if (data.present) {
    // Made after the avatar: siblings stack in the order they are created, and the dot has to lie
    // on top.
    auto *dot = new PresenceDot(faceBox);
    // Unscaled, the box is 30 wide and the dot 10, so it lands at 20, 20 and ends at 30, while the
    // face ends at 28.
    dot->move(faceBox->width() - dot->width(), faceBox->height() - dot->height());
  }
  line->addWidget(faceBox, 0, Qt::AlignVCenter);
  auto *texts = new QVBoxLayout;
  texts->setSpacing(0);
  QLabel *title = shareText(data.tag.value_or(data.name), 13, ui.text, row, 500);
  title->setObjectName(data.key + u"-title"_s);
  texts->addWidget(title);
  QLabel *subtitle = shareText(data.subtitle, 12, data.present ? ui.textSecondary : ui.textMuted, row);
  subtitle->setObjectName(data.key + u"-subtitle"_s);
  texts->addWidget(subtitle);
  line->addLayout(texts, 1);
  // The texts take the stretch, which pushes `trailing` to the right edge. Adding it to the layout
  // also makes it a child of the row; null leaves the row ending in its texts.
  if (trailing) line->addWidget(trailing, 0, Qt::AlignVCenter);
  return row;
}


namespace {

QPushButton *memberChip(const AccessRowData &row, const QString &removeLabel, const SpaceAccessActions &actions,
                        QObject *owner, QWidget *parent) {
  QPushButton *chip = shareButton(row.menuKey, sharing::roleLabel(row.role), false, parent);
  // The chevron follows the right to change the role, while the click follows `menuEnabled`, so a
  // chip can open a menu without showing a chevron.
  if (row.canChangeRole) addDropChevron(chip);
  chip->setToolTip(sharing::roleLabel(row.role));
  // The chevron is drawn, not said.
  chip->setAccessibleName(sharing::roleLabel(row.role));
  chip->setEnabled(row.menuEnabled);
  const QList<ShareMenuEntry> entries = memberMenuEntries(row.role, row.canChangeRole, row.canRemove, removeLabel);
  // The row must carry a member here. It is copied, as is the callback, because the menu can
  // outlive the row and the caller's list.
  const sharing::SpaceMember member = *row.member;
  const auto act = actions.member;
  QObject::connect(chip, &QPushButton::clicked, chip, [chip, entries, member, act, owner] {
    openShareMenu(chip, entries, [member, act](const QString &value) {
      if (act) act(memberChoiceOf(value), member);
    }, owner);
  });
  return chip;
}

QPushButton *invitationChip(const AccessRowData &row, const SpaceAccessActions &actions, QObject *owner,
                            QWidget *parent) {
  QPushButton *chip = shareButton(row.menuKey, u"Invited"_s, false, parent);
  if (row.menuEnabled) addDropChevron(chip);
  chip->setToolTip(u"Invitation"_s);
  chip->setAccessibleName(u"Invited"_s);
  chip->setEnabled(row.menuEnabled);
  // The same rule as for a member: the invitation must be set, and the menu works on its own copy.
  const sharing::SentInvite invite = *row.invite;
  const auto act = actions.invitation;
  QObject::connect(chip, &QPushButton::clicked, chip, [chip, invite, act, owner] {
    openShareMenu(chip, invitationMenuEntries(), [invite, act](const QString &value) {
      if (act) act(invitationChoiceOf(value), invite);
    }, owner);
  });
  return chip;
}

}  // namespace

SpaceAccessList::SpaceAccessList(const QList<AccessRowData> &rows, const QString &removeLabel,
                                 SpaceAccessActions actions, QObject *menuOwner, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"space-access-list"_s);
  const UiTheme &ui = currentUiTheme(this);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(new ShareSectionHeader(u"People with access"_s, this));
  auto *card = new QWidget(this);
  card->setObjectName(u"share-access-card"_s);
  auto *lines = new QVBoxLayout(card);
  lines->setContentsMargins(0, 0, 0, 0);
  for (const AccessRowData &row : rows) {
    // Stays null for a kind that has no case below, and accessRow then adds no ending. The chips
    // start as children of the card and move into their row there.
    QWidget *trailing = nullptr;
    switch (row.trailing) {
      case AccessRowData::Trailing::roleText: trailing = shareText(row.trailingText, 13, ui.textMuted, card); break;
      case AccessRowData::Trailing::memberMenu:
        trailing = memberChip(row, removeLabel, actions, menuOwner, card);
        break;
      case AccessRowData::Trailing::invitationMenu: trailing = invitationChip(row, actions, menuOwner, card); break;
    }
    lines->addWidget(accessRow(row, trailing, card));
  }
  column->addWidget(card);
}

}  // namespace tuvo
