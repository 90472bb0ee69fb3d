/*
 * Checks the text a file attachment's status gives for each mix of upload and download state,
 * through one table of inputs and exact results.
 */
#include "attachments/transfer_status.h"

#include "core/text/formatters.h"
#include "testing/test_environment.h"

#include <gtest/gtest.h>

#include <limits>

using namespace Qt::StringLiterals;

namespace tuvo {
namespace {

TEST(TransferStatusTest, TextFollowsUploadAndDownloadState) {
  // Taken from the formatter itself, so the table pins what is appended to the size and not how
  // 2048 bytes are written.
  const QString size = formatByteSize(2048);
  const struct {
    // The braced rows fill the fields by position, so reordering TransferStatus changes what they
    // mean.
    TransferStatus status;
    QString expected;
  } cases[] = {
      {{2048, false, false, std::nullopt, false}, size},
      {{2048, false, true, std::nullopt, false}, size + u" · Waiting to sync"_s},
      {{2048, false, true, 0.0, false}, size + u" · Uploading 0%"_s},
      {{2048, false, true, 0.999, false}, size + u" · Uploading 99%"_s},
      {{2048, false, true, 1.0, false}, size},
      {{2048, true, true, 0.4, false}, size},  // uploaded: the size alone, whatever the progress says
      {{2048, false, true, 0.4, true}, size + u" · Couldn't download"_s},
      {{2048, true, false, std::nullopt, true}, size + u" · Couldn't download"_s},
      {{2048, false, true, std::numeric_limits<double>::quiet_NaN(), false}, size + u" · Uploading 0%"_s},
  };
  for (const auto &c : cases) EXPECT_EQ(c.status.text(), c.expected);
}

}  // namespace
}  // namespace tuvo
