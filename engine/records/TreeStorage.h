#pragma once
// A tree of owned values under one value-less root node; the item
// definitions of items.xml keep their nesting in one (CItemTreeStorage).
//
//   CTreeNode<K,V>* node = tree.GetRoot().Find(uid);   // pre-order, first match
//   V* value = node ? node->GetValue() : nullptr;
//
// A node owns its value and its children; K types the search key only (a
// node's key is the uid of its value).
#include <list>

#include "platform/PathTemplate.h"

namespace Orv {

template <class K, class V>
class CTreeNode {
public:
    typedef std::list<CTreeNode*> TChildren;

    CTreeNode() = default;
    CTreeNode(const CTreeNode&) = delete;
    CTreeNode& operator=(const CTreeNode&) = delete;

    virtual ~CTreeNode() { Clear(); }

    // Deletes the value, then each child (first child first), leaving the node
    // without value and children.
    void Clear() {
        delete m_value;
        m_value = nullptr;
        while (!m_children.empty()) {
            CTreeNode* child = m_children.front();
            m_children.pop_front();
            delete child;
        }
    }

    // Pre-order depth-first search for a value whose uid equals key; the root
    // (which has no value) never matches itself.
    CTreeNode* Find(const K& key) {
        if (m_value && m_value->uid == key)
            return this;
        for (CTreeNode* child : m_children)
            if (CTreeNode* hit = child->Find(key))
                return hit;
        return nullptr;
    }

    // Takes ownership of value (deleting the previous one).
    void SetValue(V* value) {
        if (value != m_value)
            delete m_value;
        m_value = value;
    }
    V* GetValue() const { return m_value; }

    CTreeNode* GetParent() const { return m_parent; }
    const TChildren& GetChildren() const { return m_children; }

    // Appends child (owned from now on) and makes this node its parent.
    CTreeNode* AddChild(CTreeNode* child) {
        child->m_parent = this;
        m_children.push_back(child);
        return child;
    }

private:
    TChildren m_children;
    CTreeNode* m_parent = nullptr;
    V* m_value = nullptr;
};

template <class K, class V>
class CTreeStorage {
public:
    typedef CTreeNode<K, V> TNode;

    CTreeStorage() = default;
    CTreeStorage(const CTreeStorage&) = delete;
    CTreeStorage& operator=(const CTreeStorage&) = delete;

    virtual ~CTreeStorage() { m_root.Clear(); }

    // Adds the values of one file below the root; never clears.
    virtual bool Load(const TPathTemplate& path) = 0;

    TNode& GetRoot() { return m_root; }
    const TNode& GetRoot() const { return m_root; }
    TNode* Find(const K& key) { return m_root.Find(key); }

protected:
    TNode m_root;
};

} // namespace Orv
