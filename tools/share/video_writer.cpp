/*
 * Encodes the recorded pictures with libavcodec and lets libavformat pack them into an OutputFile.
 * The constructor sets up encoder, muxer and pixel conversion and writes the header. Frame only
 * converts and keeps its picture, because how long it stays is known when the next Frame or End
 * comes; Repeat then sends it once for each refresh and Drain moves finished packets to the muxer.
 * Errors from the file travel back through the C callbacks as codes, with the reason kept in Impl.
 * Only End commits the file.
 */
#include "tools/share/video_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

#include <cstring>
#include <stdexcept>

#include "render/nearest.h"
#include "render/text_mode.h"
#include "tools/share/output_file.h"

namespace share {

std::vector<std::uint8_t> VideoPicture(const monitor::Picture& picture) {
  static const std::vector<int> rows = render::NearestSources(kVideoHeight, render::textHeight);
  static const std::vector<int> columns = render::NearestSources(kVideoWidth, render::textWidth);
  std::vector<std::uint8_t> out(static_cast<std::size_t>(kVideoWidth) * kVideoHeight * 3);
  for (int y = 0; y < kVideoHeight; ++y) {
    const std::uint8_t* src = &picture[static_cast<std::size_t>(rows[y]) * render::textWidth * 3];
    std::uint8_t* dst = &out[static_cast<std::size_t>(y) * kVideoWidth * 3];
    for (int x = 0; x < kVideoWidth; ++x) std::memcpy(dst + x * 3, src + columns[x] * 3, 3);
  }
  return out;
}

namespace {

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

}  // namespace

struct VideoWriter::Impl {
  std::unique_ptr<OutputFile> out;
  std::string failure;  // the first write that failed: its reason is the one said
  AVFormatContext* format = nullptr;
  AVIOContext* io = nullptr;
  AVCodecContext* codec = nullptr;
  AVStream* stream = nullptr;
  SwsContext* sws = nullptr;
  AVFrame* frame = nullptr;  // the picture shown now, converted
  AVPacket* packet = nullptr;
  // Stays -1 until the first Frame, which is how End knows that nothing was shown.
  std::int64_t from = -1;    // the refresh `frame` was first shown at

  // The kept failure is tested before the code, even when the code reports success: a write that
  // failed earlier, inside libavformat's buffering, then still stops the run at the next call
  // checked here.
  void Check(int code, const char* what) {
    if (!failure.empty()) throw std::runtime_error(failure);  // the file's own reason, the disk full say
    if (code < 0) throw std::runtime_error(out->path() + ": " + what + ": " + AvError(code));
  }

  // libavformat's output goes through our file, which it may seek in (MP4
  // mends its sizes at the end).
  static int WritePacket(void* opaque, std::uint8_t* data, int size) {
    // An exception must not pass through libavformat's C frames, so it ends here: its text is kept
    // for Check and the library gets EIO.
    auto* m = static_cast<Impl*>(opaque);
    try {
      m->out->Write(data, static_cast<std::size_t>(size));
    } catch (const std::runtime_error& e) {
      if (m->failure.empty()) m->failure = e.what();
      return AVERROR(EIO);
    }
    return size;
  }
  static std::int64_t SeekPacket(void* opaque, std::int64_t offset, int whence) {
    auto* m = static_cast<Impl*>(opaque);
    // This asks for the file's size and is no seek; -1 says the size is not given. AVSEEK_FORCE is
    // likewise a flag, taken off below to leave a plain whence.
    if (whence & AVSEEK_SIZE) return -1;
    try {
      m->out->Seek(offset, whence & ~AVSEEK_FORCE);
    } catch (const std::runtime_error& e) {
      if (m->failure.empty()) m->failure = e.what();
      return AVERROR(EIO);
    }
    return m->out->Tell();
  }

  // Takes every packet that is ready. EAGAIN means the encoder wants more frames first, and EOF
  // that it is empty after End's flush; neither is an error.
  void Drain() {
    for (;;) {
      const int got = avcodec_receive_packet(codec, packet);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return;
      Check(got, "the encoder failed");
      // Timestamps leave the encoder in refreshes, but the muxer may have picked its own unit when
      // the header was written. In milliseconds, refresh 7 at 70 a second becomes 100.
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      Check(av_interleaved_write_frame(format, packet), "cannot write");
    }
  }

  // The frame shown now, once for each refresh up to `until`.
  void Repeat(std::int64_t until) {
    // `until` is left out: a picture from refresh 0 with the next at 3 goes out as 0, 1 and 2. The
    // clone shares the pixel buffers, so a repeat costs no copy of the picture, only a new
    // timestamp.
    for (std::int64_t n = from; n < until; ++n) {
      AVFrame* copy = av_frame_clone(frame);
      if (!copy) throw std::runtime_error(out->path() + ": out of memory");
      copy->pts = n;
      const int sent = avcodec_send_frame(codec, copy);
      av_frame_free(&copy);
      Check(sent, "the encoder failed");
      Drain();
    }
  }

  ~Impl() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    sws_freeContext(sws);
    avcodec_free_context(&codec);
    if (format) avformat_free_context(format);
    if (io) {
      // Freed through the context, since libavformat may have replaced the buffer it was first
      // given.
      av_freep(&io->buffer);
      avio_context_free(&io);
    }
  }
};

// Everything acquired is stored in Impl, whose destructor releases it if a later step throws.
VideoWriter::VideoWriter(const std::string& path, VideoKind kind) : impl_(std::make_unique<Impl>()) {
  Impl& m = *impl_;
  m.out = std::make_unique<OutputFile>(path);
  av_log_set_level(AV_LOG_ERROR);  // the encoders' reports are no concern of the user's
  const bool webm = kind == VideoKind::kWebm;
  m.Check(avformat_alloc_output_context2(&m.format, nullptr, webm ? "webm" : "mp4", nullptr), "no muxer");
  const AVCodec* encoder = avcodec_find_encoder_by_name(webm ? "libvpx-vp9" : "libx264");
  if (!encoder) throw std::runtime_error(path + ": ffmpeg's libraries have no " + (webm ? "libvpx-vp9" : "libx264"));
  m.codec = avcodec_alloc_context3(encoder);
  m.stream = avformat_new_stream(m.format, nullptr);
  m.frame = av_frame_alloc();
  m.packet = av_packet_alloc();
  if (!m.codec || !m.stream || !m.frame || !m.packet) throw std::runtime_error(path + ": out of memory");

  AVCodecContext* c = m.codec;
  c->width = kVideoWidth;
  c->height = kVideoHeight;
  c->sample_aspect_ratio = {1, 1};
  c->time_base = {1, monitor::kRefreshHz};
  c->framerate = {monitor::kRefreshHz, 1};
  c->gop_size = 2 * monitor::kRefreshHz;
  if (webm) {
    // RGB planes and lossless: every dot as the card showed it.
    c->pix_fmt = AV_PIX_FMT_GBRP;
    c->colorspace = AVCOL_SPC_RGB;
    av_opt_set(c->priv_data, "lossless", "1", 0);
    av_opt_set(c->priv_data, "deadline", "realtime", 0);
    av_opt_set(c->priv_data, "cpu-used", "8", 0);
    av_opt_set(c->priv_data, "row-mt", "1", 0);
  } else {
    // 4:2:0, limited range, BT.601, as swscale converts by default.
    c->pix_fmt = AV_PIX_FMT_YUV420P;
    c->colorspace = AVCOL_SPC_SMPTE170M;
    c->color_primaries = AVCOL_PRI_SMPTE170M;
    c->color_trc = AVCOL_TRC_SMPTE170M;
    c->color_range = AVCOL_RANGE_MPEG;
    av_opt_set(c->priv_data, "preset", "veryfast", 0);
    av_opt_set(c->priv_data, "crf", "14", 0);
    av_opt_set(c->priv_data, "tune", "animation", 0);
  }
  c->thread_count = 0;
  // Must be set before the encoder is opened: such a container wants the codec's headers once, in
  // its own header, not in the key frames.
  if (m.format->oformat->flags & AVFMT_GLOBALHEADER) c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  m.Check(avcodec_open2(c, encoder, nullptr), "cannot open the encoder");
  m.stream->time_base = c->time_base;
  m.stream->avg_frame_rate = c->framerate;
  m.stream->r_frame_rate = c->framerate;
  m.stream->sample_aspect_ratio = c->sample_aspect_ratio;
  // Comes after avcodec_open2, because opening fills in the codec's header data that the muxer
  // needs.
  m.Check(avcodec_parameters_from_context(m.stream->codecpar, c), "cannot set the stream up");

  constexpr int kBuffer = 1 << 16;
  auto* buffer = static_cast<unsigned char*>(av_malloc(kBuffer));
  m.io = avio_alloc_context(buffer, kBuffer, 1, &m, nullptr, Impl::WritePacket, Impl::SeekPacket);
  if (!m.io) throw std::runtime_error(path + ": out of memory");
  m.format->pb = m.io;
  m.format->flags |= AVFMT_FLAG_CUSTOM_IO;

  m.frame->format = c->pix_fmt;
  m.frame->width = c->width;
  m.frame->height = c->height;
  m.Check(av_frame_get_buffer(m.frame, 0), "out of memory");
  m.sws = sws_getContext(kVideoWidth, kVideoHeight, AV_PIX_FMT_RGB24, kVideoWidth, kVideoHeight, c->pix_fmt,
                         SWS_POINT, nullptr, nullptr, nullptr);
  if (!m.sws) throw std::runtime_error(path + ": no conversion to the encoder's pixels");
  m.Check(avformat_write_header(m.format, nullptr), "cannot write");
}

VideoWriter::~VideoWriter() = default;

// Sends the picture before this one for refreshes up to n - 1, then converts the new one in its
// place. Calls must come with rising n, as the timestamps follow from it.
void VideoWriter::Frame(std::int64_t n, const monitor::Picture& picture, const machine::Machine&) {
  Impl& m = *impl_;
  if (m.from >= 0) m.Repeat(n);
  // The encoder may still hold the last frame: this one gets buffers of its own then.
  m.Check(av_frame_make_writable(m.frame), "out of memory");
  const std::vector<std::uint8_t> rgb = VideoPicture(picture);
  const std::uint8_t* planes[1] = {rgb.data()};
  const int strides[1] = {kVideoWidth * 3};
  sws_scale(m.sws, planes, strides, 0, kVideoHeight, m.frame->data, m.frame->linesize);
  m.from = n;
}

void VideoWriter::End(std::int64_t endRefresh) {
  Impl& m = *impl_;
  if (m.from < 0) throw std::runtime_error(m.out->path() + ": the run showed nothing");
  m.Repeat(endRefresh);
  // A null frame tells the encoder that no more will come, so that Drain gets the packets it held
  // back. They must be written before the trailer.
  m.Check(avcodec_send_frame(m.codec, nullptr), "the encoder failed");
  m.Drain();
  m.Check(av_write_trailer(m.format), "cannot write");
  avio_flush(m.io);
  // avio_flush returns nothing, so its outcome is read from the context. Commit comes last, and
  // any failure above throws before it.
  m.Check(m.io->error, "cannot write");
  m.out->Commit();
}

}  // namespace share
