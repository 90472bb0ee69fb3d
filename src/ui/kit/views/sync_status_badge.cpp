/*
 * Paints a small save status, a glyph with a text, right-aligned with a fixed space on the right.
 * What shows comes from the indicator and an optional notice: a change in either runs rebuild,
 * which renews object name, tooltip and accessible name and asks for a repaint. paintEvent asks
 * shown() again, so no status is stored here beyond the notice.
 */
#include "ui/kit/views/sync_status_badge.h"

#include "ui/kit/views/glyph_icon.h"
#include "ui/kit/views/palette_text.h"
#include "ui/theme/text_style.h"
#include "ui/theme/toolkit_theme.h"
#include "ui/theme/ui_theme.h"
#include "ui/theme/views/toolkit_style.h"

#include <QPainter>

#include <cmath>

namespace tuvo {

namespace {

constexpr double kFontSize = 12;
constexpr double kLine = 16;
constexpr int kGlyph = 16;
constexpr int kGap = 4;
constexpr int kSlack = 20;
constexpr int kRightSpace = 12;

const QStringList &saveTexts() {
  static const QStringList texts{QStringLiteral("Saving…"), QStringLiteral("Saved"), QStringLiteral("Couldn't save")};
  return texts;
}

}  // namespace

SyncStatusBadge::SyncStatusBadge(SaveIndicator &indicator, QWidget *parent) : QWidget(parent), m_indicator(&indicator) {
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  connect(&indicator, &Observable::changed, this, &SyncStatusBadge::rebuild);
  rebuild();
}

void SyncStatusBadge::setNotice(std::optional<SaveStatus> notice) {
  // An equal notice causes no rebuild.
  if (notice == m_notice) return;
  m_notice = std::move(notice);
  rebuild();
}

std::optional<SaveStatus> SyncStatusBadge::shown() const {
  // No indicator means nothing to show, even with a notice set.
  return m_indicator ? m_indicator->iconFor(m_notice) : std::nullopt;
}

bool SyncStatusBadge::showsFailure() const {
  return m_indicator && m_indicator->shownPhase() == SavePhase::failed;
}

void SyncStatusBadge::rebuild() {
  const std::optional<SaveStatus> status = shown();
  // The name is empty while nothing shows, so finding page-saved by name tells that a status is
  // up.
  setObjectName(status ? QStringLiteral("page-saved") : QString());
  setToolTip(status && status->detail ? *status->detail : QString());
  setAccessibleName(status ? status->label : QString());
  update();
}

// Wide enough for each of the save texts, so the width does not follow the phase. With a widest
// text of 50.2 the size is 51 + 20 + 16 + 4 + 12 = 103 by 20.
QSize SyncStatusBadge::sizeHint() const {
  const QFont font = fontOf(makeTextStyle(currentUiTheme(this).textMuted, kLine, kFontSize, 400));
  double widest = 0;
  for (const QString &text : saveTexts()) widest = std::max(widest, textWidth(text, font));
  if (m_notice) widest = std::max(widest, textWidth(m_notice->label, font));
  return {int(std::ceil(widest)) + kSlack + kGlyph + kGap + kRightSpace, int(kLine) + 4};
}

void SyncStatusBadge::paintEvent(QPaintEvent *) {
  const std::optional<SaveStatus> status = shown();
  if (!status) return;
  const UiTheme &ui = currentUiTheme(this);
  const QColor colour =
      showsFailure() ? toToolkitTheme(currentUiThemePtr()).scheme.error.toQColor() : ui.textMuted.toQColor();
  const QFont font = fontOf(makeTextStyle(ui.textMuted, kLine, kFontSize, 400));
  // "Saved" keeps the width of "Saving…" so that the glyph stays put between the two.
  double textW = textWidth(status->label, font);
  // A failure text or a notice takes its own width.
  if (!showsFailure() && !m_notice) textW = std::max(textW, textWidth(saveTexts().first(), font));
  const double right = width() - kRightSpace;
  // Laid out from the right edge: text, gap, then glyph.
  const double textX = right - textW;
  const double glyphX = textX - kGap - kGlyph;
  const double midY = height() / 2.0;
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, status->icon, QRectF(glyphX, midY - kGlyph / 2.0, kGlyph, kGlyph), colour);
  const TextBlock block = layoutText(status->label, font, textW + 1, 1, kLine);
  block.paint(p, QPointF(textX, midY - kLine / 2), colour);
}

}  // namespace tuvo
