/*
 * Shows one account either as a key form or as a status row, whichever providerRowView() picks
 * from the controller's status and the local m_state. Both the controller's changed signal and the
 * row's own actions lead to rebuild(), which shows or hides the lasting form and makes the status
 * row anew. Buttons and Enter go through run(); saving a key continues in the coroutine save(),
 * which waits for the controller's check and puts its outcome into m_state.
 */
#include "ai/views/provider_account_row.h"

#include "ai/assistant/assistant_controller.h"
#include "kit/icon_set.h"
#include "kit/theme/views/scaled_style_sheet.h"
#include "kit/theme/views/toolkit_style.h"
#include "kit/theme/views/interface_font.h"
#include "kit/toast_center.h"
#include "kit/views/glyph_icon.h"
#include "kit/views/open_external_url.h"
#include "kit/theme/views/interface_lengths.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

// Text at `pixels` before the window's zoom and the interface text size, kept there.
void setSizedFont(QWidget &view, double pixels, const QStringList &families = {}) {
  QFont font;
  if (!families.isEmpty()) font.setFamilies(families);
  setInterfaceFont(view, font, pixels);
}

QString accountKey(TuvoAccountKind kind) {
  return u"tuvo-account-"_s + tuvoAccountKindName(kind);
}

}  // namespace

ProviderAccountRow::ProviderAccountRow(AssistantController &controller, TuvoAccountKind kind, Options options,
                                       QWidget *parent)
    : QWidget(parent), m_controller(&controller), m_kind(kind), m_options(std::move(options)) {
  setObjectName(accountKey(kind));
  // Filled in here so that run() can call it without checking.
  if (!m_options.openUrl) m_options.openUrl = [](const QUrl &url) { return openExternalUrl(url); };
  auto *layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The form must exist before the first rebuild(), which uses its widgets unchecked.
  buildForm();
  connect(&controller, &Observable::changed, this, &ProviderAccountRow::rebuild);
  rebuild();
}

// Falls back to a default status carrying this kind when the controller is gone or does not list
// it, so view() can be worked out at any time.
ProviderStatus ProviderAccountRow::status() const {
  if (m_controller) {
    for (const ProviderStatus &s : m_controller->statuses())
      if (s.kind == m_kind) return s;
  }
  ProviderStatus none;
  none.kind = m_kind;
  return none;
}

ProviderRowView ProviderAccountRow::view() const {
  return providerRowView(status(), m_state);
}

// Made once for every kind of account and kept; rebuild() shows it only while the view asks for
// the key form.
void ProviderAccountRow::buildForm() {
  m_form = new QWidget(this);
  m_form->setObjectName(u"tuvo-openrouter-key-form"_s);
  auto *form = new QVBoxLayout(m_form);
  setScaledMargins(*form, 14, 12, 14, 12);
  setScaledSpacing(*form, 10);
  form->addWidget(new QLabel(providerRowTitle(m_kind), m_form));
  m_field = new QLineEdit(m_form);
  m_field->setObjectName(u"tuvo-openrouter-key-field"_s);
  m_field->setEchoMode(QLineEdit::Password);
  // Asks input methods not to predict from the key or store it.
  m_field->setInputMethodHints(Qt::ImhSensitiveData | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase |
                               Qt::ImhHiddenText);
  m_field->setPlaceholderText(QString::fromUtf16(kOpenRouterKeyHint));
  setSizedFont(*m_field, 13, {u"Geist Mono"_s, u"monospace"_s});
  // Enter takes the same path as the save button.
  connect(m_field, &QLineEdit::returnPressed, this, [this] { run(ProviderRowAction::save); });
  form->addWidget(m_field);
  m_formError = new QLabel(m_form);
  m_formError->setObjectName(u"tuvo-openrouter-key-error"_s);
  form->addWidget(m_formError);
  auto *line = new QHBoxLayout;
  setScaledSpacing(*line, 8);
  auto *note = new QLabel(QString::fromUtf16(kKeyNote), m_form);
  setSizedFont(*note, 12);
  note->setWordWrap(true);
  line->addWidget(note, 1);
  m_cancel = new QPushButton(m_form);
  m_save = new QPushButton(m_form);
  for (QPushButton *b : {m_cancel, m_save}) line->addWidget(b);
  form->addLayout(line);
  layout()->addWidget(m_form);
  applyStyle();
}

void ProviderAccountRow::applyStyle() {
  const UiTheme &theme = currentUiTheme(this);
  // The key is never shown: one bullet a character.
  setScaledStyleSheet(*m_field,
                      u"QLineEdit { lineedit-password-character: 8226; border: 1px solid %1; border-radius: 7px;"
                      u" padding: 4px 8px; } QLineEdit:focus { border-color: %2; }"
                      u" QLineEdit:disabled { border: none; }"_s.arg(theme.border.toQColor().name(),
                                                                     theme.focusOutline.toQColor().name()));
  m_formError->setStyleSheet(u"color: %1;"_s.arg(theme.dangerColour().toQColor().name()));
}

// Brings the widgets in line with view(). The form is reused, so a half-typed key survives a
// change signal from the controller; the status row is replaced whole.
void ProviderAccountRow::rebuild() {
  const ProviderRowView shown = view();
  const bool editing = shown.form == ProviderRowView::Form::keyForm;
  m_form->setVisible(editing);
  if (editing) {
    // The key cannot be edited while it is being checked.
    m_field->setEnabled(!m_state.checking);
    m_formError->setVisible(shown.formError.has_value());
    m_formError->setText(shown.formError.value_or(QString()));
    for (const ProviderRowButton &b : shown.buttons) {
      QPushButton *button = b.action == ProviderRowAction::save ? m_save : m_cancel;
      button->setObjectName(b.key);
      button->setText(b.label);
      button->setEnabled(b.enabled);
      button->setDefault(b.primary);
      // These buttons outlive each rebuild. Without dropping the earlier connection, a click after
      // three rebuilds would run its action three times.
      button->disconnect(this);
      connect(button, &QPushButton::clicked, this, [this, action = b.action] { run(action); });
    }
  }
  // Later: the click that brought us here may come from one of its buttons.
  if (m_row) {
    // Hidden at once, because the deletion waits for the event loop and the old row would show
    // beside the new one.
    m_row->hide();
    m_row->deleteLater();
  }
  // Cleared before the early return, or the next rebuild would touch a deleted row.
  m_row = nullptr;
  if (editing) return;

  const UiTheme &theme = currentUiTheme(this);
  m_row = new QWidget(this);
  auto *row = new QHBoxLayout(m_row);
  const bool warning = shown.form == ProviderRowView::Form::warning;
  setScaledMargins(*row, 12, 8, 12, 8);
  auto *texts = new QVBoxLayout;
  setScaledSpacing(*texts, 2);
  auto *title = new QLabel(shown.title, m_row);
  title->setObjectName(u"tuvo-account-title"_s);
  texts->addWidget(title);
  auto *line = new QHBoxLayout;
  if (warning) line->addWidget(new GlyphIcon(iconWarning(), 13, theme.dangerColour().toQColor(), m_row));
  auto *text = new QLabel(shown.text, m_row);
  text->setObjectName(u"tuvo-account-status"_s);
  setSizedFont(*text, 12);
  text->setWordWrap(true);
  text->setStyleSheet(
      u"color: %1;"_s.arg(warning ? theme.dangerColour().toQColor().name() : theme.textSecondary.toQColor().name()));
  line->addWidget(text, 1);
  texts->addLayout(line);
  row->addLayout(texts, 1);
  if (shown.form == ProviderRowView::Form::switchRow) {
    auto *toggle = new QCheckBox(m_row);
    toggle->setObjectName(u"tuvo-agent-switch"_s);
    toggle->setChecked(shown.switchOn);
    // Connected after setChecked(), so that merely building the row does not report a switch to
    // the controller.
    connect(toggle, &QCheckBox::toggled, this, [this](bool on) {
      if (m_controller) m_controller->setToolEnabled(m_kind, on);
    });
    row->addWidget(toggle);
  }
  for (const ProviderRowButton &b : shown.buttons) {
    auto *button = new QPushButton(b.label, m_row);
    button->setObjectName(b.key);
    button->setEnabled(b.enabled);
    connect(button, &QPushButton::clicked, this, [this, action = b.action] { run(action); });
    row->addWidget(button);
  }
  m_row->setMinimumHeight(warning ? 40 : 0);
  layout()->addWidget(m_row);
}

void ProviderAccountRow::run(ProviderRowAction action) {
  switch (action) {
    case ProviderRowAction::addKey:
    case ProviderRowAction::replaceKey:
      // Opening the form drops the outcome of an earlier try, so it starts without an old error.
      m_state.editing = true;
      m_state.rejected = false;
      m_state.unreachable = false;
      rebuild();
      // Only after rebuild(), which makes the field visible and enabled.
      m_field->setFocus();
      return;
    case ProviderRowAction::cancel:
      // The typed key does not stay behind in the hidden field.
      m_field->clear();
      m_state.editing = false;
      m_state.unreachable = false;
      rebuild();
      return;
    case ProviderRowAction::save:
      (void)save();
      return;
    case ProviderRowAction::getKey:
      // The opener's false answer is the only sign that no page came up, so the person is told in
      // a toast.
      if (!m_options.openUrl(m_options.keysPage)) {
        showToastOn(
            m_options.toasts,
            ToastConfig{u"Could not open the page for a key"_s, {}, {}, iconAlertCircle(), true, std::nullopt, {}});
      }
      return;
    case ProviderRowAction::removeKey:
      // The notice about a key that could not be kept ends with that key. There is no rebuild
      // here: the row is redrawn when the controller signals a change.
      m_state.notKept = false;
      if (m_controller) (void)m_controller->removeOpenRouterKey();
      return;
    case ProviderRowAction::checkAgain:
      if (m_controller) (void)m_controller->recheckAgent(m_kind);
      return;
  }
}

QCoro::Task<void> ProviderAccountRow::save() {
  const QString key = m_field->text().trimmed();
  // A blank key sends nothing, and a second Enter during a check starts no second one.
  if (key.isEmpty() || m_state.checking || !m_controller) co_return;
  m_state.checking = true;
  rebuild();
  // The row can be destroyed while the check is under way. After the wait, members may be touched
  // only once self is known to be alive.
  QPointer<ProviderAccountRow> self(this);
  const KeyCheck check = co_await m_controller->saveOpenRouterKey(key);
  if (!self) co_return;
  // Emptied whatever the outcome, so a key that got no answer has to be typed again.
  m_field->clear();
  m_state = afterKeyCheck(m_state, check);
  rebuild();
  // The field was disabled during the check and lost the focus; it gets it back if the form stays
  // open.
  if (m_state.editing) m_field->setFocus();
}

}  // namespace tuvo
