#include "account/screens/views/secret_sheets.h"

#include "account/crypto/recovery_key.h"
#include "account/screens/secret_files.h"
#include "account/screens/views/account_card.h"
#include "kit/views/popover.h"
#include "kit/views/popover_card.h"
#include "kit/views/toast_view.h"
#include "kit/theme/ui_theme.h"
#include "kit/theme/views/toolkit_style.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPromise>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo::accountui {

namespace {

constexpr int kSheetWidth = 380;

const QString kSaveFailed = u"Could not save the file. Copy it instead."_s;

QFont secretFont(double letterSpacing) {
  QFont font(u"Geist Mono"_s);
  font.setFamilies({u"Geist Mono"_s, u"SF Mono"_s, u"SFMono-Regular"_s, u"Menlo"_s, u"Cascadia Mono"_s, u"Consolas"_s,
                    u"Roboto Mono"_s, u"DejaVu Sans Mono"_s, u"monospace"_s});
  font.setStyleHint(QFont::Monospace);
  font.setPixelSize(13);
  font.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return font;
}

QWidget *sheetCard(QWidget *content) {
  auto *panel = new QWidget;
  auto *layout = new QVBoxLayout(panel);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(new PopoverCard(content, QMargins(20, 20, 20, 20), kSheetWidth, nullptr, kSheetWidth));
  return panel;
}

}  // namespace

QWidget *secretValueCard(const QString &text, const QString &key, double letterSpacing, QWidget *parent) {
  auto *frame = new QFrame(parent);
  frame->setFrameShape(QFrame::StyledPanel);
  frame->setObjectName(key + u"-card"_s);
  auto *layout = new QVBoxLayout(frame);
  layout->setContentsMargins(12, 10, 12, 10);
  auto *value = new QLabel(text, frame);
  value->setObjectName(key);
  value->setFont(secretFont(letterSpacing));
  value->setAlignment(Qt::AlignCenter);
  value->setWordWrap(true);
  value->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
  layout->addWidget(value);
  return frame;
}

RecoveryKeySheet::RecoveryKeySheet(const QByteArray &recoveryKey, const QString &title, bool replacesOldKey,
                                   SaveFileChooser *saver, QWidget *parent)
    : QWidget(parent), m_text(crypto::formatRecoveryKey(recoveryKey)), m_saver(saver) {
  setObjectName(u"recovery-key-sheet"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  auto *heading = new QLabel(title, this);
  heading->setObjectName(u"recovery-key-title"_s);
  QFont font = heading->font();
  font.setWeight(QFont::DemiBold);
  font.setPointSizeF(font.pointSizeF() + 2);
  heading->setFont(font);
  column->addWidget(heading);
  column->addSpacing(10);
  QString sentence = u"Keep this with your passphrase. It unlocks your notes if you forget the passphrase."_s;
  if (replacesOldKey) sentence += u" Your old recovery key no longer works."_s;
  auto *body = new QLabel(sentence, this);
  body->setObjectName(u"recovery-key-sentence"_s);
  body->setWordWrap(true);
  column->addWidget(body);
  column->addSpacing(12);
  column->addWidget(secretValueCard(m_text, u"recovery-key-value"_s, 0.4, this));
  column->addSpacing(12);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_copy = accountButton(QString(), u"copy-recovery-key"_s, false, this);
  m_download = accountButton(QString(), u"download-recovery-key"_s, false, this);
  buttons->addWidget(m_copy);
  buttons->addWidget(m_download);
  buttons->addStretch(1);
  column->addLayout(buttons);
  column->addSpacing(16);
  auto *actions = new QHBoxLayout;
  actions->addStretch(1);
  m_confirm = accountButton(u"✓ I've saved my recovery key"_s, u"confirm-recovery-key-saved"_s, true, this);
  actions->addWidget(m_confirm);
  column->addLayout(actions);
  connect(m_copy, &QPushButton::clicked, this, &RecoveryKeySheet::copy);
  connect(m_download, &QPushButton::clicked, this, &RecoveryKeySheet::download);
  connect(m_confirm, &QPushButton::clicked, this, [this] {
    if (!m_saving) emit confirmed();
  });
  refresh();
}

RecoveryKeySheet::~RecoveryKeySheet() { m_text.fill(u'\0'); }

void RecoveryKeySheet::keyPressEvent(QKeyEvent *event) {
  if (event->key() == Qt::Key_Escape) {
    event->accept();
    return;
  }
  QWidget::keyPressEvent(event);
}

void RecoveryKeySheet::refresh() {
  m_copy->setText(m_copied ? u"✓ Copied"_s : u"Copy"_s);
  m_download->setText(m_saving ? u"Saving…"_s : m_saved ? u"✓ Saved"_s : u"Download"_s);
  m_download->setEnabled(!m_saving);
  m_confirm->setEnabled(!m_saving);
}

void RecoveryKeySheet::copy() {
  QApplication::clipboard()->setText(m_text);
  m_copied = true;
  refresh();
}

void RecoveryKeySheet::download() {
  if (m_saving) return;
  m_saving = true;
  refresh();
  QPointer<RecoveryKeySheet> self(this);
  const FileExportOutcome outcome = m_saver ? saveTextFile(*m_saver, kRecoveryKeyFileName.toString(), m_text + u'\n')
                                            : FileExportOutcome::unsupported;
  if (!self) return;
  m_saving = false;
  if (outcome == FileExportOutcome::saved) m_saved = true;
  refresh();
  if (outcome == FileExportOutcome::failed || outcome == FileExportOutcome::unsupported) {
    ToastConfig toast;
    toast.message = kSaveFailed;
    toast.error = true;
    showToast(window(), toast);
  }
}

QFuture<void> showRecoveryKeySheet(QWidget *context, const QByteArray &recoveryKey, const QString &title,
                                   bool replacesOldKey, SaveFileChooser *saver) {
  auto done = std::make_shared<QPromise<void>>();
  done->start();
  QFuture<void> future = done->future();
  AppModalConfig config;
  config.barrierDismissible = false;
  config.routeName = u"recovery-key-sheet"_s;
  config.builder = [recoveryKey, title, replacesOldKey, saver](PopoverRoute &route) -> QWidget * {
    auto *sheet = new RecoveryKeySheet(recoveryKey, title, replacesOldKey, saver);
    QPointer<PopoverRoute> handle(&route);
    QObject::connect(sheet, &RecoveryKeySheet::confirmed, sheet, [handle] {
      if (PopoverRoute *r = handle.data()) r->close();
    });
    return sheetCard(sheet);
  };
  config.onClosed = [done](std::optional<QVariant>) { done->finish(); };
  showAppModal(context, std::move(config));
  return future;
}

PassphrasePanel::PassphrasePanel(const QString &passphrase, SaveFileChooser *saver, Callbacks callbacks,
                                 QWidget *parent)
    : QWidget(parent), m_passphrase(passphrase), m_saver(saver), m_callbacks(std::move(callbacks)) {
  setObjectName(u"passphrase-panel"_s);
  auto *column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(secretValueCard(m_passphrase, u"generated-passphrase"_s, 0.45, this));
  column->addSpacing(12);
  auto *buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  m_copy = accountButton(QString(), u"copy-passphrase"_s, false, this);
  m_download = accountButton(QString(), u"download-passphrase"_s, false, this);
  buttons->addWidget(m_copy);
  buttons->addWidget(m_download);
  buttons->addStretch(1);
  column->addLayout(buttons);
  connect(m_copy, &QPushButton::clicked, this, &PassphrasePanel::copy);
  connect(m_download, &QPushButton::clicked, this, &PassphrasePanel::download);
  refresh();
}

void PassphrasePanel::setPanelEnabled(bool enabled) {
  m_enabled = enabled;
  refresh();
}

void PassphrasePanel::refresh() {
  m_copy->setText(m_copied ? u"✓ Copied"_s : u"Copy"_s);
  m_copy->setEnabled(m_enabled);
  m_download->setText(m_saving ? u"Saving…"_s : m_saved ? u"✓ Saved"_s : u"Download"_s);
  m_download->setEnabled(m_enabled && !m_saving);
}

void PassphrasePanel::copy() {
  if (!m_enabled) return;
  QApplication::clipboard()->setText(m_passphrase);
  m_copied = true;
  refresh();
}

void PassphrasePanel::download() {
  if (m_saving || !m_enabled) return;
  m_saving = true;
  refresh();
  QPointer<PassphrasePanel> self(this);
  if (m_callbacks.onSaving) m_callbacks.onSaving(true);
  if (m_callbacks.onProblem) m_callbacks.onProblem(std::nullopt);
  const FileExportOutcome outcome =
      m_saver ? saveTextFile(*m_saver, kPassphraseFileName.toString(), m_passphrase + u'\n')
              : FileExportOutcome::unsupported;
  if (!self) return;
  m_saving = false;
  if (outcome == FileExportOutcome::saved) m_saved = true;
  refresh();
  if (m_callbacks.onSaving) m_callbacks.onSaving(false);
  if ((outcome == FileExportOutcome::failed || outcome == FileExportOutcome::unsupported) && m_callbacks.onProblem)
    m_callbacks.onProblem(kSaveFailed);
}

}  // namespace tuvo::accountui
