#pragma once
// A widget named persistently by {scene layer, widget uid}; resolved at the
// moment of use, so it survives scene changes (it then names the widget of
// that uid in the layer's new scene, or nothing).
#include <cstdint>

#include "records/Guid.h"
#include "platform/IApplication.h"

namespace Orv {

class IWidget;

class TWidgetRef {
public:
    int32_t layer = LAYER_NONE;
    GuidT<GUID_WIDGET> uid;

    TWidgetRef() = default;
    TWidgetRef(int32_t l, const GuidT<GUID_WIDGET>& u) : layer(l), uid(u) {}

    // Layer 10 and the zero uid: names no widget.
    void Reset() {
        layer = LAYER_NONE;
        uid = GuidT<GUID_WIDGET>();
    }
    void ClearUid() { uid = GuidT<GUID_WIDGET>(); }
    bool IsEmpty() const { return layer == LAYER_NONE && uid.IsNull(); }

    // Null resets; otherwise the widget's uid and the layer of its scene.
    // (Defined with the widget classes, which know a widget's uid and scene.)
    void Assign(IWidget* widget);

    // The scene on the stored layer, then its widget of the uid; null when
    // there is no such scene or widget.
    IWidget* Resolve() const;
    bool Refers(const IWidget* widget) const { return Resolve() == widget; }
    bool NotRefers(const IWidget* widget) const { return !Refers(widget); }

    bool operator==(const TWidgetRef& o) const { return layer == o.layer && uid == o.uid; }
    bool operator!=(const TWidgetRef& o) const { return !(*this == o); }
};

} // namespace Orv
