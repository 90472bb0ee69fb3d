#include "ai/recaps/views/recap_sheet.h"

#include "ai/recaps/recap_sheet_layout.h"
#include "ai/recaps/views/recap_deck.h"
#include "ai/recaps/views/recap_mark.h"
#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kRecapBadge = 36;
constexpr int kRecapCloseSide = 28;
constexpr int kRecapTrackHeight = 32;

QFont recapSheetFont(double size, int weight) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight));
}

// The header's badge: the recap mark at the size of the sheet.
class RecapSheetBadge final : public QWidget {
public:
  explicit RecapSheetBadge(QWidget *parent) : QWidget(parent) { setFixedSize(kRecapBadge, kRecapBadge); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    paintRecapMark(p, QRectF(rect()), currentUiTheme(this));
  }
};

// The round close button with its cross; tinted while the pointer is over it.
class RecapSheetClose final : public QAbstractButton {
public:
  explicit RecapSheetClose(QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"recap-drawer-close"_s);
    setAccessibleName(u"Close"_s);
    setCursor(Qt::PointingHandCursor);
    setFixedSize(kRecapCloseSide, kRecapCloseSide);
    setAttribute(Qt::WA_Hover);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse()) {
      QColor tint = ui.text.toQColor();
      tint.setAlphaF(0.08);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawEllipse(QRectF(rect()));
    }
    paintGlyph(p, iconClose(), QRectF(7, 7, 14, 14), ui.textSecondary.toQColor());
  }
};

// One period of the picker: raised while chosen, tinted under the pointer.
class RecapPeriodSegment final : public QAbstractButton {
public:
  RecapPeriodSegment(const RecapPeriod &period, QWidget *parent) : QAbstractButton(parent) {
    setObjectName(u"recap-period-"_s + recapKindName(period.kind));
    setText(period.label());
    setAccessibleName(text());
    setCheckable(true);
    setAutoExclusive(true);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFixedHeight(kRecapTrackHeight - 4);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &ui = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    if (isChecked()) {
      p.setPen(QPen(ui.hairline.toQColor(), 1));
      p.setBrush(ui.card.toQColor());
      p.drawRoundedRect(box, 8, 8);
    } else if (underMouse()) {
      QColor tint = ui.text.toQColor();
      tint.setAlphaF(0.06);
      p.setPen(Qt::NoPen);
      p.setBrush(tint);
      p.drawRoundedRect(box, 8, 8);
    }
    const QFont font = recapSheetFont(12, isChecked() ? 600 : 400);
    p.setFont(font);
    p.setPen((isChecked() ? ui.text : ui.textMuted).toQColor());
    p.drawText(rect().adjusted(4, 0, -4, 0), Qt::AlignCenter | Qt::TextSingleLine,
               QFontMetrics(font).elidedText(text(), Qt::ElideRight, width() - 8));
  }
};

QLabel *recapSheetLabel(const QString &key, const QFont &font, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(key);
  label->setTextFormat(Qt::PlainText);
  label->setFont(font);
  label->setWordWrap(true);
  return label;
}

}  // namespace

RecapSheet::RecapSheet(RecapPeriod period, QDate today, std::function<void()> onClose, QWidget *parent,
                       RecapSheetStory story)
    : QWidget(parent), m_today(today), m_choices(recapSheetChoices(period, today, Qt::Sunday)), m_chosen(period),
      m_story(std::move(story)), m_onClose(onClose) {
  setFixedWidth(int(kRecapSheetWidth) - 32);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(12);

  auto *header = new QHBoxLayout;
  header->setSpacing(10);
  header->addWidget(new RecapSheetBadge(this), 0, Qt::AlignTop);
  auto *names = new QVBoxLayout;
  names->setSpacing(2);
  m_title = recapSheetLabel(u"recap-drawer-title"_s, recapSheetFont(15, 600), this);
  m_subtitle = recapSheetLabel(u"recap-drawer-subtitle"_s, recapSheetFont(12, 400), this);
  QPalette muted = m_subtitle->palette();
  muted.setColor(QPalette::WindowText, currentUiTheme().textSecondary.toQColor());
  m_subtitle->setPalette(muted);
  names->addWidget(m_title);
  names->addWidget(m_subtitle);
  header->addLayout(names, 1);
  m_close = new RecapSheetClose(this);
  connect(m_close, &QAbstractButton::clicked, this, [onClose = std::move(onClose)] {
    if (onClose) onClose();
  });
  header->addWidget(m_close, 0, Qt::AlignTop);
  column->addLayout(header);

  auto *track = new QWidget(this);
  track->setObjectName(u"recap-period-picker"_s);
  track->setFixedHeight(kRecapTrackHeight);
  track->setAutoFillBackground(true);
  QPalette trackPalette = track->palette();
  trackPalette.setColor(QPalette::Window, currentUiTheme().fillSunken.toQColor());
  track->setPalette(trackPalette);
  auto *segments = new QHBoxLayout(track);
  segments->setContentsMargins(2, 2, 2, 2);
  segments->setSpacing(2);
  for (const RecapPeriod &choice : m_choices) {
    auto *segment = new RecapPeriodSegment(choice, track);
    connect(segment, &QAbstractButton::clicked, this, [this, choice] { choose(choice); });
    segments->addWidget(segment, 1);
    m_segments.append(segment);
  }
  column->addWidget(track);
  refresh();
}

namespace {

// A made recap's row: the cover thumbnail beside "Watch recap".
QWidget *recapWatchRow(const RecapStory &story, std::function<void()> onWatch) {
  auto *row = new QWidget;
  row->setObjectName(u"recap-made"_s);
  auto *line = new QHBoxLayout(row);
  line->setContentsMargins(0, 0, 0, 0);
  line->setSpacing(12);
  line->addWidget(new RecapCoverThumbnail(story, RecapPalette::current()));
  auto *watch = new QPushButton(u"Watch recap"_s);
  watch->setObjectName(u"recap-watch"_s);
  watch->setIcon(QIcon());
  watch->setCursor(Qt::PointingHandCursor);
  QObject::connect(watch, &QPushButton::clicked, row, std::move(onWatch));
  line->addWidget(watch, 1, Qt::AlignVCenter);
  return row;
}

}  // namespace

QAbstractButton *RecapSheet::segment(RecapKind kind) const {
  for (QAbstractButton *s : m_segments) {
    if (s->objectName() == u"recap-period-"_s + recapKindName(kind)) return s;
  }
  return nullptr;
}

void RecapSheet::choose(const RecapPeriod &period) {
  if (!m_choices.contains(period)) return;
  m_chosen = period;
  refresh();
}

void RecapSheet::refresh() {
  m_title->setText(recapSheetTitle(m_chosen));
  m_subtitle->setText(recapSheetSubtitle(m_chosen, m_today));
  for (qsizetype i = 0; i < m_segments.size(); ++i) m_segments[i]->setChecked(m_choices[i] == m_chosen);
  delete m_watch;
  m_watch = nullptr;
  if (const std::optional<RecapStory> story = m_story.storyFor ? m_story.storyFor(m_chosen) : std::nullopt) {
    m_watch = recapWatchRow(*story, [this] {
      const RecapPeriod chosen = m_chosen;
      const auto open = m_story.openStory;
      if (m_onClose) m_onClose();
      if (open) open(chosen);
    });
    m_watch->setParent(this);
    layout()->addWidget(m_watch);
  }
  // A longer subtitle takes a second line; the card around the sheet grows with it.
  adjustSize();
  if (QWidget *card = parentWidget()) card->adjustSize();
}

QPointer<PopoverRoute> showRecapSheetFor(QWidget *context, const RecapPeriod &period, const QRectF &anchor, QDate today,
                                         RecapSheetStory story) {
  PopoverConfig config;
  config.barrierLabel = u"Close recap"_s;
  config.builder = [period, today, story = std::move(story)](PopoverRoute &route) -> QWidget * {
    QPointer<PopoverRoute> weak(&route);
    auto *sheet = new RecapSheet(
        period, today,
        [weak] {
          if (PopoverRoute *r = weak.data()) r->close();
        },
        nullptr, story);
    auto *card = new PopoverCard(sheet, QMargins(16, 16, 16, 16), int(kRecapSheetWidth), nullptr,
                                 int(kRecapSheetWidth));
    card->setObjectName(u"recap-drawer"_s);
    card->setFixedWidth(int(kRecapSheetWidth));
    return card;
  };
  QPointer<PopoverRoute> route = showPopover(context, std::move(config));
  PopoverRoute *shown = route.data();
  QWidget *panel = shown ? shown->panel() : nullptr;
  QWidget *area = panel ? panel->parentWidget() : nullptr;
  if (!panel || !area) return route;
  const QRectF local(QPointF(area->mapFromGlobal(anchor.topLeft().toPoint())), anchor.size());
  panel->move(recapPopoverPosition(local, QSizeF(area->size()), QSizeF(panel->size())).toPoint());
  return route;
}

}  // namespace tuvo
