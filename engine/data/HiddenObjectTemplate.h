#pragma once
// The in-game form of a hidden-object record: the record, seven script hooks
// and the object's localised title.
//
// The hooks are opaque here: each holds the generated method name and a
// counted handle to a script object (empty = None). The script host stores
// its objects in them (for example a boost::python::object behind a
// boost::shared_ptr<void> with the matching deleter) and the hidden-object
// game fills them; destroying a template releases each handle once, from the
// last hook to the first.
#include <functional>
#include <string>

#include <boost/shared_ptr.hpp>

#include "data/records/HiddenObject.h"

namespace Orv {

struct TIntlText;

// One script hook: the method name and the script object (empty handle: None).
struct THiddenObjectHook {
    std::string name;
    boost::shared_ptr<void> object;
};

class CHiddenObjectTemplate : public Generated::MHiddenObject {
public:
    enum EHook {
        HOOK_DROP = 0,          // "HO_DROP_"
        HOOK_DRAG,              // "HO_DRAG_"
        HOOK_BADDROP,           // "HO_BADDROP_"
        HOOK_CLICKONCE,         // "HO_CLICKONCE_"
        HOOK_AFTER_ACTIVATION,  // "HO_AFTER_ACTIVATION_"
        HOOK_AFTER_TAKING,      // "HO_AFTER_TAKING_"
        HOOK_TAKING,            // "HO_TAKING_"
        HOOK_COUNT
    };

    // Looks a text up by (GUID, code) in the game's string table; null when
    // the table has no strings for the GUID.
    typedef std::function<TIntlText*(const GuidT<GUID_STRING>&, const std::string&)> TTitleLookup;

    CHiddenObjectTemplate() = default;
    ~CHiddenObjectTemplate() override = default;

    // The record's Read, then the "TITLE" text of the uid.
    void Read(const pugi::xml_node& element) override;

    THiddenObjectHook& GetHook(EHook hook) { return m_hooks[hook]; }
    const THiddenObjectHook& GetHook(EHook hook) const { return m_hooks[hook]; }
    // The entry belongs to the string table; null when there is none.
    TIntlText* GetTitle() const { return m_title; }

    // The string-table look-up every template's Read uses; the game data sets
    // it when its table exists. Without one the title stays null.
    static void SetTitleLookup(TTitleLookup lookup);

    THiddenObjectHook m_hooks[HOOK_COUNT];
    TIntlText* m_title = nullptr;
};

} // namespace Orv
