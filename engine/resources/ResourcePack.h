#pragma once
// Resource packs: every data file of the game is read through one
// Orv::IResourcePack. The application makes it with Orv::CreateResourcePack
// when its base folder is set: loose files below the working folder win over
// the entries of the archive "data/resources.bin".
//
//   Orv::TResourceBuffer buf;
//   int32_t size = 0;
//   pack->GetResource("data/fonts/arial.fnt", buf, size);   // size 0: missing
//
// The buffer always holds at least one spare byte after the data, so a reader
// may write a terminating 0 at index size.
#include <cstdint>
#include <exception>
#include <memory>
#include <set>
#include <string>

#include "platform/IApplication.h"
#include "platform/PathTemplate.h"

namespace Orv {

// An owned resource buffer; together with a signed 32-bit size (0: no such resource).
using TResourceBuffer = std::unique_ptr<char[]>;

// The resource layer's error type.
class XResourceError : public std::exception {
public:
    explicit XResourceError(const std::string& message) : m_message(message) {}
    const char* what() const noexcept override { return m_message.c_str(); }
    std::string m_message;
};

class IResourcePack {
public:
    IResourcePack() = default;
    IResourcePack(const IResourcePack&) = delete;
    IResourcePack& operator=(const IResourcePack&) = delete;
    virtual ~IResourcePack() = default;

    // Opens the archive (the file-system pack ignores it).
    virtual void Open(const std::string& archivePath) = 0;
    // Replaces buffer (freed first) with the resource's bytes; size 0 means missing.
    virtual void GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) = 0;
    // The resource as a byte string; empty when missing.
    virtual std::string GetResourceAsString(const TPathTemplate& path) = 0;
    virtual bool FileExists(const TPathTemplate& path) = 0;
    virtual bool DirectoryExists(const TPathTemplate& path) = 0;
    // FileExists, then GetResource when it holds: false (buffer freed, size
    // 0) when the path does not exist, else true with GetResource's answer.
    virtual bool GetExistingResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) {
        if (!FileExists(path)) {
            buffer.reset();
            size = 0;
            return false;
        }
        GetResource(path, buffer, size);
        return true;
    }
    // The first bytes of the resource, at most maxBytes (a file's header),
    // without reading or unpacking the rest where the pack can avoid it;
    // size 0 when missing. Nothing is logged: the caller reads the whole
    // resource when the head does not do.
    virtual void GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                                 int32_t& size) {
        GetResource(path, buffer, size);
        if (size > 0 && uint32_t(size) > maxBytes)
            size = int32_t(maxBytes);
    }
    // The first existing localised variant of the name, else the name unchanged.
    virtual std::string LocalizeResourceName(const TPathTemplate& path) = 0;
    // Add the lower-case names of the sub-folders (files) of folder to names;
    // false when the folder does not exist. The set is never cleared.
    virtual bool ListFolders(const TPathTemplate& folder, std::set<std::string>& names) = 0;
    virtual bool ListFiles(const TPathTemplate& folder, std::set<std::string>& names) = 0;
};

// The smart pack over the loose files of the working folder (g_Application's
// GetCurrentDir, else the process's current folder) and the archive at archivePath.
std::unique_ptr<IResourcePack> CreateResourcePack(const std::string& archivePath);

// The application's resource pack; null before the application or its pack exists.
inline IResourcePack* GetApplicationPack() {
    return g_Application ? g_Application->GetResourcePack() : nullptr;
}

namespace Internal {

class CResourcePack;

// Loose files below a base folder, found case-insensitively.
class CFileSystemResourcePack : public IResourcePack {
public:
    explicit CFileSystemResourcePack(const std::string& baseFolder);

    void Open(const std::string& archivePath) override;
    void GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) override;
    std::string GetResourceAsString(const TPathTemplate& path) override;
    bool FileExists(const TPathTemplate& path) override;
    bool DirectoryExists(const TPathTemplate& path) override;
    bool GetExistingResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) override;
    void GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                         int32_t& size) override;
    std::string LocalizeResourceName(const TPathTemplate& path) override;
    bool ListFolders(const TPathTemplate& folder, std::set<std::string>& names) override;
    bool ListFiles(const TPathTemplate& folder, std::set<std::string>& names) override;

    const std::string& GetBaseFolder() const { return m_baseFolder; }

private:
    // The real path below the base folder, or empty when nothing matches.
    std::string Find(const std::string& relative) const;
    // Loads the real file into buffer (size 0 when it cannot be read).
    void Load(const std::string& real, TResourceBuffer& buffer, int32_t& size);

    std::string m_baseFolder;
};

// Loose files first, then the archive.
class CSmartResourcePack : public IResourcePack {
public:
    CSmartResourcePack(const std::string& baseFolder, const std::string& archivePath);
    ~CSmartResourcePack() override;

    void Open(const std::string& archivePath) override;
    void GetResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) override;
    std::string GetResourceAsString(const TPathTemplate& path) override;
    bool FileExists(const TPathTemplate& path) override;
    bool DirectoryExists(const TPathTemplate& path) override;
    bool GetExistingResource(const TPathTemplate& path, TResourceBuffer& buffer, int32_t& size) override;
    void GetResourceHead(const TPathTemplate& path, uint32_t maxBytes, TResourceBuffer& buffer,
                         int32_t& size) override;
    std::string LocalizeResourceName(const TPathTemplate& path) override;
    bool ListFolders(const TPathTemplate& folder, std::set<std::string>& names) override;
    bool ListFiles(const TPathTemplate& folder, std::set<std::string>& names) override;

private:
    std::unique_ptr<CResourcePack> m_archive;
    std::unique_ptr<CFileSystemResourcePack> m_files;
};

// The variant rule shared by both packs: the candidates stem,<platform>,<lang>ext,
// stem,std,<lang>ext, stem,std,-ext and stem,-,<lang>ext in the name's folder,
// in this order.
struct TLocalizedCandidates {
    std::string candidates[4];
};
TLocalizedCandidates MakeLocalizedCandidates(const std::string& name, const std::string& platform,
                                             const std::string& lang);

} // namespace Internal
// The picture texture + ".j" of the application's pack as the desktop
// wallpaper (only a log line when the pack lacks it).
void SetWallpaper(const TPathTemplate& texture);

} // namespace Orv
