/*
 * Draws the list of tags in the settings, with inline fields for a new tag and for a rename, and
 * grips for changing the order. TagSettings keeps a snapshot of the entries and what is open
 * (m_newOpen, m_renamingId); rebuild() deletes the rows and makes them anew from these. Edits go
 * to the TagStore, whose changed signal queues a rebuild for the next turn of the event loop.
 * TagNameField does not know the store: it hands its text to callbacks, which change the store or
 * the open state.
 */
#include "ui/sidebar/views/tag_settings.h"

#include "model/records/tag_store.h"
#include "kit/icon_set.h"
#include "kit/views/colour_dot.h"
#include "kit/views/glyph_icon.h"
#include "ui/sidebar/tag_chips.h"
#include "ui/sidebar/tag_settings_model.h"
#include "ui/sidebar/views/plain_label.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace tuvo {

namespace {

constexpr int kTagDotSize = 10;

// A glyph button of a tag row: the grip that starts a drag, or "more".
class TagRowGlyph final : public QToolButton {
public:
  TagRowGlyph(const IconGlyph &icon, QWidget *parent) : QToolButton(parent), m_icon(icon) {
    setAutoRaise(true);
    setScaledFixedSize(*this, 24, 24);
    // Tab reaches the button, but a click does not move the focus to it.
    setFocusPolicy(Qt::TabFocus);
  }

protected:
  void paintEvent(QPaintEvent *) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const UiTheme &ui = currentUiTheme(this);
    if (underMouse()) p.fillRect(rect(), ui.hoverTint().toQColor());
    // At a scale of 1 the inset of 4 on each side leaves a 16 by 16 square for the glyph in the 24
    // by 24 button.
    paintGlyph(p, m_icon, QRectF(rect()).adjusted(4, 4, -4, -4), ui.textMuted.toQColor());
  }

private:
  IconGlyph m_icon;
};

}  // namespace

// ---- TagNameField

TagNameField::TagNameField(const QString &initialName, std::function<bool(const QString &)> onSubmit,
                           std::function<void()> onCancel, QWidget *parent)
    : QWidget(parent), m_field(new QLineEdit(this)), m_refusal(plainLabel(QStringLiteral("Choose another name"), this)),
      m_onSubmit(std::move(onSubmit)), m_onCancel(std::move(onCancel)) {
  setObjectName(QStringLiteral("tag-name"));
  auto *row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*row, 8);
  m_field->setObjectName(QStringLiteral("tag-name-field"));
  m_field->setPlaceholderText(QStringLiteral("Tag name"));
  m_field->setFrame(false);
  // Set before the text, so an initial name longer than the limit is cut to 32 characters as well.
  m_field->setMaxLength(kMaxLength);
  m_field->setText(initialName);
  m_field->selectAll();
  m_field->installEventFilter(this);
  row->addWidget(m_field, 1);
  m_refusal->setObjectName(QStringLiteral("tag-name-refused"));
  m_refusal->hide();
  row->addWidget(m_refusal);
  connect(m_field, &QLineEdit::returnPressed, this, [this] { submit(); });
  // textEdited fires for the user's edits only; a setText from code leaves the refusal standing.
  connect(m_field, &QLineEdit::textEdited, this, [this] { setRefused(false); });
  // Presses outside the field go to other widgets, which a filter on m_field would not see, so the
  // whole application is watched while this field exists.
  qApp->installEventFilter(this);
  setFocusProxy(m_field);
}

TagNameField::~TagNameField() {
  // qApp is null once the application object is gone, which may happen before the last widgets are
  // deleted.
  if (qApp) qApp->removeEventFilter(this);
}

void TagNameField::showEvent(QShowEvent *event) {
  QWidget::showEvent(event);
  m_field->setFocus(Qt::OtherFocusReason);
  // The field opens below the button, often past the bottom of the page: once laid out, the
  // page scrolls to show it.
  QTimer::singleShot(0, this, [this] { scrollIntoView(); });
}

void TagNameField::scrollIntoView() {
  // The call comes a turn after the show, and the field may have been hidden in between.
  if (!isVisible()) return;
  // The new row grew the page a turn ago: its layouts settle before the place is read.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
  // Goes up to the nearest scroll area around the field and stops there, so outer ones stay as
  // they are. With none around it, nothing scrolls.
  for (QWidget *w = parentWidget(); w; w = w->parentWidget()) {
    if (auto *scroll = qobject_cast<QScrollArea *>(w)) {
      scroll->ensureWidgetVisible(this, 0, 8);
      return;
    }
  }
}

void TagNameField::submit() {
  // After a cancel, an Enter still on its way must not submit the name.
  if (m_done) return;
  // The text goes out as typed, spaces included, and the callback decides. Without a callback each
  // name counts as refused.
  const bool accepted = m_onSubmit && m_onSubmit(m_field->text());
  // An accepted name may take this field away with the rebuild that follows.
  if (!accepted) setRefused(true);
}

void TagNameField::cancel() {
  if (m_done) return;
  // Set before the callback so that it runs once: two quick presses outside queue two cancels, and
  // the second one returns above.
  m_done = true;
  if (m_onCancel) m_onCancel();
}

void TagNameField::setRefused(bool refused) {
  // This runs at each keystroke, so the palettes are touched only when the state really changes.
  if (m_refused == refused) return;
  m_refused = refused;
  m_refusal->setVisible(refused);
  const UiTheme &ui = currentUiTheme(this);
  QPalette palette = m_field->palette();
  palette.setColor(QPalette::Text, (refused ? ui.dangerColour() : ui.text).toQColor());
  m_field->setPalette(palette);
  // The label gets its colour here and not in the constructor, so it follows the theme in use when
  // the refusal changes.
  QPalette labelPalette = m_refusal->palette();
  labelPalette.setColor(QPalette::WindowText, ui.dangerColour().toQColor());
  m_refusal->setPalette(labelPalette);
}

// Serves both filters, the one on m_field and the one on the application. Escape is consumed, so
// it does not travel on to a parent that might close on it.
bool TagNameField::eventFilter(QObject *watched, QEvent *event) {
  if (watched == m_field && event->type() == QEvent::KeyPress &&
      static_cast<QKeyEvent *>(event)->key() == Qt::Key_Escape) {
    cancel();
    return true;
  }
  // The application's filter also sees events of objects that are not widgets, such as the native
  // window, hence the type check before the cast.
  if (event->type() == QEvent::MouseButtonPress && watched->isWidgetType() && isVisible()) {
    auto *target = static_cast<QWidget *>(watched);
    // A press outside the field ends the edit; the press itself still goes where it was aimed.
    if (target != m_field && !m_field->isAncestorOf(target) && target->window() == window()) {
      // Put off by a turn, so the cancel does not run while the press is being delivered. With
      // this as context, the call is dropped if the field is deleted first.
      QTimer::singleShot(0, this, [this] { cancel(); });
    }
  }
  return false;
}

// ---- TagSettings

TagSettings::TagSettings(TagStore &store, std::function<QList<TagFilterEntry>()> entries, ShowActions showActions,
                         QWidget *parent)
    : QWidget(parent), m_store(store), m_entries(std::move(entries)), m_showActions(std::move(showActions)) {
  setObjectName(QStringLiteral("settings-your-tags"));
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*column, 8);
  auto *head = new QHBoxLayout;
  auto *texts = new QVBoxLayout;
  QLabel *title = plainLabel(QStringLiteral("Your tags"), this);
  QFont titleFont = title->font();
  titleFont.setWeight(QFont::DemiBold);
  title->setFont(titleFont);
  texts->addWidget(title);
  QLabel *about = plainLabel(QStringLiteral("A note takes its first tag's colour. Drag to change the order everywhere. "
                                            "Only you see your tags."),
                             this);
  about->setWordWrap(true);
  texts->addWidget(about);
  head->addLayout(texts, 1);
  auto *newTag = new QPushButton(QStringLiteral("New tag"), this);
  newTag->setObjectName(QStringLiteral("settings-new-tag"));
  connect(newTag, &QPushButton::clicked, this, [this] { openNewTag(); });
  head->addWidget(newTag, 0, Qt::AlignTop);
  column->addLayout(head);
  m_divider = new QFrame(this);
  static_cast<QFrame *>(m_divider)->setFrameShape(QFrame::HLine);
  m_divider->setObjectName(QStringLiteral("settings-tags-divider"));
  column->addWidget(m_divider);
  m_rowsBox = new QWidget(this);
  m_rows = new QVBoxLayout(m_rowsBox);
  m_rows->setContentsMargins(0, 0, 0, 0);
  setScaledSpacing(*m_rows, 2);
  column->addWidget(m_rowsBox);
  // Counts, names, colours and order follow edits made anywhere.
  connect(&m_store, &Observable::changed, this, [this] {
    // Several changes in one turn share one rebuild: three tags created in a row set the flag once
    // and start one timer.
    if (m_rebuildPending) return;
    m_rebuildPending = true;
    QTimer::singleShot(0, this, [this] { rebuild(); });
  });
  // Called directly, so the rows are there when the constructor returns.
  rebuild();
}

QStringList TagSettings::shownIds() const {
  QStringList ids;
  for (const TagFilterEntry &e : m_shown) ids.append(e.tag.id);
  return ids;
}

QWidget *TagSettings::row(const QString &tagId) const {
  // Looks for the object name makeRow gives a row; the result is null for a tag that is not among
  // the shown entries.
  return m_rowsBox->findChild<QWidget *>(QStringLiteral("settings-tag-") + tagId);
}

void TagSettings::openNewTag() {
  m_newOpen = true;
  rebuild();
}

void TagSettings::startRename(const QString &tagId) {
  m_renamingId = tagId;
  // Rebuilds at once, so renameField() is ready on return. An id that is not among the shown rows
  // opens no field.
  rebuild();
}

void TagSettings::moveRow(int from, int to) {
  // from and to count shown rows, while the store orders all tags, so both lists are needed to
  // work out the new order.
  const QStringList shown = shownIds();
  if (from < 0 || from >= shown.size() || from == to) return;
  QStringList all;
  for (const Tag &tag : m_store.tags()) all.append(tag.id);
  // The shown tags trade places among the slots they hold, and the others keep theirs. With a, b,
  // c in the store and a, c shown, moving row 1 to 0 gives c, b, a.
  m_store.reorderTags(tagOrderAfterMove(all, shown, from, to));
}

void TagSettings::rebuild() {
  // Cleared first, so a change that arrives from here on queues another rebuild.
  m_rebuildPending = false;
  m_shown = m_entries ? m_entries() : QList<TagFilterEntry>();
  // Deleted at once and not later, so the pointers to the open fields turn null here and row()
  // cannot find a stale row under the same name.
  qDeleteAll(m_rowWidgets);
  m_rowWidgets.clear();
  for (qsizetype i = 0; i < m_shown.size(); ++i) {
    QWidget *w = makeRow(m_shown[i]);
    m_rows->addWidget(w);
    m_rowWidgets.append(w);
  }
  // The new tag's row comes last and is not part of m_shown, so m_rowWidgets may be one longer
  // than m_shown.
  if (m_newOpen) {
    auto *newRow = new QWidget(m_rowsBox);
    newRow->setObjectName(QStringLiteral("settings-new-tag-row"));
    auto *line = new QHBoxLayout(newRow);
    setScaledMargins(*line, 32, 4, 8, 4);
    setScaledSpacing(*line, 10);
    line->addWidget(new ColourDot(std::nullopt, kTagDotSize, newRow));
    auto *field = new TagNameField(
        QString(),
        [this](const QString &name) {
          // Either refusal leaves m_newOpen set, so the row stays and the field shows its message.
          if (m_store.findByName(name)) return false;
          if (!m_store.createTag(name)) return false;
          m_newOpen = false;
          // Deferred because the rebuild deletes the field whose submit() is still running.
          QTimer::singleShot(0, this, [this] { rebuild(); });
          return true;
        },
        [this] {
          m_newOpen = false;
          QTimer::singleShot(0, this, [this] { rebuild(); });
        },
        newRow);
    line->addWidget(field, 1);
    m_newField = field;
    m_rows->addWidget(newRow);
    // Shown now, not on the layout's next turn: its field takes the focus before the next key.
    newRow->show();
    m_rowWidgets.append(newRow);
  }
  // The divider shows as soon as there is a row beneath it, even if that is only the new tag's.
  m_divider->setVisible(!m_shown.isEmpty() || m_newOpen);
}

QWidget *TagSettings::makeRow(const TagFilterEntry &entry) {
  const Tag &tag = entry.tag;
  auto *row = new QWidget(m_rowsBox);
  row->setObjectName(QStringLiteral("settings-tag-") + tag.id);
  auto *line = new QHBoxLayout(row);
  setScaledMargins(*line, 4, 4, 4, 4);
  setScaledSpacing(*line, 10);
  auto *grip = new TagRowGlyph(iconGrip(), row);
  grip->setObjectName(QStringLiteral("settings-tag-grip-") + tag.id);
  grip->setCursor(Qt::OpenHandCursor);
  grip->setAccessibleName(QStringLiteral("Drag to reorder"));
  // The grip's press and release go to eventFilter below, which finds the tag by the id in the
  // object name set above.
  grip->installEventFilter(this);
  line->addWidget(grip);
  std::optional<QColor> colour;
  // A colour name that is not known leaves this empty, and the dot is made without a colour.
  if (const std::optional<TagColour> c = tagColourByName(tag.colour.v)) colour = currentUiTheme(this).tagColour(*c).toQColor();
  line->addWidget(new ColourDot(colour, kTagDotSize, row));
  if (tag.id == m_renamingId) {
    // The callback copies the id, as entry points into m_shown, which the next rebuild replaces.
    auto *field = new TagNameField(
        tag.name.v,
        [this, id = tag.id](const QString &name) {
          // A refused rename keeps m_renamingId, so the field stays open for another try.
          if (!m_store.renameTag(id, name)) return false;
          m_renamingId.clear();
          QTimer::singleShot(0, this, [this] { rebuild(); });
          return true;
        },
        [this] {
          m_renamingId.clear();
          QTimer::singleShot(0, this, [this] { rebuild(); });
        },
        row);
    line->addWidget(field, 1);
    m_renameField = field;
  } else {
    QLabel *name = plainLabel(tag.name.v, row);
    name->setObjectName(QStringLiteral("settings-tag-name-") + tag.id);
    // The name's own width is ignored, so a long name cannot widen the row and push the count out.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    line->addWidget(name, 1);
  }
  QLabel *count = plainLabel(tagNoteCountText(entry.count), row);
  count->setObjectName(QStringLiteral("settings-tag-count-") + tag.id);
  QPalette muted = count->palette();
  muted.setColor(QPalette::WindowText, currentUiTheme(this).textMuted.toQColor());
  count->setPalette(muted);
  line->addWidget(count);
  if (m_showActions) {
    auto *more = new TagRowGlyph(iconMoreVertical(), row);
    more->setObjectName(QStringLiteral("settings-tag-more-") + tag.id);
    more->setAccessibleName(QStringLiteral("More"));
    connect(more, &QToolButton::pressed, this, [this, more, entry] {
      m_showActions(this, entry, [this, id = entry.tag.id] { startRename(id); }, QCursor::pos(), m_store);
      more->setDown(false);
    });
    line->addWidget(more);
  }
  return row;
}

int TagSettings::dropIndexAt(int y) const {
  // The row whose middle the pointer passed last, counted without the dragged row.
  int index = 0;
  for (qsizetype i = 0; i < m_shown.size() && i < m_rowWidgets.size(); ++i) {
    if (i == m_dragFrom) continue;
    const QWidget *w = m_rowWidgets[i];
    // The rows lie inside m_rowsBox, so their middles are mapped to this widget, the coordinates y
    // is given in. A pointer exactly on a middle has not passed it.
    if (y > w->mapTo(this, QPoint(0, w->height() / 2)).y()) ++index;
  }
  return index;
}

bool TagSettings::eventFilter(QObject *watched, QEvent *event) {
  auto *grip = qobject_cast<QWidget *>(watched);
  if (!grip) return false;
  const QString id = grip->objectName().mid(QStringLiteral("settings-tag-grip-").size());
  switch (event->type()) {
    case QEvent::MouseButtonPress:
      m_dragFrom = int(shownIds().indexOf(id));
      grip->setCursor(Qt::ClosedHandCursor);
      // Consumed, so the tool button does not go into its pressed state.
      return true;
    // The widget that took the press keeps the mouse until the release, so this arrives at the
    // grip wherever the pointer is, with a position relative to the grip.
    case QEvent::MouseButtonRelease: {
      grip->setCursor(Qt::OpenHandCursor);
      const int from = m_dragFrom;
      m_dragFrom = -1;
      if (from < 0) return true;
      const int to = dropIndexAt(grip->mapTo(this, static_cast<QMouseEvent *>(event)->position().toPoint()).y());
      // The store's change only queues a rebuild, so the grip is not deleted while its event is
      // being handled.
      moveRow(from, to);
      return true;
    }
    default: return false;
  }
}

}  // namespace tuvo
