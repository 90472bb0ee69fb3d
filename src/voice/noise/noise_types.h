#pragma once

#include "attachments/attachment_store.h"

#include <QString>

#include <exception>
#include <string>

namespace tuvo {

enum class NoiseStage { off, on, downloading, removing };
// What a cleaning request reports; none means success or nothing to report.
enum class NoiseProblem { couldNotDownload, notDownloaded, noSpace, failed };
// Why the cleaner stopped.
enum class NoiseRemovalFailure { halted, cancelled, model, recording, storage, other };

[[nodiscard]] QString noiseStageText(NoiseStage stage);
[[nodiscard]] QString noiseProblemText(NoiseProblem problem);
// The sentence the screens show for a problem.
[[nodiscard]] QString noiseProblemMessage(NoiseProblem problem);

struct NoiseStatus {
  NoiseStage stage = NoiseStage::off;
  double progress = 0;
  friend bool operator==(const NoiseStatus &, const NoiseStatus &) = default;
};

class NoiseRemovalException : public std::exception {
public:
  NoiseRemovalException(NoiseRemovalFailure failure, QString message);
  [[nodiscard]] static NoiseRemovalException halted();
  [[nodiscard]] static NoiseRemovalException cancelled();
  [[nodiscard]] NoiseRemovalFailure failure() const { return m_failure; }
  [[nodiscard]] const QString &message() const { return m_message; }
  // "NoiseRemovalException(<failure>): <message>"
  [[nodiscard]] QString text() const;
  [[nodiscard]] const char *what() const noexcept override { return m_what.c_str(); }

private:
  NoiseRemovalFailure m_failure;
  QString m_message;
  std::string m_what;
};


}  // namespace tuvo
