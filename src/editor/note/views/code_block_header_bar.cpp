/*
 * Draws a strip with a language word at the left and a glyph-and-"Copy" control at the right. The
 * control is a child widget that fixes its own size from the scale; the bar places it from the
 * right edge, and the word gets the room left over. A new scale therefore goes to the control
 * first, then to the bar's minimum height and the control's position, and last to the word's
 * layout. Both texts are kept as QStaticText, so a repaint with the same room and scale lays
 * nothing out again.
 */
#include "editor/note/views/code_block_header_bar.h"

#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/writing_font.h"

#include <QHash>
#include <QMouseEvent>
#include <QPainter>
#include <QStaticText>

#include <cmath>

namespace tuvo {
namespace {

constexpr double kLanguageSize = 11.5;
constexpr double kCopyTextSize = 12;
constexpr int kGlyphSize = 13;
constexpr int kGlyphGap = 5;

// Resolved once per size: resolving asks the font database, and every visible bar paints on
// every key.
const QFont &headerFont(double size, bool mono) {
  static QHash<qint64, QFont> fonts;
  // The size in hundredths, doubled, with the lowest bit for mono: 11.5 mono gives 1150 * 2 + 1 =
  // 2301, and 12 plain gives 2400. Sizes that round to the same hundredth share one font.
  const qint64 key = std::llround(size * 100) * 2 + (mono ? 1 : 0);
  auto it = fonts.find(key);
  if (it == fonts.end()) {
    TextStyle style;
    style.fontSize = size;
    if (mono) {
      style.family = QStringLiteral("Geist Mono");
      style.fallbacks = noteFontFallbacks(WritingFont::monospace);
    } else {
      style.family = kInterfaceFamily;
    }
    it = fonts.insert(key, FontLibrary::fontFor(style));
  }
  // The reference points into the hash, where a later insert may move the entries, so callers use
  // or copy it at once.
  return *it;
}

const QFont &languageFont(double scale) { return headerFont(kLanguageSize * scale, true); }
const QFont &copyFont(double scale) { return headerFont(kCopyTextSize * scale, false); }

// The glyph, a gap and "Copy"; a tap anywhere in its box copies.
class CodeCopyControl final : public QWidget {
public:
  CodeCopyControl(std::function<void()> copy, QColor colour, QWidget *parent)
      : QWidget(parent), m_copy(std::move(copy)), m_colour(colour) {
    setObjectName(QStringLiteral("code-copy"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Copy code"));
    setFocusPolicy(Qt::NoFocus);
    m_label.setTextFormat(Qt::PlainText);
    setScale(1);
  }

  // The box and the prepared text both depend on the font, so they are renewed together. At scale
  // 2 the glyph takes 26 and the gap 10 before the word's own advance; the sum is rounded up, with
  // one pixel to spare.
  void setScale(double scale) {
    m_scale = scale;
    const QFontMetricsF metrics(copyFont(scale));
    m_label.prepare(QTransform(), copyFont(scale));
    const double glyph = kGlyphSize * scale;
    setFixedSize(int(std::ceil(glyph + kGlyphGap * scale + metrics.horizontalAdvance(QStringLiteral("Copy")))) + 1,
                 std::max(int(std::ceil(glyph)), int(std::ceil(metrics.height()))));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const double glyph = kGlyphSize * m_scale;
    paintGlyph(painter, iconCopy(), QRectF(0, (height() - glyph) / 2.0, glyph, glyph), m_colour);
    painter.setFont(copyFont(m_scale));
    painter.setPen(m_colour);
    painter.drawStaticText(QPointF(glyph + kGlyphGap * m_scale, (height() - m_label.size().height()) / 2), m_label);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // The widget that took the press also gets the release, wherever the pointer is by then, so
    // the bounds test lets a user drag off the control to cancel.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_copy) m_copy();
  }

private:
  std::function<void()> m_copy;
  QColor m_colour;
  double m_scale = 1;
  // Laid out once per scale: every bar on screen paints it on every frame.
  QStaticText m_label{QStringLiteral("Copy")};
};

}  // namespace

CodeBlockHeaderBar::CodeBlockHeaderBar(double insetX, QString language, std::function<void()> copy,
                                       const UiTheme &theme, QWidget *parent)
    : QWidget(parent), m_inset(insetX), m_language(std::move(language)), m_muted(theme.textMuted.toQColor()) {
  m_copy = new CodeCopyControl(std::move(copy), m_muted, this);
  m_copy->setAccessibleDescription(QStringLiteral("button"));
  setMinimumHeight(m_copy->height());
}

void CodeBlockHeaderBar::setScale(double scale) {
  // Written as a negated test so that NaN is turned away along with zero and negatives; infinity
  // needs the second test.
  if (!(scale > 0) || !std::isfinite(scale) || scale == m_scale) return;
  m_scale = scale;
  // The cast holds because m_copy is set in the constructor alone, and to a CodeCopyControl.
  static_cast<CodeCopyControl *>(m_copy)->setScale(scale);
  setMinimumHeight(m_copy->height());
  // No room is ever below 0, so -1 makes the next paint lay the word out in the new font even if
  // the room comes out the same.
  m_labelWidth = -1;
  // Called by hand: Qt sends a resize only when the bar's own size changes, and a new scale may
  // leave that as it was. The handler ignores its argument, so null will do.
  resizeEvent(nullptr);
  update();
}

void CodeBlockHeaderBar::setInset(double insetX) {
  if (insetX == m_inset) return;
  m_inset = insetX;
  resizeEvent(nullptr);
  update();
}

void CodeBlockHeaderBar::resizeEvent(QResizeEvent *) {
  m_copy->move(int(width() - m_inset - m_copy->width()), (height() - m_copy->height()) / 2);
}

void CodeBlockHeaderBar::paintEvent(QPaintEvent *) {
  // The copy control is a child and paints itself, so a block without a language still shows it.
  if (m_language.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(languageFont(m_scale));
  painter.setPen(m_muted);
  const QRectF box(m_inset, 0, std::max(0.0, m_copy->x() - m_inset - kGlyphGap * m_scale), height());
  // Elided and laid out again only when the room changes.
  if (box.width() != m_labelWidth) {
    const QFontMetricsF metrics(painter.font());
    // Elided to twice the room and then wrapped at any letter: with 100 of room, a word up to 200
    // wide is kept whole over about two lines before an ellipsis is needed.
    m_label.setText(metrics.elidedText(m_language, Qt::ElideRight, box.width() * 2));
    m_label.setTextFormat(Qt::PlainText);
    QTextOption option(Qt::AlignLeft);
    option.setWrapMode(QTextOption::WrapAnywhere);
    m_label.setTextOption(option);
    m_label.setTextWidth(box.width());
    m_label.prepare(QTransform(), painter.font());
    m_labelWidth = box.width();
  }
  painter.drawStaticText(QPointF(box.left(), (box.height() - m_label.size().height()) / 2), m_label);
}

}  // namespace tuvo
