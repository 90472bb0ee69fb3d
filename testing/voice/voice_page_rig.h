#pragma once

// The application's player over scripted ffmpeg children and a silent recording, for the voice
// note page's tests. Opening can be held until `releaseOpening`.
#include "testing/fake_clock.h"
#include "testing/voice/audio_tools.h"
#include "testing/voice/fake_ffmpeg.h"
#include "voice/m4a_file.h"
#include "voice/playback_pipeline.h"
#include "voice/voice_player.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace tuvo::testing {

// An M4A of `frames` empty 16 kHz AAC frames: only its header matters to the player.
inline QByteArray silentVoiceRecording(int frames) {
  QByteArray adts;
  for (int i = 0; i < frames; ++i) {
    adts += QByteArray("\xFF\xF1\x60\x40", 4);
    adts.append(char((11 >> 3) & 0xFF));
    adts.append(char(((11 & 7) << 5) | 0x1F));
    adts.append(char(0xFC));
    adts.append(4, '\0');
  }
  return writeM4a(adts).value_or(QByteArray());
}

struct VoicePageRig {
  VoicePageRig() {
    file = dir.filePath(QStringLiteral("rec.m4a"));
    writeBytes(file, silentVoiceRecording(1001));  // 64 s
    gate.setSingleShot(true);
    player = std::make_unique<VoicePlayer>(
        [this](QString) -> QCoro::Task<std::optional<QString>> {
          if (holdOpening) {
            auto opened = qCoro(&gate, &QTimer::timeout);
            co_await std::move(opened);
          }
          // A copy: GCC 12 moves from a co_returned member.
          co_return QString(file);
        },
        std::make_unique<PlaybackPipeline>(runner, scheduler), scheduler);
  }
  void releaseOpening() {
    gate.start(0);
    for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  }

  QTemporaryDir dir;
  QString file;
  bool holdOpening = false;
  QTimer gate;
  FakeFfmpegRunner runner;
  FakeClock clock;
  FakeScheduler scheduler{clock};
  std::unique_ptr<VoicePlayer> player;
};

}  // namespace tuvo::testing
