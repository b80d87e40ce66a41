#include "sound/kit/Decoders.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <type_traits>
#include <vector>

#include <dlfcn.h>

#include <libopenmpt/libopenmpt.h>
#include <vorbis/vorbisfile.h>
#include "platform/Log.h"
#include "platform/Text.h"

namespace Orv {
namespace Audio {
namespace {

std::string LowerExtension(const std::string& name) {
    std::string::size_type dot = name.find_last_of('.');
    std::string::size_type slash = name.find_last_of("/\\");
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        return std::string();
    return AsciiLower(name.substr(dot + 1));
}

// --- Ogg Vorbis ---------------------------------------------------------

// The Vorbis stream's bytes: the file from start on (start is past the ID3
// tags in front of the stream, 0 when there are none). vorbisfile sees
// positions and the length from start.
struct TVorbisSource {
    IFileReader* reader;
    int32_t start;
};

size_t VorbisRead(void* ptr, size_t size, size_t count, void* source) {
    if (size == 0 || count == 0)
        return 0;
    IFileReader* reader = static_cast<TVorbisSource*>(source)->reader;
    size_t wanted = size * count;
    if (wanted > 0x7fffffffu)
        wanted = 0x7fffffffu;
    int32_t got = reader->read(ptr, static_cast<uint32_t>(wanted));
    return got > 0 ? static_cast<size_t>(got) / size : 0;
}

int VorbisSeek(void* source, ogg_int64_t offset, int whence) {
    const TVorbisSource& from = *static_cast<TVorbisSource*>(source);
    int64_t target = offset;
    if (whence == SEEK_CUR)
        target += from.reader->getPos();
    else if (whence == SEEK_END)
        target += from.reader->getSize();
    else
        target += from.start;
    if (target < from.start || target > from.reader->getSize())
        return -1;
    return from.reader->seek(static_cast<int32_t>(target), false) ? 0 : -1;
}

long VorbisTell(void* source) {
    const TVorbisSource& from = *static_cast<TVorbisSource*>(source);
    return from.reader->getPos() - from.start;
}

std::string FormatText(int channels, long rate) {
    return std::to_string(channels) + (channels == 1 ? " channel at " : " channels at ") + std::to_string(rate) +
           " Hz";
}

// An Ogg Vorbis file, played from its first page to its last, link after
// link. vorbisfile learns the file at open, with seeking (its links, their
// formats, its length), and then goes: the sound is decoded by a second
// reader of the file that never seeks, and a rewind opens that one again
// from the start. vorbisfile's seeking back over a file it has played
// (libvorbis 1.3.7) can leave its stream state out of step with the pages
// of a damaged file, and its next read then copies a negative length and
// crashes; a reader that never seeks has no such state to lose.
class CVorbisDecoder : public IDecoder {
public:
    // The stream begins at start (past the ID3 tags in front of it).
    CVorbisDecoder(IFileReader* reader, int32_t start) : m_reader(reader), m_source{reader, start} {
        m_reader->grab();
    }
    ~CVorbisDecoder() override {
        if (m_open)
            ov_clear(&m_file);
        m_reader->drop();
    }

    // False with a reason in error (empty when the data is no Vorbis stream).
    bool Open(std::string& error) {
        if (!Learn(error))
            return false;
        if (!Start()) {
            error = "cannot be read again from its first page";
            return false;
        }
        return true;
    }

    long Read(int16_t* out, long frames) override {
        long done = 0;
        while (m_open && done < frames) {
            const long want = frames - done;
            const bool direct = m_sourceChannels == m_channels;
            if (!direct)
                m_scratch.resize(static_cast<size_t>(want) * m_sourceChannels);
            char* into = direct ? reinterpret_cast<char*>(out + done * m_channels)
                                : reinterpret_cast<char*>(m_scratch.data());
            const int bytesWanted = static_cast<int>(want * m_sourceChannels * 2);
            int bitstream = 0;
            const long bytes = ov_read(&m_file, into, bytesWanted, 0, 2, 1, &bitstream);
            if (bytes == OV_HOLE)
                continue;
            if (bytes <= 0)
                break;
            // A link the file's learning did not see (a damaged file read
            // otherwise without seeking) that would play in another format
            // ends the sound.
            const vorbis_info* link = ov_info(&m_file, -1);
            if (!link || link->channels != m_sourceChannels || link->rate != m_rate)
                break;
            const long got = bytes / (2 * m_sourceChannels);
            if (!direct) {
                // More than two channels: keep the first two.
                for (long i = 0; i < got; ++i) {
                    out[(done + i) * 2] = m_scratch[static_cast<size_t>(i * m_sourceChannels)];
                    out[(done + i) * 2 + 1] = m_scratch[static_cast<size_t>(i * m_sourceChannels + 1)];
                }
            }
            done += got;
        }
        return done;
    }

    bool Rewind() override {
        if (m_open) {
            ov_clear(&m_file);
            m_open = false;
        }
        return Start();
    }
    uint64_t LengthFrames() const override { return m_length; }

private:
    // The file as vorbisfile learns it with seeking: its format, that its
    // links share it, its length. False with a reason in error (empty when
    // the data is no Vorbis stream).
    bool Learn(std::string& error) {
        ov_callbacks callbacks{};
        callbacks.read_func = VorbisRead;
        callbacks.seek_func = VorbisSeek;
        callbacks.close_func = nullptr;
        callbacks.tell_func = VorbisTell;
        OggVorbis_File file{};
        if (!m_reader->seek(m_source.start, false) || ov_open_callbacks(&m_source, &file, nullptr, 0, callbacks) != 0)
            return false;
        const bool known = Check(file, error);
        ov_clear(&file);
        return known;
    }

    bool Check(OggVorbis_File& file, std::string& error) {
        vorbis_info* info = ov_info(&file, -1);
        if (!info || info->channels < 1 || info->rate <= 0)
            return false;
        // ov_info(-1) answers for the link vorbisfile stands in: the first's
        // is the format.
        info = ov_info(&file, 0);
        if (!info || info->channels < 1 || info->rate <= 0)
            return false;
        m_sourceChannels = info->channels;
        m_channels = info->channels >= 2 ? 2 : 1;
        m_rate = static_cast<int>(info->rate);
        // A chained file whose links change format would play its later
        // links at the first one's speed and channel count: the stream
        // keeps one format, so such a file is refused at open.
        const long links = ov_streams(&file);
        for (long i = 1; i < links; ++i) {
            const vorbis_info* link = ov_info(&file, static_cast<int>(i));
            if (link && link->channels == info->channels && link->rate == info->rate)
                continue;
            error = "link " + std::to_string(i + 1) + " of " + std::to_string(links) + " is " +
                    (link ? FormatText(link->channels, link->rate) : "unreadable") + ", the first " +
                    FormatText(info->channels, info->rate) + "; the links of a chained file must share one format";
            return false;
        }
        ogg_int64_t total = ov_pcm_total(&file, -1);
        m_length = total > 0 ? static_cast<uint64_t>(total) : 0;
        return true;
    }

    // Opens the reader that plays, from the first page, without seeking.
    bool Start() {
        ov_callbacks callbacks{};
        callbacks.read_func = VorbisRead;
        if (!m_reader->seek(m_source.start, false) || ov_open_callbacks(&m_source, &m_file, nullptr, 0, callbacks) != 0)
            return false;
        m_open = true;
        const vorbis_info* info = ov_info(&m_file, -1);
        if (info && info->channels == m_sourceChannels && info->rate == m_rate)
            return true;
        ov_clear(&m_file);
        m_open = false;
        return false;
    }

    IFileReader* m_reader;
    TVorbisSource m_source;
    OggVorbis_File m_file{};
    bool m_open = false;
    int m_sourceChannels = 2;
    uint64_t m_length = 0;
    std::vector<int16_t> m_scratch;
};

// --- tracker modules --------------------------------------------------------

// libopenmpt, loaded when the first module is opened rather than at the
// game's start: Debian ships it only as a shared library, with the MPEG and
// Vorbis libraries it links, and a library loaded at the start is mapped
// and relocated at every start, and searched by every symbol lookup of the
// libraries loaded after it (the GL driver's thousands). Loaded apart
// (RTLD_LOCAL), its symbols are searched by no one else's lookups. It stays
// for the life of the process.
struct TOpenMpt {
    decltype(&openmpt_module_create_from_memory2) create = nullptr;
    decltype(&openmpt_module_destroy) destroy = nullptr;
    decltype(&openmpt_module_read_interleaved_stereo) readStereo = nullptr;
    decltype(&openmpt_module_set_position_seconds) setPosition = nullptr;
    decltype(&openmpt_module_get_duration_seconds) duration = nullptr;
    decltype(&openmpt_module_get_metadata) metadata = nullptr;
    decltype(&openmpt_free_string) freeString = nullptr;
    decltype(&openmpt_log_func_silent) logSilent = nullptr;
    decltype(&openmpt_error_func_ignore) errorIgnore = nullptr;
    std::string error;  // why it could not be loaded
};

// The library's name as Debian installs it (its ABI's first version).
constexpr const char* kOpenMptLibrary = "libopenmpt.so.0";

TOpenMpt LoadOpenMpt() {
    TOpenMpt api;
    void* library = dlopen(kOpenMptLibrary, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* why = dlerror();
        api.error = why ? why : kOpenMptLibrary;
        return api;
    }
    bool all = true;
    auto find = [&](auto& function, const char* name) {
        function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(library, name));
        all = all && function;
    };
    find(api.create, "openmpt_module_create_from_memory2");
    find(api.destroy, "openmpt_module_destroy");
    find(api.readStereo, "openmpt_module_read_interleaved_stereo");
    find(api.setPosition, "openmpt_module_set_position_seconds");
    find(api.duration, "openmpt_module_get_duration_seconds");
    find(api.metadata, "openmpt_module_get_metadata");
    find(api.freeString, "openmpt_free_string");
    find(api.logSilent, "openmpt_log_func_silent");
    find(api.errorIgnore, "openmpt_error_func_ignore");
    if (!all) {
        api.create = nullptr;
        api.error = std::string(kOpenMptLibrary) + " lacks a function the kit calls";
    }
    return api;
}

// The library's functions; their create is null when it cannot be loaded.
const TOpenMpt& OpenMpt() {
    static const TOpenMpt api = LoadOpenMpt();
    return api;
}

// A module read by libopenmpt from the file's bytes, played once through:
// the module's own loop ends the sound (libopenmpt's "stop" at the song's
// end); looping is the kit's business, from the first frame.
class CModuleDecoder : public IDecoder {
public:
    CModuleDecoder(openmpt_module* module, uint64_t length) : m_module(module), m_length(length) {
        m_channels = 2;
        m_rate = kModuleRate;
    }
    ~CModuleDecoder() override { OpenMpt().destroy(m_module); }

    long Read(int16_t* out, long frames) override {
        if (frames <= 0)
            return 0;
        return static_cast<long>(
            OpenMpt().readStereo(m_module, m_rate, static_cast<size_t>(frames), out));
    }

    bool Rewind() override {
        const double at = OpenMpt().setPosition(m_module, 0.0);
        return at >= 0.0 && at < 0.001;
    }
    uint64_t LengthFrames() const override { return m_length; }

    static constexpr int kModuleRate = 44100;

private:
    openmpt_module* m_module;
    uint64_t m_length;
};

// A text of libopenmpt's, freed when it goes.
class COpenMptText {
public:
    explicit COpenMptText(const char* text) : m_text(text) {}
    ~COpenMptText() { OpenMpt().freeString(m_text); }
    COpenMptText(const COpenMptText&) = delete;
    COpenMptText& operator=(const COpenMptText&) = delete;
    std::string Get() const { return m_text ? std::string(m_text) : std::string(); }

private:
    const char* m_text;
};

// The four kinds of tracker module the kit plays, as the log lines name them.
const char* const kItModule = "an IT tracker module";
const char* const kXmModule = "an XM tracker module";
const char* const kS3mModule = "an S3M tracker module";
const char* const kModModule = "a MOD tracker module";

// The kind of module libopenmpt read, by its name of the module's format
// ("stk": the old modules of 15 samples of Soundtracker, .mod files too);
// null for a format the kit does not play.
const char* KitModuleKindOfType(const std::string& type) {
    if (type == "it")
        return kItModule;
    if (type == "xm")
        return kXmModule;
    if (type == "s3m")
        return kS3mModule;
    if (type == "mod" || type == "stk")
        return kModModule;
    return nullptr;
}

// --- files on disk ------------------------------------------------------

class CDiskFileReader : public IFileReader {
public:
    CDiskFileReader(FILE* f, const char* name) : m_file(f), m_name(name) {
        std::fseek(m_file, 0, SEEK_END);
        long size = std::ftell(m_file);
        m_size = size > 0x7fffffffL ? 0x7fffffff : static_cast<int32_t>(size < 0 ? 0 : size);
        std::fseek(m_file, 0, SEEK_SET);
    }
    ~CDiskFileReader() override { std::fclose(m_file); }

    int32_t read(void* buffer, uint32_t sizeToRead) override {
        return static_cast<int32_t>(std::fread(buffer, 1, sizeToRead, m_file));
    }
    bool seek(int32_t finalPos, bool relativeMovement) override {
        int64_t target = relativeMovement ? static_cast<int64_t>(getPos()) + finalPos : finalPos;
        if (target < 0 || target > m_size)
            return false;
        return std::fseek(m_file, static_cast<long>(target), SEEK_SET) == 0;
    }
    int32_t getSize() override { return m_size; }
    int32_t getPos() override { return static_cast<int32_t>(std::ftell(m_file)); }
    const char* getFileName() override { return m_name.c_str(); }

private:
    FILE* m_file;
    std::string m_name;
    int32_t m_size = 0;
};

bool IsModuleExtension(const std::string& ext) { return ext == "it" || ext == "xm" || ext == "s3m" || ext == "mod"; }

// The kinds of sound file the log lines name, known by their first bytes.
enum class EFileKind { Unknown, Ogg, Wave, Flac, Mpeg, Musepack };

EFileKind KindOf(const uint8_t* head, size_t n) {
    auto startsWith = [&](const char* bytes, size_t length) {
        return n >= length && std::memcmp(head, bytes, length) == 0;
    };
    if (startsWith("OggS", 4))
        return EFileKind::Ogg;
    if (startsWith("RIFF", 4) && n >= 12 && std::memcmp(head + 8, "WAVE", 4) == 0)
        return EFileKind::Wave;
    if (startsWith("fLaC", 4))
        return EFileKind::Flac;
    // The first frame of MPEG audio layer III: eleven sync bits, a version
    // other than the reserved one, the layer bits 01.
    if (n >= 2 && head[0] == 0xFF && (head[1] & 0xE0) == 0xE0 && (head[1] & 0x18) != 0x08 &&
        (head[1] & 0x06) == 0x02)
        return EFileKind::Mpeg;
    // Musepack: "MPCK" (stream version 8), or "MP+" and a byte whose low
    // four bits are the stream version, 7.
    if (startsWith("MPCK", 4) || (startsWith("MP+", 3) && n >= 4 && (head[3] & 0x0F) == 7))
        return EFileKind::Musepack;
    return EFileKind::Unknown;
}

// Tracker modules, known by the signatures their formats put in them:
// "IMPM" at byte 0 (Impulse Tracker), "Extended Module: " at byte 0
// (FastTracker 2), "SCRM" at byte 44 (Scream Tracker 3), and at byte 1080
// the four bytes a .mod file of 31 samples names its channels by ("M.K.",
// "FLT4", "6CHN", "16CH", ...; the old modules of 15 samples have none). A
// signature counts only when the bytes read hold the whole of it.
constexpr size_t kModuleHead = 1084;  // through the .mod file's four bytes

bool IsModChannelsId(const uint8_t* id) {
    static const char* const kIds[] = {"M.K.", "M!K!", "M&K!", "N.T.", "FLT4", "FLT8", "CD81", "OKTA", "OCTA"};
    for (const char* known : kIds)
        if (std::memcmp(id, known, 4) == 0)
            return true;
    auto digit = [](uint8_t c) { return c >= '0' && c <= '9'; };
    const bool leadingDigit = digit(id[0]) && id[0] != '0';
    // "nCHN" for 1 to 9 channels, "nnCH" or "nnCN" for 10 to 99, "TDZn".
    if (leadingDigit && std::memcmp(id + 1, "CHN", 3) == 0)
        return true;
    if (leadingDigit && digit(id[1]) && (std::memcmp(id + 2, "CH", 2) == 0 || std::memcmp(id + 2, "CN", 2) == 0))
        return true;
    return std::memcmp(id, "TDZ", 3) == 0 && digit(id[3]) && id[3] != '0';
}

// The kind of tracker module head holds ("an IT tracker module"); empty
// when it holds none.
std::string ModuleKindOf(const uint8_t* head, size_t n) {
    auto holds = [&](size_t at, const char* bytes, size_t length) {
        return n >= at + length && std::memcmp(head + at, bytes, length) == 0;
    };
    if (holds(0, "IMPM", 4))
        return kItModule;
    if (holds(0, "Extended Module: ", 17))
        return kXmModule;
    if (holds(44, "SCRM", 4))
        return kS3mModule;
    if (n >= kModuleHead && IsModChannelsId(head + kModuleHead - 4))
        return kModModule;
    return std::string();
}

// A file of that kind, for the log line of a file the kit cannot play ("a
// RIFF WAVE file"), or what follows an ID3 tag ("MPEG audio": the tag and
// the frames behind it make the MP3 file); empty when not known.
std::string KindText(EFileKind kind, bool behindTag) {
    switch (kind) {
    case EFileKind::Ogg:
        return behindTag ? "an Ogg stream" : "an Ogg file";
    case EFileKind::Wave:
        return "a RIFF WAVE file";
    case EFileKind::Flac:
        return "a FLAC file";
    case EFileKind::Mpeg:
        return behindTag ? "MPEG audio" : "an MP3 file";
    case EFileKind::Musepack:
        return "a Musepack file";
    case EFileKind::Unknown:
        break;
    }
    return std::string();
}

// ID3v2 tags, which taggers put in front of sound files of every kind: a
// header of 10 bytes ("ID3", the version's two bytes, neither 0xFF, a byte
// of flags, the size of what follows the header in four bytes of seven
// bits each, each below 0x80), that many bytes, and a footer of 10 more
// bytes when the flags of a version 4 tag say so. A header that breaks
// these rules is no tag.
constexpr size_t kId3Header = 10;

// The whole length of the tag whose header head holds; 0 when it holds none.
uint64_t Id3TagLength(const uint8_t* head, size_t n) {
    if (n < kId3Header || std::memcmp(head, "ID3", 3) != 0 || head[3] == 0xFF || head[4] == 0xFF)
        return 0;
    uint64_t size = 0;
    for (size_t i = 6; i < kId3Header; ++i) {
        if (head[i] & 0x80)
            return 0;
        size = (size << 7) | head[i];
    }
    const bool footer = head[3] >= 4 && (head[5] & 0x10) != 0;
    return kId3Header + size + (footer ? kId3Header : 0);
}

// Where a file's sound begins: past the ID3 tags in front of it, each
// tag's length checked against the file's before it is skipped.
struct TFileStart {
    int32_t offset = 0;
    bool tagged = false;     // at least one tag in front
    bool tagTooLong = false; // a tag longer than the rest of the file; offset is where it begins
};

TFileStart SkipId3Tags(IFileReader* reader) {
    TFileStart start;
    const int64_t size = reader->getSize();
    for (;;) {
        uint8_t head[kId3Header];
        if (!reader->seek(start.offset, false))
            break;
        const int32_t got = reader->read(head, sizeof(head));
        const uint64_t length = Id3TagLength(head, got > 0 ? static_cast<size_t>(got) : 0);
        if (length == 0)
            break;
        start.tagged = true;
        if (length > static_cast<uint64_t>(size - start.offset)) {
            start.tagTooLong = true;
            break;
        }
        start.offset += static_cast<int32_t>(length);
    }
    reader->seek(0, false);
    return start;
}

// Reads up to size bytes at offset into head; answers how many.
size_t ReadAt(IFileReader* reader, int32_t offset, uint8_t* head, size_t size) {
    int32_t got = 0;
    if (reader->seek(offset, false))
        got = reader->read(head, static_cast<uint32_t>(size));
    reader->seek(0, false);
    return got > 0 ? static_cast<size_t>(got) : 0;
}

// What follows the ID3 tags in front of a file (head: its bytes from the
// tags' end on): a kind of sound file, or else a tracker module's kind;
// empty when not known. Only behind a tag is a module named: a bare file
// named as a module is the module library's to read or refuse, and a bare
// module named otherwise is simply not what its name says.
std::string KindBehindTag(const uint8_t* head, size_t n) {
    const std::string kind = KindText(KindOf(head, n), true);
    return kind.empty() ? ModuleKindOf(head, n) : kind;
}

// What a file that is not Ogg holds (head: its bytes from start on, at
// least kModuleHead of them when there are), for the log line of a file
// the kit cannot play: its kind, or what follows the ID3 tags in front of
// it ("an ID3 tag in front of a FLAC file"); empty when not known.
std::string OtherFileKind(const TFileStart& start, const uint8_t* head, size_t n) {
    if (start.tagTooLong)
        return "an ID3 tag longer than the file";
    if (!start.tagged)
        return n == 0 ? "an empty file" : KindText(KindOf(head, n), false);
    if (n == 0)
        return "an ID3 tag with nothing after it";
    const std::string kind = KindBehindTag(head, n);
    return "an ID3 tag in front of " + (kind.empty() ? std::string("data of no known kind") : kind);
}

// What a file that gives no Vorbis stream holds, for its log line: the
// codec of an Ogg file's first stream (behind the ID3 tags in front of
// it), known by the signature its first packet starts with, or the kind of
// a file that is not Ogg at all.
std::string DescribeNonVorbisFile(IFileReader* reader, const TFileStart& start) {
    // An Ogg page: "OggS", 22 bytes of fields, the segment count, the
    // segment table (up to 255 bytes), then the first packet.
    constexpr size_t kPageHeader = 27;
    constexpr size_t kLongestSignature = 8;
    uint8_t head[std::max(kPageHeader + 255 + kLongestSignature, kModuleHead)];
    const size_t n = start.tagTooLong ? 0 : ReadAt(reader, start.offset, head, sizeof(head));
    auto startsWith = [&](size_t at, const char* bytes, size_t length) {
        return n >= at + length && std::memcmp(head + at, bytes, length) == 0;
    };
    if (!start.tagTooLong && KindOf(head, n) == EFileKind::Ogg) {
        const std::string inFront = start.tagged ? "an ID3 tag in front of " : "";
        if (n < kPageHeader || head[4] != 0)
            return inFront + "an Ogg file whose first page cannot be read";
        const size_t packet = kPageHeader + head[kPageHeader - 1];
        const struct {
            const char* signature;
            size_t length;
            const char* text;
        } kCodecs[] = {
            {"\x01vorbis", 7, "an Ogg Vorbis stream whose headers cannot be read"},
            {"OpusHead", 8, "Ogg Opus, not Vorbis"},
            {"\x7f" "FLAC", 5, "Ogg FLAC, not Vorbis"},
            {"Speex   ", 8, "Ogg Speex, not Vorbis"},
            {"\x80theora", 7, "Ogg Theora video, not Vorbis"},
        };
        for (const auto& codec : kCodecs)
            if (startsWith(packet, codec.signature, codec.length))
                return inFront + codec.text;
        // The file ends before its first packet could say which codec it is.
        if (n < packet + kLongestSignature)
            return inFront + "an Ogg file cut short in its first page";
        return inFront + "an Ogg stream of another codec, not Vorbis";
    }
    const std::string kind = OtherFileKind(start, head, n);
    return kind.empty() ? "not an Ogg file" : kind + ", not Ogg";
}

// The module a file named as one holds, behind the ID3 tags a tagger put in
// front of it, as libopenmpt reads it; null with why saying what the file
// holds instead. Files of the other sound kinds are refused before the
// library sees them, and so are modules of the formats beyond the four the
// kit plays.
std::unique_ptr<IDecoder> OpenModule(IFileReader* reader, const TFileStart& start, const std::string& ext,
                                     std::string& why) {
    std::vector<uint8_t> bytes;
    if (!start.tagTooLong && reader->seek(start.offset, false)) {
        // The bytes the file has from the tags' end on: the reader's size,
        // not a count the file claims.
        bytes.resize(static_cast<size_t>(std::max<int32_t>(reader->getSize() - start.offset, 0)));
        size_t got = 0;
        while (got < bytes.size()) {
            const int32_t n = reader->read(bytes.data() + got, static_cast<uint32_t>(bytes.size() - got));
            if (n <= 0)
                break;
            got += static_cast<size_t>(n);
        }
        bytes.resize(got);
    }
    reader->seek(0, false);
    const size_t n = std::min(bytes.size(), kModuleHead);
    const std::string inFront = start.tagged ? "an ID3 tag in front of " : "";
    if (start.tagTooLong || bytes.empty() || KindOf(bytes.data(), n) != EFileKind::Unknown) {
        why = OtherFileKind(start, bytes.data(), n) + ", not a tracker module";
        return nullptr;
    }
    // The song once through, and no dither: a module gives the same samples
    // at every play.
    const TOpenMpt& api = OpenMpt();
    if (!api.create) {
        why = "the module library cannot be loaded: " + api.error;
        return nullptr;
    }
    openmpt_module_initial_ctl ctls[] = {{"play.at_end", "stop"}, {"dither", "0"}, {nullptr, nullptr}};
    openmpt_module* module = api.create(bytes.data(), bytes.size(), api.logSilent, nullptr, api.errorIgnore,
                                        nullptr, nullptr, nullptr, ctls);
    if (!module) {
        const std::string kind = ModuleKindOf(bytes.data(), n);
        if (!kind.empty())
            why = inFront + kind + " that the module library cannot read";
        else
            why = start.tagged ? inFront + "data of no known kind, not a tracker module"
                               : "not a readable ." + ext + " module";
        return nullptr;
    }
    const std::string type = COpenMptText(api.metadata(module, "type")).Get();
    const char* kind = KitModuleKindOfType(type);
    if (!kind) {
        std::string format = COpenMptText(api.metadata(module, "type_long")).Get();
        api.destroy(module);
        why = inFront + "a tracker module of another kind (" + (format.empty() ? type : format) +
              "), not IT, XM, S3M or MOD";
        return nullptr;
    }
    const double seconds = api.duration(module);
    if (!(seconds > 0) || !std::isfinite(seconds)) {
        api.destroy(module);
        why = inFront + kind + " whose song plays nothing";
        return nullptr;
    }
    const uint64_t length = static_cast<uint64_t>(std::llround(seconds * CModuleDecoder::kModuleRate));
    return std::make_unique<CModuleDecoder>(module, length);
}

} // namespace

std::unique_ptr<IDecoder> OpenDecoder(IFileReader* reader, const std::string& name) {
    if (!reader)
        return nullptr;
    // An Ogg stream plays whatever the file's name, from its first byte or
    // from the end of the ID3 tags a tagger put in front of it (vorbisfile
    // itself passes over what comes before the first page only within its
    // first 64 KB, which a tag with a picture outgrows).
    const TFileStart start = SkipId3Tags(reader);
    uint8_t magic[4] = {0, 0, 0, 0};
    const size_t got = start.tagTooLong ? 0 : ReadAt(reader, start.offset, magic, sizeof(magic));
    if (KindOf(magic, got) == EFileKind::Ogg) {
        std::string error;
        {
            auto dec = std::make_unique<CVorbisDecoder>(reader, start.offset);
            if (dec->Open(error))
                return dec;
        }
        GetAppLog().BeginError() << "Ogg Vorbis: " << name << ": "
                                 << (error.empty() ? DescribeNonVorbisFile(reader, start) : error);
        return nullptr;
    }
    const std::string ext = LowerExtension(name);
    if (IsModuleExtension(ext)) {
        std::string why;
        if (std::unique_ptr<IDecoder> dec = OpenModule(reader, start, ext, why))
            return dec;
        GetAppLog().BeginError() << "Tracker module: " << name << ": " << why;
        return nullptr;
    }
    // The kit plays Ogg Vorbis and tracker modules (known by their names'
    // extensions) only.
    GetAppLog().BeginError() << "Ogg Vorbis: " << name << ": " << DescribeNonVorbisFile(reader, start);
    return nullptr;
}

IFileReader* CreateDiskFileReader(const char* fileName) {
    if (!fileName || !*fileName)
        return nullptr;
    FILE* f = std::fopen(fileName, "rb");
    if (!f)
        return nullptr;
    return new CDiskFileReader(f, fileName);
}

} // namespace Audio
} // namespace Orv
