#include "attachments/images/image_resize.h"

#include "attachments/images/stb_resize.h"

#include <QColorSpace>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <system_error>
#include <thread>
#include <vector>

#include <sched.h>
#include <sys/mman.h>

namespace tuvo {

namespace {

// Below this much work (source plus result pixels) a thread costs more than it saves.
constexpr qint64 kResizeStripWorkPixels = 1'000'000;
constexpr int kResizeStripMinRows = 32;
constexpr int kResizeMaxThreads = 8;
constexpr int kResizeStripsPerThread = 2;
constexpr int kResizeNoAlpha = -1;
constexpr qsizetype kHugePageBytes = qsizetype(2) << 20;

void freeImageMemory(void *memory) {
  std::free(memory);
}

// The processors this process may run on (a CPU affinity mask narrows the machine's count).
int resizeUsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0) return std::max(CPU_COUNT(&set), 1);
  return int(std::max(std::thread::hardware_concurrency(), 1u));
}

int resizeThreadCount(const QImage &source, int width, int height, int threads) {
  if (threads <= 0) {
    const qint64 work = qint64(source.width()) * source.height() + qint64(width) * height;
    if (work < kResizeStripWorkPixels) return 1;
    threads = std::min(resizeUsableProcessors(), kResizeMaxThreads);
  }
  return std::max(1, std::min(threads, height / kResizeStripMinRows));
}

// Output rows [top, bottom) of the whole resampling: the vertical offset shifts the filter
// so that a strip samples the source exactly where the whole image would.
// `pixels` is the result's first byte, taken once: scanLine() on each thread would race.
bool resizeStrip(const QImage &source, uchar *pixels, QSize size, qsizetype stride, int channels, int alphaChannel,
                 int top, int bottom) {
  const float xScale = float(size.width()) / float(source.width());
  const float yScale = float(size.height()) / float(source.height());
  return tuvoStbResizeCubic(source.constBits(), source.width(), source.height(), int(source.bytesPerLine()),
                            pixels + stride * top, size.width(), bottom - top, int(stride), channels, alphaChannel, xScale,
                            yScale, 0.0f, float(top)) != 0;
}

}  // namespace

bool isWorkingFormat(QImage::Format format) {
  return format == QImage::Format_RGB888 || format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
         format == QImage::Format_RGBA8888;
}

QImage inWorkingFormat(const QImage &image) {
  if (image.isNull() || isWorkingFormat(image.format())) return image;
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
}

QImage allocateImage(int width, int height, QImage::Format format) {
  if (width < 1 || height < 1) return {};
  const QImage probe(1, 1, format);
  if (probe.isNull()) return {};
  const qsizetype bytesPerPixel = qsizetype(probe.depth()) / 8;
  const qsizetype stride = (qsizetype(width) * bytesPerPixel + 3) & ~qsizetype(3);
  if (bytesPerPixel < 1 || stride * height < kHugePageBytes * 4) return QImage(width, height, format);
  const qsizetype bytes = (stride * height + kHugePageBytes - 1) / kHugePageBytes * kHugePageBytes;
  void *memory = std::aligned_alloc(size_t(kHugePageBytes), size_t(bytes));
  if (!memory) return {};
#ifdef MADV_HUGEPAGE
  (void)madvise(memory, size_t(bytes), MADV_HUGEPAGE);  // advice only: without it, ordinary pages
#endif
  QImage image(static_cast<uchar *>(memory), width, height, stride, format, freeImageMemory, memory);
  if (image.isNull()) std::free(memory);
  return image;
}

QImage cubicResize(const QImage &image, int width, int height, int threads) {
  if (image.isNull() || width < 1 || height < 1) return {};
  const QImage source = inWorkingFormat(image);
  QImage out = allocateImage(width, height, source.format());
  if (out.isNull()) return {};
  // The pixels stay in the source's colours: without its profile a wide-gamut photo would
  // be written, and shown, as sRGB.
  out.setColorSpace(image.colorSpace());
  // An opaque image's fourth byte is a constant: no premultiplying, it resamples to itself.
  const bool threeBytes = source.format() == QImage::Format_RGB888;
  const int channels = threeBytes ? 3 : 4;
  const int alphaChannel = threeBytes || source.format() == QImage::Format_RGB32 ? kResizeNoAlpha : 3;
  const int threadCount = resizeThreadCount(source, width, height, threads);
  uchar *pixels = out.bits();
  const qsizetype stride = out.bytesPerLine();
  if (threadCount == 1) {
    return resizeStrip(source, pixels, out.size(), stride, channels, alphaChannel, 0, height) ? out : QImage();
  }
  // More strips than threads, taken in turn: a thread the system holds back leaves its share
  // to the others instead of keeping them all waiting at the end. Not many more: each strip
  // sets up the whole width's filter again, which costs a few milliseconds.
  const int strips = std::max(1, std::min(threadCount * kResizeStripsPerThread, height / kResizeStripMinRows));
  std::atomic<int> next = 0;
  std::atomic<bool> ok = true;
  auto work = [&] {
    for (int index = next++; index < strips; index = next++) {
      const int top = int(qint64(height) * index / strips);
      const int bottom = int(qint64(height) * (index + 1) / strips);
      if (!resizeStrip(source, pixels, QSize(width, height), stride, channels, alphaChannel, top, bottom)) ok = false;
    }
  };
  std::vector<std::thread> workers;
  workers.reserve(size_t(threadCount - 1));
  for (int i = 1; i < threadCount; ++i) {
    try {
      workers.emplace_back(work);
    } catch (const std::system_error &) {
      break;  // no more threads to be had: those running share the strips
    }
  }
  work();
  for (auto &worker : workers) worker.join();
  return ok ? out : QImage();
}

}  // namespace tuvo
