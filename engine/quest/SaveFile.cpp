#include "quest/SaveFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>

#include "data/Quest.h"
#include "platform/IApplication.h"
#include "platform/Log.h"
#include "platform/OS.h"
#include "platform/PathTemplate.h"
#include "platform/Text.h"
#include "resources/ResourcePack.h"
#include "Scenery/scene/SceneLoadResult.h"
#include "quest/Sha1.h"
#include "quest/TextArchive.h"

namespace Orv {

using Internal::CArchiveReader;
using Internal::CArchiveWriter;
using Internal::XArchiveError;

namespace {

const int64_t kFormatVersion = 10;
// Save files are numbers and short texts: a game with thousands of scenes,
// quests and items writes well under a megabyte. Anything this large is not
// one.
const uint64_t kMaxFileSize = uint64_t(16) << 20;
// What a game read from a file may take in memory: this many bytes per byte
// of the archive, plus a fixed allowance that small files never reach.
// Numbers and texts take about as much room in memory as in the file; only
// a file made to be expensive (millions of empty texts) gets beyond it.
const size_t kMemoryPerByte = 4;
const size_t kMemoryAllowance = size_t(4) << 20;
// The allocator's bookkeeping of an object made on its own (an inventory
// slot), charged on top of the object itself.
const size_t kNodeBytes = 4 * sizeof(void*) + 16;

// The classes of the archive. Their class numbers come from the order in
// which a file meets them, not from this list.
enum EClass : size_t {
    kSavedGame,
    kQuestEngine,
    kQuestSet,
    kQuestId,
    kSceneSet,
    kSceneId,
    kItemSet,
    kItemId,
    kTextSet,
    kPairSet,
    kItemWidgetPair,
    kWidgetId,
    kInventory,
    kSlotVector,
    kSlot,
    kFlagsMap,
    kFlagsPair,
    kHiddenMap,
    kHiddenPair,
    kHiddenList,
    kHiddenState,
    kHiddenId,
    kStringsMap,
    kStringsPair,
    kTextMap,
    kTextPair,
    kClassCount
};

class XIncompatible : public std::exception {};

// The archive reader with the memory the game read so far has taken.
class CGameReader : public CArchiveReader {
public:
    CGameReader(const char* data, size_t size)
        : CArchiveReader(data, size, kClassCount), m_budget(size * kMemoryPerByte + kMemoryAllowance) {}
    // Accounts for bytes more of memory; a file that would make the game
    // take more than its budget is refused before it gets there.
    void Charge(size_t bytes) {
        if (bytes > m_budget)
            throw XArchiveError("saved game too large for its file");
        m_budget -= bytes;
    }

private:
    size_t m_budget;
};

// The memory an element keeps outside its own bytes.
size_t HeapBytes(const std::string& text) {
    static const size_t kInline = std::string().capacity();
    return text.capacity() > kInline ? text.capacity() + 1 : 0;
}
template <class Tag>
size_t HeapBytes(const GuidT<Tag>&) {
    return 0;
}
// Nested collections are charged element by element as they are read.
template <class T>
size_t HeapBytes(const T&) {
    return 0;
}
template <class T1, class T2>
size_t HeapBytes(const std::pair<T1, T2>& p) {
    return HeapBytes(p.first) + HeapBytes(p.second);
}

// --- plain values: one function for both directions ------------------------------

template <class A>
void Word(A& ar, uint32_t& w) {
    if constexpr (A::kReading)
        w = static_cast<uint32_t>(ar.Unsigned(0xFFFFFFFFu));
    else
        ar.Unsigned(w);
}

template <class A>
void Text(A& ar, std::string& text) {
    if constexpr (A::kReading)
        text = ar.Text();
    else
        ar.Text(text);
}

template <class A>
void Bool(A& ar, bool& b) {
    if constexpr (A::kReading)
        b = ar.Bool();
    else
        ar.Bool(b);
}

template <class A, class Tag>
void Id(A& ar, size_t cls, GuidT<Tag>& g) {
    ar.Value(cls);
    if constexpr (A::kReading) {
        Word(ar, g.a);
        Word(ar, g.b);
        Word(ar, g.c);
        Word(ar, g.d);
    } else {
        ar.Words(g.a, g.b, g.c, g.d);
    }
}

// --- collections ------------------------------------------------------------------

template <class A>
size_t Header(A& ar, size_t cls, size_t size) {
    ar.Value(cls);
    if constexpr (A::kReading) {
        size = ar.Count();
    } else {
        ar.Count(size);
    }
    ar.ItemVersion();
    return size;
}

// The elements of a sorted container read as they come, in one block: the
// count is charged before the block is made, so a count the file cannot
// back costs nothing.
template <class A, class T>
void ReserveFor(A& ar, std::vector<T>& values, size_t n) {
    ar.Charge(n * sizeof(T));
    values.reserve(n);
}

// Sets: ascending order on writing; refilled on reading.
template <class A, class T, class F>
void SetOf(A& ar, size_t cls, CFlatSet<T>& set, F element) {
    const size_t n = Header(ar, cls, set.size());
    if constexpr (A::kReading) {
        std::vector<T> values;
        ReserveFor(ar, values, n);
        for (size_t i = 0; i < n; ++i) {
            values.emplace_back();
            element(ar, values.back());
            ar.Charge(HeapBytes(values.back()));
        }
        // Written in ascending order: adopting them then costs no search.
        set.Adopt(std::move(values));
    } else {
        // Writing only reads the element: no copy of it is made.
        for (const T& v : set)
            element(ar, const_cast<T&>(v));
    }
}

// Vectors: sequence order.
template <class A, class T, class F>
void SequenceOf(A& ar, size_t cls, std::vector<T>& seq, F element) {
    const size_t n = Header(ar, cls, seq.size());
    if constexpr (A::kReading) {
        seq.clear();
        ReserveFor(ar, seq, n);
        for (size_t i = 0; i < n; ++i) {
            seq.emplace_back();
            element(ar, seq.back());
        }
    } else {
        for (auto& v : seq)
            element(ar, v);
    }
}

// Maps: each element a pair value (class information the first time), key, value.
template <class A, class K, class V, class FK, class FV>
void MapOf(A& ar, size_t cls, size_t pairCls, CFlatMap<K, V>& map, FK key, FV value) {
    const size_t n = Header(ar, cls, map.size());
    if constexpr (A::kReading) {
        std::vector<std::pair<K, V>> entries;
        ReserveFor(ar, entries, n);
        for (size_t i = 0; i < n; ++i) {
            ar.Value(pairCls);
            entries.emplace_back();
            key(ar, entries.back().first);
            value(ar, entries.back().second);
            ar.Charge(HeapBytes(entries.back()));
        }
        // Out of order (no game writes it so): sorting takes a buffer.
        if (CFlatMap<K, V>::NeedsSorting(entries))
            ar.Charge(n * sizeof(std::pair<K, V>));
        map.Adopt(std::move(entries));
    } else {
        for (auto& entry : map) {
            ar.Value(pairCls);
            key(ar, entry.first);
            value(ar, entry.second);
        }
    }
}

template <class A>
void TextSet(A& ar, CFlatSet<std::string>& set) {
    SetOf(ar, kTextSet, set, [](A& a, std::string& t) { Text(a, t); });
}

template <class A, class Tag>
auto IdOf(size_t cls) {
    return [cls](A& a, GuidT<Tag>& g) { Id(a, cls, g); };
}

} // namespace

// --- the saved game's members, in file order ------------------------------------------

template <class A>
void Quest::CQuestEngine::Serialize(A& ar) {
    SetOf(ar, kQuestSet, m_pending, IdOf<A, GUID_QUEST>(kQuestId));
    SetOf(ar, kQuestSet, m_active, IdOf<A, GUID_QUEST>(kQuestId));
    SetOf(ar, kQuestSet, m_completed, IdOf<A, GUID_QUEST>(kQuestId));
    SetOf(ar, kSceneSet, m_completedScenes, IdOf<A, GUID_SCENE>(kSceneId));
    SetOf(ar, kSceneSet, m_visited, IdOf<A, GUID_SCENE>(kSceneId));
    SetOf(ar, kItemSet, m_foundItems, IdOf<A, GUID_INVENTORY_ITEM>(kItemId));
    SetOf(ar, kItemSet, m_usedItems, IdOf<A, GUID_INVENTORY_ITEM>(kItemId));
    TextSet(ar, m_objectives);
    SetOf(ar, kPairSet, m_multiUse, [](A& a, std::pair<GuidT<GUID_INVENTORY_ITEM>, GuidT<GUID_WIDGET>>& p) {
        a.Value(kItemWidgetPair);
        Id(a, kItemId, p.first);
        Id(a, kWidgetId, p.second);
    });
}

template <class A>
void CSavedGame::Serialize(A& ar) {
    ar.Value(kQuestEngine);
    m_questEngine.Serialize(ar);

    ar.Value(kInventory);
    if constexpr (A::kReading) {
        const size_t n = Header(ar, kSlotVector, 0);
        if (n > kMaxInventorySlots)
            throw XArchiveError("inventory of " + std::to_string(n) + " slots, more than " +
                                std::to_string(kMaxInventorySlots));
        m_inventory.Clear();
        for (size_t i = 0; i < n; ++i) {
            ar.Pointer(kSlot);
            GuidT<GUID_INVENTORY_ITEM> item;
            Id(ar, kItemId, item);
            ar.Charge(kNodeBytes + sizeof(void*) + sizeof(CInventorySlot));
            m_inventory.RestoreSlot(item);
        }
    } else {
        const CInventory::TSlotList& slots = m_inventory.GetSlots();
        Header(ar, kSlotVector, slots.size());
        for (const auto& slot : slots) {
            ar.Pointer(kSlot);
            GuidT<GUID_INVENTORY_ITEM> item = slot->GetUid();
            Id(ar, kItemId, item);
        }
    }

    Text(ar, m_location);
    Text(ar, m_player);
    // The name becomes the save file's name: a refused one makes the file a
    // damaged one.
    if constexpr (A::kReading) {
        std::string why;
        if (!IsPlayerNameAccepted(m_player, &why))
            throw XArchiveError(why);
    }
    MapOf(ar, kFlagsMap, kFlagsPair, m_flags, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, CFlatSet<std::string>& s) { TextSet(a, s); });
    MapOf(ar, kHiddenMap, kHiddenPair, m_hiddenObjects, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, std::vector<CHiddenObjectIngame>& list) {
              SequenceOf(a, kHiddenList, list, [](A& b, CHiddenObjectIngame& h) {
                  b.Value(kHiddenState);
                  Id(b, kHiddenId, h.uid);
                  Bool(b, h.found);
                  Bool(b, h.accessible);
              });
          });
    MapOf(ar, kStringsMap, kStringsPair, m_strings, IdOf<A, GUID_SCENE>(kSceneId),
          [](A& a, CFlatMap<std::string, std::string>& texts) {
              MapOf(a, kTextMap, kTextPair, texts, [](A& b, std::string& k) { Text(b, k); },
                    [](A& b, std::string& v) { Text(b, v); });
          });

    if constexpr (A::kReading) {
        const int64_t d = ar.Number();
        if (d < 0 || d > 2)
            throw XArchiveError("bad difficulty " + std::to_string(d));
        m_difficulty = static_cast<EDifficulty>(d);
    } else {
        ar.Number(static_cast<int32_t>(m_difficulty));
    }
    Bool(ar, m_showTutorial);
}

// --- writing -------------------------------------------------------------------------

std::string BuildSnapshot(CSavedGame& game) {
    std::string file;
    BuildSnapshot(game, file);
    return file;
}

void BuildSnapshot(CSavedGame& game, std::string& file) {
    // The digest's place first, then the archive written over what the
    // string holds: the last file's bytes when it is kept from save to save.
    const size_t start = Internal::TStoredDigest().size();
    if (file.size() < start)
        file.resize(start);
    // Each piece of the archive is hashed where it was written.
    Internal::SHA1 sha;
    CArchiveWriter ar(kClassCount, file, start, [&sha](const char* bytes, size_t size) { sha.Input(bytes, size); });
    ar.Header();
    ar.Number(kFormatVersion);
    ar.Pointer(kSavedGame);
    game.Serialize(ar);
    ar.Flush();
    Internal::TSha1Words words{};
    sha.Result(words);
    const Internal::TStoredDigest digest = Internal::StoredDigest(words);
    std::copy(digest.begin(), digest.end(), file.begin());
}

bool WriteSnapshot(const std::string& snapshot, const std::string& path, std::string& error) {
    return OS::WriteFileAtomic(path, snapshot, error);
}

// --- reading -------------------------------------------------------------------------

TSnapshotResult ReadSnapshotArchive(const char* data, size_t size) {
    TSnapshotResult result;
    std::unique_ptr<CSavedGame> game;
    try {
        CGameReader ar(data, size);
        ar.Header();
        if (ar.Number() != kFormatVersion)
            throw XIncompatible();
        ar.Pointer(kSavedGame);
        game.reset(new CSavedGame());
        game->SetAutosave(false);
        game->Serialize(ar);
    } catch (const XIncompatible&) {
        result.status = ESnapshotStatus::INCOMPATIBLE;
        return result;
    } catch (const XArchiveError& e) {
        result.status = ESnapshotStatus::UNREADABLE;
        result.corrupt = true;
        result.error = e.what();
        return result;
    } catch (const std::bad_alloc&) {
        result.status = ESnapshotStatus::UNREADABLE;
        result.corrupt = true;
        result.error = "out of memory";
        return result;
    }
    result.status = ESnapshotStatus::OK;
    result.game = std::move(game);
    return result;
}

namespace {

// The bytes of a file, not cleared before they are read into.
struct TFileBytes {
    std::unique_ptr<char[]> data;
    size_t size = 0;
};

// The whole file, or false with a reason for step 7 (too large) or none (cannot open).
bool ReadWholeFile(const std::string& path, TFileBytes& bytes, bool& tooLarge) {
    tooLarge = false;
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    if (static_cast<uint64_t>(st.st_size) > kMaxFileSize) {
        tooLarge = true;
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    // Read to the end, whatever the size said: the file may have changed since.
    size_t capacity = static_cast<size_t>(st.st_size) + 1;
    bytes.data.reset(new char[capacity]);
    size_t done = 0;
    bool ok = true;
    for (;;) {
        if (done == capacity) {
            if (capacity > kMaxFileSize) {
                tooLarge = true;
                ok = false;
                break;
            }
            std::unique_ptr<char[]> larger(new char[capacity * 2]);
            std::memcpy(larger.get(), bytes.data.get(), done);
            bytes.data = std::move(larger);
            capacity *= 2;
        }
        const ssize_t n = ::read(fd, bytes.data.get() + done, capacity - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            ok = false;
            break;
        }
        if (n == 0)
            break;
        done += static_cast<size_t>(n);
    }
    ::close(fd);
    bytes.size = ok ? done : 0;
    return ok;
}

// A location that leads to no scene (no folder, a folder without a scene,
// a name with "*" that no folder answers) would leave the player where the
// game asks for it (the logo) for good, or in an empty scene that is saved
// again; one that is no place to stand (a close-up, a dialog, a menu) would
// load without a way out, and one spelt otherwise than the game stores it
// without its script. The game goes to its first scene instead, as for a
// game saved before any scene; the line says which of them it was.
void ForgetUnplayableLocation(CSavedGame& game) {
    const std::string& location = game.GetLocation();
    if (location.empty())
        return;
    IResourcePack* pack = g_Application ? g_Application->GetResourcePack() : nullptr;
    const std::string stored = CSavedGame::LocationFor(location);
    const char* refused = nullptr;
    if (stored == location) {
        if (!pack || FindScene(*pack, location))
            return;
        refused = "has no scene";
    } else if (stored.empty() && IsPlainScenePath(AsciiLower(location))) {
        refused = "is no place to stand (a close-up, a dialog or a menu)";
    } else {
        refused = "is not spelt as the game stores a location";
    }
    GetAppLog().BeginError() << "Saved location " << location << " " << refused
                             << "; the game starts at its first scene";
    GetAppLog();
    game.ClearLocation();
}

TSnapshotResult Failure(ESnapshotStatus status, bool corrupt, const std::string& error) {
    TSnapshotResult r;
    r.status = status;
    r.corrupt = corrupt;
    r.error = error;
    GetAppLog().BeginError() << error;
    return r;
}

} // namespace

TSnapshotResult LoadSnapshot(const std::string& path) {
    TFileBytes file;
    bool tooLarge = false;
    if (!ReadWholeFile(path, file, tooLarge)) {
        if (tooLarge)
            return Failure(ESnapshotStatus::UNREADABLE, true, "SavedGame.LoadSnapshot: file too large");
        return Failure(ESnapshotStatus::CANT_OPEN, false, "ERR Can't open saved game: " + path);
    }
    const char* const bytes = file.data.get();
    if (file.size < 20)
        return Failure(ESnapshotStatus::UNREADABLE, true, "SavedGame.LoadSnapshot: file shorter than 20 bytes");

    Internal::TStoredDigest stored;
    std::memcpy(stored.data(), bytes, stored.size());
    const Internal::TSha1Words words = Internal::Sha1Digest(bytes + 20, file.size - 20);
    if (!Internal::DigestEquals(words, Internal::WordsOfStoredDigest(stored)))
        return Failure(ESnapshotStatus::CORRUPTED, true, "ERR Save file is corrupted: " + path);

    TSnapshotResult result = ReadSnapshotArchive(bytes + 20, file.size - 20);
    switch (result.status) {
    case ESnapshotStatus::OK:
        break;
    case ESnapshotStatus::INCOMPATIBLE:
        return Failure(result.status, false, "ERR Incompatible saved game. Progress lost. " + path);
    default:
        return Failure(result.status, true, "SavedGame.LoadSnapshot: " + result.error);
    }
    // Only a game read in full touches the running game's quests: a file
    // that breaks half-way leaves them as they were.
    if (Quest::CQuestGroupedStorage* store = Quest::GetQuestStore())
        store->RestoreFileStates();
    ForgetUnplayableLocation(*result.game);
    result.game->SetAutosave(true);
    result.game->GetQuestEngine().OnLoaded();
    // Until the game changes, its file is the one just checked.
    result.game->NoteSavedFile(path, stored);
    return result;
}

} // namespace Orv
