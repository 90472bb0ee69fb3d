/*
 * Builds the two option dialogs as plain widgets that report one number through `choose`. Both use
 * the same parts: optionRows() makes one OptionRow per option and wires its click to its index,
 * listScroll() holds the rows, and optionDialog() adds the heading and the Cancel button. The
 * default-note list is built once, while the time zone list is built again for each query and
 * writes its names to the shared `rows`, so that the caller can turn the index back into a zone.
 */
#include "ui/settings/views/notes_options.h"

#include "core/time/instant.h"
#include "kit/icon_set.h"
#include "kit/theme/interface_scale.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/views/glyph_icon.h"
#include "ui/settings/notes_section.h"
#include "ui/settings/views/settings_font.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kPaddingX = 12;
constexpr int kCircleGap = 12;
constexpr int kTimeZoneCircle = 17;
constexpr int kDefaultNoteCircle = 18;

// The dialog around a body: its title above, "Cancel" below, on the card's colour.
QWidget *optionDialog(const QString &title, QWidget *body, std::function<void(std::optional<int>)> choose) {
  const InterfaceScale &k = interfaceScale();
  auto *panel = new QWidget;
  panel->setObjectName(u"choice-dialog"_s);
  panel->setAutoFillBackground(true);
  QPalette pal = panel->palette();
  pal.setColor(QPalette::Window, currentUiTheme(panel).card.toQColor());
  panel->setPalette(pal);
  auto *column = new QVBoxLayout(panel);
  column->setContentsMargins(k.lengthPx(20), k.lengthPx(18), k.lengthPx(20), k.lengthPx(12));
  column->setSpacing(k.lengthPx(12));
  auto *heading = new QLabel(title, panel);
  setSettingsFont(*heading, 17, 600);
  column->addWidget(heading);
  // Takes ownership of the body, which its builder made without a parent.
  body->setParent(panel);
  column->addWidget(body, 1);
  auto *cancel = new QPushButton(u"Cancel"_s, panel);
  cancel->setObjectName(u"choice-dialog-cancel"_s);
  cancel->setProperty("buttonKind", u"text"_s);
  // Cancel reports no index at all, so it can't be mistaken for row 0.
  QObject::connect(cancel, &QPushButton::clicked, panel, [choose] { choose(std::nullopt); });
  column->addWidget(cancel, 0, Qt::AlignRight);
  return panel;
}

// The rows one under the other, as wide as the list.
QWidget *optionRows(const QList<OptionChoice> &rows, int circle,
                    const std::function<void(std::optional<int>)> &choose) {
  auto *list = new QWidget;
  auto *column = new QVBoxLayout(list);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  for (int i = 0; i < rows.size(); ++i) {
    const OptionChoice &option = rows[i];
    auto *row = new OptionRow(option.key, option.title, option.detail, option.current, circle, i > 0, list);
    // The index is captured by value and is the row's place in `rows`; the caller has to read it
    // against that same list.
    QObject::connect(row, &QAbstractButton::clicked, list, [choose, i] { choose(i); });
    column->addWidget(row);
  }
  // Takes up the spare height when there are few rows, which keeps them together at the top.
  column->addStretch(1);
  return list;
}

QScrollArea *listScroll(QWidget *parent) {
  auto *scroll = new QScrollArea(parent);
  scroll->setObjectName(u"choice-dialog-list"_s);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // Lets the list take the viewport's width, so the rows' text is cut to the room there is; the
  // horizontal bar is off, and anything wider could not be reached.
  scroll->setWidgetResizable(true);
  scroll->viewport()->setAutoFillBackground(false);
  return scroll;
}

QIcon searchIcon() {
  const int size = interfaceScale().lengthPx(14);
  QPixmap magnifier(size, size);
  magnifier.fill(Qt::transparent);
  QPainter p(&magnifier);
  p.setRenderHint(QPainter::Antialiasing);
  paintGlyph(p, iconSearch(), QRectF(0, 0, size, size), currentUiTheme().textMuted.toQColor());
  return QIcon(magnifier);
}

}  // namespace

OptionRow::OptionRow(const QString &key, const QString &title, const QString &detail, bool current, int circle,
                     bool divider, QWidget *parent)
    : QAbstractButton(parent), m_detail(detail), m_circle(circle), m_divider(divider) {
  setObjectName(key);
  setText(title);
  setAccessibleName(title);
  if (!detail.isEmpty()) setAccessibleDescription(detail);
  // The checked state carries the current choice: paintEvent() picks the circle from it, and it is
  // there for accessibility tools too.
  setCheckable(true);
  setChecked(current);
  setCursor(Qt::PointingHandCursor);
  setFixedHeight(interfaceScale().lengthPx(kHeight));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
}

QSize OptionRow::sizeHint() const {
  return {interfaceScale().lengthPx(320), interfaceScale().lengthPx(kHeight)};
}

void OptionRow::paintEvent(QPaintEvent *) {
  const UiTheme &t = currentUiTheme(this);
  const InterfaceScale &k = interfaceScale();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QRectF r(rect());
  if (underMouse()) p.fillRect(r, t.hoverTint().toQColor());
  if (m_divider) {
    p.setPen(QPen(t.divider.toQColor(), 1));
    // Half a pixel down puts the 1 px pen on the middle of the first pixel row; at 0 antialiasing
    // would spread it over two.
    p.drawLine(QPointF(0, 0.5), QPointF(r.width(), 0.5));
  }
  const double circle = k.length(m_circle);
  const double padding = k.length(kPaddingX);
  // The circle sits at the right end and the title gets what is left. At zoom 1, a row 320 wide
  // with a circle of 17 puts the mark at 320 - 12 - 17 = 291 and leaves 291 - 12 - 12 = 267 for
  // the text.
  const QRectF mark(r.right() - padding - circle, r.center().y() - circle / 2, circle, circle);
  const QRectF text(padding, 0, std::max(0.0, mark.left() - k.length(kCircleGap) - padding), r.height());
  const QFont titleFont = settingsFont(14);
  p.setFont(titleFont);
  p.setPen(t.text.toQColor());
  const QString title = QFontMetrics(titleFont).elidedText(this->text(), Qt::ElideRight, int(text.width()));
  if (m_detail.isEmpty()) {
    p.drawText(text, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, title);
  } else {
    const QFont detailFont = settingsFont(12);
    const double gap = k.length(2);
    // Title, gap and detail are centred as one block, so the pair sits in the middle of the row
    // like a single title does.
    const double lines = QFontMetricsF(titleFont).height() + gap + QFontMetricsF(detailFont).height();
    const double top = text.top() + (text.height() - lines) / 2;
    p.drawText(QRectF(text.left(), top, text.width(), QFontMetricsF(titleFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title);
    p.setFont(detailFont);
    p.setPen(t.textSecondary.toQColor());
    p.drawText(QRectF(text.left(), top + QFontMetricsF(titleFont).height() + gap, text.width(),
                      QFontMetricsF(detailFont).height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
               QFontMetrics(detailFont).elidedText(m_detail, Qt::ElideRight, int(text.width())));
  }
  paintGlyph(p, isChecked() ? iconCheckCircle() : iconCircle(), mark,
             isChecked() ? t.accent.toQColor() : t.textMuted.toQColor());
}

QWidget *buildDefaultNoteOptions(const QList<OptionChoice> &rows, int windowWidth,
                                 std::function<void(std::optional<int>)> choose) {
  const InterfaceScale &k = interfaceScale();
  // Sized in the window's unzoomed lengths, then drawn at its zoom.
  const OptionDialogSize size = defaultNoteListSize(int(windowWidth / k.zoom), int(rows.size()) - 1);
  auto *body = new QWidget;
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  QScrollArea *scroll = listScroll(body);
  scroll->setFixedSize(k.lengthPx(size.width), k.lengthPx(size.height));
  // `choose` goes to the rows here and to Cancel below, so one callback hears both outcomes.
  scroll->setWidget(optionRows(rows, kDefaultNoteCircle, choose));
  column->addWidget(scroll);
  return optionDialog(u"Note opened at launch"_s, body, choose);
}

QWidget *buildTimeZoneOptions(std::optional<QString> current, int windowWidth, int windowHeight,
                              std::shared_ptr<QStringList> rows, std::function<void(std::optional<int>)> choose) {
  const InterfaceScale &k = interfaceScale();
  // Both window lengths are divided by the zoom before the size is worked out: at zoom 1.25 a
  // window 1000 wide counts as 800. The result is scaled up again for the body.
  const OptionDialogSize size = timeZoneBodySize(int(windowWidth / k.zoom), int(windowHeight / k.zoom));
  auto *body = new QWidget;
  body->setFixedSize(k.lengthPx(size.width), k.lengthPx(size.height));
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(k.lengthPx(10));
  auto *search = new QLineEdit(body);
  search->setObjectName(u"time-zone-search"_s);
  search->setPlaceholderText(u"Search cities or regions"_s);
  search->setAccessibleName(u"Search cities or regions"_s);
  search->addAction(searchIcon(), QLineEdit::LeadingPosition);
  column->addWidget(search);
  QScrollArea *scroll = listScroll(body);
  column->addWidget(scroll, 1);
  // Taken once for the life of the dialog, so the offsets of all rows, and of later queries, refer
  // to the same moment even if a clock change falls in between.
  const Instant now = Instant::fromDateTime(QDateTime::currentDateTimeUtc());
  // Captures by value because the copy held by the connection below runs long after this function
  // has returned. The copied shared pointer still leads to the caller's list, which each run
  // replaces before it makes the rows.
  const auto fill = [=](const QString &query) {
    *rows = timeZoneOptions(query);
    if (rows->isEmpty()) {
      auto *none = new QLabel(u"No matching time zones"_s);
      none->setObjectName(u"time-zone-none"_s);
      none->setAlignment(Qt::AlignTop | Qt::AlignLeft);
      QPalette pal = none->palette();
      pal.setColor(QPalette::WindowText, currentUiTheme(body).textSecondary.toQColor());
      none->setPalette(pal);
      // The scroll area deletes the widget it held when it is given another, so the old rows go
      // away here and at the end of this function alike.
      scroll->setWidget(none);
      return;
    }
    QList<OptionChoice> options;
    for (const QString &name : *rows) {
      // An empty name stands for the system option. It is turned into an absent zone for the
      // label, and it is the current one when no zone is set: with no `current` the system row
      // gets the tick, with a `current` the row of that name does.
      const bool system = name.isEmpty();
      const std::optional<QString> zone = system ? std::nullopt : std::optional<QString>(name);
      options.append({system ? u"time-zone-option-system"_s : u"time-zone-option-"_s + name, timeZoneLabel(zone),
                    system ? u"Follow this device \u00b7 "_s + utcOffsetLabel(std::nullopt, now)
                           : utcOffsetLabel(name, now),
                    (system && !current) || (current && name == *current)});
    }
    // The options were made in the order of `*rows`, so the index a row reports fits the list the
    // caller sees.
    scroll->setWidget(optionRows(options, kTimeZoneCircle, choose));
  };
  // The first list is filled by hand, since the field starts empty and sends no change for that.
  fill(QString());
  // Tied to the body, so the connection ends before the widgets that `fill` points to are gone
  // with it.
  QObject::connect(search, &QLineEdit::textChanged, body, fill);
  return optionDialog(u"Time zone"_s, body, choose);
}

}  // namespace tuvo
