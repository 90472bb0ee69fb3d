/*
 * Packs a run of ADTS frames into an MP4 audio file held in memory. The scan collects views of the
 * frame payloads, the index is written box by box through a small big-endian writer, and the
 * result is joined as "ftyp", "moov", "mdat". Because "moov" comes before the audio yet stores
 * absolute offsets into it, it is built twice: once to learn its size, once with the real offsets.
 * The views point into the caller's bytes, which must stay alive and unchanged until the payloads
 * have been copied out.
 */
#include "voice/m4a_file.h"

#include <QList>

#include <array>
#include <cstring>
#include <limits>

namespace tuvo {

namespace {

constexpr int kSamplesPerFrame = 1024;
// The "stsc" and "stco" tables are both derived from this grouping and must agree on it.
constexpr int kFramesPerChunk = 16;
// The encoder's first frame decodes to silence only; an edit list hides it, as players expect.
constexpr quint32 kPrimingSamples = 1024;
// Indexed by the ADTS rate index; scanFrames refuses indexes above 12, which keeps the lookup in
// bounds. Index 8 gives 16000.
constexpr std::array<quint32, 13> kSampleRates{96000, 88200, 64000, 48000, 44100, 32000, 24000,
                                               22050, 16000, 12000, 11025, 8000,  7350};

struct AdtsStream {
  int profile = 0;
  int rateIndex = 0;
  int channels = 0;
  QList<QByteArrayView> payloads;
};

AdtsStream scanFrames(QByteArrayView in) {
  AdtsStream stream;
  const auto *b = reinterpret_cast<const quint8 *>(in.data());
  qsizetype pos = 0;
  // Seven bytes is the shorter header, so h[0] to h[6] can be read without further checks.
  while (in.size() - pos >= 7) {
    const quint8 *h = b + pos;
    // The mask tests the last sync bits and the two layer bits, and leaves the version and CRC
    // bits free: 0xF1 and 0xF9 both give 0xF0.
    if (h[0] != 0xFF || (h[1] & 0xF6) != 0xF0) break;
    const int header = (h[1] & 1) ? 7 : 9;
    const int profile = h[2] >> 6;
    const int rateIndex = (h[2] >> 2) & 0x0F;
    const int channels = ((h[2] & 1) << 2) | (h[3] >> 6);
    // Channel value 0 means the layout is described elsewhere in the stream. The low bits of h[6]
    // count extra data blocks, and a frame with more than one block would not be 1024 samples
    // long.
    if (rateIndex > 12 || channels == 0 || (h[6] & 3) != 0) break;
    // Thirteen bits spread over three bytes, header included: h[4] = 2 and h[5] >> 5 = 1 give 17
    // bytes.
    const qsizetype length = ((h[3] & 3) << 11) | (h[4] << 3) | (h[5] >> 5);
    // Refusing an empty payload also guarantees that pos moves forward; the second test drops a
    // frame cut off by the end of input.
    if (length <= header || length > in.size() - pos) break;
    if (stream.payloads.isEmpty()) {
      stream.profile = profile;
      stream.rateIndex = rateIndex;
      stream.channels = channels;
    } else if (profile != stream.profile || rateIndex != stream.rateIndex || channels != stream.channels) {
      // One sample description covers the whole file, so a frame with other settings cannot join
      // it.
      break;
    }
    stream.payloads.append(in.sliced(pos + header, length - header));
    pos += length;
  }
  return stream;
}

// Appends big-endian fields to a growing buffer. Boxes nest by position: each is closed once its
// content is complete, inner ones first, because closing measures up to the current end.
class Writer {
public:
  void u8(quint32 v) { m_out.append(char(v & 0xFF)); }
  void u16(quint32 v) { u8(v >> 8), u8(v); }
  void u24(quint32 v) { u8(v >> 16), u16(v); }
  void u32(quint32 v) { u16(v >> 16), u16(v); }
  void zeros(int n) { m_out.append(n, '\0'); }
  void text(const char *s) { m_out.append(s, qsizetype(std::strlen(s))); }
  void bytes(QByteArrayView v) { m_out.append(v); }
  // The first values are 16.16 fixed point and the last is 2.30, so 0x00010000 and 0x40000000 both
  // mean 1.0.
  void unityMatrix() {
    for (quint32 v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u}) u32(v);
  }
  // Writes the box header now and its size when the box is closed.
  qsizetype open(const char *type) {
    const qsizetype at = m_out.size();
    u32(0);
    text(type);
    return at;
  }
  qsizetype openFull(const char *type, quint32 versionFlags) {
    const qsizetype at = open(type);
    u32(versionFlags);
    return at;
  }
  void close(qsizetype at) {
    // Measured from the size field itself, so the eight header bytes count as MP4 requires.
    const auto size = quint32(m_out.size() - at);
    for (int i = 0; i < 4; ++i) m_out[at + i] = char((size >> (24 - 8 * i)) & 0xFF);
  }
  // A descriptor inside "esds": tag, one length byte, content.
  qsizetype openDescriptor(quint8 tag) {
    u8(tag);
    u8(0);
    // Unlike open(), this returns where the content starts; the length byte sits just before it.
    return m_out.size();
  }
  // A single length byte holds up to 127; the largest descriptor written here has 25 bytes of
  // content.
  void closeDescriptor(qsizetype contentStart) { m_out[contentStart - 1] = char(m_out.size() - contentStart); }
  [[nodiscard]] qsizetype size() const { return m_out.size(); }
  QByteArray take() { return std::move(m_out); }

private:
  QByteArray m_out;
};

// The base argument is the file offset of the first payload byte. It changes values in "stco" but
// not the length of the result. At least one payload is required, since the average bit rate
// divides by n.
QByteArray buildMoov(const AdtsStream &s, quint64 base) {
  const auto n = quint32(s.payloads.size());
  const quint32 rate = kSampleRates[std::size_t(s.rateIndex)];
  const quint32 mediaDuration = n * kSamplesPerFrame;
  // A lone frame is kept whole: a file that presents nothing would have no duration at all.
  const quint32 priming = n > 1 ? kPrimingSamples : 0;
  // The movie and media timescales are both the sample rate.
  const quint32 duration = mediaDuration - priming;
  quint64 total = 0;
  quint32 largest = 0;
  for (const auto &p : s.payloads) {
    total += quint64(p.size());
    largest = std::max(largest, quint32(p.size()));
  }
  // For 17 frames: one full chunk, one frame left over, two chunks.
  const quint32 fullChunks = n / kFramesPerChunk;
  const quint32 lastChunk = n % kFramesPerChunk;
  const quint32 chunkCount = fullChunks + (lastChunk ? 1 : 0);

  Writer w;
  const auto moov = w.open("moov");
  const auto mvhd = w.openFull("mvhd", 0);
  w.u32(0), w.u32(0), w.u32(rate), w.u32(duration), w.u32(0x00010000), w.u16(0x0100), w.zeros(10);
  w.unityMatrix();
  w.zeros(24);
  w.u32(2);
  w.close(mvhd);
  const auto trak = w.open("trak");
  const auto tkhd = w.openFull("tkhd", 7);
  w.u32(0), w.u32(0), w.u32(1), w.zeros(4), w.u32(duration), w.zeros(12), w.u16(0x0100), w.zeros(2);
  w.unityMatrix();
  w.zeros(8);
  w.close(tkhd);
  if (priming > 0) {
    const auto edts = w.open("edts");
    const auto elst = w.openFull("elst", 0);
    // One entry that starts 1024 samples into the media and plays at rate 1.0.
    w.u32(1), w.u32(duration), w.u32(priming), w.u16(1), w.u16(0);
    w.close(elst);
    w.close(edts);
  }
  const auto mdia = w.open("mdia");
  const auto mdhd = w.openFull("mdhd", 0);
  // The media header counts every frame, priming included, unlike the movie and track headers.
  w.u32(0), w.u32(0), w.u32(rate), w.u32(mediaDuration), w.u16(0x55C4), w.u16(0);
  w.close(mdhd);
  const auto hdlr = w.openFull("hdlr", 0);
  w.zeros(4), w.text("soun"), w.zeros(12), w.text("SoundHandler"), w.zeros(1);
  w.close(hdlr);
  const auto minf = w.open("minf");
  const auto smhd = w.openFull("smhd", 0);
  w.zeros(4);
  w.close(smhd);
  const auto dinf = w.open("dinf");
  const auto dref = w.openFull("dref", 0);
  w.u32(1);
  // Flag 1 says the audio is in this same file, so the box needs no address.
  w.close(w.openFull("url ", 1));
  w.close(dref);
  w.close(dinf);
  const auto stbl = w.open("stbl");
  const auto stsd = w.openFull("stsd", 0);
  w.u32(1);
  const auto mp4a = w.open("mp4a");
  w.zeros(6), w.u16(1), w.zeros(8), w.u16(quint32(s.channels)), w.u16(16), w.zeros(4), w.u32(rate << 16);
  const auto esds = w.openFull("esds", 0);
  const auto es = w.openDescriptor(3);
  w.u16(0), w.u8(0);
  const auto config = w.openDescriptor(4);
  w.u8(0x40), w.u8(0x15), w.u24(largest);
  // Peak, then average bits per second, in 64-bit arithmetic. A largest frame of 26 bytes at 16000
  // Hz gives 26 * 8 * 16000 / 1024 = 3250.
  w.u32(quint32(quint64(largest) * 8 * rate / kSamplesPerFrame));
  w.u32(quint32(total * 8 * rate / (quint64(n) * kSamplesPerFrame)));
  const auto specific = w.openDescriptor(5);
  // Five bits of object type (ADTS profile plus one), four of rate index, four of channels.
  // Profile 1, index 8, mono gives 0x14 0x08.
  w.u8(quint32((s.profile + 1) << 3) | quint32(s.rateIndex >> 1));
  w.u8(quint32((s.rateIndex & 1) << 7) | quint32(s.channels << 3));
  w.closeDescriptor(specific);
  w.closeDescriptor(config);
  const auto sl = w.openDescriptor(6);
  w.u8(2);
  w.closeDescriptor(sl);
  w.closeDescriptor(es);
  w.close(esds);
  w.close(mp4a);
  w.close(stsd);
  const auto stts = w.openFull("stts", 0);
  w.u32(1), w.u32(n), w.u32(kSamplesPerFrame);
  w.close(stts);
  const auto stsc = w.openFull("stsc", 0);
  // One run for the full chunks and one for a shorter last chunk, either of which may be absent.
  // With 17 frames the runs are (1, 16, 1) and (2, 1, 1).
  w.u32((fullChunks > 0 ? 1 : 0) + (lastChunk > 0 ? 1 : 0));
  if (fullChunks > 0) w.u32(1), w.u32(kFramesPerChunk), w.u32(1);
  if (lastChunk > 0) w.u32(fullChunks + 1), w.u32(lastChunk), w.u32(1);
  w.close(stsc);
  const auto stsz = w.openFull("stsz", 0);
  w.u32(0), w.u32(n);
  for (const auto &p : s.payloads) w.u32(quint32(p.size()));
  w.close(stsz);
  const auto stco = w.openFull("stco", 0);
  w.u32(chunkCount);
  quint64 offset = base;
  for (quint32 i = 0; i < n; ++i) {
    if (i % kFramesPerChunk == 0) w.u32(quint32(offset));
    offset += quint64(s.payloads[i].size());
  }
  w.close(stco);
  w.close(stbl);
  w.close(minf);
  w.close(mdia);
  w.close(trak);
  w.close(moov);
  return w.take();
}

}  // namespace

std::optional<QByteArray> writeM4a(QByteArrayView adts) {
  const AdtsStream stream = scanFrames(adts);
  if (stream.payloads.isEmpty()) return std::nullopt;

  Writer ftyp;
  const auto box = ftyp.open("ftyp");
  ftyp.text("M4A "), ftyp.u32(0), ftyp.text("M4A "), ftyp.text("mp42"), ftyp.text("isom");
  ftyp.close(box);
  QByteArray head = ftyp.take();

  // The size does not depend on the base, so any value serves for measuring.
  const qsizetype moovSize = buildMoov(stream, 0).size();
  quint64 mdatSize = 8;
  for (const auto &p : stream.payloads) mdatSize += quint64(p.size());
  // The added 8 steps over the "mdat" header to the first payload byte.
  const quint64 base = quint64(head.size() + moovSize) + 8;
  // Offsets and sizes are 32-bit in this layout; a 13-bit frame size keeps a recording far below that.
  if (base + mdatSize > std::numeric_limits<quint32>::max()) return std::nullopt;

  QByteArray out;
  out.reserve(qsizetype(base + mdatSize));
  out += head;
  out += buildMoov(stream, base);
  Writer mdat;
  mdat.u32(quint32(mdatSize));
  mdat.text("mdat");
  out += mdat.take();
  for (const auto &p : stream.payloads) out.append(p);
  return out;
}

}  // namespace tuvo
