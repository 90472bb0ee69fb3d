/*
 * Parses an answer's markup into blocks and shows each as a child widget in one column.
 * Paragraphs, headings and list items are painted through a cached text layout that also maps
 * mouse positions to links, while code gets an unwrapped, sideways-scrolling panel. A press and
 * release on the same link taps its recogniser, which calls the configured handler. New text, a
 * new style or a palette change discards all views and recognisers and builds them again, so
 * pointers to either must not be kept across a rebuild.
 */
#include "ai/views/answer_text.h"

#include "kit/theme/font_library.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/writing_font.h"
#include "kit/views/open_external_url.h"
#include "kit/theme/views/interface_lengths.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextLayout>
#include <QVBoxLayout>

#include <cmath>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr double kTextBaseSize = 13.5;
constexpr double kTextBaseLineHeight = 21;
constexpr int kTextBlockGap = 10;
constexpr int kTextNumberBox = 22;
constexpr int kTextBulletBox = 14;
constexpr double kTextCodeSize = 12.5;
constexpr double kTextCodeLineFactor = 1.52;
constexpr int kTextCodePadH = 12;
constexpr int kTextCodePadV = 10;
constexpr double kTextCodeRadius = 8;

TextStyle monospace(TextStyle style, double size) {
  style.family = writingFontFamily(WritingFont::monospace);
  style.fallbacks = noteFontFallbacks(WritingFont::monospace);
  style.fontSize = size;
  return style;
}

// The body weight, made heavier only by the platform's bold-text request.
TextStyle atBodyWeight(TextStyle style) {
  // The font weight and the weight axis are both set. The axis is added to the variations the base
  // already has, or to an empty set.
  style.weight = fontWeightFor(400);
  style.variations = setWeightAxis(style.variations.value_or(FontVariations{}), adjustWeightForBoldText(400));
  return style;
}

// The style's height is a factor of its font size: size 20 with height 1.5 gives 30 px. Without a
// height the result is 21 px, whatever the size.
double lineHeightOf(const TextStyle &style) {
  const double size = style.fontSize.value_or(kTextBaseSize);
  return style.height ? *style.height * size : kTextBaseLineHeight;
}

// A run of spans laid out as one wrapping text; the tappable ones answer presses.
class SpansView final : public QWidget {
public:
  // Joins the spans into one string and records formats and links as ranges in it. The text is
  // appended last in each round, so m_text.size() is the span's start: "See " and "docs" give
  // ranges 0 + 4 and 4 + 4. Recognisers are matched to links by order alone, so the list must hold
  // one per link span, in span order.
  SpansView(const QList<AnswerSpan> &spans, const TextStyle &base, const QList<LinkTapRecogniser *> &recognisers,
            QWidget *parent)
      : QWidget(parent), m_lineHeight(lineHeightOf(base)) {
    const UiTheme &theme = currentUiTheme(parent);
    const QColor text = base.colour ? base.colour->toQColor() : theme.text.toQColor();
    const QColor accent = theme.accent.toQColor();
    qsizetype recogniser = 0;
    for (const AnswerSpan &span : spans) {
      const TextStyle style = answerSpanStyle(span, base, theme.textMuted);
      QFont font = FontLibrary::fontFor(style);
      // answerSpanStyle leaves italics out, so they are set here; a host note stays upright even
      // if marked italic.
      font.setItalic(span.italic && !span.hostNote);
      QTextCharFormat format;
      format.setFont(font);
      format.setForeground(style.colour ? style.colour->toQColor() : text);
      if (span.code) format.setBackground(theme.raisedFill().toQColor());
      if (span.link) {
        // Comes after the general foreground so that the accent wins over the span's own colour.
        format.setForeground(accent);
        format.setFontUnderline(true);
        QColor line = accent;
        line.setAlphaF(0.5f);
        format.setUnderlineColor(line);
        // value() yields a null pointer past the end of the list, and a release on such a link
        // does nothing.
        m_links.append({int(m_text.size()), int(span.text.size()), recognisers.value(recogniser++)});
      }
      m_formats.append({int(m_text.size()), int(span.text.size()), format});
      m_text += span.text;
    }
    // Painted, so assistive technology reads the block through its name.
    setAccessibleName(m_text);
    m_font = FontLibrary::fontFor(base);
    // Without tracking, move events arrive only while a button is held and the hand cursor would
    // not show on hover. Text without links does not need them.
    setMouseTracking(!m_links.isEmpty());
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }

  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override { return layoutAt(width)->lines; }
  // The 200 px is only a nominal width; the height that counts comes from heightForWidth.
  [[nodiscard]] QSize sizeHint() const override { return {200, heightForWidth(200)}; }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, int(m_lineHeight)}; }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    layoutAt(width())->layout.draw(&p, QPointF(0, 0));
  }

  void mouseMoveEvent(QMouseEvent *event) override {
    setCursor(linkAt(event->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
  }
  void mousePressEvent(QMouseEvent *event) override {
    // Anything but a left press on a link goes to the base class, which ignores it so that the
    // parent can handle it.
    m_pressed = event->button() == Qt::LeftButton ? linkAt(event->position()) : nullptr;
    if (!m_pressed) QWidget::mousePressEvent(event);
  }
  void mouseReleaseEvent(QMouseEvent *event) override {
    // Cleared before anything else, so a finished press cannot carry over to a later release.
    const LinkRange *pressed = std::exchange(m_pressed, nullptr);
    // Sliding off the link before letting go cancels the tap.
    if (pressed && pressed == linkAt(event->position()) && pressed->recogniser) {
      pressed->recogniser->tap();
      // The handler may have rebuilt the answer, which deletes the recogniser and schedules this
      // view for deletion, so nothing is touched after the tap.
      return;
    }
    QWidget::mouseReleaseEvent(event);
  }

private:
  struct LinkRange {
    int start = 0;
    int length = 0;
    // Turns null when the answer deletes its recognisers, which happens while old views are still
    // waiting for their deferred deletion.
    QPointer<LinkTapRecogniser> recogniser;
  };
  struct Laid {
    int width = -1;
    QTextLayout layout;
    int lines = 0;  // the height in pixels
  };

  // Text, font and formats do not change after construction, so the width is the only cache key.
  // One layout is kept: a call with another width frees the previous one, so the returned pointer
  // must not be held across such a call.
  const Laid *layoutAt(int width) const {
    if (m_laid && m_laid->width == width) return m_laid.get();
    auto laid = std::make_unique<Laid>();
    laid->width = width;
    laid->layout.setText(m_text);
    laid->layout.setFont(m_font);
    laid->layout.setFormats(m_formats);
    QTextOption option;
    // Lets a word longer than the line, such as a web address, break in the middle instead of
    // running out of the view.
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    laid->layout.setTextOption(option);
    laid->layout.beginLayout();
    double y = 0;
    for (QTextLine line = laid->layout.createLine(); line.isValid(); line = laid->layout.createLine()) {
      // A width of zero or less still gets a line one pixel wide.
      line.setLineWidth(std::max(1, width));
      const double natural = line.ascent() + line.descent();
      const double height = std::max(m_lineHeight, std::ceil(natural));
      line.setPosition(QPointF(0, y + (height - natural) / 2));
      y += height;
    }
    laid->layout.endLayout();
    laid->lines = int(std::ceil(y));
    m_laid = std::move(laid);
    return m_laid.get();
  }

  // Returns the link under a point, or nullptr. Where the line height exceeds the glyph height,
  // the strip between two lines belongs to neither, so a press there finds no link.
  const LinkRange *linkAt(QPointF at) const {
    if (m_links.isEmpty()) return nullptr;
    const QTextLayout &layout = layoutAt(width())->layout;
    for (int i = 0; i < layout.lineCount(); ++i) {
      const QTextLine line = layout.lineAt(i);
      if (!line.naturalTextRect().contains(at) && !(at.y() >= line.y() && at.y() < line.y() + line.height())) {
        continue;
      }
      // xToCursor snaps to the nearest character, so without this test the blank space after a
      // line that ends in a link would count as the link.
      if (at.x() > line.naturalTextWidth()) return nullptr;
      // Asks for the character under the point, not the nearest gap between characters, so the
      // right half of a link's last letter still belongs to it.
      const int cursor = line.xToCursor(at.x(), QTextLine::CursorOnCharacter);
      for (const LinkRange &link : m_links) {
        if (cursor >= link.start && cursor < link.start + link.length) return &link;
      }
      return nullptr;
    }
    return nullptr;
  }

  QString m_text;
  QFont m_font;
  QList<QTextLayout::FormatRange> m_formats;
  QList<LinkRange> m_links;
  double m_lineHeight;
  mutable std::unique_ptr<Laid> m_laid;
  // Points into m_links, which is filled in the constructor and not changed afterwards, so the
  // address stays good between press and release.
  const LinkRange *m_pressed = nullptr;
};

// A list line: the marker in its box, then the item's text wrapping under itself.
class ListItemView final : public QWidget {
public:
  ListItemView(const AnswerBlock &block, const TextStyle &base, const QList<LinkTapRecogniser *> &recognisers,
               QWidget *parent)
      : QWidget(parent) {
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    TextStyle markerStyle = base;
    markerStyle.colour = currentUiTheme(parent).textSecondary;
    AnswerSpan marker{block.marker};
    // The marker goes through the same view as the text, so their first lines share one line
    // height. It has no links and gets an empty recogniser list.
    m_marker = new SpansView({marker}, markerStyle, {}, this);
    m_marker->setObjectName(u"tuvo-ai-list-marker"_s);
    // A fixed box makes the texts of neighbouring items of the same kind start at the same x,
    // whatever the width of the marker.
    m_marker->setFixedWidth(block.numbered ? kTextNumberBox : kTextBulletBox);
    m_text = new SpansView(block.spans, base, recognisers, this);
    row->addWidget(m_marker, 0, Qt::AlignTop);
    row->addWidget(m_text, 1, Qt::AlignTop);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  [[nodiscard]] int heightForWidth(int width) const override {
    // The text gets what the marker leaves: at 300 px a numbered item wraps at 278. The taller of
    // the two sets the row's height.
    return std::max(m_marker->heightForWidth(m_marker->width()), m_text->heightForWidth(width - m_marker->width()));
  }

private:
  SpansView *m_marker;
  SpansView *m_text;
};

// The code as written, unwrapped, scrolling sideways on a raised panel.
class CodeBlockView final : public QScrollArea {
public:
  CodeBlockView(const QString &code, QWidget *parent) : QScrollArea(parent) {
    const UiTheme &theme = currentUiTheme(parent);
    TextStyle style;
    style.colour = theme.text;
    style = monospace(style, kTextCodeSize);
    style.height = kTextCodeLineFactor;
    style.weight = 400;
    // Created without a parent because setWidget below hands it to the scroll area, which then
    // owns it.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    setScaledMargins(*column, kTextCodePadH, kTextCodePadV, kTextCodePadH, kTextCodePadV);
    auto *text = new CodeText(code, style, body);
    column->addWidget(text);
    setWidget(body);
    // The body's size is set by hand in resizeEvent.
    setWidgetResizable(false);
    setFrameShape(QFrame::NoFrame);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Viewport and body must not fill themselves, or they would cover the rounded panel drawn in
    // paintEvent.
    viewport()->setAutoFillBackground(false);
    body->setAutoFillBackground(false);
    m_fill = theme.raisedFill().toQColor();
    body->adjustSize();
    // Measured once: the code never wraps, so its height does not depend on the block's width.
    m_bodyHeight = body->sizeHint().height();
    setObjectName(u"tuvo-ai-code"_s);
    QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
  }
  [[nodiscard]] bool hasHeightForWidth() const override { return true; }
  // Room for the scroll bar only when a line is wider than the block.
  [[nodiscard]] int heightForWidth(int width) const override {
    return m_bodyHeight + (wide(width) ? horizontalScrollBar()->sizeHint().height() : 0);
  }
  [[nodiscard]] QSize sizeHint() const override { return {200, heightForWidth(200)}; }
  [[nodiscard]] QSize minimumSizeHint() const override { return {0, m_bodyHeight}; }

protected:
  void paintEvent(QPaintEvent *event) override {
    // A scroll area receives its viewport's paint events here, so the painter has to open on the
    // viewport, not on this widget.
    QPainter p(viewport());
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath path;
    path.addRoundedRect(QRectF(viewport()->rect()), kTextCodeRadius, kTextCodeRadius);
    p.fillPath(path, m_fill);
    QScrollArea::paintEvent(event);
  }
  void resizeEvent(QResizeEvent *event) override {
    // The bar adds to the height this block asks for, so a change of policy has to be announced
    // with updateGeometry for the layout to ask again.
    const Qt::ScrollBarPolicy bar = wide(width()) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff;
    if (bar != horizontalScrollBarPolicy()) {
      setHorizontalScrollBarPolicy(bar);
      updateGeometry();
    }
    QScrollArea::resizeEvent(event);
    // A body that needs 500 px in a 300 px viewport keeps 500 and scrolls; one that needs 120 is
    // widened to 300.
    widget()->resize(std::max(widget()->sizeHint().width(), viewport()->width()), m_bodyHeight);
  }

private:
  // Compares with the block's full width, which a horizontal bar does not reduce, so showing the
  // bar cannot change the answer. An exact fit needs no bar.
  [[nodiscard]] bool wide(int width) const { return widget()->sizeHint().width() > width; }

  class CodeText final : public QWidget {
  public:
    // Reads style.colour without a check, so the caller must set it, as CodeBlockView does.
    CodeText(QString text, const TextStyle &style, QWidget *parent)
        : QWidget(parent), code(std::move(text)), m_font(FontLibrary::fontFor(style)),
          m_colour(style.colour->toQColor()), m_lineHeight(kTextCodeSize * kTextCodeLineFactor) {
      const QFontMetricsF metrics(m_font);
      double widest = 0;
      const QStringList lines = code.split(u'\n');
      // Only the widest line sets the width; a huge answer still lays out once.
      for (const QString &line : lines) widest = std::max(widest, metrics.horizontalAdvance(line));
      // Empty lines count too: code that ends in a line break has one more row, and empty code has
      // one.
      m_lines = int(lines.size());
      setFixedSize(int(std::ceil(widest)) + 1, int(std::ceil(m_lines * m_lineHeight)));
    }
    const QString code;

  protected:
    void paintEvent(QPaintEvent *event) override {
      QPainter p(this);
      p.setFont(m_font);
      p.setPen(m_colour);
      const QFontMetricsF metrics(m_font);
      // drawText takes the baseline, so this centres the font's height in the row and adds the
      // ascent. With 19 px rows, a height of 15 and an ascent of 12 give 2 + 12 = 14.
      const double offset = (m_lineHeight - metrics.height()) / 2 + metrics.ascent();
      // Paints only the rows that the exposed area touches: with 19 px rows, 40 to 75 px covers
      // rows 2 and 3. This keeps scrolling through long code cheap.
      const int first = std::max(0, int(event->rect().top() / m_lineHeight));
      const int last = std::min(m_lines - 1, int(event->rect().bottom() / m_lineHeight));
      const QStringList lines = code.split(u'\n');
      for (int i = first; i <= last && i < lines.size(); ++i) p.drawText(QPointF(0, i * m_lineHeight + offset), lines[i]);
    }

  private:
    QFont m_font;
    QColor m_colour;
    double m_lineHeight;
    int m_lines = 0;
  };

  QColor m_fill;
  int m_bodyHeight = 0;
};

}  // namespace

TextStyle answerSpanStyle(const AnswerSpan &span, const TextStyle &base, const Colour &muted) {
  TextStyle style = base;
  if (span.strong || span.hostNote) style = atBodyWeight(style);
  if (span.code) style = monospace(style, base.fontSize.value_or(kTextBaseSize) - 1);
  if (span.hostNote) {
    // Taken from the base size, not the current one, so a host note that is also code shrinks
    // once: 13.5 becomes 12.5, not 11.5.
    style.fontSize = base.fontSize.value_or(kTextBaseSize) - 1;
    style.colour = muted;
  }
  return style;
}

LinkTapRecogniser::LinkTapRecogniser(AnswerLink link, std::function<void(const AnswerLink &)> onTap)
    : m_link(std::move(link)), m_onTap(std::move(onTap)) {}

void LinkTapRecogniser::tap() const {
  if (!m_onTap) return;
  const AnswerLink link = m_link;  // the handler may rebuild the view, disposing this
  // Copied as well, because deleting this object would otherwise destroy the function while it
  // runs.
  const auto onTap = m_onTap;
  onTap(link);
}

void openLinkExternally(const AnswerLink &link) { (void)openExternalUrl(link.url()); }

AnswerText::AnswerText(Config config, QWidget *parent) : QWidget(parent), m_config(std::move(config)) {
  m_column = new QVBoxLayout(this);
  m_column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*m_column, kTextBlockGap);
  QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
  policy.setHeightForWidth(true);
  setSizePolicy(policy);
  // Must come last, since it needs both the stored config and the column.
  rebuild();
}

// The recognisers are created without a parent, so Qt's child cleanup would not free them.
AnswerText::~AnswerText() { disposeRecognisers(); }

void AnswerText::setText(const QString &text, const QString &linkSourceText) {
  m_config.text = text;
  m_config.linkSourceText = linkSourceText;
  rebuild();
}

void AnswerText::setBaseStyle(std::optional<TextStyle> style) {
  m_config.style = std::move(style);
  rebuild();
}

// A style from the config wins; otherwise the theme is read at each call, so a rebuild picks up
// its current text colour.
TextStyle AnswerText::baseStyle() const {
  if (m_config.style) return *m_config.style;
  return makeGeistTextStyle(currentUiTheme(this).text, kTextBaseSize, kTextBaseLineHeight, 400);
}

QList<LinkTapRecogniser *> AnswerText::tapRecognisers() const {
  QList<LinkTapRecogniser *> out;
  for (const auto &recogniser : m_recognisers) {
    if (recogniser) out.append(recogniser.data());
  }
  return out;
}

// A recogniser that is already gone reads as null, and deleting null does nothing.
void AnswerText::disposeRecognisers() {
  for (const auto &recogniser : std::as_const(m_recognisers)) delete recogniser.data();
  m_recognisers.clear();
}

void AnswerText::rebuild() {
  disposeRecognisers();
  // takeAt gives up the layout item but leaves its widget alive, so both are disposed of here.
  while (QLayoutItem *item = m_column->takeAt(0)) {
    if (QWidget *old = item->widget()) {
      old->hide();
      // Deferred because a rebuild can start inside a link tap, while one of these views is still
      // handling the mouse release. Hiding it first takes it off the screen at once.
      old->deleteLater();
    }
    delete item;
  }
  m_blocks = parseAnswerText(m_config.text, m_config.linkSourceText);
  const TextStyle base = baseStyle();
  for (const AnswerBlock &block : std::as_const(m_blocks)) {
    // Starts afresh for each block and follows span order, which is how SpansView pairs links with
    // recognisers.
    QList<LinkTapRecogniser *> recognisers;
    for (const AnswerSpan &span : block.spans) {
      if (!span.link) continue;
      auto *recogniser = new LinkTapRecogniser(*span.link, m_config.openLink);
      m_recognisers.append(recogniser);
      recognisers.append(recogniser);
    }
    QWidget *view = nullptr;
    switch (block.kind) {
      case AnswerBlockKind::paragraph:
        view = new SpansView(block.spans, base, recognisers, this);
        view->setObjectName(u"tuvo-ai-paragraph"_s);
        break;
      case AnswerBlockKind::heading:
        view = new SpansView(block.spans, base, recognisers, this);
        view->setObjectName(u"tuvo-ai-heading"_s);
        break;
      case AnswerBlockKind::listItem:
        view = new ListItemView(block, base, recognisers, this);
        view->setObjectName(u"tuvo-ai-list-item"_s);
        break;
      case AnswerBlockKind::code: view = new CodeBlockView(block.code, this); break;
    }
    m_column->addWidget(view);
  }
  updateGeometry();
}

int AnswerText::heightForWidth(int width) const {
  int height = 0;
  int shown = 0;
  for (int i = 0; i < m_column->count(); ++i) {
    QWidget *view = m_column->itemAt(i)->widget();
    if (!view) continue;
    // Wrapping views are measured at the given width; a view without that ability gives its size
    // hint.
    height += view->hasHeightForWidth() ? view->heightForWidth(width) : view->sizeHint().height();
    ++shown;
  }
  return height + std::max(0, shown - 1) * kTextBlockGap;
}

void AnswerText::changeEvent(QEvent *event) {
  QWidget::changeEvent(event);
  // Colours are stored in the text formats and the code panel's fill when the views are built, so
  // a repaint alone would keep the old ones.
  if (event->type() == QEvent::PaletteChange) rebuild();
}

}  // namespace tuvo
