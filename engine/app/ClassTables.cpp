// The engine's rows of the class tables: which class a scene of a layer,
// name or scene type gets, and which class a widget subclass gets. A new
// engine class is one row here.
#include "app/Application.h"

#include "Scenery/scene/BaseScene.h"

namespace Orv {

void CApplication::AddEngineClasses() {
    // Scenes. The tutorial layer holds the tutorial message box only, of
    // the class of its type.
    m_sceneClasses.SetNameByType(TUTORIAL, "tutorial_msg_box");
    m_sceneClasses.SetListedNamesOnly(TUTORIAL);
    // The popup layer holds the message boxes only.
    for (const char* box : {"msgbox", "item_msg_box", "yes_no_box", "tutorial_msg_box"})
        m_sceneClasses.SetNameClass(POPUPS, box, &MakeScene<CBaseScene>);
    m_sceneClasses.SetListedNamesOnly(POPUPS);
    // Every other scene: the class of its scene type, a plain engine scene
    // until the type has a row.

    // Widgets: a subclass without a row is a plain widget.
}

} // namespace Orv
