// The music worker's decoder (libmpg123) against FFmpeg's MP3 decoder, which
// the engine links for videos anyway: a whole demo track decoded to signed
// 16-bit PCM by both, in the 0.1 s pieces the worker queues.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/log.h>
#include <libswresample/swresample.h>
}

#include "AudioStream.h"

namespace {

// KEVA_SOURCE_DIR has to be defined by the build as a string literal.
const std::string kTrack = std::string(KEVA_SOURCE_DIR) + "/TBKN/Assets/Game.mp3";

void Mpg123(benchmark::State& state)
{
    // 4410 samples of 2 bytes, 8820 in all: 0.1 s for one channel at 44100 Hz.
    std::vector<BYTE> chunk(44100 / 10 * 2);
    size_t bytes = 0;
    for (auto _ : state) {
        // Opening the track is inside the timed loop here and in Libavcodec, so both pay for it on
        // each pass.
        CMp3Decoder decoder;
        if (!decoder.Open(kTrack.c_str())) {
            state.SkipWithError("cannot open the track");
            return;
        }
        bytes = 0;
        while (DWORD n = decoder.ReadPcm(chunk.data(), (DWORD)chunk.size()))
            bytes += n;
        benchmark::DoNotOptimize(bytes);
    }
    // Shows how much PCM one pass produced, so that a decoder which stops early can be told from a
    // fast one.
    state.counters["pcm_bytes"] = (double)bytes;
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

// What a user of FFmpeg would write: demux, decode, convert to 16-bit.
void Libavcodec(benchmark::State& state)
{
    av_log_set_level(AV_LOG_ERROR);
    size_t bytes = 0;
    for (auto _ : state) {
        AVFormatContext* fmt = nullptr;
        if (avformat_open_input(&fmt, kTrack.c_str(), nullptr, nullptr) < 0) {
            state.SkipWithError("cannot open the track");
            return;
        }
        // Reads ahead to complete the stream parameters that the stream choice and the codec
        // context below depend on.
        avformat_find_stream_info(fmt, nullptr);
        const AVCodec* codec = nullptr;
        int stream = av_find_best_stream(fmt, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
        AVCodecContext* ctx = avcodec_alloc_context3(codec);
        avcodec_parameters_to_context(ctx, fmt->streams[stream]->codecpar);
        avcodec_open2(ctx, codec, nullptr);
        SwrContext* swr = nullptr;
        // Layout and rate are the same on both sides, so only the sample format changes. Without
        // resampling, a frame never needs more room than its own nb_samples.
        swr_alloc_set_opts2(&swr, &ctx->ch_layout, AV_SAMPLE_FMT_S16, ctx->sample_rate, &ctx->ch_layout,
                            ctx->sample_fmt, ctx->sample_rate, 0, nullptr);
        swr_init(swr);
        AVPacket* pkt = av_packet_alloc();
        AVFrame* frame = av_frame_alloc();
        std::vector<uint8_t> out;
        bytes = 0;
        // A packet may yield no frame or several. A negative result ends the loop, whether the
        // decoder wants more input or is finished.
        auto drain = [&] {
            while (avcodec_receive_frame(ctx, frame) >= 0) {
                // A stereo frame of 1152 samples takes 1152 * 2 * 2 = 4608 bytes.
                out.resize((size_t)frame->nb_samples * 2 * ctx->ch_layout.nb_channels);
                uint8_t* dst = out.data();
                int got = swr_convert(swr, &dst, frame->nb_samples, (const uint8_t**)frame->extended_data,
                                      frame->nb_samples);
                bytes += (size_t)(got > 0 ? got : 0) * 2 * ctx->ch_layout.nb_channels;
            }
        };
        while (av_read_frame(fmt, pkt) >= 0) {
            if (pkt->stream_index == stream && avcodec_send_packet(ctx, pkt) >= 0)
                drain();
            // Each read hands over a new reference, so packets of other streams are released too.
            av_packet_unref(pkt);
        }
        // A null packet tells the decoder that input has ended, and the last drain collects the
        // frames it still held back.
        avcodec_send_packet(ctx, nullptr);
        drain();
        benchmark::DoNotOptimize(bytes);
        av_frame_free(&frame);
        av_packet_free(&pkt);
        swr_free(&swr);
        avcodec_free_context(&ctx);
        avformat_close_input(&fmt);
    }
    state.counters["pcm_bytes"] = (double)bytes;
    state.SetBytesProcessed((int64_t)(state.iterations() * bytes));
}

BENCHMARK(Mpg123)->Unit(benchmark::kMillisecond);
BENCHMARK(Libavcodec)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
