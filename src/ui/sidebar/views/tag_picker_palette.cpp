/*
 * Turns the state of a TagPickerController into rows and labels for the command palette, and
 * passes the palette's input back to it. Text, highlight moves and Enter go to the controller; its
 * changed signal, or the store's, leads to refresh(), which reads everything again. The widgets
 * belong to the parent given to createBody, so they are held by guarded pointers that turn null
 * when they are deleted.
 */
#include "ui/sidebar/views/tag_picker_palette.h"

#include "model/records/tag_store.h"
#include "ui/sidebar/tag_chips.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"

#include <QLabel>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QLabel *paletteTagLabel(const QString &key, const Colour &colour, QWidget *parent) {
  auto *label = new QLabel(parent);
  label->setObjectName(key);
  // Fixed as plain text because QLabel by default guesses, and would draw a text such as <b>x</b>
  // as markup.
  label->setTextFormat(Qt::PlainText);
  label->setWordWrap(true);
  setScaledMargins(*label, 12, 4, 12, 4);
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour.toQColor());
  label->setPalette(palette);
  return label;
}

}  // namespace

QList<TagPickerRow> paletteTagRows(const TagPickerController &controller) {
  QList<TagPickerRow> rows;
  for (const TagFilterEntry &e : controller.matchingEntries()) {
    rows.append({e.tag.id, e.tag.name.v, tagColourByName(e.tag.colour.v), QString::number(e.count),
                 controller.stateOf(e.tag.id) == TagPickState::all});
  }
  // The create row stands alone, after a search that matched nothing, and has an empty id, no
  // colour and no count.
  if (rows.isEmpty() && controller.offersCreate()) rows.append({QString(), controller.createLabel(), std::nullopt, std::nullopt, false});
  return rows;
}

TagPickerPaletteBody::TagPickerPaletteBody(TagPickerScope scope, const QString &noteId)
    : m_controller(std::make_unique<TagPickerController>(std::move(scope), QStringList{noteId})) {}

TagPickerPaletteBody::~TagPickerPaletteBody() {
  m_controller->dispose();
}

QWidget *TagPickerPaletteBody::createBody(QWidget *parent) {
  auto *body = new QWidget(parent);
  body->setObjectName(u"tag-picker-palette"_s);
  auto *column = new QVBoxLayout(body);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  const UiTheme &ui = currentUiTheme(parent);
  m_info = paletteTagLabel(u"tag-picker-info"_s, ui.textMuted, body);
  column->addWidget(m_info);
  TagPickerController *c = m_controller.get();
  m_rows = new TagPickerRows([c](int i) { c->setHighlight(i); },
                             [c](int i) {
                               // The matches are read at the time of the press. With three of
                               // them, 0 to 2 toggle a tag and 3 does nothing; with none, the
                               // press creates a tag.
                               const QList<TagFilterEntry> entries = c->matchingEntries();
                               if (i >= 0 && i < entries.size()) c->toggle(entries[i].tag.id);
                               else if (entries.isEmpty()) c->createFromSearch();
                             },
                             body);
  m_rows->setObjectName(u"tag-picker-body"_s);
  column->addWidget(m_rows);
  m_problem = paletteTagLabel(u"tag-picker-problem"_s, ui.dangerColour(), body);
  column->addWidget(m_problem);
  column->addStretch(1);
  m_body = body;
  // body is the context of both connections, so they end when the widget is deleted.
  QObject::connect(c, &Observable::changed, body, [this] { refresh(); });
  if (TagStore *store = c->store()) QObject::connect(store, &Observable::changed, body, [this] { refresh(); });
  // The first fill is done by hand, as no signal has fired yet.
  refresh();
  return body;
}

void TagPickerPaletteBody::refresh() {
  const TagPickerController &c = *m_controller;
  // Each widget is checked on its own before use. A label without a text is hidden too, so its
  // margins take up no room.
  if (QLabel *info = m_info.data()) {
    const std::optional<QString> text = c.sharedInfo();
    info->setText(text.value_or(QString()));
    info->setVisible(text.has_value());
  }
  if (TagPickerRows *rows = m_rows.data()) rows->setRows(paletteTagRows(c), c.highlightIndex());
  if (QLabel *problem = m_problem.data()) {
    problem->setText(c.problem().value_or(QString()));
    problem->setVisible(c.problem().has_value());
  }
}

void TagPickerPaletteBody::setText(const QString &text) {
  m_controller->searchChanged(text);
}

void TagPickerPaletteBody::moveHighlight(int delta) {
  m_controller->moveHighlight(delta);
}

void TagPickerPaletteBody::chooseHighlighted() {
  m_controller->pressEnter();
}

}  // namespace tuvo
