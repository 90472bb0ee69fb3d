/*
 * Lets tests run the page's flows without a user: the questions finish without suspending, with
 * nullopt, false or a default SpeakerAnswer, and notices are dropped.
 */
#pragma once

// The voice note page's questions, each answered "no" at once; copies are kept.
#include "voice/view/voice_note_controller.h"

#include <QStringList>

namespace tuvo::testing {

class SilentPageDialogs final : public VoiceNoteDialogs {
public:
  QCoro::Task<std::optional<QString>> askRecordingTitle(QString) override { co_return std::nullopt; }
  QCoro::Task<SpeakerAnswer> askSpeakerName(QString, QString) override { co_return SpeakerAnswer{}; }
  QCoro::Task<std::optional<QString>> askInstructions(QString, QString) override { co_return std::nullopt; }
  QCoro::Task<bool> askRegenerate() override { co_return false; }
  QCoro::Task<bool> askDelete() override { co_return false; }
  // Appended in call order, so a test can check both the texts and the number of copies.
  void copyToClipboard(const QString &text) override { copied.append(text); }
  void showNotice(const QString &) override {}
  QStringList copied;
};

}  // namespace tuvo::testing
