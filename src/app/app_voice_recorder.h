#pragma once

#include "app/root_ports.h"
#include "ui/home/home_ports.h"
#include "voice/recorder/voice_recorder.h"

#include <QObject>

#include <memory>

namespace tuvo {

class AudioDecoder;
class FfmpegRunner;

// The one voice recorder of the run over the microphone, as the root (finish before quit,
// recovery, disposal) and the home workspace (start, stop, the note it records into) drive it.
class AppVoiceRecorder final : public QObject, public RootRecorder, public HomeRecorder {
  Q_OBJECT
public:
  AppVoiceRecorder(FfmpegRunner &runner, AudioDecoder *decoder, QString folder, QObject *parent = nullptr);
  ~AppVoiceRecorder() override;

  [[nodiscard]] VoiceRecorder &recorder() const { return *m_recorder; }

  QFuture<void> finishPending() override;
  void recoverUnfinished() override;
  void dispose() override;

  [[nodiscard]] VoiceRecorder *voiceRecorder() const override { return m_recorder.get(); }
  [[nodiscard]] QString recordingNoteId() const override;
  void stopAndFinish(std::function<void()> done) override;
  void startRecording(const QString &noteId) override;

private:
  std::unique_ptr<MicrophoneRecorderCapture> m_capture;
  std::unique_ptr<VoiceRecorder> m_recorder;
  bool m_disposed = false;
};

}  // namespace tuvo
