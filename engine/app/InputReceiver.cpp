#include "app/InputReceiver.h"

namespace Orv {
namespace Internal {

bool CInputReceiver::OnEvent(const irr::SEvent& event) {
    // Translation to TInputEvent and the dispatch to the application come
    // with the input handling.
    return false;
}

} // namespace Internal
} // namespace Orv
