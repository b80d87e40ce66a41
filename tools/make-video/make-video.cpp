// make-video: writes a small Ogg Theora clip of generated frames (see
// ClipPattern.h) with libtheora's encoder and libogg. It also makes damaged
// clips for tests: cut at a byte count, a header packet spoilt, a page left out.
//
//   make-video [--width W] [--height H] [--rate NUM/DEN] [--frames N]
//              [--quality Q] [--cut BYTES] [--damage-header K] [--drop-page P]
//              [--zero-rate] [--damage-frame F] OUT.ogv
//
// Defaults: 320 x 176, 25/1, 100 frames, quality 48 (0-63). Sizes need not be
// multiples of 16: the coded frame is padded and the picture centred in it.
// --damage-header K (1-3) spoils the signature of the K-th header packet;
// --drop-page P leaves out the P-th Ogg page (from 0; each header packet has
// a page of its own, so pages 0-2 are the headers, and so has each frame); --zero-rate writes a
// frame-rate numerator of 0 into the first header; --damage-frame F (from 0)
// marks the F-th frame's packet as a header packet, which no decoder takes
// as a picture. Exit code 0 on success,
// 2 on bad arguments, 1 when the encoder or the file fails.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include <ogg/ogg.h>
#include <theora/theoraenc.h>

#include "tools/make-video/ClipPattern.h"

namespace {

struct TOptions {
    unsigned width = 320, height = 176;
    unsigned rateNum = 25, rateDen = 1;
    unsigned frames = 100;
    int quality = 48;
    long cut = -1;
    int damageHeader = 0;
    long dropPage = -1;
    bool zeroRate = false;
    long damageFrame = -1;
    std::string out;
};

int Usage(const char* why) {
    std::fprintf(stderr, "make-video: %s\n"
                         "usage: make-video [--width W] [--height H] [--rate NUM/DEN] [--frames N] [--quality Q]\n"
                         "                  [--cut BYTES] [--damage-header K] [--drop-page P] [--zero-rate]\n"
                         "                  [--damage-frame F] OUT.ogv\n",
                 why);
    return 2;
}

bool ParseUnsigned(const char* text, unsigned long& value) {
    char* end = nullptr;
    if (!text || !*text || *text == '-')
        return false;
    value = std::strtoul(text, &end, 10);
    return end && *end == 0;
}

// Collects the pages as they come, leaving one out when asked.
class CPageWriter {
public:
    explicit CPageWriter(long dropPage) : m_drop(dropPage) {}
    void Add(const ogg_page& page) {
        if (m_index++ == m_drop)
            return;
        m_bytes.insert(m_bytes.end(), page.header, page.header + page.header_len);
        m_bytes.insert(m_bytes.end(), page.body, page.body + page.body_len);
    }
    std::vector<unsigned char>& Bytes() { return m_bytes; }

private:
    long m_drop;
    long m_index = 0;
    std::vector<unsigned char> m_bytes;
};

// Fills the three planes of the whole coded frame with frame index f.
void FillFrame(const TOptions& o, const th_info& ti, unsigned f, std::vector<unsigned char> planes[3],
               th_ycbcr_buffer buf) {
    const unsigned fw = ti.frame_width, fh = ti.frame_height;
    planes[0].assign(size_t(fw) * fh, 16);
    planes[1].assign(size_t(fw / 2) * (fh / 2), 128);
    planes[2].assign(size_t(fw / 2) * (fh / 2), 128);
    for (unsigned y = 0; y < o.height; ++y) {
        for (unsigned x = 0; x < o.width; ++x) {
            uint8_t Y, U, V;
            ClipPattern::ToYuv(ClipPattern::At(f, o.frames, x, y, o.width, o.height), Y, U, V);
            const unsigned fx = x + ti.pic_x, fy = y + ti.pic_y;
            planes[0][size_t(fy) * fw + fx] = Y;
            // Chroma from the top-left pixel of each 2x2 block.
            if (fx % 2 == 0 && fy % 2 == 0) {
                planes[1][size_t(fy / 2) * (fw / 2) + fx / 2] = U;
                planes[2][size_t(fy / 2) * (fw / 2) + fx / 2] = V;
            }
        }
    }
    for (int p = 0; p < 3; ++p) {
        buf[p].width = int(p ? fw / 2 : fw);
        buf[p].height = int(p ? fh / 2 : fh);
        buf[p].stride = buf[p].width;
        buf[p].data = planes[p].data();
    }
}

int Encode(const TOptions& o) {
    th_info ti;
    th_info_init(&ti);
    ti.frame_width = (o.width + 15) & ~15u;
    ti.frame_height = (o.height + 15) & ~15u;
    ti.pic_width = o.width;
    ti.pic_height = o.height;
    ti.pic_x = ((ti.frame_width - o.width) / 2) & ~1u;
    ti.pic_y = ((ti.frame_height - o.height) / 2) & ~1u;
    ti.fps_numerator = o.rateNum;
    ti.fps_denominator = o.rateDen;
    ti.aspect_numerator = 1;
    ti.aspect_denominator = 1;
    ti.colorspace = TH_CS_UNSPECIFIED;
    ti.pixel_fmt = TH_PF_420;
    ti.target_bitrate = 0;
    ti.quality = o.quality;
    ti.keyframe_granule_shift = 6;
    th_enc_ctx* enc = th_encode_alloc(&ti);
    if (!enc) {
        std::fprintf(stderr, "make-video: the encoder refused the settings\n");
        return 1;
    }

    ogg_stream_state os;
    ogg_stream_init(&os, 0x0e0e0001);
    CPageWriter writer(o.dropPage);
    ogg_page og;
    ogg_packet op;
    th_comment tc;
    th_comment_init(&tc);
    th_comment_add_tag(&tc, const_cast<char*>("ENCODER"), const_cast<char*>("make-video"));
    int header = 0;
    std::vector<unsigned char> spoilt;
    int r;
    while ((r = th_encode_flushheader(enc, &tc, &op)) > 0) {
        ++header;
        if (header == o.damageHeader || (header == 1 && o.zeroRate)) {
            spoilt.assign(op.packet, op.packet + op.bytes);
            if (header == o.damageHeader) {
                for (size_t i = 1; i < spoilt.size() && i < 7; ++i)
                    spoilt[i] ^= 0x5a;  // "theora" no longer reads
            }
            // The 32-bit numerator follows the signature, version, sizes and offsets.
            if (header == 1 && o.zeroRate && spoilt.size() >= 26)
                std::memset(&spoilt[22], 0, 4);
            op.packet = spoilt.data();
        }
        ogg_stream_packetin(&os, &op);
        while (ogg_stream_flush(&os, &og) > 0)
            writer.Add(og);
    }
    th_comment_clear(&tc);
    if (r < 0) {
        std::fprintf(stderr, "make-video: header packets failed\n");
        th_encode_free(enc);
        ogg_stream_clear(&os);
        return 1;
    }

    std::vector<unsigned char> planes[3];
    th_ycbcr_buffer buf;
    for (unsigned f = 0; f < o.frames; ++f) {
        FillFrame(o, ti, f, planes, buf);
        if (th_encode_ycbcr_in(enc, buf) != 0) {
            std::fprintf(stderr, "make-video: frame %u refused\n", f);
            th_encode_free(enc);
            ogg_stream_clear(&os);
            return 1;
        }
        const int last = f + 1 == o.frames;
        while (th_encode_packetout(enc, last, &op) > 0) {
            if (long(f) == o.damageFrame && op.bytes > 0) {
                spoilt.assign(op.packet, op.packet + op.bytes);
                spoilt[0] |= 0x80;
                op.packet = spoilt.data();
            }
            ogg_stream_packetin(&os, &op);
        }
        // A page per frame, so a cut clip keeps the frames before the cut.
        while (ogg_stream_flush(&os, &og) > 0)
            writer.Add(og);
    }
    while (ogg_stream_flush(&os, &og) > 0)
        writer.Add(og);
    th_encode_free(enc);
    ogg_stream_clear(&os);

    std::vector<unsigned char>& bytes = writer.Bytes();
    if (o.cut >= 0 && size_t(o.cut) < bytes.size())
        bytes.resize(size_t(o.cut));
    FILE* f = std::fopen(o.out.c_str(), "wb");
    if (!f) {
        std::fprintf(stderr, "make-video: cannot write %s\n", o.out.c_str());
        return 1;
    }
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    if (std::fclose(f) != 0 || !ok) {
        std::fprintf(stderr, "make-video: cannot write %s\n", o.out.c_str());
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    TOptions o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const char* v = i + 1 < argc ? argv[i + 1] : nullptr;
        unsigned long n = 0;
        if (a == "--rate") {
            unsigned long num = 0, den = 0;
            const char* slash = v ? std::strchr(v, '/') : nullptr;
            if (!slash || !ParseUnsigned(std::string(v, slash).c_str(), num) || !ParseUnsigned(slash + 1, den) ||
                num == 0 || den == 0)
                return Usage("--rate wants NUM/DEN, both above 0");
            o.rateNum = unsigned(num);
            o.rateDen = unsigned(den);
            ++i;
        } else if (a == "--width" || a == "--height" || a == "--frames" || a == "--quality" || a == "--cut" ||
                   a == "--damage-header" || a == "--drop-page" || a == "--damage-frame") {
            if (!ParseUnsigned(v, n))
                return Usage((a + " wants a number").c_str());
            ++i;
            if (a == "--width")
                o.width = unsigned(n);
            else if (a == "--height")
                o.height = unsigned(n);
            else if (a == "--frames")
                o.frames = unsigned(n);
            else if (a == "--quality")
                o.quality = int(n);
            else if (a == "--cut")
                o.cut = long(n);
            else if (a == "--damage-header")
                o.damageHeader = int(n);
            else if (a == "--damage-frame")
                o.damageFrame = long(n);
            else
                o.dropPage = long(n);
        } else if (a == "--zero-rate") {
            o.zeroRate = true;
        } else if (!a.empty() && a[0] != '-' && o.out.empty()) {
            o.out = a;
        } else {
            return Usage(("unknown argument " + a).c_str());
        }
    }
    if (o.out.empty())
        return Usage("no output file");
    if (o.width < 2 || o.height < 2 || o.width > 16384 || o.height > 16384 || o.width % 2 || o.height % 2)
        return Usage("width and height must be even, 2 to 16384");
    if (o.frames == 0)
        return Usage("at least one frame");
    if (o.quality > 63)
        return Usage("quality is 0 to 63");
    if (o.damageHeader < 0 || o.damageHeader > 3)
        return Usage("--damage-header is 1, 2 or 3");
    return Encode(o);
}
