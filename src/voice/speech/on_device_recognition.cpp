/*
 * Turns decoded PCM into timed words with the sherpa library, and carries the job and its words
 * across the process boundary as JSON. transcribeOnDevice drives the work: it loads the library
 * and the recogniser, looks for speech, cuts the audio into chunks near pauses, decodes them in
 * order and then goes back over speech that yielded no words. One PcmFileReader serves these
 * steps; it seeks before each read, so they may ask for stretches in whatever order they like.
 * Positions are sample indexes until decodeChunk hands over milliseconds.
 */
#include "voice/speech/on_device_recognition.h"

#include "core/json/json.h"
#include "voice/speech/sherpa_api.h"

#include <QFileInfo>

#include <cstring>
#include <memory>
#include <stdexcept>

using namespace Qt::StringLiterals;

namespace tuvo {

namespace {

constexpr qint64 kVadBlockSamples = 16384;
// Equal to the detector's window_size, so a full slice is one window: 512 samples, or 32 ms at 16
// kHz. A block of 16384 samples holds 32 slices.
constexpr qint64 kVadSliceSamples = 512;
constexpr float kVadBufferSeconds = 60.0f;

const sherpa::OfflineRecognizer *asRecognizer(const void *p) { return static_cast<const sherpa::OfflineRecognizer *>(p); }

// Error messages carry the file name alone, without its folder.
std::string pathText(const QString &path) { return QFileInfo(path).fileName().toStdString(); }

}  // namespace

// Counterpart of fromJson: the keys must match there. An absent voice-activity model is written as
// null, which fromJson reads back as none.
json::Object OnDeviceTranscriptionInput::toJson() const {
  return json::Object{{u"encoder"_s, encoder},
                      {u"decoder"_s, decoder},
                      {u"joiner"_s, joiner},
                      {u"tokens"_s, tokens},
                      {u"vadModel"_s, vadModel ? json::Value(*vadModel) : json::Value()},
                      {u"pcmPath"_s, pcmPath},
                      {u"sampleRate"_s, sampleRate},
                      {u"sampleCount"_s, sampleCount}};
}

std::optional<OnDeviceTranscriptionInput> OnDeviceTranscriptionInput::fromJson(const json::Value &value) {
  if (!value.isObject())
    return std::nullopt;
  OnDeviceTranscriptionInput in;
  for (auto [key, field] : {std::pair{u"encoder", &in.encoder}, std::pair{u"decoder", &in.decoder},
                            std::pair{u"joiner", &in.joiner}, std::pair{u"tokens", &in.tokens},
                            std::pair{u"pcmPath", &in.pcmPath}}) {
    const json::Value v = value[key];
    if (!v.isString())
      return std::nullopt;
    *field = v.toString();
  }
  // The one field that may be null. Another type than text or null rejects the whole input instead
  // of passing for "no model".
  const json::Value vad = value[u"vadModel"];
  if (vad.isString())
    in.vadModel = vad.toString();
  else if (!vad.isNull())
    return std::nullopt;
  // Both numbers must be JSON integers. A count of 0 is accepted, a negative one is not.
  if (!value[u"sampleRate"].isInt() || !value[u"sampleCount"].isInt() || value[u"sampleCount"].toInt() < 0)
    return std::nullopt;
  in.sampleRate = int(value[u"sampleRate"].toInt());
  in.sampleCount = value[u"sampleCount"].toInt();
  return in;
}

json::Array wordsToJson(const QList<TranscriptWord> &words) {
  json::Array out;
  for (const TranscriptWord &w : words)
    out.append(json::Object{{u"t"_s, w.text}, {u"s"_s, w.startMs}, {u"e"_s, w.endMs}});
  return out;
}

// Reads what wordsToJson wrote: text, start and end in milliseconds. One malformed entry fails the
// whole list, so a damaged transcript is not taken for a shorter one.
QList<TranscriptWord> wordsFromJson(const json::Value &value) {
  if (!value.isArray())
    throw std::runtime_error("the worker's words are not a list");
  QList<TranscriptWord> words;
  for (const json::Value &entry : value.toArray()) {
    if (!entry[u"t"].isString() || !entry[u"s"].isInt() || !entry[u"e"].isInt())
      throw std::runtime_error("the worker gave a malformed word");
    words.append({entry[u"t"].toString(), entry[u"s"].toInt(), entry[u"e"].toInt()});
  }
  return words;
}

PcmFileReader::PcmFileReader(const QString &path) : m_file(path) {
  if (!m_file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot open the decoded audio: " + m_file.errorString().toStdString());
}

// Start and count are in samples and doubled for the byte offsets. A stretch that runs past the
// end of the file comes back shorter, so callers go by the size of the result and not by the count
// they asked for.
std::vector<float> PcmFileReader::read(qint64 start, qint64 count) {
  std::vector<float> samples;
  if (count < 1 || start < 0 || !m_file.seek(2 * start))
    return samples;
  const QByteArray bytes = m_file.read(2 * count);
  samples.resize(size_t(bytes.size() / 2));
  const auto *raw = reinterpret_cast<const unsigned char *>(bytes.constData());
  for (size_t i = 0; i < samples.size(); ++i) {
    // The low byte comes first. The bytes 00 80 make 0x8000, which is -32768 as a signed value and
    // -1.0 after the division; FF 7F makes 32767, just under 1.0.
    const auto s = std::int16_t(std::uint16_t(raw[2 * i]) | std::uint16_t(raw[2 * i + 1]) << 8);
    samples[i] = float(s) / 32768.0f;
  }
  return samples;
}

void checkOnnxModelFile(const QString &path) {
  QFile file(path);
  if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
    throw std::runtime_error("The speech model file " + pathText(path) + " is missing.");
  // A model message starts with its IR version (field 1, a varint) and ends with a graph.
  const QByteArray head = file.read(2);
  // 0x08 is the protobuf key of field 1 with the varint type: 1 << 3 | 0.
  if (head.size() < 2 || head[0] != 0x08 || file.size() < 16)
    throw std::runtime_error("The speech model file " + pathText(path) + " is damaged.");
}

QList<SampleRange> detectSpeechSegments(const sherpa::SherpaApi &api, const QString &vadModel, PcmFileReader &pcm,
                                        qint64 total) {
  QList<SampleRange> segments;
  try {
    checkOnnxModelFile(vadModel);
  } catch (const std::exception &) {
    // A missing or damaged voice-activity model does not fail the transcription; the caller
    // carries on with an empty list of speech.
    return segments;
  }
  const QByteArray modelPath = vadModel.toLocal8Bit();
  sherpa::VadModelConfig config;
  // The library reads this struct directly, so fields not set below must be zero or null and not
  // stack garbage. The config holds bare pointers, hence modelPath stays a named local until the
  // detector has been created.
  std::memset(&config, 0, sizeof config);
  config.silero_vad.model = modelPath.constData();
  config.silero_vad.threshold = 0.5f;
  config.silero_vad.min_silence_duration = 0.25f;
  config.silero_vad.min_speech_duration = 0.25f;
  config.silero_vad.window_size = 512;
  config.silero_vad.max_speech_duration = 40.0f;
  config.sample_rate = 16000;
  config.num_threads = 1;
  config.provider = "cpu";
  config.debug = 0;
  const sherpa::VoiceActivityDetector *vad = api.createVoiceActivityDetector(&config, kVadBufferSeconds);
  if (!vad)
    return segments;
  // Moves the finished segments out of the detector's queue. Start and length are copied before
  // the segment is destroyed, and the end is exclusive: start 1000 with n 500 gives the range 1000
  // to 1500. The sum is made in 64 bits.
  const auto drain = [&] {
    while (!api.vadEmpty(vad)) {
      if (const sherpa::SpeechSegment *segment = api.vadFront(vad)) {
        segments.append({segment->start, qint64(segment->start) + segment->n});
        api.destroySpeechSegment(segment);
      }
      api.vadPop(vad);
    }
  };
  for (qint64 block = 0; block < total; block += kVadBlockSamples) {
    // The last block and its last slice may be short: with a total of 20000 the second block has
    // 3616 samples, which are seven full slices and one of 32.
    const std::vector<float> samples = pcm.read(block, std::min(kVadBlockSamples, total - block));
    for (size_t at = 0; at < samples.size(); at += kVadSliceSamples) {
      const auto n = std::int32_t(std::min<size_t>(kVadSliceSamples, samples.size() - at));
      api.vadAcceptWaveform(vad, samples.data() + at, n);
    }
    drain();
  }
  // Speech that runs up to the end of the audio is still open in the detector. The flush closes
  // it, and the second drain collects it before the detector goes.
  api.vadFlush(vad);
  drain();
  api.destroyVoiceActivityDetector(vad);
  return segments;
}

OfflineSpeechRecognizer::OfflineSpeechRecognizer(const sherpa::SherpaApi &api, const OnDeviceTranscriptionInput &input)
    : m_api(api) {
  // The files are checked before the library sees them, and before there is a recogniser to
  // release if a check throws.
  for (const QString &model : {input.encoder, input.decoder, input.joiner})
    checkOnnxModelFile(model);
  if (!QFileInfo(input.tokens).isFile() || QFileInfo(input.tokens).size() == 0)
    throw std::runtime_error("The speech model file " + pathText(input.tokens) + " is missing.");
  // These byte arrays back the pointers in the config and must outlive the create call.
  const QByteArray encoder = input.encoder.toLocal8Bit();
  const QByteArray decoder = input.decoder.toLocal8Bit();
  const QByteArray joiner = input.joiner.toLocal8Bit();
  const QByteArray tokens = input.tokens.toLocal8Bit();
  sherpa::OfflineRecognizerConfig config;
  std::memset(&config, 0, sizeof config);
  config.feat_config.sample_rate = 16000;
  config.feat_config.feature_dim = 80;
  config.model_config.encoder = encoder.constData();
  config.model_config.decoder = decoder.constData();
  config.model_config.joiner = joiner.constData();
  config.model_config.tokens = tokens.constData();
  config.model_config.num_threads = 4;
  config.model_config.provider = "cpu";
  config.model_config.debug = 0;
  config.lm_config.scale = 1.0f;
  config.decoding_method = "greedy_search";
  config.max_active_paths = 4;
  config.hotwords_score = 1.5f;
  config.blank_penalty = 0.0f;
  m_recognizer = api.createOfflineRecognizer(&config);
  if (!m_recognizer)
    throw std::runtime_error("The speech model could not be loaded.");
}

OfflineSpeechRecognizer::~OfflineSpeechRecognizer() {
  if (m_recognizer)
    m_api.destroyOfflineRecognizer(asRecognizer(m_recognizer));
}

// Decodes one stretch in a stream of its own. A range without samples gives no words; a library
// failure throws.
QList<TranscriptWord> OfflineSpeechRecognizer::decodeChunk(PcmFileReader &pcm, SampleRange range) {
  const std::vector<float> samples = pcm.read(range.start, range.end - range.start);
  if (samples.empty())
    return {};
  const sherpa::OfflineStream *stream = m_api.createOfflineStream(asRecognizer(m_recognizer));
  if (!stream)
    throw std::runtime_error("The speech recogniser could not start a stream.");
  // Frees the stream on each way out, including a throw from the JSON parser.
  const std::unique_ptr<const sherpa::OfflineStream, void (*)(const sherpa::OfflineStream *)> owned(
      stream, m_api.destroyOfflineStream);
  m_api.acceptWaveformOffline(stream, 16000, samples.data(), std::int32_t(samples.size()));
  m_api.decodeOfflineStream(asRecognizer(m_recognizer), stream);
  const char *resultText = m_api.getOfflineStreamResultAsJson(stream);
  if (!resultText)
    throw std::runtime_error("The speech recogniser gave no result.");
  // The text belongs to the library, so it is copied before it is handed back to be destroyed.
  const QByteArray bytes(resultText);
  m_api.destroyOfflineStreamResultJson(resultText);
  const json::Value result = json::parseUtf8(bytes);
  QStringList tokens;
  for (const json::Value &t : result[u"tokens"].toArray())
    tokens.append(t.toString());
  QList<double> timestamps;
  for (const json::Value &t : result[u"timestamps"].toArray())
    timestamps.append(t.toDouble());
  // The stream was given only this chunk, so its timestamps count from the chunk's start; the
  // start is passed along to place the words within the recording.
  return wordsFromTokens(result[u"text"].toString(), tokens, timestamps, samplesToMs(range.start));
}

QList<TranscriptWord> transcribeOnDevice(const OnDeviceTranscriptionInput &input, const QStringList &libraryFolders) {
  const sherpa::SherpaApi &api = sherpa::SherpaApi::load(libraryFolders);
  OfflineSpeechRecognizer recognizer(api, input);
  PcmFileReader pcm(input.pcmPath);
  const qint64 total = input.sampleCount;
  const QList<SampleRange> speech =
      input.vadModel ? detectSpeechSegments(api, *input.vadModel, pcm, total) : QList<SampleRange>{};
  // With no speech found there are no pauses to offer. The reader passed here refers to pcm, which
  // therefore has to outlive the call.
  const QList<SampleRange> chunks = splitAtQuietPoints(total, kMaxChunkSamples, pauseMiddles(speech), pcm.reader());
  QList<TranscriptWord> words;
  for (const SampleRange &chunk : chunks)
    words.append(recognizer.decodeChunk(pcm, chunk));
  // The second pass decodes ranges of its own choosing through the same recogniser and reader, so
  // the model is loaded only once.
  return redecodeMissedSpeech(std::move(words), total, speech,
                              [&](SampleRange range) { return recognizer.decodeChunk(pcm, range); });
}

}  // namespace tuvo
