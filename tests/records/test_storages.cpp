/*
 * Checks the in-memory stores for records: a flat map, a store of groups with a combined all-items
 * store, a tree and a list read from XML. Most tests are about what happens to a value on
 * replacement, removal and destruction, and about lookups that miss, which must leave the caller's
 * variable alone. Small derived stores count virtual calls or loads, and small tracked objects
 * count their deletions in a map outside the store. Those maps must outlive the stores, because
 * destructors write to them.
 */
#include <map>
#include <string>

#include <boost/shared_ptr.hpp>
#include <gtest/gtest.h>

#include "records/FlatStorage.h"
#include "records/GroupedStorage.h"
#include "records/InfoStorage.h"
#include "records/TreeStorage.h"
#include "data/records/DragDrop.h"
#include "data/records/NavLink.h"

using namespace Orv;
typedef GuidT<GUID_SCENE> TScene;
typedef GuidT<GUID_ANIMATOR> TAnim;

// --- flat store ------------------------------------------------------------------

TEST(FlatStorage, SetReplacesAndGetCopiesOut) {
    CFlatStorage<TAnim, boost::shared_ptr<int>> store;
    boost::shared_ptr<int> first(new int(1)), second(new int(2));
    store.Set(TAnim(1, 0, 0, 0), first);
    store.Set(TAnim(1, 0, 0, 0), second);
    EXPECT_EQ(store.Size(), 1u);
    // Only the local pointer is left, so the store kept no reference to the value it replaced.
    EXPECT_EQ(first.use_count(), 1); // the replaced value was released
    boost::shared_ptr<int> out;
    ASSERT_TRUE(store.Get(TAnim(1, 0, 0, 0), out));
    EXPECT_EQ(out.get(), second.get()); // the stored object itself

    boost::shared_ptr<int> keep(new int(7));
    EXPECT_FALSE(store.Get(TAnim(2, 0, 0, 0), keep));
    EXPECT_EQ(*keep, 7); // untouched
    EXPECT_FALSE(store.DefaultValue());
}

TEST(FlatStorage, RecordStoresCopyAndRawPointersAreNotOwned) {
    CFlatStorage<GuidT<GUID_NAVLINK>, Generated::MNavLink> records;
    Generated::MNavLink link;
    link.id = "a";
    records.Set(GuidT<GUID_NAVLINK>(1, 1, 1, 1), link);
    Generated::MNavLink out;
    out.id = "filled";
    EXPECT_FALSE(records.Get(GuidT<GUID_NAVLINK>(2, 2, 2, 2), out));
    EXPECT_EQ(out.id, "filled");
    ASSERT_TRUE(records.Get(GuidT<GUID_NAVLINK>(1, 1, 1, 1), out));
    // Get hands out a copy, so this change must not reach the stored record, which is read again
    // below.
    out.id = "changed";
    Generated::MNavLink again;
    records.Get(GuidT<GUID_NAVLINK>(1, 1, 1, 1), again);
    EXPECT_EQ(again.id, "a");

    // These are locals, so a store that deleted its raw pointers on replacement or destruction
    // would free memory that never came from new.
    int a = 1, b = 2;
    CFlatStorage<std::string, int*> raw;
    raw.Set("k", &a);
    raw.Set("k", &b); // a is only forgotten
    int* p = nullptr;
    ASSERT_TRUE(raw.Get("k", p));
    EXPECT_EQ(p, &b);
    EXPECT_EQ(raw.DefaultValue(), nullptr);
}

TEST(FlatStorage, EmptyStoreOperationsAndKeyOrder) {
    CFlatStorage<std::string, int> s;
    s.Remove("none");
    EXPECT_FALSE(s.Contains("none"));
    s.Clear();
    EXPECT_EQ(s.Size(), 0u);
    // Inserted out of order to show that iteration follows the keys. They compare by character
    // code, so the capital B comes before a.
    for (const char* k : {"b", "B", "ab", "a"})
        s.Set(k, 1);
    std::string order;
    for (const auto& kv : s)
        order += kv.first + ",";
    EXPECT_EQ(order, "B,a,ab,b,");

    CFlatStorage<TScene, int> g;
    g.Set(TScene(0x80000000u, 0, 0, 0), 2);
    g.Set(TScene(0x7fffffffu, 9, 9, 9), 1);
    // The first words compare as unsigned, so 0x7fffffff comes before 0x80000000 although it was
    // added later.
    EXPECT_EQ(g.begin()->second, 1);
    EXPECT_EQ(g.DefaultValue(), 0);
    CFlatStorage<TScene, TScene> guids;
    EXPECT_TRUE(guids.DefaultValue().IsNull());
}

namespace {
// Counts the virtual calls Set makes.
class CCountingStore : public CFlatStorage<int, int> {
public:
    bool Contains(const int& k) const override {
        ++contains;
        // The qualified name calls the base version directly; an unqualified call would come back
        // to this override without end.
        return CFlatStorage::Contains(k);
    }
    void Remove(const int& k) override {
        ++removes;
        CFlatStorage::Remove(k);
    }
    // Mutable because Contains is const and still has to count.
    mutable int contains = 0;
    int removes = 0;
};
} // namespace

// Set asks Contains first and calls Remove only when the key is already there. A derived store can
// therefore act on replacement by overriding Remove, which holds only while Set goes through the
// virtual calls.
TEST(FlatStorage, SetGoesThroughVirtualContainsAndRemove) {
    CCountingStore s;
    s.Set(1, 1);
    EXPECT_EQ(s.contains, 1);
    EXPECT_EQ(s.removes, 0);
    s.Set(1, 2);
    EXPECT_EQ(s.contains, 2);
    EXPECT_EQ(s.removes, 1);
    EXPECT_TRUE(s.LoadStorage(TPathTemplate("ignored")));
}

// --- grouped store -----------------------------------------------------------------

namespace {
// A store whose loader fills a group only for scenes it has "data" for.
class CLazyStore : public CGroupedStorage<TScene, std::string, int> {
public:
    // Counts every request, also those that find nothing. Set creates the group as it adds the
    // items, so returning false before any Set leaves no group behind.
    bool LoadGroup(const TScene& g) override {
        ++loads;
        auto it = data.find(g);
        if (it == data.end())
            return false;
        for (const auto& kv : it->second)
            Set(g, kv.first, kv.second);
        return true;
    }
    std::map<TScene, std::map<std::string, int>> data;
    int loads = 0;
};
} // namespace

TEST(GroupedStorage, GroupsAndTheAllItemsStore) {
    CLazyStore s;
    const TScene g1(1, 0, 0, 0), g2(2, 0, 0, 0), g3(3, 0, 0, 0);
    s.Set(g1, "k", 10);
    s.Set(g2, "k", 20);
    int v = -1;
    EXPECT_TRUE(s.Get(g1, "k", v));
    EXPECT_EQ(v, 10);
    EXPECT_TRUE(s.Get(g2, "k", v));
    EXPECT_EQ(v, 20);
    EXPECT_TRUE(s.GetAny("k", v));
    // Both groups use the key "k", but the all-items store has one entry per key, and the later
    // Set wins.
    EXPECT_EQ(v, 20);

    s.Remove(g3, "k"); // no such group: nothing happens
    EXPECT_TRUE(s.ContainsAny("k"));
    s.Remove(g1, "k");
    EXPECT_TRUE(s.Get(g2, "k", v));
    EXPECT_EQ(v, 20);
    // Removing "k" from the first group also removed the all-items entry, although that held the
    // second group's 20. The second group keeps its own item, so Get and GetAny can disagree after
    // a removal.
    EXPECT_FALSE(s.ContainsAny("k"));
    EXPECT_FALSE(s.Contains(g1, "k"));

    v = 99;
    EXPECT_FALSE(s.Get(g3, "k", v));
    EXPECT_EQ(v, 99);
    EXPECT_FALSE(s.GetAny("zz", v));
    EXPECT_EQ(v, 99);
    // None of the lookups above asked the loader, not even the one for a group that does not
    // exist.
    EXPECT_EQ(s.loads, 0);

    s.Clear();
    EXPECT_TRUE(s.GetGroups().empty());
    EXPECT_EQ(s.GetAll().Size(), 0u);
}

TEST(GroupedStorage, LazyLoading) {
    CLazyStore s;
    const TScene withData(1, 0, 0, 0), empty(2, 0, 0, 0), fresh(3, 0, 0, 0);
    s.data[withData] = {{"a", 1}, {"b", 2}};

    // Contains and Get never load, even when the loader has data.
    int v = 0;
    EXPECT_FALSE(s.Contains(withData, "a"));
    EXPECT_FALSE(s.Get(withData, "a", v));
    // The two flags are create and load. With both off, a missing group is simply null.
    EXPECT_EQ(s.GetGroup(withData, false, false), nullptr);
    EXPECT_EQ(s.loads, 0);

    // Load without create: the loaded group.
    auto* group = s.GetGroup(withData, false, true);
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->Size(), 2u);
    EXPECT_EQ(s.loads, 1);
    // The same pointer comes back, so the group was neither rebuilt nor loaded again.
    EXPECT_EQ(s.GetGroup(withData, false, true), group); // existing: no second load
    EXPECT_EQ(s.loads, 1);

    // A loader that finds nothing: null, and no group is made.
    EXPECT_EQ(s.GetGroup(empty, false, true), nullptr);
    EXPECT_EQ(s.loads, 2);
    EXPECT_EQ(s.GetGroups().count(empty), 0u);

    // Create and load: a new empty group, no load.
    auto* made = s.GetGroup(fresh, true, true);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->Size(), 0u);
    EXPECT_EQ(s.loads, 2);
}

TEST(GroupedStorage, ReversedIndexNeverLoads) {
    CReversedGroupedStorage<TScene, std::string, GuidT<GUID_SCRIPT>> index;
    EXPECT_THROW(index.LoadGroup(TScene(1, 0, 0, 0)), XAbstractMethodCall);
    // Asking for a missing group with load on reaches LoadGroup, so the exception passes through
    // to the caller.
    EXPECT_THROW(index.GetGroup(TScene(1, 0, 0, 0), false, true), XAbstractMethodCall);
    // Set makes the group itself and needs no loader.
    index.Set(TScene(1, 0, 0, 0), "name", GuidT<GUID_SCRIPT>(5, 5, 5, 5));
    GuidT<GUID_SCRIPT> out;
    EXPECT_TRUE(index.GetAny("name", out));
    EXPECT_EQ(out, GuidT<GUID_SCRIPT>(5, 5, 5, 5));
}

namespace {
// Counts its deletions by id, so a leaked object has no entry and one deleted twice would show 2.
// It holds the map by reference, so the map must live longer.
struct TTracked {
    explicit TTracked(std::map<int, int>& d, int i) : deletions(d), id(i) {}
    ~TTracked() { ++deletions[id]; }
    std::map<int, int>& deletions;
    int id;
};
class COwningStore : public COwningGroupedStorage<TScene, GuidT<GUID_QUEST>, TTracked> {
public:
    bool LoadGroup(const TScene&) override { return true; }
};
} // namespace

TEST(GroupedStorage, OwningStoreDeletesEachObjectOnce) {
    std::map<int, int> deletions;
    // Kept outside the block as a raw pointer, so that the object can be looked at after the store
    // has replaced it.
    TTracked* replaced = new TTracked(deletions, 1);
    {
        COwningStore s;
        const TScene g1(1, 0, 0, 0), g2(2, 0, 0, 0);
        const GuidT<GUID_QUEST> q(7, 7, 7, 7), r(8, 8, 8, 8);
        s.Set(g1, q, replaced);
        s.Set(g1, q, new TTracked(deletions, 2));     // replaces 1 in group and all-items
        TTracked* shared = new TTracked(deletions, 3);
        s.Set(g1, r, shared);
        // The same pointer is registered twice, but it must be deleted once only.
        s.Set(g2, r, shared);                         // one object in two groups
        s.Set(g2, q, new TTracked(deletions, 4));
        s.Remove(g2, q);                              // removed, still owned
        EXPECT_TRUE(deletions.empty());               // holders may still use them
        // Reading through this pointer is valid only because replacement does not delete. An
        // object stays alive until the store is cleared or destroyed.
        EXPECT_EQ(replaced->id, 1);
        // Five Set calls brought in four different objects. The replaced, the shared and the
        // removed one each count once.
        EXPECT_EQ(s.OwnedCount(), 4u);
    }
    EXPECT_EQ(deletions, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}}));

    std::map<int, int> cleared;
    COwningStore c;
    // A null group and a null key are stored like any others.
    c.Set(TScene(), GuidT<GUID_QUEST>(), new TTracked(cleared, 9));
    c.Clear();
    // Clear deletes at once, before the store itself goes away.
    EXPECT_EQ(cleared, (std::map<int, int>{{9, 1}}));
    EXPECT_EQ(c.OwnedCount(), 0u);
}

// --- tree store ---------------------------------------------------------------------

namespace {
// Neither the node nor the tree is given a key separately, so uid is what a search has to go by.
// The destructor counts deletions by id, which tells items apart even when they share a uid.
struct TItem {
    TItem(std::map<int, int>& d, int i, GuidT<GUID_INVENTORY_ITEM> u) : deletions(d), id(i), uid(u) {}
    ~TItem() { ++deletions[id]; }
    std::map<int, int>& deletions;
    int id;
    GuidT<GUID_INVENTORY_ITEM> uid;
};
class CTestTree : public CTreeStorage<GuidT<GUID_INVENTORY_ITEM>, TItem> {
public:
    bool Load(const TPathTemplate&) override { return true; }
};
typedef CTreeNode<GuidT<GUID_INVENTORY_ITEM>, TItem> TNode;
// Builds a node around a new item and hands it to the parent. From then on the tree owns both, so
// callers must not delete what they get back; the pointer serves to add children and to compare.
TNode* Add(TNode* parent, std::map<int, int>& d, int id, uint32_t uid) {
    TNode* n = new TNode();
    n->SetValue(new TItem(d, id, GuidT<GUID_INVENTORY_ITEM>(uid, 0, 0, 0)));
    return parent->AddChild(n);
}
} // namespace

TEST(TreeStorage, PreOrderFindAndDeleteOnce) {
    std::map<int, int> deletions;
    {
        CTestTree tree;
        TNode* root = &tree.GetRoot();
        TNode* a = Add(root, deletions, 1, 10);
        TNode* a1 = Add(a, deletions, 2, 11);
        TNode* a11 = Add(a1, deletions, 3, 12);
        Add(a, deletions, 4, 20);   // duplicate uid, after a's subtree started
        Add(root, deletions, 5, 11); // duplicate of a1's uid in a later location
        Add(root, deletions, 6, 0);  // an item whose uid is zero

        // Two items have uid 11. The search goes down into a node's children before its next
        // sibling, so it meets a1 inside the first branch before the later one under the root.
        EXPECT_EQ(tree.Find(GuidT<GUID_INVENTORY_ITEM>(11, 0, 0, 0)), a1);
        EXPECT_EQ(tree.Find(GuidT<GUID_INVENTORY_ITEM>(12, 0, 0, 0)), a11);
        EXPECT_EQ(a11->GetParent(), a1);
        EXPECT_EQ(a1->GetParent(), a);
        EXPECT_EQ(a->GetParent(), root);
        EXPECT_EQ(tree.Find(GuidT<GUID_INVENTORY_ITEM>(99, 0, 0, 0)), nullptr);
        // A zero uid is an ordinary key. The root holds no value and must be passed over, or it
        // could be taken for the match.
        TNode* zero = tree.Find(GuidT<GUID_INVENTORY_ITEM>());
        ASSERT_NE(zero, nullptr);
        EXPECT_NE(zero, root);
        EXPECT_EQ(zero->GetValue()->id, 6);
        EXPECT_EQ(root->GetValue(), nullptr);
    }
    // Destroying the tree deletes each item once at every depth, including those that share a uid.
    EXPECT_EQ(deletions, (std::map<int, int>{{1, 1}, {2, 1}, {3, 1}, {4, 1}, {5, 1}, {6, 1}}));

    CTestTree empty;
    EXPECT_EQ(empty.Find(GuidT<GUID_INVENTORY_ITEM>()), nullptr); // the root never matches
}

// --- info-file store -------------------------------------------------------------------

TEST(InfoStorage, ReadsElementsInOrderAndReleasesRecords) {
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string("<Scene><DragDrop name='a'/><Other/><DragDrop name='b'/>"
                                "<x><DragDrop name='deep'/></x></Scene>"));
    // Declared outside the block so that it outlives the store.
    boost::shared_ptr<Generated::MDragDropWidgetInfo> kept;
    {
        Internal::CInfoStorage<Generated::MDragDropWidgetInfo> store;
        EXPECT_FALSE(store.Reserved(nullptr));
        // Only direct children with the given name count. Other is skipped, and the DragDrop
        // inside x lies one level too deep, which leaves two.
        EXPECT_EQ(store.ReadElements(doc.child("Scene"), "DragDrop"), 2u);
        ASSERT_EQ(store.GetList().size(), 2u);
        EXPECT_EQ(store.GetList()[0]->name, "a");
        EXPECT_EQ(store.GetList()[1]->name, "b");
        kept = store.GetList()[1];
        // One reference is the store's and one is kept's, so the record is shared and not copied.
        EXPECT_EQ(kept.use_count(), 2);
    }
    // The store dropped its reference when it was destroyed, and the record lives on through the
    // remaining pointer.
    EXPECT_EQ(kept.use_count(), 1);
}
