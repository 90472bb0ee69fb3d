/*
 * Builds the modal dialog that asks for consent to cloud transcription and passes the answer to a
 * callback. The constructor puts the explanation and a bulleted grid into a scroll area, with the
 * two buttons below it, outside the scrolled part. Both buttons go through the button box to
 * accept or reject, so the dialog's result code is the one source of the answer.
 * askTranscriptionConsent opens the dialog without blocking and turns that code into a bool.
 */
#include "ui/sidebar/views/transcription_consent_dialog.h"
#include "kit/theme/views/interface_lengths.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

QLabel *consentText(const QString &text, QWidget *parent) {
  auto *label = new QLabel(text, parent);
  label->setWordWrap(true);
  // By default QLabel guesses the format; a fixed plain format shows markup-like characters as
  // typed.
  label->setTextFormat(Qt::PlainText);
  return label;
}

}  // namespace

TranscriptionConsentDialog::TranscriptionConsentDialog(QWidget *parent) : QDialog(parent) {
  setObjectName(u"transcription-consent"_s);
  setWindowTitle(u"Turn on transcription?"_s);
  setModal(true);

  // No parent yet: scroll->setWidget(content) below takes ownership.
  auto *content = new QWidget();
  setScaledMaximumWidth(*content, kMaxContentWidth);
  auto *column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->addWidget(consentText(u"To turn a recording into text, Tuvo Notes sends the audio to Tuvo cloud, where an AI "
                                u"service turns it into text. It is sent only for that, and Tuvo does not keep it."_s,
                                content));
  // Each point keeps its wrapped lines right of its bullet.
  auto *points = new QGridLayout();
  points->setColumnStretch(1, 1);
  const QString texts[] = {
      u"A cloud summary sends the transcript to an AI service too. It is not kept, and it is never used to train AI."_s,
      u"Your other notes stay private."_s,
      u"Recordings you already have stay as voice memos until you choose to transcribe them."_s,
      u"Turn this off anytime in Settings › Voice & AI."_s,
  };
  int row = 0;
  for (const QString &text : texts) {
    auto *bullet = new QLabel(u"•  "_s, content);
    bullet->setTextFormat(Qt::PlainText);
    bullet->setAlignment(Qt::AlignTop | Qt::AlignLeft);
    QLabel *line = consentText(text, content);
    // Rows count from 0, so the four points are named transcription-consent-point-0 to -3; the
    // tests find them by these names.
    line->setObjectName(u"transcription-consent-point-%1"_s.arg(row));
    points->addWidget(bullet, row, 0);
    points->addWidget(line, row, 1);
    ++row;
  }
  column->addLayout(points);

  auto *scroll = new QScrollArea(this);
  scroll->setWidgetResizable(true);
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setWidget(content);
  setScaledMaximumWidth(*scroll, kMaxContentWidth + 24);

  auto *buttons = new QDialogButtonBox(this);
  QPushButton *later = buttons->addButton(u"Not now"_s, QDialogButtonBox::RejectRole);
  QPushButton *on = buttons->addButton(u"Turn on"_s, QDialogButtonBox::AcceptRole);
  later->setObjectName(u"transcription-consent-not-now"_s);
  later->setFlat(true);
  on->setObjectName(u"transcription-consent-turn-on"_s);
  on->setDefault(true);
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

  auto *layout = new QVBoxLayout(this);
  layout->addWidget(scroll);
  layout->addWidget(buttons);
}

void askTranscriptionConsent(QWidget *parent, std::function<void(bool)> done) {
  auto *dialog = new TranscriptionConsentDialog(parent);
  // The dialog deletes itself once closed, so nobody has to keep the pointer.
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  // finished fires for accept and reject alike, and Escape or closing the window ends in reject,
  // so one connection covers each way out.
  QObject::connect(dialog, &QDialog::finished, dialog,
                   [done = std::move(done)](int result) { done(result == QDialog::Accepted); });
  dialog->open();
}

}  // namespace tuvo
