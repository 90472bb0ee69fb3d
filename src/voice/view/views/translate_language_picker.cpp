/*
 * Lets the user choose a language and whether the summary or the transcript is translated. The
 * list is built anew for each search text, and a click on a row emits the language with the scope
 * set at that moment. The dialog function turns this into an awaitable result: the click stores
 * the pair and closes the route, and the close handler completes the promise that the coroutine
 * waits for. Languages are passed on by pointer or reference, so they must outlive the picker and
 * its result.
 */
#include "voice/view/views/translate_language_picker.h"

#include "kit/icon_set.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/popover.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_lengths.h"
#include "voice/view/views/voice_page_style.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPromise>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

#include <qcoro/qcorofuture.h>

namespace tuvo {
namespace {

// One language: the native name, and the English one muted when it differs.
class LanguageRow final : public QAbstractButton {
public:
  LanguageRow(const Language &language, QWidget *parent) : QAbstractButton(parent), m_language(language) {
    setCursor(Qt::PointingHandCursor);
    // The names are painted by hand, so a screen reader can only learn them from here.
    setAccessibleName(languageRowText(language));
    setScaledMinimumHeight(*this, 32);
    // The row takes whatever width the list has; a long name is cut short instead of widening the
    // list.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  }
  [[nodiscard]] QSize sizeHint() const override { return {200, 32}; }

protected:
  void paintEvent(QPaintEvent *) override {
    const UiTheme &theme = currentUiTheme(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (underMouse() || isDown() || hasFocus()) {
      p.setPen(Qt::NoPen);
      p.setBrush(theme.hoverTint().toQColor());
      p.drawRoundedRect(QRectF(rect()).adjusted(0, 1, 0, -1), 7, 7);
    }
    const QFont main = voicePageFont(14);
    const QFont muted = voicePageFont(13);
    const QString native = m_language.nativeName.toString();
    const QFontMetrics mainMetrics(main);
    // Ten pixels stay free on each side: a row 320 wide has 300 for both names.
    const int room = width() - 20;
    const QString first = mainMetrics.elidedText(native, Qt::ElideRight, room);
    p.setFont(main);
    p.setPen(theme.text.toQColor());
    p.drawText(QRect(10, 0, room, height()), Qt::AlignVCenter | Qt::AlignLeft, first);
    // A native name that had to be cut has used up the room, so the English one is dropped along
    // with the case where both are equal.
    if (m_language.englishName == m_language.nativeName || first != native) return;
    const int used = mainMetrics.horizontalAdvance(native);
    // The English name gets what is left: with 300 in all and 80 used, it starts at x 90 and is
    // cut at 220.
    const QString rest = QFontMetrics(muted).elidedText(u" · "_qs + m_language.englishName.toString(), Qt::ElideRight,
                                                        room - used);
    p.setFont(muted);
    p.setPen(theme.textMuted.toQColor());
    p.drawText(QRect(10 + used, 0, room - used, height()), Qt::AlignVCenter | Qt::AlignLeft, rest);
  }
  // The tint depends on the mouse position, so entering and leaving must each ask for a repaint.
  void enterEvent(QEnterEvent *) override { update(); }
  void leaveEvent(QEvent *) override { update(); }

private:
  // A reference, not a copy: the language must live at least as long as the row.
  const Language &m_language;
};

QLabel *pickerHeading(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  setVoicePageFont(*label, 12);
  setLabelColour(label, currentUiTheme(parent).textMuted.toQColor());
  setScaledMargins(*label, 10, 8, 0, 2);
  return label;
}

}  // namespace

// The scope is worked out from the member, since the parameter has been moved from by then. This
// relies on m_config being declared before m_scope.
TranslateLanguagePicker::TranslateLanguagePicker(TranslatePickerConfig config, QWidget *parent)
    : QWidget(parent), m_config(std::move(config)), m_scope(translatePickerStartScope(m_config)) {
  setObjectName(QStringLiteral("voice-translate-picker"));
  const UiTheme &theme = currentUiTheme(this);
  m_column = new QVBoxLayout(this);
  setScaledMargins(*m_column, 16, 16, 16, 12);
  setScaledSpacing(*m_column, 10);

  auto *header = new QHBoxLayout;
  auto *title = new QLabel(QStringLiteral("Translate to…"), this);
  setVoicePageFont(*title, 16, 600);
  setLabelColour(title, theme.titleText.toQColor());
  header->addWidget(title, 1);
  auto *switcher = new QWidget(this);
  setScaledFixedWidth(*switcher, 176);
  auto *choices = new QHBoxLayout(switcher);
  choices->setContentsMargins(0, 0, 0, 0);
  choices->setSpacing(0);
  m_summary = new QPushButton(QStringLiteral("Summary"), switcher);
  m_summary->setObjectName(QStringLiteral("voice-translate-scope-summary"));
  m_transcript = new QPushButton(QStringLiteral("Transcript"), switcher);
  m_transcript->setObjectName(QStringLiteral("voice-translate-scope-transcript"));
  for (QPushButton *b : {m_summary, m_transcript}) {
    b->setCheckable(true);
    // The two buttons share a parent, so checking one unchecks the other.
    b->setAutoExclusive(true);
    setVoicePageFont(*b, 12.5);
    choices->addWidget(b, 1);
  }
  m_summary->setEnabled(m_config.hasSummary);
  // Connected to clicked, which setChecked() doesn't emit, so setScope() can set the buttons
  // without calling itself again.
  connect(m_summary, &QPushButton::clicked, this, [this] { setScope(TranslateScope::summary); });
  connect(m_transcript, &QPushButton::clicked, this, [this] { setScope(TranslateScope::transcript); });
  header->addWidget(switcher);
  m_column->addLayout(header);

  auto *box = new QWidget(this);
  box->setObjectName(QStringLiteral("voice-translate-box"));
  setScaledMinimumHeight(*box, 34);
  // A plain widget needs this attribute to paint the background of a style sheet. The sheet names
  // the box by its id, so the border doesn't spread to the children.
  box->setAttribute(Qt::WA_StyledBackground, true);
  setScaledStyleSheet(
      *box, QStringLiteral("#voice-translate-box { background: %1; border: 1px solid %2; border-radius: 7px; }")
                .arg(theme.fill.toQColor().name(), theme.border.toQColor().name()));
  auto *boxRow = new QHBoxLayout(box);
  setScaledMargins(*boxRow, 10, 0, 8, 0);
  setScaledSpacing(*boxRow, 8);
  boxRow->addWidget(new GlyphIcon(iconSearch(), 15, theme.textMuted.toQColor(), box));
  m_search = new QLineEdit(box);
  m_search->setObjectName(QStringLiteral("voice-translate-search"));
  m_search->setPlaceholderText(QStringLiteral("Search every language"));
  // A hint is no name: without one a screen reader announces a nameless field.
  m_search->setAccessibleName(m_search->placeholderText());
  setVoicePageFont(*m_search, 13.5);
  m_search->setFrame(false);
  m_search->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; border: none; }"));
  m_search->setFocusPolicy(Qt::ClickFocus);  // the search does not take the focus by itself
  boxRow->addWidget(m_search, 1);
  m_column->addWidget(box);
  connect(m_search, &QLineEdit::textChanged, this, &TranslateLanguagePicker::rebuildList);

  // The start scope is already stored; this call makes the buttons show it.
  setScope(m_scope);
  rebuildList();
}

void TranslateLanguagePicker::setScope(TranslateScope scope) {
  // Without a summary the request is dropped, and both the scope and the buttons stay as they are.
  if (scope == TranslateScope::summary && !m_config.hasSummary) return;
  m_scope = scope;
  m_summary->setChecked(scope == TranslateScope::summary);
  m_transcript->setChecked(scope == TranslateScope::transcript);
}

void TranslateLanguagePicker::rebuildList() {
  if (m_list) {
    // Deletion waits for the event loop, so the old list is hidden at once and never shows beside
    // the new one.
    m_list->hide();
    m_list->deleteLater();
  }
  const TranslatePickerRows rows = translatePickerRows(m_config.offered, m_search->text());
  auto *scroll = new QScrollArea(this);
  scroll->setObjectName(QStringLiteral("voice-translate-all"));
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidgetResizable(true);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  auto *content = new QWidget;
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  // The row keeps the language pointer but reads the scope only when clicked, so switching the
  // scope needs no new list. The prefix keeps object names apart when a language appears in both
  // groups.
  const auto addRow = [this, content, column](const Language *language, const QString &prefix) {
    auto *row = new LanguageRow(*language, content);
    row->setObjectName(prefix + language->code.toString());
    connect(row, &QAbstractButton::clicked, this, [this, language] { Q_EMIT chosen(language, m_scope); });
    column->addWidget(row);
  };
  // The user's own languages are listed only together with the headings; otherwise just the full
  // group below is shown.
  if (rows.headings()) {
    column->addWidget(pickerHeading(QStringLiteral("Your languages"), content));
    for (const Language *language : rows.yours) addRow(language, QStringLiteral("voice-translate-yours-"));
    column->addWidget(pickerHeading(QStringLiteral("All languages"), content));
  }
  if (rows.nothingFound()) {
    auto *none = new QLabel(QStringLiteral("No language by that name"), content);
    none->setObjectName(QStringLiteral("voice-translate-none"));
    setVoicePageFont(*none, 13);
    setLabelColour(none, currentUiTheme(this).textMuted.toQColor());
    setScaledMargins(*none, 10, 8, 0, 0);
    column->addWidget(none);
  }
  for (const Language *language : rows.all) addRow(language, QStringLiteral("voice-translate-all-"));
  // Takes up the spare height, so that a few search results stay at the top.
  column->addStretch(1);
  scroll->setWidget(content);
  m_column->addWidget(scroll, 1);
  // Remembered so that the next search can remove it.
  m_list = scroll;
}

// The context is used only to open the dialog and isn't touched after the wait, so it may be gone
// by the time the result arrives.
QCoro::Task<std::optional<TranslateChoice>> showLanguagePicker(QWidget *context, TranslatePickerConfig config) {
  // The promise can't be copied, but the close handler is stored in a copyable function object, so
  // the two share it through a pointer.
  auto promise = std::make_shared<QPromise<std::optional<TranslateChoice>>>();
  promise->start();
  QFuture<std::optional<TranslateChoice>> future = promise->future();
  // Stays empty unless a language is clicked, so closing the dialog in another way gives no
  // choice.
  auto choice = std::make_shared<std::optional<TranslateChoice>>();
  AppModalConfig modal;
  modal.routeName = QStringLiteral("voice-translate-picker");
  modal.builder = [config, choice](PopoverRoute &route) -> QWidget * {
    auto *picker = new TranslateLanguagePicker(config);
    setScaledFixedSize(*picker, 360, 480);
    QPointer<PopoverRoute> handle(&route);
    QObject::connect(picker, &TranslateLanguagePicker::chosen, picker,
                     [handle, choice](const Language *language, TranslateScope scope) {
                       *choice = TranslateChoice{language, scope};
                       if (PopoverRoute *r = handle.data()) r->close();
                     });
    return picker;
  };
  // The value handed over by the route is ignored; the result comes from the shared choice.
  modal.onClosed = [promise, choice](const std::optional<QVariant> &) {
    promise->addResult(*choice);
    promise->finish();
  };
  // If no dialog opens, this returns at once instead of waiting for a close handler that might not
  // run.
  if (!showAppModal(context, std::move(modal))) co_return std::nullopt;
  const std::optional<TranslateChoice> result = co_await future;
  co_return result;
}

}  // namespace tuvo
