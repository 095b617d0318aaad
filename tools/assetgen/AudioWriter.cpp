/*
 * Turns sampled signals into complete audio files held in memory as byte strings. The WAV path
 * builds its header by hand and appends the samples, while the Ogg Vorbis and MP3 paths feed
 * libvorbis and LAME in fixed-size chunks and collect the bytes that come back. The methods share
 * no state: an encoder is set up, drained and released within one call. Stereo input is cut to the
 * shorter channel, and the left channel's rate is used for both. Settings that an encoder rejects
 * end in an exception.
 */
#include "AudioWriter.h"

#include <lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <vector>

namespace assetgen {

namespace {

// Low byte first, as RIFF needs whatever the host's byte order: 0x1234 is stored as 34 12.
void put16(std::string& out, uint16_t v) {
    out.push_back(static_cast<char>(v & 255));
    out.push_back(static_cast<char>(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<char>((v >> (8 * i)) & 255));
}

}  // namespace

std::string AudioWriter::wav(const Signal& s) {
    std::string out;
    // The sizes go into the header before the audio, so they are worked out up front: 1000 samples
    // give 2000 data bytes and a RIFF size of 2036, which is the 44-byte header less its first 8
    // bytes, plus the data.
    uint32_t dataBytes = static_cast<uint32_t>(s.size() * 2);
    out.reserve(44 + dataBytes);
    out += "RIFF";
    put32(out, 36 + dataBytes);
    out += "WAVEfmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, static_cast<uint32_t>(s.rate()));
    // Byte rate, then bytes per frame and bits per sample. All three assume one 16-bit channel and
    // must change together.
    put32(out, static_cast<uint32_t>(s.rate() * 2));
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, dataBytes);
    for (size_t i = 0; i < s.size(); ++i) {
        double v = std::clamp(static_cast<double>(s[i]), -1.0, 1.0);
        // Scaling by 32767 keeps +1 within int16_t: 0.5 becomes 16384 and -1 becomes -32767.
        put16(out, static_cast<uint16_t>(static_cast<int16_t>(std::lround(v * 32767))));
    }
    return out;
}

std::string AudioWriter::ogg(const Signal& left, const Signal& right, double quality, const std::string& title) {
    std::string out;
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 2, left.rate(), static_cast<float>(quality)) != 0) {
        vorbis_info_clear(&vi);
        throw std::runtime_error("Vorbis encoder refused the settings");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "TITLE", title.c_str());
    vorbis_comment_add_tag(&vc, "ARTIST", "Lidomere");
    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // A fixed serial number: the stream is the same every run.
    ogg_stream_init(&os, 0x4c69646f);
    ogg_packet header, headerComm, headerCode;
    vorbis_analysis_headerout(&vd, &vc, &header, &headerComm, &headerCode);
    // Vorbis needs its three header packets first and in this order. The flush below closes their
    // page, so audio begins on a fresh one.
    ogg_stream_packetin(&os, &header);
    ogg_stream_packetin(&os, &headerComm);
    ogg_stream_packetin(&os, &headerCode);
    ogg_page og;
    // The page points into memory owned by the stream state, so its bytes are copied out before
    // the next libogg call.
    auto writePage = [&]() {
        out.append(reinterpret_cast<const char*>(og.header), static_cast<size_t>(og.header_len));
        out.append(reinterpret_cast<const char*>(og.body), static_cast<size_t>(og.body_len));
    };
    while (ogg_stream_flush(&os, &og) != 0) writePage();

    const size_t chunk = 4096;
    size_t n = std::min(left.size(), right.size());
    // The loop takes one more round after the last sample, because writing 0 samples is how
    // libvorbis learns that the stream ends. For 10000 frames the counts are 4096, 4096, 1808 and
    // 0.
    for (size_t pos = 0;; pos += chunk) {
        size_t count = pos < n ? std::min(chunk, n - pos) : 0;
        if (count > 0) {
            float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(count));
            for (size_t i = 0; i < count; ++i) {
                buffer[0][i] = std::clamp(left[pos + i], -1.0f, 1.0f);
                buffer[1][i] = std::clamp(right[pos + i], -1.0f, 1.0f);
            }
        }
        vorbis_analysis_wrote(&vd, static_cast<int>(count));
        bool eos = false;
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            // No packet is taken here; the bitrate manager below hands them out instead.
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            ogg_packet op;
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    writePage();
                    if (ogg_page_eos(&og)) eos = true;
                }
            }
        }
        if (count == 0 || eos) break;
    }
    while (ogg_stream_flush(&os, &og) != 0) writePage();
    // Cleared in reverse order of dependence: the block and the analysis state still refer to the
    // settings in vi.
    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    vorbis_info_clear(&vi);
    return out;
}

std::string AudioWriter::mp3(const Signal& left, const Signal& right, int kbps) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw std::runtime_error("cannot start the MP3 encoder");
    lame_set_in_samplerate(gf, left.rate());
    lame_set_out_samplerate(gf, left.rate());
    lame_set_num_channels(gf, 2);
    lame_set_mode(gf, JOINT_STEREO);
    lame_set_brate(gf, kbps);
    lame_set_VBR(gf, vbr_off);
    lame_set_quality(gf, 5);
    // That tag's frame is completed after encoding by rewriting the start of the file, while this
    // output is only appended to.
    lame_set_bWriteVbrTag(gf, 0);
    lame_set_write_id3tag_automatic(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw std::runtime_error("MP3 encoder refused the settings");
    }
    size_t n = std::min(left.size(), right.size());
    // LAME's worst case for one call: 1.25 bytes for each of 8192 samples plus 7200, or 17440
    // bytes. It must grow with the chunk size.
    std::vector<unsigned char> buf(static_cast<size_t>(1.25 * 8192 + 7200));
    std::string out;
    const size_t chunk = 8192;
    std::vector<float> l(chunk), r(chunk);
    for (size_t pos = 0; pos < n; pos += chunk) {
        size_t count = std::min(chunk, n - pos);
        for (size_t i = 0; i < count; ++i) {
            l[i] = std::clamp(left[pos + i], -1.0f, 1.0f);
            r[i] = std::clamp(right[pos + i], -1.0f, 1.0f);
        }
        int bytes = lame_encode_buffer_ieee_float(gf, l.data(), r.data(), static_cast<int>(count), buf.data(),
                                                  static_cast<int>(buf.size()));
        if (bytes < 0) {
            lame_close(gf);
            throw std::runtime_error("MP3 encoding failed");
        }
        out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(bytes));
    }
    // LAME holds samples back until it can fill a frame; without the flush the end of the music
    // would be missing.
    int bytes = lame_encode_flush(gf, buf.data(), static_cast<int>(buf.size()));
    if (bytes > 0) out.append(reinterpret_cast<const char*>(buf.data()), static_cast<size_t>(bytes));
    lame_close(gf);
    return out;
}

}  // namespace assetgen
