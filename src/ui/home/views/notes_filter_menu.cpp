/*
 * Builds the notes view menu and the list of time ranges from one kind of row, which paints its
 * own tick, box, chevron and trailing text. The constructors turn their inputs into rows once;
 * after that a click runs the callback tied to its row, and what the choice means is left to the
 * handlers. The main menu puts its rows in a scroll area, which setMaxHeight() sizes to the rows
 * or to a limit. Focus moves between rows by their place on screen, and a row that gets focus
 * scrolls itself into view.
 */
#include "ui/home/views/notes_filter_menu.h"

#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/palette_text.h"
#include "kit/views/popover_card.h"
#include "ui/sidebar/tag_chips.h"
#include "kit/theme/text_style.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr int kFilterMenuRowHeight = 32;
constexpr int kFilterMenuPad = 8;

// Reads the theme at the moment of the call, so a font set on a widget stays as it was when the
// widget was built.
QFont filterMenuFont(double size, int weight = 400) {
  return fontOf(makeTextStyle(currentUiTheme().text, std::nullopt, size, weight));
}

// A small muted heading, announced as one.
QLabel *filterHeading(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setTextFormat(Qt::PlainText);
  label->setFont(filterMenuFont(11, 600));
  setScaledMargins(*label, kFilterMenuPad + 2, 6, kFilterMenuPad, 2);
  label->setAccessibleName(text);
  label->setAccessibleDescription(u"heading"_s);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, currentUiTheme().textMuted.toQColor());
  label->setPalette(palette);
  return label;
}

class FilterDivider final : public QWidget {
public:
  explicit FilterDivider(QWidget *parent) : QWidget(parent) { setFixedHeight(9); }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setPen(QPen(currentUiTheme(this).divider.toQColor(), 1));
    // The middle of the 9 px height: at 4.5 a 1 px line fills exactly one row of pixels.
    p.drawLine(QPointF(kFilterMenuPad, 4.5), QPointF(width() - kFilterMenuPad, 4.5));
  }
};

QVBoxLayout *menuColumn(QWidget *host) {
  auto *column = new QVBoxLayout(host);
  setScaledMargins(*column, 4, 4, 4, 4);
  column->setSpacing(0);
  return column;
}

}  // namespace

MenuRowFrame::MenuRowFrame(const QString &key, const QString &label, bool ticked, Look look, QWidget *parent)
    : QAbstractButton(parent), m_look(std::move(look)) {
  setObjectName(key);
  setText(label);
  // Being checkable, a row flips its own tick on a click before the clicked signal reaches the
  // handler.
  setCheckable(true);
  setChecked(ticked);
  setAccessibleName(label);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::StrongFocus);
  setCursor(Qt::PointingHandCursor);
  setFont(filterMenuFont(13));
  setScaledFixedHeight(*this, kFilterMenuRowHeight);
}

QSize MenuRowFrame::sizeHint() const {
  // The 8 px are the left and right margins of 4 that menuColumn() puts around the rows.
  return {NotesFilterMenu::kWidth - 8, kFilterMenuRowHeight};
}

void MenuRowFrame::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void MenuRowFrame::focusInEvent(QFocusEvent *event) {
  QAbstractButton::focusInEvent(event);
  // A focused row scrolls itself into view in the menu's list.
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    // Only the nearest scroll area is moved. Where no ancestor is one, the loop runs out at the
    // top and nothing scrolls.
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
      scroll->ensureWidgetVisible(this, 0, 4);
      break;
    }
  }
}

// Fills the row from both ends: x moves right past the leading glyph, right moves left past each
// item at the end, and the label gets what is between. In a row 200 px wide with a glyph and a
// box, x goes from 8 to 32 and right from 192 to 168, which leaves 136 px.
void MenuRowFrame::paintEvent(QPaintEvent *) {
  const UiTheme &ui = currentUiTheme(this);
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const bool highlighted = underMouse() || hasFocus();
  // Rows with a box show their state in the box, so they do not get the selected fill as well.
  const bool choiceTicked = isChecked() && !m_look.checkBox;
  if (choiceTicked || highlighted) {
    p.setPen(hasFocus() ? QPen(ui.focusOutline.toQColor(), 1) : Qt::NoPen);
    p.setBrush(choiceTicked ? ui.fillSelected.toQColor() : PopoverCard::hoverColour());
    p.drawRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
  }
  const double mid = height() / 2.0;
  double x = kFilterMenuPad;
  double right = width() - kFilterMenuPad;
  if (m_look.leading) {
    paintGlyph(p, *m_look.leading, QRectF(x, mid - 8, 16, 16), ui.textSecondary.toQColor());
    x += 24;
  }
  if (m_look.checkBox) {
    const QRectF box(right - 16, mid - 8, 16, 16);
    p.setPen(QPen((isChecked() ? ui.accent : ui.controlOutline).toQColor(), 1.2));
    p.setBrush(isChecked() ? ui.accent.toQColor() : Qt::transparent);
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), 4, 4);
    if (isChecked()) paintGlyph(p, iconTick(), box.adjusted(2, 2, -2, -2), ui.onAccent.toQColor());
    right -= 24;
  } else {
    if (m_look.chevron) {
      paintGlyph(p, iconChevronRight(), QRectF(right - 14, mid - 7, 14, 14), ui.textMuted.toQColor());
      right -= 20;
    }
    // The tick takes the place of the trailing text and its dot: a chosen row shows no count or
    // hint.
    if (choiceTicked) {
      paintGlyph(p, iconTick(), QRectF(right - 14, mid - 7, 14, 14), ui.text.toQColor());
      right -= 20;
    } else if (!m_look.trailing.isEmpty()) {
      const QFont muted = filterMenuFont(12);
      // The extra pixel keeps a text that fits from being cut, since the width is truncated for
      // eliding: 40.6 would become 40, while 41.6 becomes 41. Longer texts stop at 96 so the label
      // keeps some room.
      const double w = std::min(96.0, textWidth(m_look.trailing, muted) + 1);
      p.setFont(muted);
      p.setPen(ui.textMuted.toQColor());
      p.drawText(QRectF(right - w, 0, w, height()), Qt::AlignVCenter | Qt::AlignRight,
                 QFontMetrics(muted).elidedText(m_look.trailing, Qt::ElideRight, int(w)));
      right -= w + 6;
      if (m_look.trailingDotShown) {
        paintColourDot(p, QPointF(right - 4, mid), 8, m_look.trailingDot);
        right -= 14;
      }
    }
  }
  p.setFont(font());
  p.setPen((choiceTicked ? ui.text : ui.textSecondary).toQColor());
  p.drawText(QRectF(x, 0, right - x, height()), Qt::AlignVCenter,
             fontMetrics().elidedText(text(), Qt::ElideRight, int(right - x)));
}

bool stepMenuFocus(QWidget *menu, int step) {
  QList<MenuRowFrame *> rows;
  for (MenuRowFrame *row : menu->findChildren<MenuRowFrame *>()) {
    // Visibility is asked relative to the menu, so this also works before the menu itself is on
    // screen.
    if (row->isVisibleTo(menu)) rows.append(row);
  }
  if (rows.isEmpty()) return false;
  // findChildren() goes by the object tree, not by position, so the rows are put in order from top
  // to bottom.
  std::sort(rows.begin(), rows.end(), [menu](QWidget *a, QWidget *b) {
    return a->mapTo(menu, QPoint()).y() < b->mapTo(menu, QPoint()).y();
  });
  qsizetype at = -1;
  for (qsizetype i = 0; i < rows.size(); ++i) {
    if (rows[i]->hasFocus()) at = i;
  }
  // There is no wrapping. With five rows and none focused, a step of 1 goes to row 0 and -1 to row
  // 4; from row 4 a step of 1 stays there, and the result is still true.
  const qsizetype next = at < 0 ? (step > 0 ? 0 : rows.size() - 1) : std::clamp(at + step, qsizetype(0), rows.size() - 1);
  rows[next]->setFocus(Qt::TabFocusReason);
  return true;
}

NotesFilterMenu::NotesFilterMenu(const ViewMenuInputs &in, NotesFilterMenuHandlers handlers, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"notes-filter-menu"_s);
  setAccessibleName(u"View"_s);
  setScaledFixedWidth(*this, kWidth);
  auto *outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  m_scroll = new QScrollArea(this);
  m_scroll->setFrameShape(QFrame::NoFrame);
  m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  m_scroll->setWidgetResizable(true);
  m_scroll->viewport()->setAutoFillBackground(false);
  outer->addWidget(m_scroll);
  m_column = new QWidget;
  m_column->setAutoFillBackground(false);
  QVBoxLayout *column = menuColumn(m_column);
  // One shared copy of the handlers lives as long as any row's callback. Each callback checks its
  // own handler, so unset ones are simply skipped.
  const auto h = std::make_shared<NotesFilterMenuHandlers>(std::move(handlers));
  // This helper refers to locals of the constructor and is used only inside it. The callback is
  // moved into the connection, so nothing dangles once the constructor returns.
  const auto add = [&](MenuRowFrame *row, std::function<void()> run) {
    connect(row, &QAbstractButton::clicked, this, [run = std::move(run)] {
      if (run) run();
    });
    column->addWidget(row);
    return row;
  };
  if (in.offerShow) {
    column->addWidget(filterHeading(u"Show"_s, m_column));
    for (NotesShow show : kNotesShowOrder) {
      // The hidden choice needs an offer of its own besides the one for the whole section.
      if (show == NotesShow::hidden && !in.offerHidden) continue;
      MenuRowFrame::Look look;
      if (show == NotesShow::hidden) look.trailing = in.hiddenShortcut.value_or(QString());
      if (show == NotesShow::archive) look.trailing = QString::number(in.archivedCount);
      if (show == NotesShow::trash) look.trailing = QString::number(in.trashedCount);
      add(new MenuRowFrame(u"notes-filter-"_s + notesShowName(show), notesShowLabel(show, in.allLabel()),
                           in.show == show, look, m_column),
          [h, show] {
            if (h->show) h->show(show);
          });
    }
  }
  MenuRowFrame::Look whenLook;
  whenLook.trailing = notesWhenLabel(in.when);
  whenLook.chevron = true;
  // This row is built unticked: it opens another list, and the current choice stands in its
  // trailing text.
  m_whenRow = add(new MenuRowFrame(u"notes-filter-when"_s, u"When"_s, false, whenLook, m_column), [h] {
    if (h->openWhen) h->openWhen();
  });
  column->addWidget(new FilterDivider(m_column));
  if (in.media) {
    column->addWidget(filterHeading(u"Media"_s, m_column));
    MenuRowFrame::Look check;
    check.checkBox = true;
    // Ticked only when the set holds as many kinds as there are; with one kind missing, just the
    // single kinds keep their ticks.
    add(new MenuRowFrame(u"media-filter-all"_s, u"All media"_s, in.media->size() == kNoteMediaOrder.size(), check,
                         m_column),
        [h] {
          // An empty value means the row for all media; a single kind is passed as itself.
          if (h->media) h->media(std::nullopt);
        });
    for (NoteMedia kind : kNoteMediaOrder) {
      MenuRowFrame::Look look = check;
      look.leading = noteMediaGlyph(kind);
      add(new MenuRowFrame(u"media-filter-"_s + noteMediaName(kind), noteMediaLabel(kind), in.media->contains(kind),
                           look, m_column),
          [h, kind] {
            if (h->media) h->media(kind);
          });
    }
  }
  MenuRowFrame::Look tagsLook;
  tagsLook.chevron = true;
  const TagFilterSummaryText summary =
      tagFilterSummary(in.tagFilter, [&in](const QString &id) -> std::optional<std::pair<QString, QString>> {
        // Finds the name for a tag id. An id without an entry gives nothing, and the summary has
        // to cope with that.
        for (const TagFilterMenuEntry &e : in.tagEntries) {
          if (e.tagId == id) return std::pair(e.name, QString());
        }
        return std::nullopt;
      });
  tagsLook.trailing = summary.text;
  if (summary.dot) {
    tagsLook.trailingDotShown = true;
    // The loop does not stop at the first match, so among several chosen tags the last one with a
    // colour, in entry order, sets the dot.
    for (const TagFilterMenuEntry &e : in.tagEntries) {
      if (e.colour && in.tagFilter.tags.contains(e.tagId)) tagsLook.trailingDot = currentUiTheme().tagColour(*e.colour).toQColor();
    }
  }
  m_tagsRow = add(new MenuRowFrame(u"notes-filter-tags"_s, u"Tags"_s, false, tagsLook, m_column), [h] {
    if (h->openTags) h->openTags();
  });
  // The property exists only while at least one tag choice is in force.
  if (tagFilterChoiceCount(in.tagFilter) > 0) m_tagsRow->setProperty("summaryKey", u"notes-filter-tags-ticked"_s);
  if (in.grouping) {
    column->addWidget(new FilterDivider(m_column));
    column->addWidget(filterHeading(u"Group by"_s, m_column));
    for (NotesGrouping grouping : kNotesGroupingOrder) {
      add(new MenuRowFrame(u"notes-grouping-"_s + notesGroupingName(grouping), notesGroupingLabel(grouping),
                           *in.grouping == grouping, {}, m_column),
          [h, grouping] {
            if (h->grouping) h->grouping(grouping);
          });
    }
  }
  // The scroll area takes ownership of the column here, once all rows are in it. The height is
  // worked out next, because it needs the column's full size.
  m_scroll->setWidget(m_column);
  // In effect no limit: the menu is as tall as its rows until a smaller height is set.
  setMaxHeight(QWIDGETSIZE_MAX);
}

void NotesFilterMenu::setMaxHeight(int height) {
  const int natural = m_column->sizeHint().height();
  // A scroll bar only when the rows do not fit; it would otherwise cover their ends.
  m_scroll->setVerticalScrollBarPolicy(natural <= height ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAsNeeded);
  // With rows 400 px tall, a limit of 300 gives 300 and lets the bar appear; a limit of 500 gives
  // 400 and no bar.
  m_scroll->setFixedHeight(std::min(natural, height));
  adjustSize();
}

NotesWhenMenu::NotesWhenMenu(NotesWhen current, QDate today, std::function<void(NotesWhen)> onChoose,
                             QWidget *backRow, QWidget *parent)
    : QWidget(parent) {
  setObjectName(u"notes-when-menu"_s);
  setAccessibleName(u"When"_s);
  setScaledFixedWidth(*this, kWidth);
  QVBoxLayout *column = menuColumn(this);
  if (backRow) {
    // The menu becomes the parent of the row it is handed, and so owns it from here on. Without
    // one, the list starts with the first choice.
    backRow->setParent(this);
    column->addWidget(backRow);
  }
  // Shared by all rows, so the callback is stored once however many choices there are.
  const auto choose = std::make_shared<std::function<void(NotesWhen)>>(std::move(onChoose));
  for (NotesWhen when : kNotesWhenOrder) {
    MenuRowFrame::Look look;
    // The hint is worked out from the date passed in, not from the clock. A choice without one
    // gets an empty text, which paints nothing.
    look.trailing = whenHint(when, today).value_or(QString());
    auto *row = new MenuRowFrame(u"notes-filter-when-"_s + notesWhenName(when), notesWhenLabel(when), when == current,
                                 look, this);
    connect(row, &QAbstractButton::clicked, this, [choose, when] {
      if (*choose) (*choose)(when);
    });
    column->addWidget(row);
  }
}

}  // namespace tuvo
