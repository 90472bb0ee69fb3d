/*
 * Words a transfer's state as its size plus a note; the checks run in order, so a failed download
 * is shown before anything else.
 */
#include "attachments/transfer_status.h"

#include "core/text/formatters.h"

#include <cmath>

namespace tuvo {

QString TransferStatus::text() const {
  const QString size = formatByteSize(sizeBytes);
  if (downloadFailed) return size + QStringLiteral(" · Couldn't download");
  if (uploaded || !followsProgress) return size;
  if (!progress) return size + QStringLiteral(" · Waiting to sync");
  // NaN and negative values are no progress to show.
  const double value = std::isfinite(*progress) ? std::max(0.0, *progress) : 0.0;
  if (value >= 1) return size;
  // Rounded down, so 0.999 reads 99% and 100% never appears.
  return size + QStringLiteral(" · Uploading ") + QString::number(int(std::floor(value * 100))) + u'%';
}

}  // namespace tuvo
