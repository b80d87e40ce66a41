#include "ApplicationMorva.h"

#include "data/Quest.h"

void CApplicationMorva::LoadQuests() { Orv::Quest::LoadQuests("data/locations/KESTRA"); }
