#include "scripting/PyAppLogger.h"

#include "platform/Log.h"

namespace Orv {
namespace Scripting {

namespace {
bool IsBlank(char c) {
    // ASCII white space, as the "C" locale classifies it.
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
} // namespace

void CPyAppLogger::write(const std::string& text) {
    m_buffer += text;
    if (text.find('\n') == std::string::npos)
        return;
    // Every finished line becomes one log line; the rest waits.
    size_t start = 0;
    size_t lf;
    while ((lf = m_buffer.find('\n', start)) != std::string::npos) {
        size_t end = lf;
        while (end > start && IsBlank(m_buffer[end - 1]))
            --end;
        GetAppLog().SetColor(kColor) << m_buffer.substr(start, end - start);
        start = lf + 1;
    }
    m_buffer.erase(0, start);
}

} // namespace Scripting
} // namespace Orv
