#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace tuvo {

class SaveDialog;

enum class VoiceExportOutcome { done, cancelled, notDownloaded, failed };

// Answers the stored recording, or none when it is not on this device.
using RecordingFileProvider = std::function<QCoro::Task<std::optional<QString>>()>;

// Saves a copy of a recording where the person chooses, named after its title.
QCoro::Task<VoiceExportOutcome> exportVoiceRecording(RecordingFileProvider provider, QString title, SaveDialog &dialog);

// The title made safe as a file name (without extension); "Voice note" when nothing is left.
[[nodiscard]] QString voiceExportFileName(const QString &title);

}  // namespace tuvo
