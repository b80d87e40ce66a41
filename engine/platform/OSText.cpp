// Text conversions and process start-up helpers for the platform layer.
#include "platform/OSInternal.h"

#include <cerrno>
#include <filesystem>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <system_error>

// Converts text between UTF-8 and wide strings, starts other programs and creates chains of
// folders. The functions share no state and do not call one another. The two converters do not
// report bad input: they put U+FFFD in its place, so a damaged text is not restored by a round
// trip. SpawnProgram reports failure through its result, while CreateFolders throws
// filesystem_error.
extern char** environ;

namespace Orv {
namespace OS {
namespace Internal {

std::string WideToUtf8(const std::wstring& w) {
    std::string out;
    out.reserve(w.size());
    for (size_t i = 0; i < w.size(); ++i) {
        uint32_t c = static_cast<uint32_t>(w[i]);
        // Accept UTF-16 surrogate pairs as well as UTF-32 code points.
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < w.size()) {
            uint32_t lo = static_cast<uint32_t>(w[i + 1]);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600, written below
                // as F0 9F 98 80. The extra step of i keeps the low half from being read again as
                // a lone surrogate.
                c = 0x10000 + ((c - 0xD800) << 10) + (lo - 0xDC00);
                ++i;
            }
        }
        // A joined pair is at least 0x10000, so a surrogate value that is still here had no
        // partner.
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

std::wstring Utf8ToWide(const std::string& s) {
    std::wstring out;
    out.reserve(s.size());
    size_t i = 0;
    const size_t n = s.size();
    auto byte = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
    while (i < n) {
        unsigned char b = byte(i);
        uint32_t c = 0xFFFD;
        size_t len = 1;
        if (b < 0x80) {
            c = b;
        } else if (b >= 0xC2 && b <= 0xF4) {
            size_t need = b >= 0xF0 ? 3 : (b >= 0xE0 ? 2 : 1);
            // The mask keeps the payload bits of the lead byte: 0x1F, 0x0F or 0x07 for one, two or
            // three following bytes.
            uint32_t v = b & (0x3F >> need);
            bool ok = true;
            for (size_t k = 1; k <= need; ++k) {
                if (i + k >= n || (byte(i + k) & 0xC0) != 0x80) {
                    ok = false;
                    break;
                }
                v = (v << 6) | (byte(i + k) & 0x3F);
            }
            const uint32_t minimum[4] = {0, 0x80, 0x800, 0x10000};
            // The minimum rejects overlong forms: E0 80 80 decodes to 0, which is below 0x800. A
            // rejected sequence leaves len at 1, so decoding resumes at the very next byte and a
            // valid character after a broken one is kept.
            if (ok && v >= minimum[need] && v <= 0x10FFFF && !(v >= 0xD800 && v <= 0xDFFF)) {
                c = v;
                len = need + 1;
            }
        }
        out += static_cast<wchar_t>(c);
        i += len;
    }
    return out;
}

bool SpawnProgram(const std::vector<std::string>& argv, bool wait, int* status, pid_t* pidOut) {
    if (status)
        *status = -1;
    if (pidOut)
        *pidOut = 0;
    if (argv.empty())
        return false;
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    // The pointers refer to the caller's strings, so argv must stay unchanged until the spawn call
    // returns.
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The child keeps only descriptors 0 to 2; files and sockets open in this process do not leak
    // into it.
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);
    pid_t pid = 0;
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0)
        return false;
    if (pidOut)
        *pidOut = pid;
    // Without wait the child is not reaped here and *status stays -1. With it, -1 also stands for
    // a child ended by a signal.
    if (wait) {
        int st = 0;
        pid_t r;
        do {
            r = waitpid(pid, &st, 0);
        } while (r < 0 && errno == EINTR);
        if (r == pid && status)
            *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
        // posix_spawnp reports a program missing from PATH as exit status 127.
        if (r == pid && WIFEXITED(st) && WEXITSTATUS(st) == 127)
            return false;
    }
    return true;
}

void CreateFolders(const std::string& path, mode_t mode) {
    if (path.empty())
        return;
    std::string partial;
    size_t pos = 0;
    while (pos <= path.size()) {
        size_t slash = path.find('/', pos);
        if (slash == std::string::npos)
            slash = path.size();
        partial = path.substr(0, slash);
        pos = slash + 1;
        // Skips the empty prefix before a leading slash and the repeats a doubled slash makes:
        // "/a//b" handles just "/a" and "/a//b".
        if (partial.empty() || partial.back() == '/')
            continue;
        struct stat st{};
        if (stat(partial.c_str(), &st) == 0) {
            // A non-directory in the middle is passed over here; the mkdir for the component after
            // it then fails and throws.
            if (!S_ISDIR(st.st_mode) && slash == path.size())
                throw std::filesystem::filesystem_error(
                    "create_directory", partial,
                    std::make_error_code(std::errc::not_a_directory));
            continue;
        }
        // EEXIST is accepted because another process may create the folder between stat and mkdir.
        if (mkdir(partial.c_str(), mode) != 0 && errno != EEXIST)
            throw std::filesystem::filesystem_error("create_directory", partial,
                                                    std::error_code(errno, std::generic_category()));
    }
}

} // namespace Internal
} // namespace OS
} // namespace Orv
