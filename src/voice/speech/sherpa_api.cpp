/*
 * Opens the sherpa-onnx library at run time and fills one process-wide table of function pointers
 * from it. Once a load has succeeded, later calls return the same table and ignore their folder
 * list; a failed load caches nothing, so the next call tries again. A mutex covers the whole
 * attempt, so threads that arrive together cannot load twice.
 */
#include "voice/speech/sherpa_api.h"

#include <dlfcn.h>

#include <mutex>

namespace tuvo::sherpa {

namespace {

// F is deduced from the slot, so the symbol is cast to whatever signature the slot declares.
// Nothing checks that against the library; name and slot must be paired correctly by hand.
template <typename F>
void bindSherpa(void *handle, F &slot, const char *name) {
  void *symbol = dlsym(handle, name);
  if (!symbol)
    throw SherpaLoadError(std::string("The speech library lacks ") + name + ".");
  slot = reinterpret_cast<F>(symbol);
}

}  // namespace

const SherpaApi &SherpaApi::load(const QStringList &folders) {
  static std::mutex mutex;
  static SherpaApi api;
  static bool loaded = false;
  const std::lock_guard lock(mutex);
  if (loaded)
    return api;
  void *handle = nullptr;
  QString lastError;
  for (const QString &folder : folders) {
    const QString path = folder.isEmpty() ? QString::fromLatin1(kLibraryName) : folder + u'/' + QLatin1String(kLibraryName);
    // Local binding: the library brings its own onnxruntime, found through its own run path.
    handle = dlopen(path.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
    if (handle)
      break;
    // Reading dlerror also clears it. Only the last failing candidate's reason reaches the
    // exception.
    if (const char *error = dlerror())
      lastError = QString::fromLocal8Bit(error);
  }
  if (!handle)
    throw SherpaLoadError("The speech library could not be opened: " + lastError.toStdString());
  // Filled locally and published only when complete: if a symbol is missing, the throw leaves the
  // shared table and the flag untouched.
  SherpaApi bound{};
  bindSherpa(handle, bound.createOfflineRecognizer, "SherpaOnnxCreateOfflineRecognizer");
  bindSherpa(handle, bound.destroyOfflineRecognizer, "SherpaOnnxDestroyOfflineRecognizer");
  bindSherpa(handle, bound.createOfflineStream, "SherpaOnnxCreateOfflineStream");
  bindSherpa(handle, bound.destroyOfflineStream, "SherpaOnnxDestroyOfflineStream");
  bindSherpa(handle, bound.acceptWaveformOffline, "SherpaOnnxAcceptWaveformOffline");
  bindSherpa(handle, bound.decodeOfflineStream, "SherpaOnnxDecodeOfflineStream");
  bindSherpa(handle, bound.getOfflineStreamResultAsJson, "SherpaOnnxGetOfflineStreamResultAsJson");
  bindSherpa(handle, bound.destroyOfflineStreamResultJson, "SherpaOnnxDestroyOfflineStreamResultJson");
  bindSherpa(handle, bound.createVoiceActivityDetector, "SherpaOnnxCreateVoiceActivityDetector");
  bindSherpa(handle, bound.destroyVoiceActivityDetector, "SherpaOnnxDestroyVoiceActivityDetector");
  bindSherpa(handle, bound.vadAcceptWaveform, "SherpaOnnxVoiceActivityDetectorAcceptWaveform");
  bindSherpa(handle, bound.vadEmpty, "SherpaOnnxVoiceActivityDetectorEmpty");
  bindSherpa(handle, bound.vadFront, "SherpaOnnxVoiceActivityDetectorFront");
  bindSherpa(handle, bound.destroySpeechSegment, "SherpaOnnxDestroySpeechSegment");
  bindSherpa(handle, bound.vadPop, "SherpaOnnxVoiceActivityDetectorPop");
  bindSherpa(handle, bound.vadFlush, "SherpaOnnxVoiceActivityDetectorFlush");
  api = bound;
  loaded = true;
  return api;
}

}  // namespace tuvo::sherpa
