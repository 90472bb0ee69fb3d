/*
 * Builds the controls of the appearance settings: the mode and theme pickers, a preview card, the
 * text size stepper and a modal list of choices. Their buttons are tiles that draw themselves with
 * a closure given at construction. The current value is captured when a widget is built, and a tap
 * only calls back; the widget does not move its own selection, so a new value shows once the
 * widget is built again with it. The dialog works the same way, except that its answer travels
 * through the popover route that shows it and comes out when that route closes.
 */
#include "ui/settings/views/appearance_pickers.h"

#include "ui/settings/views/settings_font.h"
#include "kit/views/elided_label.h"

#include "settings/app_settings.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover.h"
#include "ui/settings/settings_page_model.h"
#include "ui/settings/views/settings_sections.h"
#include "kit/theme/text_style.h"
#include "kit/theme/theme_palettes.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/writing_font.h"
#include "kit/theme/views/interface_lengths.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include <array>

namespace tuvo {

namespace {

QFont pickerFont(double px, int weight = 400, const QString &family = kInterfaceFamily) {
  return settingsFont(px, weight, family);
}

// A tappable surface that reports its own selected state.
class PickerTile final : public QAbstractButton {
public:
  using Painter = std::function<void(QPainter &, const QRectF &, bool hovered)>;
  // The closure must not be empty, because painting calls it unchecked. It lives as long as the
  // tile, so a pointer it captures has to outlive the tile; the pickers pass `this`, the tile's
  // parent. The key becomes the object name.
  PickerTile(const QString &key, QSize size, Painter paint, QWidget *parent)
      : QAbstractButton(parent), m_paint(std::move(paint)) {
    setObjectName(key);
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    m_paint(p, QRectF(rect()), underMouse());
  }

private:
  Painter m_paint;
};

// A horizontal fill from the light to the dark colour: one colour, or split at the middle.
QBrush splitBrush(const QRectF &r, const QColor &left, const QColor &right) {
  QLinearGradient g(r.topLeft(), r.topRight());
  g.setColorAt(0, left);
  // Two stops 1e-9 apart make a hard edge instead of a blend; on a 36 px wide tile the colour
  // changes at 18 px. They cannot share 0.5 exactly, because setColorAt replaces a stop that
  // already has that position.
  g.setColorAt(0.5, left);
  g.setColorAt(0.5 + 1e-9, right);
  g.setColorAt(1, right);
  return QBrush(g);
}

}  // namespace

// Makes one tile per mode, each a small window in the colours of `theme`. Those colours are copied
// now, while the hover tint and the outline are read from the current UI theme at each paint.
AppearanceModePicker::AppearanceModePicker(AppearanceMode mode, AppTheme theme,
                                           std::function<void(AppearanceMode)> onChoose, QWidget *parent)
    : QWidget(parent) {
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*line, 4);
  const ThemePair &pair = ThemePalettes::pair(theme);
  for (AppearanceMode m : {AppearanceMode::system, AppearanceMode::light, AppearanceMode::dark}) {
    const bool current = m == mode;
    const QColor light = pair.light->background.toQColor();
    const QColor dark = pair.dark->background.toQColor();
    const QColor lightBar = pair.light->border.toQColor();
    const QColor darkBar = pair.dark->border.toQColor();
    auto paint = [m, current, light, dark, lightBar, darkBar, this](QPainter &p, const QRectF &r, bool hovered) {
      const UiTheme &t = currentUiTheme(this);
      if (hovered && !current) {
        p.setPen(Qt::NoPen);
        p.setBrush(t.hoverTint().toQColor());
        p.drawRoundedRect(r, 7, 7);
      }
      // The 36 by 24 window sits centred in the 44 by 32 tile, which leaves 4 px on each side for
      // the outline.
      const QRectF tile(r.center().x() - 18, r.center().y() - 12, 36, 24);
      // Only the system mode gets two different halves: light keeps the light colour on both
      // sides, dark the dark one, and system has light on the left and dark on the right. The bar
      // colours below follow the same rule.
      const QColor left = m == AppearanceMode::dark ? dark : light;
      const QColor right = m == AppearanceMode::light ? light : dark;
      const QColor barLeft = m == AppearanceMode::dark ? darkBar : lightBar;
      const QColor barRight = m == AppearanceMode::light ? lightBar : darkBar;
      QPainterPath shape;
      shape.addRoundedRect(tile, 5, 5);
      p.save();
      // The clip gives the fills their rounded corners. It has to be undone before the outline,
      // which lies outside this shape and would be cut away.
      p.setClipPath(shape);
      p.fillRect(tile, splitBrush(tile, left, right));
      // A quarter of 24 px gives a 6 px title bar; the three 2 px dots start 3, 6.5 and 10 px from
      // its left end.
      const QRectF bar(tile.left(), tile.top(), tile.width(), tile.height() / 4);
      p.fillRect(bar, splitBrush(bar, barLeft, barRight));
      const std::array<QColor, 3> dots{QColor(0xFF5F57), QColor(0xFEBC2E), QColor(0x28C840)};
      p.setPen(Qt::NoPen);
      for (int i = 0; i < 3; ++i) {
        p.setBrush(dots[i]);
        p.drawEllipse(QRectF(tile.left() + 3 + i * 3.5, bar.center().y() - 1, 2, 2));
      }
      p.restore();
      const double w = current ? 2 : 1;
      p.setPen(QPen(current ? t.accent.toQColor() : t.border.toQColor(), w));
      p.setBrush(Qt::NoBrush);
      // A pen is centred on its path, so the path is moved out by half the pen width to keep the
      // stroke off the picture. For the current tile w is 2: the rectangle grows by 1 px on each
      // side, the radius becomes 6, and the stroke covers the 2 px just outside the window.
      p.drawRoundedRect(tile.adjusted(-w / 2, -w / 2, w / 2, w / 2), 5 + w / 2, 5 + w / 2);
    };
    auto *tile = new PickerTile(QStringLiteral("appearance-") + valueName(m), QSize(44, 32), paint, this);
    // Draws nothing itself: it gives the painted window a named widget with the same rectangle.
    // Being transparent for the mouse, it lets clicks through to the tile.
    auto *picture = new QWidget(tile);
    picture->setObjectName(QStringLiteral("appearance-window-") + valueName(m));
    picture->setGeometry(4, 4, 36, 24);
    picture->setAttribute(Qt::WA_TransparentForMouseEvents);
    tile->setToolTip(appearanceModeName(static_cast<int>(m)));
    tile->setAccessibleName(appearanceModeName(static_cast<int>(m)));
    tile->setCheckable(true);
    tile->setChecked(current);
    connect(tile, &QAbstractButton::clicked, this, [m, current, onChoose, tile] {
      // A checkable button has already toggled itself when clicked arrives, so the state is put
      // back to what it was built with. Without this a tap on the current mode would uncheck it.
      // setChecked does not emit clicked, so the handler is not entered again.
      tile->setChecked(current);
      if (!current && onChoose) onChoose(m);
    });
    line->addWidget(tile);
  }
}

// Gives the name, a tag if the theme has one, and a line of description: the first theme reads as
// its name, " · Default", then "Warm paper and sage" on the next line. Both tables are indexed by
// the enum's value, so their order must follow AppTheme, and a new theme needs an entry in each as
// well as a higher count in the picker's loop.
QString ThemeSwatchPicker::tooltipFor(AppTheme theme) {
  static const std::array<const char *, 6> kTags{"Default", nullptr, "Dark only", nullptr, nullptr, "New"};
  static const std::array<const char *, 6> kLines{"Warm paper and sage",          "Pure greys, no tint at all",
                                                  "True black for OLED screens",  "Dim indigo, for reading in bed",
                                                  "Amber with no blue, for late night", "Cool sea-glass, crisp by day"};
  const auto i = static_cast<std::size_t>(theme);
  QString out = appThemeName(static_cast<int>(theme));
  if (kTags[i]) out += QStringLiteral(" · ") + QString::fromUtf8(kTags[i]);
  return out + QLatin1Char('\n') + QString::fromUtf8(kLines[i]);
}

ThemeSwatchPicker::ThemeSwatchPicker(AppTheme theme, std::function<void(AppTheme)> onChoose, QWidget *parent)
    : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  auto *line = new QHBoxLayout(this);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(0);
  auto *name = new QLabel(appThemeName(static_cast<int>(theme)), this);
  setSettingsFont(*name, 13);
  // The name may take 120 px at most before scaling; a longer one wraps instead of pushing the
  // swatches aside.
  setScaledMaximumWidth(*name, 120);
  name->setWordWrap(true);
  QPalette pal = name->palette();
  pal.setColor(QPalette::WindowText, t.textSecondary.toQColor());
  name->setPalette(pal);
  line->addWidget(name);
  addScaledSpacing(*line, 4);
  for (int i = 0; i < 6; ++i) {
    const auto each = static_cast<AppTheme>(i);
    const bool current = each == theme;
    auto paint = [this, current](QPainter &p, const QRectF &r, bool) {
      if (!current) return;
      p.setPen(QPen(currentUiTheme(this).accent.toQColor(), 1.5));
      p.setBrush(Qt::NoBrush);
      // Insetting by half of the 1.5 px pen keeps the whole ring inside the tile. The 16 px swatch
      // starts at 3 px (3 + 16 + 3 = 22), so a gap remains between ring and swatch.
      p.drawEllipse(r.adjusted(0.75, 0.75, -0.75, -0.75));
    };
    auto *button = new PickerTile(QStringLiteral("theme-") + valueName(each), QSize(22, 22), paint, this);
    auto *swatch = new ThemeSwatch(each, 16, button);
    swatch->move(3, 3);
    swatch->setAttribute(Qt::WA_TransparentForMouseEvents);
    button->setToolTip(tooltipFor(each));
    button->setAccessibleName(appThemeName(static_cast<int>(each)));
    button->setCheckable(true);
    button->setChecked(current);
    connect(button, &QAbstractButton::clicked, this, [each, current, onChoose, button] {
      button->setChecked(current);
      // Unlike the mode picker, this also reports a tap on the theme that is already current, so
      // the callback must cope with an unchanged value.
      if (onChoose) onChoose(each);
    });
    line->addWidget(button);
  }
}

ThemeSwatch::ThemeSwatch(AppTheme theme, int diameter, QWidget *parent) : QWidget(parent), m_theme(theme) {
  setFixedSize(diameter, diameter);
}

void ThemeSwatch::paintEvent(QPaintEvent *) {
  const ThemePair &pair = ThemePalettes::pair(m_theme);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // One pixel is kept free on each side for the outline, so a swatch of 16 px has a circle of 14.
  const QRectF r = QRectF(rect()).adjusted(1, 1, -1, -1);
  p.setPen(QPen(currentUiTheme(this).border.toQColor(), 1));
  // The dark half is on the left here, the other way round from the system tile of the mode
  // picker.
  p.setBrush(splitBrush(r, pair.dark->background.toQColor(), pair.light->background.toQColor()));
  p.drawEllipse(r);
}

NightThemeDot::NightThemeDot(QColor colour, QWidget *parent) : QWidget(parent), m_colour(colour) {
  setScaledFixedSize(*this, 12, 12);
}

void NightThemeDot::paintEvent(QPaintEvent *) {
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(m_colour, 3));
  p.setBrush(Qt::NoBrush);
  // A 3 px pen on a circle 9 px across, starting at 1.5, covers exactly 0 to 12 px and leaves a
  // hole of 6 px.
  p.drawEllipse(QRectF(1.5, 1.5, 9, 9));
}

namespace {

// Walks the digits from the right and starts a new group when the current one is full. 12345678
// becomes 12,345,678, or 1,23,45,678 with Indian grouping, where the first group has three digits
// and the later ones two. It counts characters, so it expects a number that is not negative.
QString groupedNumber(qint64 n, DigitGrouping grouping) {
  const QString digits = QString::number(n);
  QString out;
  int count = 0;
  int size = 3;
  for (qsizetype i = digits.size() - 1; i >= 0; --i) {
    // Checked before a digit is added, so a comma appears only when another digit follows: 123
    // stays without one.
    if (count == size) {
      out.prepend(QLatin1Char(','));
      count = 0;
      if (grouping == DigitGrouping::indian) size = 2;
    }
    out.prepend(digits[i]);
    ++count;
  }
  return out;
}

}  // namespace

// Reads the settings once, here; only the paper style is kept for painting. Another text size,
// font or number grouping therefore needs a new preview.
AppearancePreview::AppearancePreview(const AppSettings &settings, QWidget *parent)
    : QWidget(parent), m_paper(settings.paper()) {
  setObjectName(QStringLiteral("appearance-preview"));
  const UiTheme &t = currentUiTheme(this);
  const double s = settings.editorTextScale();
  const WritingFont font = settings.writingFont();
  // The mixed choice pairs a handwritten heading with body text in the interface font. With other
  // fonts the heading and the body share one family.
  const QString headingFamily =
      writingFontFamily(font == WritingFont::mixed ? WritingFont::handwritten : font);
  const QString bodyFamily = font == WritingFont::mixed ? kInterfaceFamily : writingFontFamily(font);
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 22, 18, 22, 18);
  setScaledSpacing(*line, 24);
  auto *column = new QVBoxLayout;
  column->setSpacing(0);
  auto label = [this](const QString &text, const QFont &f, const QColor &c, bool elide = true) {
    // The card may be narrower than its lines: they end in an ellipsis, never widen the page.
    QLabel *l = elide ? new ElidedLabel(text, this) : new QLabel(text, this);
    l->setFont(f);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, c);
    l->setPalette(pal);
    return l;
  };
  column->addWidget(label(QStringLiteral("Trip budget"),
                          pickerFont(20 * s, static_cast<int>(adjustWeightForBoldText(600)), headingFamily),
                          t.text.toQColor()));
  addScaledSpacing(*column, 6);
  column->addWidget(label(QStringLiteral("Flights are booked. The hotel is still open."),
                          pickerFont(14 * s, 400, bodyFamily), t.text.toQColor()));
  addScaledSpacing(*column, 4);
  auto *calc = new QHBoxLayout;
  setScaledSpacing(*calc, 10);
  calc->addWidget(label(QStringLiteral("saved = 12345678"), pickerFont(10 * s, 400, bodyFamily), t.text.toQColor()));
  // Shows the same digits as the line to its left, so the grouping is the only difference. It is
  // not elided and does not follow the text scale, unlike the sample lines beside and above it.
  auto *pill = label(groupedNumber(12345678, settings.digitGrouping()), pickerFont(16), t.text.toQColor(), false);
  pill->setObjectName(QStringLiteral("appearance-preview-result"));
  setScaledMargins(*pill, 8, 2, 8, 2);
  pill->setAutoFillBackground(true);
  QPalette pillPal = pill->palette();
  pillPal.setColor(QPalette::Window, t.fill.toQColor());
  pill->setPalette(pillPal);
  calc->addWidget(pill);
  calc->addStretch(1);
  column->addLayout(calc);
  line->addLayout(column, 1);
  m_side = new QWidget(this);
  auto *side = new QVBoxLayout(m_side);
  side->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*side, 2);
  side->addWidget(label(QStringLiteral("Preview"), pickerFont(11), t.textMuted.toQColor(), false), 0, Qt::AlignRight);
  side->addWidget(label(QStringLiteral("Changes as you choose"), pickerFont(11), t.textMuted.toQColor(), false), 0,
                  Qt::AlignRight);
  side->addStretch(1);
  line->addWidget(m_side, 0, Qt::AlignTop);
  // Starts hidden; the first resize decides whether there is room for it.
  m_side->hide();
}

bool AppearancePreview::showsSideColumn() const {
  // Asks isHidden and not isVisible, because isVisible is also false while the card itself is not
  // on screen yet.
  return !m_side->isHidden();
}

// Leaves the side column out of the minimum, since the card can drop it. Otherwise a visible
// column could keep the card too wide to ever reach the width at which it is hidden. With a column
// of 130 px and a spacing of 24, the minimum is 154 px less. A hidden column is not in the
// layout's sum, so nothing is taken off then.
QSize AppearancePreview::minimumSizeHint() const {
  QSize least = QWidget::minimumSizeHint();
  if (!m_side->isHidden()) least.rwidth() -= m_side->minimumSizeHint().width() + layout()->spacing();
  return least;
}

void AppearancePreview::resizeEvent(QResizeEvent *event) {
  QWidget::resizeEvent(event);
  // At 360 px the column shows, at 359 it does not.
  m_side->setVisible(width() >= 360);
}

void AppearancePreview::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  QPainterPath card;
  card.addRoundedRect(QRectF(rect()), 8, 8);
  p.fillPath(card, t.card.toQColor());
  // Keeps the paper lines, which run the full width, inside the rounded corners.
  p.setClipPath(card);
  // The note paper: lines one body line apart, the first 18 px down.
  if (m_paper != PaperStyle::plain) {
    const double spacing = 18;
    p.setPen(QPen(t.paperLine.toQColor(), 1));
    // A card 100 px high gets lines at 18, 36, 54, 72 and 90.
    for (double y = 18; y < height(); y += spacing) p.drawLine(QPointF(0, y), QPointF(width(), y));
    // Only the notepad has the upright margin line; the other lined styles stop at the horizontal
    // ones.
    if (m_paper == PaperStyle::notepad) {
      p.setPen(QPen(t.accent.toQColor(), 1));
      p.drawLine(QPointF(14, 0), QPointF(14, height()));
    }
  }
}

// An empty `smaller` or `larger` means that the size cannot go further that way: its button is
// disabled and its sign drawn at half strength. The control does not count by itself; `value` is
// shown as given.
TextSizeControl::TextSizeControl(const QString &value, std::function<void()> smaller, std::function<void()> larger,
                                 QWidget *parent)
    : QWidget(parent) {
  const UiTheme &t = currentUiTheme(this);
  setScaledFixedHeight(*this, 30);
  auto *line = new QHBoxLayout(this);
  setScaledMargins(*line, 1, 1, 1, 1);
  line->setSpacing(0);
  auto button = [this, &t](const QString &key, const QString &tip, const IconGlyph &glyph, std::function<void()> run) {
    const bool on = static_cast<bool>(run);
    // The ink is worked out once and copied into the closure, so a button keeps the colour it was
    // built with.
    QColor ink = on ? t.text.toQColor() : t.textMuted.toQColor();
    if (!on) ink.setAlphaF(ink.alphaF() * 0.5);
    auto *b = new PickerTile(key, QSize(30, 28),
                             [glyph, ink](QPainter &p, const QRectF &r, bool) {
                               paintGlyph(p, glyph, QRectF(r.center().x() - 7, r.center().y() - 7, 14, 14), ink);
                             },
                             this);
    b->setToolTip(tip);
    b->setAccessibleName(tip);
    b->setEnabled(on);
    if (on) connect(b, &QAbstractButton::clicked, this, [run] { run(); });
    return b;
  };
  line->addWidget(button(QStringLiteral("stepper-down"), QStringLiteral("Smaller"), iconMinus(), std::move(smaller)));
  auto *text = new QLabel(value, this);
  text->setObjectName(QStringLiteral("stepper-value"));
  QFont f = pickerFont(12);
  text->setFont(f);
  text->setAlignment(Qt::AlignCenter);
  setScaledMinimumWidth(*text, 44);
  setScaledFixedHeight(*text, 28);
  setScaledMargins(*text, 10, 0, 10, 0);
  line->addWidget(text);
  line->addWidget(button(QStringLiteral("stepper-up"), QStringLiteral("Larger"), iconAdd(), std::move(larger)));
}

void TextSizeControl::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(t.controlOutline.toQColor(), 1));
  p.setBrush(t.fill.toQColor());
  p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 7, 7);
  p.setPen(QPen(t.divider.toQColor(), 1));
  // The 1 px margin and the 30 px button end at 31, so a 1 px pen centred on 31.5 fills exactly
  // the next pixel column. The second line mirrors this from the right edge, and the frame's inset
  // of 0.5 has the same purpose.
  p.drawLine(QPointF(31.5, 1), QPointF(31.5, height() - 1));
  p.drawLine(QPointF(width() - 31.5, 1), QPointF(width() - 31.5, height() - 1));
}

// Builds the panel only; closing it is up to `choose`, which must be set, as it is called
// unchecked. It receives the row's index, or nullopt for Cancel. The labels decide how many rows
// there are, while keys and details may be shorter: a missing detail gives a row with one line.
QWidget *buildChoiceDialog(const ChoiceDialogSpec &spec, int windowWidth,
                           std::function<void(std::optional<int>)> choose, QWidget *parent) {
  auto *panel = new QWidget(parent);
  panel->setObjectName(QStringLiteral("choice-dialog"));
  panel->setAutoFillBackground(true);
  const UiTheme &t = currentUiTheme(panel);
  const int count = static_cast<int>(spec.labels.size());
  const ChoiceListGeometry geometry = choiceListGeometry(windowWidth, count, spec.current);
  auto *column = new QVBoxLayout(panel);
  setScaledMargins(*column, 20, 18, 20, 12);
  setScaledSpacing(*column, 12);
  auto *title = new QLabel(spec.title, panel);
  setSettingsFont(*title, 17, 600);
  column->addWidget(title);
  auto *scroll = new QScrollArea(panel);
  scroll->setObjectName(QStringLiteral("choice-dialog-list"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setFixedSize(geometry.width, geometry.height);
  auto *list = new QWidget;
  auto *rows = new QVBoxLayout(list);
  rows->setContentsMargins(0, 0, 0, 0);
  rows->setSpacing(0);
  for (int i = 0; i < count; ++i) {
    const bool current = i == spec.current;
    const QString label = spec.labels[i];
    const QString detail = spec.details.value(i);
    // May be null for a single row even when the spec has a leading builder. The widget is made
    // before its row, which becomes its parent further down.
    QWidget *leading = spec.leading ? spec.leading(i) : nullptr;
    auto paint = [label, detail, current, panel, leading](QPainter &p, const QRectF &r, bool hovered) {
      const UiTheme &theme = currentUiTheme(panel);
      if (hovered) p.fillRect(r, theme.hoverTint().toQColor());
      p.setPen(theme.text.toQColor());
      p.setFont(pickerFont(14));
      // Text starts at 32 px to clear a leading widget placed at 12. On the right 40 px stay free
      // for the mark, which is 18 px wide and starts 30 px from the edge, so 10 px separate it
      // from the text.
      const double x = leading ? 32 : 12;
      const QRectF text = r.adjusted(x, 0, -40, 0);
      if (detail.isEmpty()) {
        p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft, label);
      } else {
        // With a detail, the label rests on the bottom of the upper half and the detail hangs 2 px
        // below the middle, so the two read as one block whatever the row height.
        const QRectF top(text.left(), text.top(), text.width(), text.height() / 2);
        const QRectF bottom(text.left(), text.center().y(), text.width(), text.height() / 2);
        p.drawText(top, Qt::AlignBottom | Qt::AlignLeft,
                   p.fontMetrics().elidedText(label, Qt::ElideRight, int(top.width())));
        p.setPen(theme.textMuted.toQColor());
        // The smaller font is set before the detail is shortened, because the painter's metrics
        // follow its current font.
        p.setFont(pickerFont(12));
        p.drawText(bottom.adjusted(0, 2, 0, 0), Qt::AlignTop | Qt::AlignLeft,
                   p.fontMetrics().elidedText(detail, Qt::ElideRight, int(bottom.width())));
      }
      const QRectF mark(r.right() - 30, r.center().y() - 9, 18, 18);
      paintGlyph(p, current ? iconCheckCircle() : iconCircle(), mark,
                 current ? theme.accent.toQColor() : theme.textMuted.toQColor());
    };
    auto *row = new PickerTile(spec.keys.value(i), QSize(geometry.width, ChoiceListGeometry::kRowHeight), paint, list);
    row->setAccessibleName(label);
    row->setCheckable(true);
    row->setChecked(current);
    if (leading) {
      leading->setParent(row);
      leading->move(12, (ChoiceListGeometry::kRowHeight - leading->height()) / 2);
      leading->setAttribute(Qt::WA_TransparentForMouseEvents);
    }
    QObject::connect(row, &QAbstractButton::clicked, panel, [choose, i] { choose(i); });
    rows->addWidget(row);
  }
  scroll->setWidget(list);
  list->resize(geometry.width, count * ChoiceListGeometry::kRowHeight);
  // The scroll area would work out its range only when laid out, and until then setValue would be
  // clamped to 0. Setting the range by hand lets the list open at the offset that goes with the
  // current choice. Ten rows in a list six rows high give a range of four rows; a list that fits
  // gives 0.
  scroll->verticalScrollBar()->setRange(0, std::max(0, count * ChoiceListGeometry::kRowHeight - geometry.height));
  scroll->verticalScrollBar()->setValue(geometry.offset);
  column->addWidget(scroll);
  auto *cancel = new QPushButton(QStringLiteral("Cancel"), panel);
  cancel->setObjectName(QStringLiteral("choice-dialog-cancel"));
  cancel->setProperty("buttonKind", QStringLiteral("text"));
  QObject::connect(cancel, &QPushButton::clicked, panel, [choose] { choose(std::nullopt); });
  column->addWidget(cancel, 0, Qt::AlignRight);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, t.card.toQColor());
  panel->setPalette(pal);
  return panel;
}

// Shows the list as a modal and reports once it closes: the chosen index goes into the route as a
// QVariant and comes back as an int for `done`. Whether there was an answer is carried by the
// optional and not by the number, so row 0 is never mistaken for Cancel.
QPointer<PopoverRoute> showChoiceDialog(QWidget *context, ChoiceDialogSpec spec,
                                        std::function<void(std::optional<int>)> done) {
  QWidget *window = context ? context->window() : nullptr;
  // Measured once, when the dialog opens; 400 stands in when there is no window to measure.
  const int windowWidth = window ? window->width() : 400;
  AppModalConfig config;
  config.builder = [spec, windowWidth](PopoverRoute &route) {
    // The answer comes from a later click, when the route may already be gone; the guarded pointer
    // then turns it into nothing.
    QPointer<PopoverRoute> handle(&route);
    return buildChoiceDialog(spec, windowWidth,
                             [handle](std::optional<int> answer) {
                               if (PopoverRoute *r = handle.data())
                                 r->close(answer ? std::optional<QVariant>(*answer) : std::nullopt);
                             },
                             nullptr);
  };
  config.onClosed = [done](std::optional<QVariant> result) {
    // `done` may be empty, for a caller that does not need the answer.
    if (done) done(result ? std::optional<int>(result->toInt()) : std::nullopt);
  };
  return showAppModal(context, std::move(config));
}

}  // namespace tuvo
