/*
 * Generates a 440 Hz tone at 0.3 of full scale and stores it as WAV, OGG Vorbis or MP3, so that a
 * test knows the length and content of what it loads. One generator feeds the three writers: the
 * WAV and MP3 ones scale its float samples to 16 bits, the OGG one hands them to libvorbis as they
 * are. The WAV header is put together by hand, which lets a caller pick the channel count and slip
 * in an extra chunk. The writers replace an existing file and need its directory to exist.
 */
#pragma once
// Writes short tones as WAV, OGG and MP3 files for the audio tests.

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace testsupport {

inline std::vector<float> tone(int ms, int rate) {
    // Multiplying before dividing keeps lengths under a second: 100 ms at 22050 Hz gives 2205000 /
    // 1000 = 2205 samples.
    std::vector<float> samples(static_cast<std::size_t>(rate) * static_cast<std::size_t>(ms) / 1000);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = 0.3f * static_cast<float>(std::sin(2 * M_PI * 440.0 * static_cast<double>(i) / rate));
    return samples;
}

// 16-bit PCM, the same tone on every channel; `extra` bytes of another chunk go between the
// format and the samples, as some editors write them.
inline void writeWav(const std::string& path, int ms, int rate = 22050, int channels = 1, int extra = 0) {
    auto mono = tone(ms, rate);
    std::vector<float> samples;
    for (float s : mono)
        for (int c = 0; c < channels; ++c) samples.push_back(s);
    // RIFF numbers are little-endian and these helpers write a value's bytes as they lie in
    // memory, so they rely on a little-endian machine.
    auto put32 = [](std::ofstream& out, std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    auto put16 = [](std::ofstream& out, std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    std::ofstream out(path, std::ios::binary);
    const auto dataBytes = static_cast<std::uint32_t>(samples.size() * 2);
    // RIFF chunks start on even offsets, so an odd chunk gets one more byte that its own size
    // field leaves out: 7 bytes are stored as 8.
    const auto padded = static_cast<std::uint32_t>(extra + (extra & 1));
    out.write("RIFF", 4);
    // The 36 is "WAVE" (4), the whole format chunk (24) and the data chunk's header (8). With
    // 70560 bytes of samples and `extra` 7, the size is 36 + 70560 + 8 + 8 = 70612.
    put32(out, 36 + dataBytes + (extra ? 8 + padded : 0));
    out.write("WAVEfmt ", 8);
    put32(out, 16);
    put16(out, 1);
    put16(out, static_cast<std::uint16_t>(channels));
    put32(out, static_cast<std::uint32_t>(rate));
    put32(out, static_cast<std::uint32_t>(rate * 2 * channels));
    put16(out, static_cast<std::uint16_t>(2 * channels));
    put16(out, 16);
    if (extra) {
        out.write("LIST", 4);
        put32(out, static_cast<std::uint32_t>(extra));
        out.write(std::string(padded, 'x').data(), padded);
    }
    out.write("data", 4);
    put32(out, dataBytes);
    for (float s : samples) put16(out, static_cast<std::uint16_t>(static_cast<std::int16_t>(s * 32767)));
}

inline void writeOgg(const std::string& path, int ms, int rate = 44100) {
    auto samples = tone(ms, rate);
    std::ofstream out(path, std::ios::binary);
    vorbis_info info;
    vorbis_info_init(&info);
    vorbis_encode_init_vbr(&info, 1, rate, 0.1f);
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    auto writePage = [&] {
        out.write(reinterpret_cast<const char*>(page.header), page.header_len);
        out.write(reinterpret_cast<const char*>(page.body), page.body_len);
    };
    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    // Vorbis wants its three header packets first and in this order; the flush after them ends the
    // page, so that audio starts on a fresh one.
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page)) writePage();

    float** buffer = vorbis_analysis_buffer(&dsp, static_cast<int>(samples.size()));
    for (std::size_t i = 0; i < samples.size(); ++i) buffer[0][i] = samples[i];
    vorbis_analysis_wrote(&dsp, static_cast<int>(samples.size()));
    // A count of zero marks the end of the input; without it the encoder would hold back the last
    // blocks and leave the stream unfinished.
    vorbis_analysis_wrote(&dsp, 0);
    while (vorbis_analysis_blockout(&dsp, &block) == 1) {
        vorbis_analysis(&block, nullptr);
        vorbis_bitrate_addblock(&block);
        ogg_packet packet;
        while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
            ogg_stream_packetin(&stream, &packet);
            while (ogg_stream_pageout(&stream, &page)) writePage();
        }
    }
    while (ogg_stream_flush(&stream, &page)) writePage();
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
}

inline void writeMp3(const std::string& path, int ms, int rate = 44100) {
    auto samples = tone(ms, rate);
    std::vector<short> pcm(samples.size());
    for (std::size_t i = 0; i < samples.size(); ++i) pcm[i] = static_cast<short>(samples[i] * 32767);
    lame_t lame = lame_init();
    lame_set_num_channels(lame, 1);
    lame_set_mode(lame, MONO);
    lame_set_in_samplerate(lame, rate);
    lame_set_quality(lame, 7);
    lame_init_params(lame);
    // LAME's stated worst case, 1.25 bytes a sample plus 7200: 13230 samples (300 ms) get 16537 +
    // 7200 = 23737 bytes.
    std::vector<unsigned char> encoded(pcm.size() * 5 / 4 + 7200);
    int size = lame_encode_buffer(lame, pcm.data(), pcm.data(), static_cast<int>(pcm.size()), encoded.data(),
                                  static_cast<int>(encoded.size()));
    // The encoder still holds a partial frame, which goes right behind the bytes already written,
    // within the room that is left.
    size += lame_encode_flush(lame, encoded.data() + size, static_cast<int>(encoded.size()) - size);
    lame_close(lame);
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(encoded.data()), size);
}

}  // namespace testsupport
