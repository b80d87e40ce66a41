#include "ApplicationMorva.h"

void CApplicationMorva::LoadQuests() {
    // [quests] Orv::Quest::LoadQuests("data/locations/KESTRA") here.
}
