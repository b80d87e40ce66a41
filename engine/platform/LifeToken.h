#pragma once
// A token that lives exactly as long as the object that holds it as a
// member. Observers keep a TLifeWatch and learn that the object is gone
// without touching it:
//
//   class CWidget { ... TLifeToken m_life; };
//   TLifeWatch watch = widget->GetLifeToken().Watch();
//   ... later: if (watch.Gone()) the widget was destroyed.
//
// A copied object is a different object: its token is a fresh one.
#include <memory>

namespace Orv {

class TLifeWatch {
public:
    TLifeWatch() = default;
    explicit TLifeWatch(const std::shared_ptr<const char>& token) : m_token(token) {}
    // True once the watched object was destroyed (and for a watch of nothing).
    bool Gone() const { return m_token.expired(); }

private:
    std::weak_ptr<const char> m_token;
};

class TLifeToken {
public:
    TLifeToken() : m_token(std::make_shared<const char>('\0')) {}
    TLifeToken(const TLifeToken&) : TLifeToken() {}
    TLifeToken& operator=(const TLifeToken&) { return *this; }

    TLifeWatch Watch() const { return TLifeWatch(m_token); }

private:
    std::shared_ptr<const char> m_token;
};

} // namespace Orv
