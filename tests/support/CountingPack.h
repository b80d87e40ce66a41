#pragma once
// A resource pack over another one that counts, path by path, the reads of
// whole resources (what decoding a picture takes) apart from the reads of a
// resource's first bytes (a header):
//
//   OrvTest::CCountingPack pack(app.GetResourcePack());
//   app.SetResourcePack(&pack);
//   ...
//   EXPECT_EQ(0, pack.WholeReads("data/pic.png"));
#include <cstdint>
#include <map>
#include <set>
#include <string>

#include "platform/Text.h"
#include "resources/ResourcePack.h"

namespace OrvTest {

class CCountingPack : public Orv::IResourcePack {
public:
    explicit CCountingPack(Orv::IResourcePack* inner) : m_inner(inner) {}

    // Whole reads of the path (compared without letter case).
    int WholeReads(const std::string& path) const {
        auto it = m_whole.find(Orv::AsciiLower(path));
        return it == m_whole.end() ? 0 : it->second;
    }
    // Whole reads of every path below the folder that ends with the extension.
    int WholeReadsOf(const std::string& folder, const std::string& extension) const {
        int n = 0;
        const std::string lowFolder = Orv::AsciiLower(folder), lowExtension = Orv::AsciiLower(extension);
        for (const auto& read : m_whole)
            if (read.first.rfind(lowFolder, 0) == 0 && read.first.size() >= lowExtension.size() &&
                read.first.compare(read.first.size() - lowExtension.size(), lowExtension.size(), lowExtension) == 0)
                n += read.second;
        return n;
    }
    int HeadReads(const std::string& path) const {
        auto it = m_heads.find(Orv::AsciiLower(path));
        return it == m_heads.end() ? 0 : it->second;
    }

    void Open(const std::string& archivePath) override { m_inner->Open(archivePath); }
    void GetResource(const Orv::TPathTemplate& path, Orv::TResourceBuffer& buffer, int32_t& size) override {
        ++m_whole[Orv::AsciiLower(path.GetString())];
        m_inner->GetResource(path, buffer, size);
    }
    bool GetExistingResource(const Orv::TPathTemplate& path, Orv::TResourceBuffer& buffer, int32_t& size) override {
        ++m_whole[Orv::AsciiLower(path.GetString())];
        return m_inner->GetExistingResource(path, buffer, size);
    }
    void GetResourceHead(const Orv::TPathTemplate& path, uint32_t maxBytes, Orv::TResourceBuffer& buffer,
                         int32_t& size) override {
        ++m_heads[Orv::AsciiLower(path.GetString())];
        m_inner->GetResourceHead(path, maxBytes, buffer, size);
    }
    std::string GetResourceAsString(const Orv::TPathTemplate& path) override {
        ++m_whole[Orv::AsciiLower(path.GetString())];
        return m_inner->GetResourceAsString(path);
    }
    bool FileExists(const Orv::TPathTemplate& path) override { return m_inner->FileExists(path); }
    bool DirectoryExists(const Orv::TPathTemplate& path) override { return m_inner->DirectoryExists(path); }
    std::string LocalizeResourceName(const Orv::TPathTemplate& path) override {
        return m_inner->LocalizeResourceName(path);
    }
    bool ListFolders(const Orv::TPathTemplate& folder, std::set<std::string>& names) override {
        return m_inner->ListFolders(folder, names);
    }
    bool ListFiles(const Orv::TPathTemplate& folder, std::set<std::string>& names) override {
        return m_inner->ListFiles(folder, names);
    }

private:
    Orv::IResourcePack* m_inner;
    std::map<std::string, int> m_whole;
    std::map<std::string, int> m_heads;
};

} // namespace OrvTest
