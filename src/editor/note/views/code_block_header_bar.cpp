#include "editor/note/views/code_block_header_bar.h"

#include "kit/views/glyph_icon.h"
#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/writing_font.h"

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

// Resolved once: resolving asks the font database, and every visible bar paints on every key.
const QFont &languageFont() {
  static const QFont font = [] {
    TextStyle style;
    style.fontSize = kLanguageSize;
    style.family = QStringLiteral("Geist Mono");
    style.fallbacks = noteFontFallbacks(WritingFont::monospace);
    return FontLibrary::fontFor(style);
  }();
  return font;
}

const QFont &copyFont() {
  static const QFont font = [] {
    TextStyle style;
    style.fontSize = kCopyTextSize;
    style.family = kInterfaceFamily;
    return FontLibrary::fontFor(style);
  }();
  return font;
}

// The glyph, a gap and "Copy"; a tap anywhere in its box copies.
class CodeCopyControl final : public QWidget {
public:
  CodeCopyControl(std::function<void()> copy, QColor colour, QWidget *parent)
      : QWidget(parent), m_copy(std::move(copy)), m_colour(colour) {
    setObjectName(QStringLiteral("code-copy"));
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(QStringLiteral("Copy code"));
    setFocusPolicy(Qt::NoFocus);
    const QFontMetricsF metrics(copyFont());
    setFixedSize(int(std::ceil(kGlyphSize + kGlyphGap + metrics.horizontalAdvance(QStringLiteral("Copy")))) + 1,
                 std::max(kGlyphSize, int(std::ceil(metrics.height()))));
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    paintGlyph(painter, iconCopy(), QRectF(0, (height() - kGlyphSize) / 2.0, kGlyphSize, kGlyphSize), m_colour);
    painter.setFont(copyFont());
    painter.setPen(m_colour);
    painter.drawStaticText(QPointF(kGlyphSize + kGlyphGap, (height() - label().size().height()) / 2), label());
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) && m_copy) m_copy();
  }

private:
  // Laid out once: every bar on screen paints it on every frame.
  static const QStaticText &label() {
    static const QStaticText text = [] {
      QStaticText t(QStringLiteral("Copy"));
      t.setTextFormat(Qt::PlainText);
      t.prepare(QTransform(), copyFont());
      return t;
    }();
    return text;
  }

  std::function<void()> m_copy;
  QColor m_colour;
};

}  // namespace

CodeBlockHeaderBar::CodeBlockHeaderBar(double insetX, QString language, std::function<void()> copy,
                                       const UiTheme &theme, QWidget *parent)
    : QWidget(parent), m_inset(insetX), m_language(std::move(language)), m_muted(theme.textMuted.toQColor()) {
  m_copy = new CodeCopyControl(std::move(copy), m_muted, this);
  m_copy->setAccessibleDescription(QStringLiteral("button"));
  setMinimumHeight(m_copy->height());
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
  if (m_language.isEmpty()) return;
  QPainter painter(this);
  painter.setFont(languageFont());
  painter.setPen(m_muted);
  const QRectF box(m_inset, 0, std::max(0.0, m_copy->x() - m_inset - kGlyphGap), height());
  // Elided and laid out again only when the room changes.
  if (box.width() != m_labelWidth) {
    const QFontMetricsF metrics(painter.font());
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
