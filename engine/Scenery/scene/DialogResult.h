#pragma once
// The answer a yes/no message box gives its caller (script enumeration
// DIALOGRESULT). It belongs to the message boxes, which live with the scenes.

namespace Orv {
enum class TDialogResult : int {
    NO_RESULT = 0,
    YES = 1,
    NO = 2,
};

} // namespace Orv
