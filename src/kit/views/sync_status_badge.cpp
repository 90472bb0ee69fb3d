/*
 * Shows the save or sync state as a label held at the right of a fixed-size slot. The label holds
 * the state, and this widget keeps no copy but asks for it through shown() and showsFailure().
 * Indicator changes, new notices and new text scales end in rebuild(), which sets the name,
 * tooltip and visibility and then places the label. The slot's width is measured from a list of
 * texts instead of the current one.
 */
#include "kit/views/sync_status_badge.h"

#include "kit/views/palette_text.h"
#include "kit/views/save_state_label.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <cmath>

namespace tuvo {

namespace {

constexpr double kBadgeFontSize = 12;
constexpr double kBadgeLine = 16;
constexpr int kBadgeSlack = 20;  // the glyph and its gap
constexpr int kBadgeRightSpace = 12;

// Every text the slot can show: the save indicator's and the sync notices'.
const QStringList &badgeTexts() {
  static const QStringList texts{QStringLiteral("Saving…"),    QStringLiteral("Saved"),
                                 QStringLiteral("Couldn't save"), QStringLiteral("Offline"),
                                 QStringLiteral("Not syncing"), QStringLiteral("Sync failed"),
                                 QStringLiteral("Signed out")};
  return texts;
}

}  // namespace

SyncStatusBadge::SyncStatusBadge(SaveIndicator &indicator, QWidget *parent) : QWidget(parent) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  TextStyle style = plainTextStyle(currentUiTheme(this).textMuted, kBadgeFontSize, kBadgeLine);
  style.colour.reset();  // the current theme's muted text, whatever theme comes later
  m_label = new SaveStateLabel(indicator, style, true, this);
  connect(&indicator, &Observable::changed, this, &SyncStatusBadge::rebuild);
  // The signal reports later changes only, so the state at construction is read here.
  rebuild();
}

void SyncStatusBadge::setNotice(std::optional<SaveStatus> notice) {
  m_label->setNotice(std::move(notice));
  rebuild();
}

void SyncStatusBadge::setTextScale(double scale) {
  m_label->setTextScale(scale);
  // The measured width and the line height both depend on the scale, so the layout must ask for
  // the size again.
  updateGeometry();
  rebuild();
}

std::optional<SaveStatus> SyncStatusBadge::shown() const { return m_label->entry(); }

bool SyncStatusBadge::showsFailure() const { return m_label->failed(); }

int SyncStatusBadge::slotWidth() const {
  const QFont font = m_label->textFont();
  double widest = 0;
  for (const QString &text : badgeTexts()) widest = std::max(widest, textWidth(text, font));
  // A notice the list does not know still fits.
  if (m_label->notice()) widest = std::max(widest, textWidth(m_label->notice()->label, font));
  // Rounds up so that a fraction of a pixel never cuts the text: a widest text of 70.2 gives 71 +
  // 20 = 91.
  return int(std::ceil(widest)) + kBadgeSlack;
}

QSize SyncStatusBadge::sizeHint() const {
  // The height follows the text scale but stays at 16 or more: scale 1.5 gives 24, scale 0.5 still
  // 16.
  return {slotWidth() + kBadgeRightSpace, std::max(int(std::ceil(kBadgeLine * m_label->textScale())), 16)};
}

void SyncStatusBadge::rebuild() {
  const std::optional<SaveStatus> status = shown();
  setObjectName(status ? QStringLiteral("page-saved") : QString());
  setToolTip(status && status->detail ? *status->detail : QString());
  m_label->setVisible(status.has_value());
  // A new text can change the label's size while the slot's stays the same, and then no resize
  // event would place it.
  placeLabel();
}

void SyncStatusBadge::resizeEvent(QResizeEvent *) { placeLabel(); }

void SyncStatusBadge::placeLabel() {
  const QSize size = m_label->sizeHint();
  const int right = width() - kBadgeRightSpace;
  m_label->setGeometry(right - size.width(), (height() - size.height()) / 2, size.width(), size.height());
}

}  // namespace tuvo
