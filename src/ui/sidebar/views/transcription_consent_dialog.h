#pragma once

// "Turn on transcription?": what happens to a recording sent for cloud transcription, and
// two answers. "Turn on" closes with true; "Not now", Escape or closing the window with false.
#include <QDialog>

#include <functional>

namespace tuvo {

class TranscriptionConsentDialog final : public QDialog {
  Q_OBJECT
public:
  static constexpr int kMaxContentWidth = 420;

  explicit TranscriptionConsentDialog(QWidget *parent = nullptr);
  [[nodiscard]] bool answer() const { return result() == QDialog::Accepted; }
};

// Shows the dialog over `parent` and calls `done` once with the answer.
void askTranscriptionConsent(QWidget *parent, std::function<void(bool)> done);

}  // namespace tuvo
